// zavdump: drives the library over a real document as a filter does and
// prints every host call it makes.
//
//   zavdump [--password P] DOC          the host-call trace
//   zavdump [--password P] --list DOC   every relationship reached
//   zavdump [--password P] --part NAME DOC
//   zavdump --password P --decrypt OUT DOC
//   zavdump --xmp FILE                  an XMP packet's properties
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zavdump.h"

static int Usage() {
  std::fprintf(stderr,
               "usage: zavdump [--password P] [--list | --part NAME | --decrypt OUT] DOC\n"
               "       zavdump --xmp FILE\n");
  return 2;
}

int main(int argc, char** argv) {
  DumpOptions o;
  if (const char* env = std::getenv("ZAVDUMP_PASSWORD")) {
    o.password = env;
    o.havePassword = true;
  }
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    auto next = [&](const char*& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (std::strcmp(a, "--password") == 0) {
      if (!next(v)) return Usage();
      o.password = v;
      o.havePassword = true;
    } else if (std::strcmp(a, "--list") == 0) {
      o.list = true;
    } else if (std::strcmp(a, "--part") == 0) {
      if (!next(v)) return Usage();
      o.part = v;
    } else if (std::strcmp(a, "--decrypt") == 0) {
      if (!next(v)) return Usage();
      o.decryptOut = v;
    } else if (std::strcmp(a, "--xmp") == 0) {
      o.xmp = true;
    } else if (a[0] == '-' && a[1] != '\0') {
      return Usage();
    } else if (o.doc.empty()) {
      o.doc = a;
    } else {
      return Usage();
    }
  }
  if (o.doc.empty()) return Usage();
  int modes = (o.list ? 1 : 0) + (!o.part.empty() ? 1 : 0) + (!o.decryptOut.empty() ? 1 : 0) +
              (o.xmp ? 1 : 0);
  if (modes > 1) return Usage();
  if (o.xmp) return DumpXmp(o);
  if (!o.decryptOut.empty()) return DumpDecrypt(o);

  HIOFILE package = nullptr;
  void* keep = nullptr;
  int rc = OpenDocument(o, &package, &keep);
  if (rc != 0) return rc;
  o.encrypted = keep != nullptr;  // only a decrypted package leaves something to close
  if (o.list)
    rc = DumpList(o, package);
  else if (!o.part.empty())
    rc = DumpPart(o, package);
  else
    rc = DumpTrace(o, package);
  CloseDocument(package, keep);
  return rc;
}
