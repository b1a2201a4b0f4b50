// Fuzzes the legacy text reader: the bytes as a text part sent to the host,
// and as a text-information part whose fonts are declared.
#include <cstddef>
#include <cstdint>

#include "msbin.h"
#include "recording_host.h"
#include "zavut_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MSBINLegacyDocTextInfo info{};
  for (uint32_t i = 0; i < 8; ++i) info.schemeColors[i] = 0x010101u * i;
  {
    zavhost::RecordingHost host;
    HIOFILE mem = nullptr;
    if ((IOOpenMemory(&mem, data, size, 0) & 0xFFFF) == 0) {
      MSBINCreateLegacyDocTextInfoImp(mem, &info, host.table(), host.context1(), host.context2());
      mem->Close(mem);
    }
  }
  if (info.fontCount == 0) info.fontCount = 3;
  zavhost::RecordingHost host;
  HIOFILE mem = nullptr;
  if ((IOOpenMemory(&mem, data, size, 0) & 0xFFFF) == 0) {
    MSBINOutputTextDataImp(mem, &info, reinterpret_cast<const VMLState*>(host.table()), host.context1(),
                           host.context2());
    mem->Close(mem);
  }
  return 0;
}
