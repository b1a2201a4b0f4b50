// The shape element handlers of the reading pass: each shape-like element
// reads its attributes into the current-shape block, pushes and places its
// coordinate frame, and at its end tag sends pen and brush, its own drawing
// record and the end of the shape. v:path gives the text box rectangle and
// v:textbox marks where the text is read when the shape ends.
#include <cstring>

#include "vml_attributes.h"
#include "vml_read.h"
#include "vml_shapes.h"

namespace {

constexpr uint32_t kCharset = 0x14B00000u;
constexpr uint32_t kAttrShapeOpen = 259;
constexpr uint32_t kAttrTextBegin = 1024;
constexpr uint32_t kAttrTextEnd = 1025;
constexpr uint32_t kRefTarget = 128;
constexpr uint32_t kRefLocation = 512;
constexpr int32_t kDefaultInsets[4] = {144, 72, 144, 72};

enum Record : uint32_t {
  kEllipse = 771, kLine = 773, kPointList = 775, kPointListEnd = 776, kRectangle = 777,
  kRoundRect = 784, kPoints = 787, kArc = 788, kArcReverse = 800, kTextFrameEnd = 805
};

struct Point {
  int32_t x, y;
};

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
int32_t I(uint32_t v) { return static_cast<int32_t>(v); }

Point* Points(VMLState* s) { return static_cast<Point*>(s->points.pointer); }

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsFalse(const char16_t* v) { return v[0] == 'f' || v[0] == 'F'; }

void Send(VMLState* s, uint32_t code, uint32_t size, const void* data) {
  FUT_HOST_CALL(&s->host, HostPutGraphicsRecord, code, size, data);
}

uint32_t Register(VMLState* s, const char16_t* text, uint32_t length) {
  uint32_t id = 0;
  FUT_HOST_CALL(&s->host, HostRegisterString, text, kCharset, length, &id);
  return id;
}

// Takes the last n points off the buffer into out; false when fewer are
// there.
bool TakePoints(VMLState* s, uint16_t n, Point* out) {
  if (s->pointCount < n || !s->points.pointer) return false;
  s->pointCount = static_cast<uint16_t>(s->pointCount - n);
  std::memcpy(out, Points(s) + s->pointCount, n * sizeof(Point));
  return true;
}

// "a,b" (coordsize, coordorigin): the first integer, then the second from
// the next "-" or digit.
void IntegerPair(const char16_t* v, uint32_t length, int32_t* first, int32_t* second) {
  length = VMLTextLength(v, length);
  uint32_t used = 0;
  const int32_t a = VMLReadInteger(v, length, &used);
  if (used) *first = a;
  uint32_t i = used;
  while (i < length && v[i] != '-' && !(v[i] >= '0' && v[i] <= '9')) ++i;
  if (!used) return;
  const int32_t b = VMLReadInteger(v + i, length - i, &used);
  if (used) *second = b;
}

// href: the part before the first '#' and, when there is a '#', the part
// after it, each registered when not empty; a reference with the
// properties of what was registered.
void Hyperlink(const char16_t* v, uint32_t length, VMLState* s) {
  const uint32_t n = VMLTextLength(v, length);
  uint32_t hash = n;
  for (uint32_t i = 0; i < n; ++i) {
    if (v[i] == '#') {
      hash = i;
      break;
    }
  }
  const bool before = hash > 0;
  const bool after = hash < n && n - hash - 1 > 0;
  if (!before && !after) return;
  const uint32_t beforeId = before ? Register(s, v, hash) : 0;
  const uint32_t afterId = after ? Register(s, v + hash + 1, n - hash - 1) : 0;
  FUT_HOST_CALL(&s->host, HostBeginReference, &s->shape.hyperlinkRef);
  if (before) FUT_HOST_CALL(&s->host, HostSetReferenceProperty, kRefTarget, beforeId, 0u);
  if (after) FUT_HOST_CALL(&s->host, HostSetReferenceProperty, kRefLocation, afterId, 0u);
  FUT_HOST_CALL(&s->host, HostEndReference);
}

// What one element's start tag gathers before its frame is placed.
struct Element {
  VMLStyle style;
  uint16_t coordFlags = 0;
  bool hr = false;            // v:rect o:hr="t": nothing placed
  int32_t arcSize = 20;       // v:roundrect corner parameter
  int32_t startAngle = 90;    // v:arc, whole degrees
  int32_t endAngle = 0;
  uint16_t pointsBefore = 0;  // point count when the element started
  Element() { std::memset(&style, 0, sizeof style); }
};

// The attributes every shape-like element reads; false when a is none of
// them. A shapetype read for a shape skips what the shape gave itself.
bool Common(const VMLAttributeValue& a, Element& e, VMLState* s, bool shapeType) {
  VMLShapeBlock& b = s->shape;
  switch (a.id) {
    case kVMLAttrStyle:
      if (!shapeType) {
        VMLParseStyle(&e.style, a.value, a.length, s);
      }
      return true;
    case kVMLAttrHref:
      if (!shapeType) Hyperlink(a.value, a.length, s);
      return true;
    case kVMLAttrTitle:
      if (!shapeType) {
        b.hyperlinkTitle = Register(s, a.value, a.length);
        b.hyperlinkFlags |= 1;
      }
      return true;
    case kVMLAttrAlt:
      if (!shapeType) b.altId = Register(s, a.value, a.length ? a.length - 1 : 0);
      return true;
    case kVMLAttrFilled:
      if (shapeType && (b.fillPresence & 1)) return true;
      b.fillPresence |= 1;
      b.fillOn = IsFalse(a.value) ? 0 : 1;
      return true;
    case kVMLAttrStroked:
      if (shapeType && (b.strokePresence & 1)) return true;
      b.strokePresence |= 1;
      b.strokeOn = IsFalse(a.value) ? 0 : 1;
      return true;
    case kVMLAttrFillColor:
      if (shapeType && (b.fillPresence & 4)) return true;
      b.fillPresence |= 4;
      VMLParseColor(a.value, a.length, &b.fillColor);
      return true;
    case kVMLAttrStrokeColor:
      if (shapeType && (b.strokePresence & 2)) return true;
      b.strokePresence |= 2;
      VMLParseColor(a.value, a.length, &b.pen.color);
      return true;
    case kVMLAttrStrokeWeight: {
      if (shapeType && (b.strokePresence & 4)) return true;
      b.strokePresence |= 4;
      int32_t w = 0;
      if (VMLLengthTwips(a.value, a.length, s, &w)) b.pen.width = b.pen.width2 = w;
      return true;
    }
    default:
      return false;
  }
}

// coordsize and coordorigin into the top frame.
bool Coordinates(const VMLAttributeValue& a, Element& e, VMLState* s) {
  VMLFrame* f = s->topFrame;
  if (a.id == kVMLAttrCoordSize) {
    e.coordFlags |= 2;
    IntegerPair(a.value, a.length, &f->coordWidth, &f->coordHeight);
    return true;
  }
  if (a.id == kVMLAttrCoordOrigin) {
    e.coordFlags |= 1;
    IntegerPair(a.value, a.length, &f->originX, &f->originY);
    return true;
  }
  return false;
}

// The points of a v:polyline: pairs separated by whitespace and one
// optional comma.
void PolylinePoints(const char16_t* v, uint32_t length, VMLState* s) {
  length = VMLTextLength(v, length);
  uint32_t i = 0;
  while (i < length) {
    int32_t used = 0;
    if (VMLParsePoint(v + i, length - i, &used, s) != 0 || used <= 0) break;
    if (s->shape.polylineCount < 0xFFFFFFFFu) ++s->shape.polylineCount;
    i += static_cast<uint32_t>(used);
    while (i < length && IsSpace(v[i])) ++i;
    if (i < length && v[i] == ',') ++i;
  }
}

// v:roundrect arcsize: the corner parameter, twice the percentage.
int32_t ArcSize(const char16_t* v, uint32_t length) {
  length = VMLTextLength(v, length);
  VMLDecimal d = {0, 0};
  uint16_t end = 0;
  VMLParseDecimal(v, length, &d, &end);
  const int32_t whole = VMLDecimalToInt(d);
  int64_t percent;
  if (whole != 0) {
    const bool fixed = end < length && (v[end] == 'f' || v[end] == 'F');
    percent = fixed ? (static_cast<int64_t>(whole) * 100) >> 16 : whole;
  } else {
    percent = VMLDecimalToInt(VMLDecimalMulInt(100, d));
  }
  return I(U(static_cast<int32_t>(percent)) * 2u);
}

// v:line and v:polyline give the style their points' box unless the style
// places the element itself.
void PointsIntoStyle(Element& e, VMLState* s, bool line) {
  const uint32_t n = s->pointCount - e.pointsBefore;
  if (line ? n != 2 : n < 2) return;
  const uint32_t xy = kVMLStyleLeft | kVMLStyleMarginLeft | kVMLStyleCenterX;
  const uint32_t yy = kVMLStyleTop | kVMLStyleMarginTop | kVMLStyleCenterY;
  const uint32_t fl = e.style.flags;
  if ((fl & kVMLStyleWidth) && (fl & kVMLStyleHeight) && (fl & xy) && (fl & yy)) return;
  const Point* p = Points(s) + e.pointsBefore;
  int32_t x0 = p[0].x, y0 = p[0].y, x1 = p[0].x, y1 = p[0].y;
  for (uint32_t k = 1; k < n; ++k) {
    x0 = p[k].x < x0 ? p[k].x : x0;
    y0 = p[k].y < y0 ? p[k].y : y0;
    x1 = p[k].x > x1 ? p[k].x : x1;
    y1 = p[k].y > y1 ? p[k].y : y1;
  }
  e.style.box.x = x0;
  e.style.box.y = y0;
  e.style.box.width = I(U(x1) - U(x0));
  e.style.box.height = I(U(y1) - U(y0));
  e.style.flags |= kVMLStyleWidth | kVMLStyleHeight | kVMLStyleMarginLeft | kVMLStyleMarginTop;
}

// The shapetype of a v:shape's type attribute.
void ShapeType(const char16_t* v, VMLState* s) {
  VMLShapeEntry* e = VMLCurrentShape(s);
  const bool open = (s->drawInfo->drawingFlags & kVMLDrawFrameOpen) != 0;
  const VMLFileEntry* part = s->currentEntry;
  if (!open && e && e->shapeType != kVMLNoIndex && e->shapeType < part->shapeTypeCount) {
    s->shape.shapeType = e->shapeType;
    return;
  }
  if (v[0] == '#') ++v;
  s->shape.shapeType = VMLFindShapeType(v, s);
  if (!open && e) e->shapeType = s->shape.shapeType;
}

const VMLShapeTypeEntry* ShapeTypeOf(VMLState* s) {
  const VMLFileEntry* part = s->currentEntry;
  if (!part || s->shape.shapeType == kVMLNoIndex || s->shape.shapeType >= part->shapeTypeCount) {
    return nullptr;
  }
  return static_cast<const VMLShapeTypeEntry*>(part->shapeTypes.pointer) + s->shape.shapeType;
}

// ---- Start tags ---------------------------------------------------------------

uint16_t ShapeStart(const O12TagRecord& tag, UTXMLREADER* reader, VMLState* s) {
  const bool shapeType = tag.id == kVMLTagShapetype;
  const uint16_t pushed = VMLPushFrame(&tag, reader, s);
  if (pushed != 0) return pushed;
  Element e;
  e.pointsBefore = s->pointCount;
  VMLShapeBlock& b = s->shape;
  if (tag.id == kVMLTagRect) b.pen.style |= 0x2000;  // mitred corners
  if (shapeType) s->readingFlags |= kVMLReadShapeTypeOpen;

  const uint16_t walk = VMLWalkAttributes(reader, [&](const VMLAttributeValue& a) {
    if (Common(a, e, s, shapeType)) return true;
    switch (tag.id) {
      case kVMLTagShape: case kVMLTagShapetype:
        if (Coordinates(a, e, s)) return true;
        if (a.id == kVMLAttrAdj) {
          if (!shapeType) b.adjustCount = 0;
          VMLParseAdjustValues(a.value, a.length, s);
        } else if (a.id == kVMLAttrPath) {
          if (!shapeType || s->pathLength == 0) VMLSetPathText(a.value, a.length, s);
        } else if (a.id == kVMLAttrType && !shapeType) {
          ShapeType(a.value, s);
        }
        return true;
      case kVMLTagGroup:
        Coordinates(a, e, s);
        return true;
      case kVMLTagRect:
        if (a.id == kVMLAttrHr && (a.value[0] == 't' || a.value[0] == 'T')) {
          e.hr = true;
          return false;
        }
        return true;
      case kVMLTagRoundrect:
        if (a.id == kVMLAttrArcSize) e.arcSize = ArcSize(a.value, a.length);
        return true;
      case kVMLTagArc:
        if (a.id == kVMLAttrStartAngle) e.startAngle = VMLReadInteger(a.value, a.length, nullptr);
        if (a.id == kVMLAttrEndAngle) e.endAngle = VMLReadInteger(a.value, a.length, nullptr);
        return true;
      case kVMLTagLine:
        if (a.id == kVMLAttrFrom || a.id == kVMLAttrTo) VMLParsePoint(a.value, a.length, nullptr, s);
        return true;
      case kVMLTagPolyline:
        if (a.id == kVMLAttrPoints) PolylinePoints(a.value, a.length, s);
        return true;
      default:
        return true;
    }
  });
  if (e.hr) return 0;

  if (tag.id == kVMLTagShape && !(e.style.flags & kVMLStyleRotation)) {
    const VMLShapeTypeEntry* type = ShapeTypeOf(s);
    const bool rectangle = s->pathLength ? VMLPathIsRectangle(s) != 0 : type && type->isRectangle;
    if (rectangle) s->drawInfo->drawingFlags |= kVMLDrawPlainRect;
  }
  if (tag.id == kVMLTagLine) PointsIntoStyle(e, s, true);
  if (tag.id == kVMLTagPolyline) PointsIntoStyle(e, s, false);

  VMLApplyShapeStyle(shapeType ? nullptr : &e.style, e.coordFlags, s);

  const VMLFrame* f = s->topFrame;
  switch (tag.id) {
    case kVMLTagShape: {
      const uint32_t one = 1;
      FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kAttrShapeOpen, 4u, &one);
      s->readingFlags |= kVMLReadInShape;
      break;
    }
    case kVMLTagRect: case kVMLTagOval: case kVMLTagRoundrect:
      if (!f) break;
      VMLAddPoint(f->x, f->y, s);
      VMLAddPoint(I(U(f->x) + U(f->width)), I(U(f->y) + U(f->height)), s);
      if (tag.id == kVMLTagRoundrect) {
        const uint32_t side = U(f->width) < U(f->height) ? U(f->width) : U(f->height);
        const int32_t c = I(static_cast<uint32_t>(static_cast<uint64_t>(side) * U(e.arcSize) / 100));
        VMLAddPoint(c, c, s);
      }
      break;
    case kVMLTagArc: {
      const VMLPositionBlock& box = e.style.box;
      VMLAddPoint(box.x, box.y, s);
      VMLAddPoint(I(U(box.x) + U(box.width)), I(U(box.y) + U(box.height)), s);
      VMLAddPoint(I((90u - U(e.startAngle)) * 10u), I((90u - U(e.endAngle)) * 10u), s);
      break;
    }
    default:
      break;
  }
  return walk;
}

