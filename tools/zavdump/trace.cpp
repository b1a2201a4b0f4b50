// The plain trace: every host call the library makes while reading DOC, one
// line per call as the recording host writes it. A crossed or unclosed pair
// of begin/end calls is reported on the standard error stream.
#include <cstdio>
#include <string>

#include "docprops.h"
#include "drawings.h"
#include "pkg.h"
#include "recording_host.h"
#include "zavdump.h"

namespace {

// Each trace line goes out as soon as it is made, so memory stays flat
// however long the trace.
void WriteLine(void*, const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::putc('\n', stdout);
}

// Reports crossed or unclosed pairs once the trace is complete.
void Print(const zavhost::RecordingHost& host) {
  std::string pairs = zavhost::CheckPairs(host);
  if (!pairs.empty()) std::fprintf(stderr, "zavdump: host calls out of order: %s\n", pairs.c_str());
}

}  // namespace

int DumpTrace(const DumpOptions& o, HIOFILE file) {
  PKGFile* package = nullptr;
  uint32_t s = PKGInit(file, &package) & 0xFFFF;
  if (s != 0) {
    std::fprintf(stderr, "zavdump: not a readable package: status 0x%X\n", s);
    return 1;
  }
  zavhost::RecordingHost host;
  host.SetLineSink(WriteLine, nullptr);
  std::printf("zavdump: %s\n", o.doc.c_str());
  int rc = 0;
  // The document properties of the package (core, extended, custom).
  s = MSOXPutDocPropsImp(package, nullptr, nullptr, host.table(), host.context1(), host.context2()) & 0xFFFF;
  if (s != 0) {
    std::fprintf(stderr, "zavdump: document properties: status 0x%X\n", s);
    rc = 1;
  }
  // The drawings: shapes of slides, layouts, masters, sheet drawings and
  // word-processing parts.
  if (DumpDrawings(package, host, o.encrypted) != 0) rc = 1;
  Print(host);
  PKGDeinit(package);
  return rc;
}

int DumpXmp(const DumpOptions& o) {
  HIOFILE packet = nullptr;
  uint32_t s = IOOpenFilePath(&packet, o.doc.c_str()) & 0xFFFF;
  if (s != 0 || !packet) {
    std::fprintf(stderr, "zavdump: cannot open %s: %s (status 0x%X)\n", o.doc.c_str(),
                 OpenFailureWords(o.doc).c_str(), s);
    return 1;
  }
  zavhost::RecordingHost host;
  host.SetLineSink(WriteLine, nullptr);
  s = XMPSPutDocPropsImp(packet, host.table(), host.context1(), host.context2()) & 0xFFFF;
  Print(host);
  packet->Close(packet);
  if (s != 0) {
    std::fprintf(stderr, "zavdump: XMP packet: status 0x%X\n", s);
    return 1;
  }
  return 0;
}
