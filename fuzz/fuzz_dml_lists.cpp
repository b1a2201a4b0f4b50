// Record-list operations driven by bytes: appends of shapes (owning blocks),
// groups, points, adjusts and commands, with allocation failures injected at
// chosen places, destroys in between. Checks that a refused append leaves
// its list as it was, that counts follow a model, and that destroying
// everything returns every heap block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "heap.h"
#include "oa12.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

void* Bytes(size_t n) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n); }

// A shape owning the blocks that bits of `mask` choose; a failed allocation
// simply leaves that block out.
void MakeShape(Oa12Shape* s, uint8_t mask) {
  std::memset(s, 0, sizeof *s);
  s->kind = (mask & 0x80) ? kOa12KindLegacy : kOa12KindCustom;
  if (mask & 0x01) {
    s->fill.kind = kOa12FillPattern;
    s->fill.block = Bytes(sizeof(Oa12PatternBlock));
  }
  if (mask & 0x02) {
    s->name.text = static_cast<char16_t*>(Bytes(8));
    s->name.length = s->name.text ? 4 : 0;
  }
  if (mask & 0x04) Oa12AddAdjust(&s->adjusts);
  if (mask & 0x08) {
    s->pictureFill.kind = kOa12FillGradient;
    s->pictureFill.block = Bytes(sizeof(Oa12GradientBlock));
  }
  if (mask & 0x10) {
    s->hyperlink.block = Bytes(6);
    s->hyperlink.target = static_cast<char16_t*>(s->hyperlink.block);
  }
  if (mask & 0x80) s->graphicData = Bytes(sizeof(Oa12LegacyDrawingRef));
}

bool SameList(const Oa12List& a, const Oa12List& b) {
  return a.count == b.count && a.word == b.word && a.block == b.block && a.items == b.items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeapTestFailAt(0);
  const int64_t live = HeapTestLive();
  Oa12List shapes{}, groups{}, points{}, adjusts{}, commands{};
  int32_t nShapes = 0, nGroups = 0, nPoints = 0, nAdjusts = 0, nCommands = 0;

  for (size_t i = 0; i < size; ++i) {
    const uint8_t op = data[i];
    const uint8_t arg = i + 1 < size ? data[i + 1] : 0;
    Oa12List* list = nullptr;
    int32_t* model = nullptr;
    uint16_t status = 0;
    Oa12List before{};
    switch (op % 9) {
      case 0: {
        Oa12Shape shape;
        MakeShape(&shape, arg);
        ++i;
        before = shapes;
        status = Oa12AddShape(&shapes, &shape);
        list = &shapes;
        model = &nShapes;
        if (status) Oa12DestroyShape(&shape);  // still the caller's
        break;
      }
      case 1:
        before = groups;
        status = Oa12AddGroup(&groups);
        list = &groups;
        model = &nGroups;
        if (!status && (arg & 1)) {
          Oa12Group* g = OA12_LIST_AT(&groups, Oa12Group, groups.count - 1);
          FUTAllocImp(&g->blocks[arg & 2 ? 1 : 0].handle, &g->blocks[arg & 2 ? 1 : 0].pointer, arg);
        }
        break;
      case 2:
        before = points;
        status = Oa12AddPoint(&points);
        list = &points;
        model = &nPoints;
        break;
      case 3:
        before = adjusts;
        status = Oa12AddAdjust(&adjusts);
        list = &adjusts;
        model = &nAdjusts;
        break;
      case 4:
        before = commands;
        status = Oa12AddCommand(&commands);
        list = &commands;
        model = &nCommands;
        break;
      case 5:  // the (arg % 4 + 1)-th allocation from now fails
        HeapTestFailAt(arg % 4 + 1);
        ++i;
        break;
      case 6:  // emptied without clearing the capacity word
        Oa12DestroyArray(&points);
        nPoints = 0;
        break;
      case 7:
        Oa12DestroyShapeList(&shapes);
        nShapes = 0;
        break;
      default:
        Oa12DestroyGroupList(&groups);
        nGroups = 0;
        break;
    }
    if (list) {
      if (status) {
        Check(SameList(*list, before));
      } else {
        ++*model;
      }
      Check(list->count == *model);
    }
  }
  HeapTestFailAt(0);
  if (points.block) Check(static_cast<uint32_t>(points.count) <= points.word);
  Oa12DestroyShapeList(&shapes);
  Oa12DestroyGroupList(&groups);
  Oa12DestroyList(&points);
  Oa12DestroyList(&adjusts);
  Oa12DestroyList(&commands);
  Check(HeapTestLive() == live);
  return 0;
}