uint16_t PathStart(UTXMLREADER* reader, VMLState* s) {
  return VMLWalkAttributes(reader, [&](const VMLAttributeValue& a) {
    if (a.id != kVMLAttrTextboxRect) return true;
    const uint32_t length = VMLTextLength(a.value, a.length);
    uint32_t i = 0;
    for (int k = 0; k < 4 && i < length; ++k) {
      int32_t v = 0;
      uint32_t used = 0;
      VMLFormulaArgument(a.value + i, length - i, &v, &used, s);
      if (used == 0) break;
      s->shape.bounds[k] = v;
      i += used;
      while (i < length && IsSpace(a.value[i])) ++i;
      if (i < length && a.value[i] == ',') ++i;
    }
    return true;
  });
}

// A v:textbox met while the text of its shape is sent: the text frame with
// the insets of its inset attribute, and the comment text of the shape.
uint16_t TextboxAsContent(UTXMLREADER* reader, VMLState* s) {
  VMLStyle style;
  std::memset(&style, 0, sizeof style);
  int32_t insets[4] = {kDefaultInsets[0], kDefaultInsets[1], kDefaultInsets[2], kDefaultInsets[3]};
  const uint16_t walk = VMLWalkAttributes(reader, [&](const VMLAttributeValue& a) {
    if (a.id == kVMLAttrStyle) VMLParseStyle(&style, a.value, a.length, s);
    if (a.id != kVMLAttrInset) return true;
    // Comma-separated lengths; an empty field keeps its default.
    const uint32_t length = VMLTextLength(a.value, a.length);
    uint32_t slot = 0, i = 0;
    while (i < length && slot < 4) {
      uint32_t j = i;
      while (j < length && a.value[j] != ',' && a.value[j] != '"') ++j;
      if (j > i) VMLLengthTwips(a.value + i, j - i, s, &insets[slot]);
      if (j < length && a.value[j] == ',') ++slot;
      i = j + 1;
    }
    return true;
  });
  style.box.insetLeft = insets[0];
  style.box.insetTop = insets[1];
  style.box.insetRight = insets[2];
  style.box.insetBottom = insets[3];
  VMLOutputTextboxFrame(&style, s);
  FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kAttrTextBegin, 0u, nullptr);
  if (s->shape.flags & 16) VMLOutputCommentTextData(reader, s);
  return walk;
}

