// --list and --part: the package walk, and one part's bytes.
#include <cstdio>
#include <string>

#include "pkg.h"
#include "walk.h"
#include "zavdump.h"

namespace {

// Tabs, line breaks and backslashes in texts are escaped so that each
// relationship stays one line of tab-separated fields.
std::string Field(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '\\') o += "\\\\";
    else if (c == '\t') o += "\\t";
    else if (c == '\n') o += "\\n";
    else if (c == '\r') o += "\\r";
    else o += c;
  }
  return o;
}

int OpenPackage(HIOFILE file, PKGFile** package) {
  uint32_t s = PKGInit(file, package) & 0xFFFF;
  if (s != 0) {
    std::fprintf(stderr, "zavdump: not a readable package: status 0x%X\n", s);
    return 1;
  }
  return 0;
}

}  // namespace

// One line per relationship: source part ("/" for the package), Id, Type,
// target mode, target as stored, then the part name, its size and its byte
// range "first-last" in the package file (or "status 0x...." when the target
// cannot be opened). A part reached again is marked "(again)".
int DumpList(const DumpOptions& o, HIOFILE file) {
  PKGFile* package = nullptr;
  if (int rc = OpenPackage(file, &package)) return rc;
  uint32_t s = WalkPackage(package, [](const WalkEntry& w, PKGFile*) {
    std::string line = Field(w.source.empty() ? "/" : w.source);
    line += '\t' + Field(WalkUtf8(w.id));
    line += '\t' + Field(WalkUtf8(w.type));
    line += w.external ? "\tExternal" : "\tInternal";
    line += '\t' + Field(WalkUtf8(w.target));
    char buf[96];
    if (w.status != 0) {
      std::snprintf(buf, sizeof buf, "\tstatus 0x%X", w.status);
      line += buf;
    } else {
      line += '\t' + Field(w.part);
      std::snprintf(buf, sizeof buf, "\t%llu", static_cast<unsigned long long>(w.size));
      line += buf;
      if (w.rangeStatus != 0)
        std::snprintf(buf, sizeof buf, "\trange status 0x%X", w.rangeStatus);
      else
        std::snprintf(buf, sizeof buf, "\t%llu-%llu%s", static_cast<unsigned long long>(w.range.first),
                      static_cast<unsigned long long>(w.range.last),
                      w.range.compressed ? " deflated" : " stored");
      line += buf;
      if (!w.firstVisit) line += "\t(again)";
    }
    std::printf("%s\n", line.c_str());
    return 0;
  });
  PKGDeinit(package);
  if (s != 0) {
    std::fprintf(stderr, "zavdump: walk stopped: status 0x%X\n", s);
    return 1;
  }
  return 0;
}

// The bytes of part NAME (a member path; a leading '/' is optional).
int DumpPart(const DumpOptions& o, HIOFILE file) {
  PKGFile* package = nullptr;
  if (int rc = OpenPackage(file, &package)) return rc;
  std::string name = o.part;
  if (name.empty() || name[0] != '/') name = "/" + name;
  PKGFile* part = nullptr;
  uint32_t s = PKGOpenFileByTarget(&part, WalkUtf16(name).c_str(), package) & 0xFFFF;
  int rc = 0;
  if (s != 0) {
    std::fprintf(stderr, "zavdump: cannot open part %s: status 0x%X\n", o.part.c_str(), s);
    rc = 1;
  } else {
    std::string bytes;
    s = WalkReadAll(PKGGetHIOFILE(part), &bytes);
    if (s != 0) {
      std::fprintf(stderr, "zavdump: cannot read part %s: status 0x%X\n", o.part.c_str(), s);
      rc = 1;
    } else if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
      rc = 1;
    }
    PKGCloseFile(part);
  }
  PKGDeinit(package);
  return rc;
}
