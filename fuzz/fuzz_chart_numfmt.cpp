// The number format translator over hostile codes: the input's bytes, taken
// in pairs as UTF-16 units, are the code, in a heap block of exactly its
// length. Every host object must close and nothing may be read past the
// code's end (the sanitizer sees the block's bounds).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "oa12.h"
#include "oa12chart.h"
#include "recording_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t n = size / 2;
  auto* code = static_cast<char16_t*>(malloc(n ? n * sizeof(char16_t) : 1));
  if (n) memcpy(code, data, n * sizeof(char16_t));
  zavhost::RecordingHost host;
  host.script.giveCharBuffer = (size & 1) == 0;
  auto* state = static_cast<Oa12State*>(calloc(1, sizeof(Oa12State)));
  Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
  const int32_t id = Oa12OutputNumberFormat(static_cast<uint32_t>(n), code, state, &state->host);
  if (n > 0 && id < static_cast<int32_t>(kOa12FirstObjectId)) abort();
  if (!zavhost::CheckPairs(host).empty()) abort();
  Oa12DeInit(state);
  free(state);
  free(code);
  return 0;
}
