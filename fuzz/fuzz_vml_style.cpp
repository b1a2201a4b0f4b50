// Fuzzes the VML value readers over the bytes as UTF-16 text (and, widened,
// as 8-bit text): the style parser with rotation normalisation, lengths with
// their conversion to twips, decimals and colours, each given the exact
// length so that a read past it shows under ASan.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "recording_host.h"
#include "vml.h"
#include "vml/vml_internal.h"

namespace {

void Run(const std::vector<char16_t>& text, VMLState* state) {
  // An exact-size copy without terminator: ASan sees any read past it.
  std::vector<char16_t> exact(text);
  const char16_t* p = exact.empty() ? u"" : exact.data();
  const uint32_t n = static_cast<uint32_t>(exact.size());
  VMLStyle style;
  std::memset(&style, 0, sizeof style);
  VMLParseStyle(&style, p, n, state);
  VMLNormalizeRotation(&style);
  VMLLength length;
  uint32_t end = 0;
  VMLParseLength(&length, p, n, &end, state);
  int32_t twips = 0;
  VMLLengthToTwips(&length, &twips);
  VMLDecimal d;
  VMLParseDecimal(p, n, &d, nullptr);
  VMLDecimalToInt(d);
  VMLDecimalToInt(VMLDecimalMulInt(static_cast<uint32_t>(twips), d));
  uint32_t colour = 0;
  if (n) VMLParseColor(p, n, &colour);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zavhost::RecordingHost host;
  VMLHandle handle{};
  VMLDrawInfo info{};
  if (VMLInitImp(&handle, &info, 1, host.table(), host.context1(), host.context2()) != 0) return 0;
  std::vector<char16_t> wide(size / 2);
  if (!wide.empty()) std::memcpy(wide.data(), data, wide.size() * 2);
  Run(wide, handle.state);
  std::vector<char16_t> narrow(data, data + size);
  Run(narrow, handle.state);
  VMLDeinit(&handle);
  return 0;
}