uint16_t TextboxStart(const O12TagRecord& tag, UTXMLREADER* reader, VMLState* s) {
  if (s->readingFlags & kVMLReadSendingText) return TextboxAsContent(reader, s);
  s->shape.flags |= 1;
  UTXMLGetStateInfo(reader, &s->shape.textBox);
  return VMLSkipElement(&tag, reader);
}

// ---- End tags -------------------------------------------------------------------

void SendBox(VMLState* s, uint32_t code, uint16_t n) {
  Point p[3];
  if (!TakePoints(s, n, p)) return;
  int32_t r[6] = {p[0].x, p[0].y, p[1].x, p[1].y, n == 3 ? p[2].x : 0, n == 3 ? p[2].y : 0};
  if (code == kArc) {
    const int32_t box[6] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y};
    Send(s, p[2].x > p[2].y ? kArcReverse : kArc, sizeof box, box);
    return;
  }
  Send(s, code, n == 3 ? 24u : 16u, r);
}

uint16_t ShapeEnd(const O12TagRecord& tag, UTXMLREADER* reader, VMLState* s) {
  switch (tag.id) {
    case kVMLTagGroup:
      break;
    case kVMLTagShape: {
      VMLOutputPenBrush(s);
      if (const VMLShapeTypeEntry* type = ShapeTypeOf(s)) {
        UTXMLBOOKMARK back;
        UTXMLGetStateInfo(reader, &back);
        const uint16_t frames = s->drawInfo->frameCount;
        if (UTXMLRestoreStateInfoEx(reader, &type->start) == 0) {
          s->readingFlags |= kVMLReadShapeTypeContent;
          VMLReadTextboxContent(reader, s);
          s->readingFlags &= ~static_cast<uint32_t>(kVMLReadShapeTypeContent | kVMLReadShapeTypeOpen);
          VMLPopFramesTo(frames, s);
          UTXMLRestoreStateInfo(reader, &back);
        }
      }
      if (s->pathLength) VMLOutputPath(s);
      s->readingFlags &= ~static_cast<uint32_t>(kVMLReadInShape);
      break;
    }
    case kVMLTagShapetype:
      VMLOutputPenBrush(s);
      if (s->pathLength) VMLOutputPath(s);
      s->readingFlags &= ~static_cast<uint32_t>(kVMLReadShapeTypeOpen);
      break;
    case kVMLTagRect: case kVMLTagOval: case kVMLTagRoundrect: case kVMLTagArc: case kVMLTagLine: {
      VMLOutputPenBrush(s);
      const bool three = tag.id == kVMLTagRoundrect || tag.id == kVMLTagArc;
      const uint32_t code = tag.id == kVMLTagRect ? kRectangle : tag.id == kVMLTagOval ? kEllipse
                            : tag.id == kVMLTagRoundrect ? kRoundRect : tag.id == kVMLTagArc ? kArc : kLine;
      SendBox(s, code, three ? 3 : 2);
      break;
    }
    case kVMLTagPolyline: {
      VMLOutputPenBrush(s);
      const uint32_t n = s->shape.polylineCount;
      if (n && n <= s->pointCount && s->points.pointer) {
        const uint32_t head[2] = {1, n};
        Send(s, kPointList, sizeof head, head);
        Send(s, kPoints, n * static_cast<uint32_t>(sizeof(Point)), Points(s) + (s->pointCount - n));
        Send(s, kPointListEnd, 0, nullptr);
      }
      s->shape.polylineCount = 0;
      break;
    }
    default:
      break;
  }
  return VMLEndShape(&tag, reader, s);
}

}  // namespace

