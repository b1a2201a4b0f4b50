// Fuzzes VMLFileCache on a package whose VML part is the input, then the
// queries over whatever the cache holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "recording_host.h"
#include "vml.h"
#include "vml_package.h"

// Builds the package once from the input and runs the same round for kinds 0 and 1, each with its
// own host and handle. The queries use the index that VMLFileCache filled in, so they run only
// when it returns 0. Most query results are ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vmlfuzz::VmlPackage package(std::string(reinterpret_cast<const char*>(data), size));
  if (!package.part()) return 0;
  for (uint16_t kind = 0; kind < 2; ++kind) {
    zavhost::RecordingHost host;
    VMLHandle handle{};
    VMLDrawInfo info{};
    // A failed init skips the round, VMLDeinit included.
    if (VMLInitImp(&handle, &info, kind, host.table(), host.context1(), host.context2()) != 0) continue;
    uint16_t index = 0xFFFF;
    if (VMLFileCache(&handle, &index, package.file(), package.part()) == 0) {
      uint32_t n = 0;
      VMLGetShapeCnt(&handle, index, &n);
      // Reuses n, so the loop runs over controls, not shapes, and stops at 8: 20 controls give c =
      // 0 to 7.
      VMLGetControlCnt(&handle, index, &n);
      for (uint32_t c = 0; c < n && c < 8; ++c) {
        uint32_t* from = nullptr;
        uint32_t* to = nullptr;
        VMLGetControlLocation(&handle, index, c, &from, &to);
      }
      const VMLWString** ids = nullptr;
      // On success the caller owns the id array and frees it with delete[].
      if (VMLGetShapeIds(&handle, index, &ids) == 0) delete[] ids;
      uint32_t shape = 0;
      VMLShapeEntry* entry = nullptr;
      VMLFileGetDrawingInfo(&handle, &shape, &entry, index, u"_x0000_s1025");
      VMLFileGetCommentInfo(&handle, &shape, &entry, index, 0);
      VMLSaveData(&handle, 1);
      VMLRestoreData(&handle, 1);
    }
    VMLDeinit(&handle);
  }
  return 0;
}
