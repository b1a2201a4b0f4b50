// libFuzzer harness: a package from arbitrary bytes through a memory stream,
// then every relationship of the package opened by Id, by Type and by
// target, each part read, its byte range asked for and its own
// relationships looked up.
#include <cstdint>
#include <cstring>

#include "pkg.h"
#include "zavut_io.h"

namespace {

void Drain(HIOFILE s) {
  char buf[4096];
  for (int i = 0; i < 256; ++i) {
    uint32_t got = 0;
    if ((s->Read(s, buf, sizeof buf, &got) & 0xFFFF) != 0 || got < sizeof buf) break;
  }
}

void Visit(PKGFile* part) {
  Drain(PKGGetHIOFILE(part));
  PKGRelAttr a;
  PKGGetRelAttrByHandle(&a, part);
  PKGGetRelAttr(&a, u"rId1", part);
  uint32_t index = 0;
  PKGGetRelAttrByType(&a, &index, "t", part);
  PKGFile* child = nullptr;
  if (PKGOpenFileByRelId(&child, u"rId1", part) == 0) {
    Drain(PKGGetHIOFILE(child));
    PKGCloseFile(child);
  }
  if (PKGOpenFileByTarget(&child, u"../x.xml", part) == 0) PKGCloseFile(child);
}

// The part opened a second time (by its target from the package) holds
// the same table as the first handle: a loaded table is copied, never
// re-read differently.
void Again(PKGFile* pkg, PKGFile* part) {
  PKGRelAttr a;
  if (PKGGetRelAttr(&a, u"", part) > 1 || !part->relsLoaded || part->targetLength >= 1024) return;
  char16_t target[1026] = {u'/'};
  std::memcpy(target + 1, part->pool + part->targetOffset, part->targetLength * sizeof(char16_t));
  PKGFile* again = nullptr;
  if (PKGOpenFileByTarget(&again, target, pkg) != 0) return;
  if (PKGGetRelAttr(&a, u"", again) <= 1 && again->relsLoaded) {
    if (again->relCount != part->relCount) __builtin_trap();
    auto same = [&](uint32_t ao, uint32_t al, uint32_t bo, uint32_t bl) {
      return al == bl && (al == 0 || std::memcmp(part->pool + ao, again->pool + bo, al * sizeof(char16_t)) == 0);
    };
    for (uint32_t i = 0; i < part->relCount; ++i) {
      const PKGRel &x = part->rels[i], &y = again->rels[i];
      if (x.external != y.external || !same(x.idOffset, x.idLength, y.idOffset, y.idLength) ||
          !same(x.typeOffset, x.typeLength, y.typeOffset, y.typeLength) ||
          !same(x.targetOffset, x.targetLength, y.targetOffset, y.targetLength))
        __builtin_trap();
    }
  }
  PKGCloseFile(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HIOFILE file = nullptr;
  if ((IOOpenMemory(&file, data, size, 0) & 0xFFFF) != 0) return 0;
  PKGFile* pkg = nullptr;
  if (PKGInit(file, &pkg) == 0) {
    uint32_t count = pkg->relCount < 64 ? pkg->relCount : 64;
    for (uint32_t i = 0; i < count; ++i) {
      const PKGRel& e = pkg->rels[i];
      // The Id and Type as the caller would hand them in.
      char16_t id[128] = {0};
      uint32_t n = e.idLength < 127 ? e.idLength : 127;
      if (n) std::memcpy(id, pkg->pool + e.idOffset, n * sizeof(char16_t));
      char type[256] = {0};
      uint32_t t = e.typeLength < 255 ? e.typeLength : 255;
      for (uint32_t k = 0; k < t; ++k) type[k] = static_cast<char>(pkg->pool[e.typeOffset + k]);

      PKGFile* part = nullptr;
      if (PKGOpenFileByRelId(&part, id, pkg) == 0) {
        Visit(part);
        Again(pkg, part);
        PKGCloseFile(part);
      }
      uint32_t index = i;
      if (PKGOpenFileByType(&part, &index, type, pkg) == 0) PKGCloseFile(part);
      if (e.targetLength && e.targetLength < 1024) {
        char16_t target[1024] = {0};
        std::memcpy(target, pkg->pool + e.targetOffset, e.targetLength * sizeof(char16_t));
        if (PKGOpenFileByTarget(&part, target, pkg) == 0) PKGCloseFile(part);
      }
      IOByteRange r{};
      PKGGetFileRange(&r, id, pkg);
    }
    PKGDeinit(pkg);
  }
  file->Close(file);
  return 0;
}
