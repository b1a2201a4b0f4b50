// Fuzzes both document-property entry points: the bytes as an XMP packet, and
// the bytes as the core, extended and custom parts of a package whose
// relationships name them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/zipbuild.h"
#include "docprops.h"
#include "recording_host.h"
#include "zavut_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    zavhost::RecordingHost host;
    HIOFILE mem = nullptr;
    if ((IOOpenMemory(&mem, bytes.data(), bytes.size(), 0) & 0xFFFF) == 0) {
      XMPSPutDocPropsImp(mem, host.table(), host.context1(), host.context2());
      mem->Close(mem);
    }
  }
  // The input split in three at its first two NUL bytes.
  std::string part[3];
  size_t k = 0;
  for (char c : bytes) {
    if (c == '\0' && k < 2) {
      ++k;
      continue;
    }
    part[k] += c;
  }
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"a\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
      "metadata/core-properties\" Target=\"c.xml\"/>"
      "<Relationship Id=\"b\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/extended-properties\" Target=\"e.xml\"/>"
      "<Relationship Id=\"d\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/custom-properties\" Target=\"u.xml\"/></Relationships>";
  std::string zip = zavtest::BuildZip(
      {{"_rels/.rels", rels}, {"c.xml", part[0]}, {"e.xml", part[1]}, {"u.xml", part[2]}});
  HIOFILE mem = nullptr;
  if ((IOOpenMemory(&mem, zip.data(), zip.size(), 0) & 0xFFFF) != 0) return 0;
  PKGFile* pkg = nullptr;
  if ((PKGInit(mem, &pkg) & 0xFFFF) == 0) {
    zavhost::RecordingHost host;
    MSOXPutDocPropsImp(pkg, nullptr, nullptr, host.table(), host.context1(), host.context2());
    PKGDeinit(pkg);
  }
  mem->Close(mem);
  return 0;
}
