// Opening the document, decrypting it when it is an encrypted package.
#include <cstdio>

#include "zavdump.h"

int OpenDocument(const DumpOptions& o, HIOFILE* package, void** keep) {
  *keep = nullptr;
  uint32_t s = IOOpenFilePath(package, o.doc.c_str());
  if ((s & 0xFFFF) != 0) {
    std::fprintf(stderr, "zavdump: cannot open %s: status 0x%X\n", o.doc.c_str(), s & 0xFFFF);
    return 1;
  }
  return 0;
}

void CloseDocument(HIOFILE package, void* keep) {
  if (package) package->Close(package);
}

int DumpDecrypt(const DumpOptions& o) {
  std::fprintf(stderr, "zavdump: --decrypt is not available yet\n");
  return 1;
}
