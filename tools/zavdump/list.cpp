// --list and --part: the package walk.
#include <cstdio>

#include "zavdump.h"

int DumpList(const DumpOptions& o, HIOFILE package) {
  std::fprintf(stderr, "zavdump: --list is not available yet\n");
  return 1;
}

int DumpPart(const DumpOptions& o, HIOFILE package) {
  std::fprintf(stderr, "zavdump: --part is not available yet\n");
  return 1;
}
