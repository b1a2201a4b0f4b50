// The plain trace: every host call the library makes while reading DOC.
#include <cstdio>

#include "zavdump.h"

int DumpTrace(const DumpOptions& o, HIOFILE package) {
  std::printf("zavdump: %s\n", o.doc.c_str());
  return 0;
}

int DumpXmp(const DumpOptions& o) {
  std::fprintf(stderr, "zavdump: --xmp is not available yet\n");
  return 1;
}
