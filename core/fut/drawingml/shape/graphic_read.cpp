// Graphic frames: graphic, graphicData (the graphic kind and its record) and
// markup-compatibility AlternateContent inside graphic data.

#include "drawingml/shared/read_steps.h"
#include "drawingml/shared/list_grow.h"
#include "drawingml/shape/shape_read_links.h"
#include "drawingml/shape/shape_read_steps.h"
#include "heap.h"
#include "oa12diagram.h"
#include "oa12shaperead.h"
#include "oa12tags.h"

namespace {

struct UriKind {
  const char* tail;  // the uri after kUriHost
  uint32_t kind;     // kOa12KindNone: the picture namespace, read on unchanged
};

// The host part every known uri starts with, compared once.
constexpr char kUriHost[] = "http://schemas.openxmlformats.org/";
constexpr uint32_t kUriHostUnits = sizeof kUriHost - 1;

const UriKind kUriKinds[] = {
    {"drawingml/2006/table", kOa12KindTable},
    {"drawingml/2006/3/table", kOa12KindTable},
    {"drawingml/2006/chart", kOa12KindChart},
    {"drawingml/2006/3/chart", kOa12KindChart},
    {"drawingml/2006/diagram", kOa12KindDiagram},
    {"presentationml/2006/ole", kOa12KindLegacy},
    {"presentationml/2006/3/ole", kOa12KindLegacy},
    {"officeDocument/2006/relationships/oleObject", kOa12KindLegacy},
    {"drawingml/2006/compatibility", kOa12KindLegacy},
    {"drawingml/2006/picture", kOa12KindNone},
};

// The row whose uri the text is in full, or NULL. The rows differ, so the
// first that matches is the only one.
const UriKind* FindUriKind(const char16_t* uri) {
  for (uint32_t i = 0; i < kUriHostUnits; ++i)
    if (uri[i] != static_cast<unsigned char>(kUriHost[i])) return nullptr;
  for (const UriKind& row : kUriKinds)
    if (Oa12ReadTextIs(uri + kUriHostUnits, row.tail)) return &row;
  return nullptr;
}

// An element of the filter's own group: offered to the element callback.
// Without a callback (or when the callback returns at once) the calling
// loop meets the element's content itself.
uint16_t OfferToFilter(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  if (!state->elementCallback) return 0;
  Oa12ElementCallbackInfo info = {reader, shape, state};
  return state->elementCallback(1, nullptr, &info);
}

// mc:Choice: filter elements go to the callback, everything else is skipped.
uint16_t ReadChoice(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (tag.group == kOa12GroupMarkupCompat && tag.id == kOa12McTagChoice) [[unlikely]] return 9;
    if (tag.group == kOa12GroupFilter) {
      const uint16_t s = OfferToFilter(reader, shape, state);
      if (s) [[unlikely]] return s;
      continue;
    }
    if (!loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}

// One rule for every branch that hangs a graphic-data record: the record of
// a kind is read only under that kind (set by the uri) and only while the
// shape has no record yet, so the destroyer always knows what the record
// owns. Anything else is skipped.
bool MayHang(const Oa12Shape* shape, uint32_t kind) {
  return !shape->graphicData && shape->kind == kind;
}

// legacyDrawing (attributes only): the VML shape named by spid, looked up in
// the state's cached VML part. A shape that is not found means no drawing;
// the frame reads on.
uint16_t ReadLegacyDrawing(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  uint16_t failure = 0;
  const char16_t* spid = Oa12ShapeAttr(reader, kOa12GroupCompat, "spid", nullptr, &failure);
  if (!spid) return failure;
  if (!state->vmlHandle) return 0;
  uint32_t index = 0;
  VMLShapeEntry* entry = nullptr;  // the lookup asks for both answers
  const uint16_t s = VMLFileGetDrawingInfo(state->vmlHandle, &index, &entry,
                                           state->vmlCacheIndex, spid);
  if (s == kFutNotFound) return 0;
  if (s) [[unlikely]] return s;
  auto* record = static_cast<Oa12LegacyDrawingRef*>(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12LegacyDrawingRef)));
  if (!record) return kFutNoMemoryList;
  record->shapeIndex = index;
  record->cacheIndex = state->vmlCacheIndex;
  shape->graphicData = record;
  return 0;
}

}  // namespace

