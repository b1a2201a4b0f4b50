// The plain trace: every host call the library makes while reading DOC, one
// line per call as the recording host writes it.
#include <cstdio>
#include <string>

#include "recording_host.h"
#include "zavdump.h"

int DumpTrace(const DumpOptions& o, HIOFILE package) {
  zavhost::RecordingHost host;
  std::printf("zavdump: %s\n", o.doc.c_str());
  // The document is read here through host.table() as the reading families
  // arrive; every call they make is printed below.
  for (const std::string& line : host.lines()) std::printf("%s\n", line.c_str());
  std::string pairs = zavhost::CheckPairs(host);
  if (!pairs.empty()) std::fprintf(stderr, "zavdump: host calls out of order: %s\n", pairs.c_str());
  return 0;
}

int DumpXmp(const DumpOptions& o) {
  std::fprintf(stderr, "zavdump: --xmp is not available yet\n");
  return 1;
}