uint16_t VMLShapeElement(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* s) {
  if (!tag || !reader || !s) return kFutBadArgument;
  const bool start = !(tag->flags & kO12TagEnd);
  switch (tag->id) {
    case kVMLTagPath:
      return start ? PathStart(reader, s) : 0;
    case kVMLTagTextbox:
      if (start) return TextboxStart(*tag, reader, s);
      // Only a text box read as content comes to its end tag.
      if (!(s->readingFlags & kVMLReadSendingText)) return 0;
      FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kAttrTextEnd, 0u, nullptr);
      Send(s, kTextFrameEnd, 0, nullptr);
      return 0;
    case kVMLTagShape:
      // A shape inside the shapetype being read for a shape is passed over:
      // it would read that shapetype again.
      if (start && (s->readingFlags & kVMLReadShapeTypeContent)) return VMLSkipElement(tag, reader);
      break;
    case kVMLTagShapetype:
      // Read only as the content of a shape's shapetype, and only the one
      // being read: shapetypes inside it are passed over.
      if (start && (!(s->readingFlags & kVMLReadShapeTypeContent) ||
                    (s->readingFlags & kVMLReadShapeTypeOpen))) {
        return VMLSkipElement(tag, reader);
      }
      if (!start && !(s->readingFlags & kVMLReadShapeTypeOpen)) return 0;
      break;
    default:
      break;
  }
  return start ? ShapeStart(*tag, reader, s) : ShapeEnd(*tag, reader, s);
}