uint16_t Oa12ParseAlternateContent(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (tag.group == kOa12GroupMarkupCompat) {
      if (tag.id == kOa12McTagAlternateContent) [[unlikely]] return 9;
      if (tag.id == kOa12McTagChoice) {
        const uint16_t s = ReadChoice(reader, shape, state);
        if (s) [[unlikely]] return s;
        continue;
      }
    }
    if (!loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}

uint16_t Oa12ParseGRAPHICDATA(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  uint16_t failure = 0;
  const char16_t* uri = Oa12ShapeAttr(reader, kOa12GroupMain, "uri", nullptr, &failure);
  if (failure) [[unlikely]] return failure;
  if (uri) {
    const UriKind* found = FindUriKind(uri);
    if (!found) return 0;  // the content is left to the caller
    if (found->kind != kOa12KindNone) shape->kind = found->kind;
    if (found->kind == kOa12KindChart) {
      const uint16_t s = Oa12NewChart(shape);
      if (s) [[unlikely]] return s;
    }
  }
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    uint16_t s = 0;
    bool read = false;
    switch (tag.group) {
      case kOa12GroupMain:
        if (tag.id == kOa12TagGraphicData) [[unlikely]] return 9;
        if (tag.id == kOa12TagTbl && MayHang(shape, kOa12KindTable)) {
          auto* record = static_cast<Oa12Table*>(
              HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12Table)));
          if (!record) return kFutNoMemoryList;
          shape->graphicData = record;
          s = Oa12ParseTBL(reader, record, state);
          read = true;
        }
        break;
      case kOa12GroupChart:
        if (shape->kind == kOa12KindChart) {
          s = Oa12ParseChartGraphicData(&tag, reader, shape, state);
          if (s) {
            if (shape->graphicData) {
              Oa12DestroyChart(shape);
              Oa12HeapFree(shape->graphicData);
              shape->graphicData = nullptr;
            }
            return s;
          }
          read = true;  // the chart reader works tag by tag: the loop goes on
        }
        break;
      case kOa12GroupDiagram:
        if (tag.id == kOa12DgmTagRelIds && MayHang(shape, kOa12KindDiagram)) {
          auto* record = static_cast<Oa12Diagram*>(
              HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12Diagram)));
          if (!record) return kFutNoMemoryList;
          shape->graphicData = record;
          shape->kind = kOa12KindDiagram;
          // A diagram whose parts are missing or broken stays on the shape
          // incomplete (it is not drawn); only a lack of memory ends the
          // part that holds the frame. relIds' end tag is met by this loop.
          s = Oa12ParseDiagram(reader, record, state);
          if (!Oa12ReadIsNoMemory(s)) s = 0;
          read = true;
        }
        break;
      case kOa12GroupPicture:
        if (tag.id == kOa12TagPic) {
          s = Oa12ParsePIC(reader, shape, state);
          read = true;
        }
        break;
      case kOa12GroupMarkupCompat:
        if (tag.id == kOa12McTagAlternateContent) {
          s = Oa12ParseAlternateContent(reader, shape, state);
          read = true;
        }
        break;
      case kOa12GroupCompat:
        // legacyDrawing reads attributes only; this loop pops its end tag.
        if (tag.id == kOa12CompatTagLegacyDrawing && MayHang(shape, kOa12KindLegacy)) {
          s = ReadLegacyDrawing(reader, shape, state);
          read = true;
        }
        break;
      case kOa12GroupFilter:
        s = OfferToFilter(reader, shape, state);
        read = true;
        break;
      default:
        break;
    }
    if (s) [[unlikely]] return s;
    if (!read && !loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}

uint16_t Oa12ParseGRAPHIC(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  state->currentShape = shape;
  Oa12ShapeLoop loop(reader, state);
  uint16_t status = 0;
  for (bool going = true; going;) {
    switch (loop.Next()) {
      case Oa12ShapeLoop::kFail:
        status = loop.status();
        going = false;
        continue;
      case Oa12ShapeLoop::kDone:
        going = false;
        continue;
      case Oa12ShapeLoop::kEnd:
        continue;
      case Oa12ShapeLoop::kStart:
        break;
    }
    if (loop.IsMain(kOa12TagGraphic)) {
      status = 9;
      break;
    }
    if (loop.IsMain(kOa12TagGraphicData) && shape->kind == kOa12KindNone) {
      const int32_t top = state->tagStack.top;
      status = Oa12ParseGRAPHICDATA(reader, shape, state);
      if (status) break;
      // A graphicData of an unknown uri leaves its content: read past it.
      if (state->tagStack.top == top && !loop.Skip()) {
        status = loop.status();
        break;
      }
      continue;
    }
    if (!loop.Skip()) {
      status = loop.status();
      break;
    }
  }
  state->currentShape = nullptr;
  return status;
}
