// The pre-scan of a VML part or inline block: one pass that registers every
// top-level shape (bookmark, ids, style hash, anchor record), every
// shapetype, the relationships the VML refers to, comment and fit-text
// flags, and the form controls sorted by row. Nothing is sent to the host.
#include <cstring>
#include <string_view>

#include "vml_internal.h"

namespace {

// Collects what later reads need to know about a VML part before anything is drawn. VMLScanDrawing
// walks the tags and hands them to the Scan functions, which add entries to the current part and
// fill in the position block of the VMLDrawInfo. The order of tags matters: a shape's start tag
// creates the entry and the basic position, its child elements refine it, and only its end tag
// turns it into the anchor record. scanDepth counts open shapes, and just those at depth 1 are
// registered. Errors from a step end the whole scan.
constexpr uint32_t kTypeStep = 8;
constexpr uint32_t kControlStep = 4;
constexpr uint32_t kAnchorPiece = 255;

// The elements that count towards scanDepth. Shapetype is left out because ScanShapeType passes
// over its whole content.
bool IsShapeLike(uint32_t id) {
  switch (id) {
    case kVMLTagArc: case kVMLTagCurve: case kVMLTagGroup: case kVMLTagImage: case kVMLTagLine:
    case kVMLTagOval: case kVMLTagPolyline: case kVMLTagRect: case kVMLTagRoundrect:
    case kVMLTagShape:
      return true;
    default:
      return false;
  }
}

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
// Subtracts as unsigned, smaller from larger, so a distance beyond the signed range wraps instead
// of overflowing.
int32_t Diff(int32_t a, int32_t b) {  // |a - b|, wrap-defined
  return static_cast<int32_t>(a > b ? static_cast<uint32_t>(a) - static_cast<uint32_t>(b)
                                    : static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
}

// v:line and v:polyline give their box through their points.
void PointsBox(const O12TagRecord& tag, UTXMLREADER* reader, VMLState* s) {
  // Replaces the box taken from the style when there are at least two points; with fewer, the
  // style's box stands. Points (200,300) and (100,400) give x 100, y 300, width 100, height 100.
  VMLPositionBlock& box = s->drawInfo->position;
  s->pointCount = 0;
  uint32_t n = 0;
  if (tag.id == kVMLTagLine) {
    const char16_t* from = VMLGetAttr(reader, kVMLGroupVml, "from", &n);
    if (from) VMLParsePoint(from, n, nullptr, s);
    const char16_t* to = VMLGetAttr(reader, kVMLGroupVml, "to", &n);
    if (to) VMLParsePoint(to, n, nullptr, s);
    // A line needs both ends; with one missing or unreadable, no box is derived.
    if (s->pointCount != 2) {
      s->pointCount = 0;
      return;
    }
  } else {
    const char16_t* points = VMLGetAttr(reader, kVMLGroupVml, "points", &n);
    if (!points) return;
    const uint32_t length = VMLTextLength(points, n);
    uint32_t i = 0;
    while (i < length) {
      int32_t used = 0;
      // A parse that consumes nothing must end the loop, or it would run for ever on the same
      // text.
      if (VMLParsePoint(points + i, length - i, &used, s) != 0 || used <= 0) break;
      i += static_cast<uint32_t>(used);
      while (i < length && (points[i] == ' ' || points[i] == '\t' || points[i] == '\n' || points[i] == '\r')) ++i;
      if (i < length && points[i] == ',') ++i;
    }
    if (s->pointCount < 2) {
      s->pointCount = 0;
      return;
    }
  }
  // Taken after the last point was added, since adding can move the buffer. The points lie there
  // as x, y pairs.
  const int32_t* p = static_cast<const int32_t*>(s->points.pointer);
  int32_t x0 = p[0], y0 = p[1], x1 = p[0], y1 = p[1];
  for (uint16_t k = 1; k < s->pointCount; ++k) {
    x0 = Min(x0, p[2 * k]);
    y0 = Min(y0, p[2 * k + 1]);
    x1 = p[2 * k] > x1 ? p[2 * k] : x1;
    y1 = p[2 * k + 1] > y1 ? p[2 * k + 1] : y1;
  }
  box.x = x0;
  box.y = y0;
  box.width = Diff(x1, x0);
  box.height = Diff(y1, y0);
  // The buffer is shared with the path code, which expects to find it empty.
  s->pointCount = 0;
}

uint16_t ScanShapeStart(const O12TagRecord& tag, UTXMLREADER* reader, VMLState* s) {
  VMLDrawInfo* info = s->drawInfo;
  if (info->scanDepth < 0xFFFF) ++info->scanDepth;
  // Shapes inside a group are counted, so that their end tags match up, but not registered.
  if (info->scanDepth != 1) return 0;
  info->drawingFlags = 0;
  std::memset(&info->position, 0, sizeof info->position);

  auto skip = [&]() -> uint16_t {
    // Skipping swallows the shape's end tag, so ScanShapeEnd will not run for it and the depth has
    // to be taken back here.
    if (info->scanDepth) --info->scanDepth;
    return VMLSkipElement(&tag, reader);
  };
  uint32_t n = 0;
  const char16_t* id = VMLGetAttr(reader, kVMLGroupVml, "id", &n);
  if (id) {
    s->currentShape = VMLFindShapeById(id, nullptr, s);
  } else {
    const char16_t* spid = VMLGetAttr(reader, kVMLGroupOffice, "spid", &n);
    // A shape without an id is registered only by its spid, and only while no shape is current.
    if (s->currentShape != -1 || !spid) return skip();
    s->currentShape = VMLFindShapeBySpid(spid, nullptr, s);
  }
  uint32_t styleLength = 0;
  const char16_t* style = VMLGetAttr(reader, kVMLGroupVml, "style", &styleLength);
  uint32_t withStyle = 0;
  if (s->currentShape >= 0) {
    // The id is known already and there is no style to tell this shape from the earlier one, so it
    // is taken as the same shape.
    if (!style) return skip();
    if (styleLength > 1) {
      // The same shape met again: the entry whose style matches, which is
      // the one registered under the id and style when the id alone names
      // a shape of another style.
      int32_t found = VMLFindShapeByIdAndStyle(reader, 0, s);
      if (found < 0) found = VMLFindShapeByIdAndStyle(reader, 1, s);
      if (found >= 0) {
        s->currentShape = found;
        return skip();
      }
      // The id is in use by a shape of another style, so the new entry is registered under id and
      // style together.
      withStyle = 1;
    }
  }
  uint32_t index = 0;
  const uint16_t status = VMLAddShapeEntry(&index, reader, withStyle, s);
  if (status != 0) return status;
  // The child elements that follow find their shape through this index, up to the end tag and
  // beyond.
  s->currentShape = static_cast<int32_t>(index);

  if (style) {
    VMLStyle parsed;
    std::memset(&parsed, 0, sizeof parsed);
    VMLParseStyle(&parsed, style, styleLength, s);
    VMLNormalizeRotation(&parsed);
    // Overwrites the whole block, so anything else that writes to the position, such as the flags
    // and points below, has to come after it.
    info->position = parsed.box;
  }
  if (s->hostKind == 0) {
    const char16_t* v = VMLGetAttr(reader, kVMLGroupOffice, "allowincell", &n);
    // The bits 1 and 4 record a "false" and end up as 0x1000 and 0x2000 in word 5 of the anchor.
    if (v && (v[0] == 'f' || v[0] == 'F')) info->position.percentFlags |= 1;
    v = VMLGetAttr(reader, kVMLGroupOffice, "allowoverlap", &n);
    if (v && (v[0] == 'f' || v[0] == 'F')) info->position.percentFlags |= 4;
  }
  if (tag.id == kVMLTagLine || tag.id == kVMLTagPolyline) PointsBox(tag, reader, s);
  // Comes last, so that it also covers a box taken from points: a horizontal line has height 0.
  // The four values from x on are treated as one array.
  VMLEnforceMinSize(&info->position.x);
  return 0;
}

void ScanShapeEnd(VMLState* s) {
  VMLDrawInfo* info = s->drawInfo;
  // The anchor is worked out at the end tag because a wrap or anchor element inside the shape can
  // still change what it is built from.
  if (info->scanDepth == 1) {
    VMLShapeEntry* e = VMLCurrentShape(s);
    if (e && s->hostKind == 0) {
      VMLComputeAnchorPosition(e, s);
    } else if (e && s->hostKind == 1) {
      const VMLPositionBlock& b = info->position;
      e->anchor[0] = 257;
      e->anchor[1] = 0xFFFFFFFFu;
      e->anchor[9] = 0xFFFFFFFFu;
      // The anchor read for this very shape, not one left by another part.
      if (!(e->flags & kVMLShapeCellAnchor)) {
        e->anchor[2] = e->anchor[3] = e->anchor[10] = e->anchor[11] = 0xFFFFFFFFu;
        e->anchor[4] = static_cast<uint32_t>(b.x);
        e->anchor[5] = static_cast<uint32_t>(b.y);
        e->anchor[12] = static_cast<uint32_t>(b.x) + static_cast<uint32_t>(b.width);
        e->anchor[13] = static_cast<uint32_t>(b.y) + static_cast<uint32_t>(b.height);
      }
    }
  }
  // The test keeps a stray end tag from wrapping the depth to 65535.
  if (info->scanDepth) --info->scanDepth;
}

// The numbers of an x:Anchor's text, read in pieces.
class AnchorNumbers {
 public:
  // Can be called with the text cut at any place: a number begun in one piece is continued in the
  // next, as its state is kept in the members.
  void Feed(const char16_t* p, uint32_t n) {
    for (uint32_t i = 0; i < n && !stopped_; ++i) Unit(p[i]);
  }
  void Finish() {
    // No separator follows the last number, so it is stored here. Without this call a text of
    // eight numbers would count seven.
    if (inNumber_) Push();
  }
  uint32_t count() const { return count_; }
  int32_t operator[](uint32_t i) const { return values_[i]; }

 private:
  void Unit(char16_t c) {
    // A sign is accepted only at the start of a number. In "5-3" it ends the 5 and then stops the
    // reading altogether.
    if ((c >= '0' && c <= '9') || (!inNumber_ && (c == '-' || c == '+'))) {
      if (!inNumber_) {
        inNumber_ = true;
        negative_ = c == '-';
        value_ = 0;
        if (c == '-' || c == '+') return;
      }
      // Unsigned, so a number with too many digits wraps instead of overflowing.
      value_ = value_ * 10u + static_cast<uint32_t>(c - '0');
      return;
    }
    if (inNumber_) Push();
    if (c == ',') {
      // "1, 15, , 4" gives 1, 15, 0, 4: the comma after the gap finds no number in its field and
      // stores the 0. An empty field at the very end is not counted.
      if (!fieldHasNumber_) Store(0);  // an empty field counts when a comma follows
      fieldHasNumber_ = false;
    } else if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
      stopped_ = true;
    }
  }
  void Push() {
    inNumber_ = false;
    Store(static_cast<int32_t>(negative_ ? 0u - value_ : value_));
    fieldHasNumber_ = true;
  }
  void Store(int32_t v) {
    // Numbers after the eighth are counted but not kept.
    if (count_ < 8) values_[count_] = v;
    if (count_ < 0xFFFFFFFFu) ++count_;
  }
  int32_t values_[8] = {};
  uint32_t count_ = 0;
  uint32_t value_ = 0;
  bool negative_ = false;
  bool inNumber_ = false;
  bool fieldHasNumber_ = false;
  bool stopped_ = false;
};

uint16_t ScanAnchor(const O12TagRecord& tag, UTXMLREADER* reader, VMLState* s) {
  // The anchor belongs to a top-level shape; one found inside a group has no entry of its own to
  // go into.
  if (s->hostKind != 1 || (tag.flags & kO12TagEnd) || s->drawInfo->scanDepth != 1) return 0;
  VMLShapeEntry* e = VMLCurrentShape(s);
  if (!e) return 0;
  AnchorNumbers numbers;
  char16_t piece[kAnchorPiece];
  for (;;) {
    uint32_t got = 0;
    if (UTXMLReadContent(reader, 0, piece, kAnchorPiece, &got) != 0 || got == 0) break;
    numbers.Feed(piece, got);
  }
  numbers.Finish();
  // With fewer than eight numbers the shape keeps no cell anchor, and ScanShapeEnd uses its box
  // instead.
  if (numbers.count() < 8) return 0;
  // The numbers alternate between a cell index and an offset in pixels, at 15 twips a pixel.
  auto twips = [](int32_t px) { return static_cast<uint32_t>(px) * 15u; };
  // "1, 15, 2, 4, 3, 30, 6, 8" gives cell words 1 and 2 with offsets 225 and 60 for the first
  // corner, and 3 and 6 with 450 and 120 for the second.
  e->anchor[2] = static_cast<uint32_t>(numbers[0]);
  e->anchor[4] = twips(numbers[1]);
  e->anchor[3] = static_cast<uint32_t>(numbers[2]);
  e->anchor[5] = twips(numbers[3]);
  e->anchor[10] = static_cast<uint32_t>(numbers[4]);
  e->anchor[12] = twips(numbers[5]);
  e->anchor[11] = static_cast<uint32_t>(numbers[6]);
  e->anchor[13] = twips(numbers[7]);
  // Relies on ScanClientData having seen the type on the enclosing start tag. A scroll bar's
  // second corner is put in the cell of its first, with its own offsets kept.
  if (e->flags & kVMLShapeScrollBar) {
    e->anchor[10] = e->anchor[2];
    e->anchor[11] = e->anchor[3];
  }
  // Tells ScanShapeEnd to leave these words alone.
  e->flags |= kVMLShapeCellAnchor;
  s->drawInfo->drawingFlags |= kVMLDrawCellAnchors;
  return 0;
}

// The start tag notes the kind of control, the end tag puts it in its place in the list. The two
// are split because the row to sort by comes from the anchor element in between.
uint16_t ScanClientData(const O12TagRecord& tag, UTXMLREADER* reader, VMLState* s) {
  VMLFileEntry* part = s->currentEntry;
  if (!(tag.flags & kO12TagEnd)) {
    VMLShapeEntry* e = VMLCurrentShape(s);
    if (s->hostKind != 1 || s->drawInfo->scanDepth != 1 || !e) return 0;
    uint32_t n = 0;
    const char16_t* type = VMLGetAttr(reader, kVMLGroupExcel, "ObjectType", &n);
    if (!type) return 0;
    if (VMLValueIs(type, n, "Checkbox") || VMLValueIs(type, n, "Radio")) {
      const uint16_t g = VMLGrowBlock(&part->controls, &part->controlCapacity, part->controlCount,
                                      kControlStep, sizeof(uint32_t), 0xFFFFFFFEu);
      if (g != 0) return g;
      static_cast<uint32_t*>(part->controls.pointer)[part->controlCount++] =
          static_cast<uint32_t>(s->currentShape);
      // Lets the end tag know that the last entry is new; the end of another kind of client data
      // must not move anything.
      s->readingFlags |= kVMLReadControlAdded;
    } else if (VMLValueIs(type, n, "Scroll")) {
      e->flags |= kVMLShapeScrollBar;
    }
    return 0;
  }
  if (part->controlCount >= 2 && (s->readingFlags & kVMLReadControlAdded)) {
    uint32_t* c = static_cast<uint32_t*>(part->controls.pointer);
    // One step of an insertion sort: the list was in order before, so just the last entry moves.
    // With rows 2, 5, 9 and a new 4, it passes 9 and 5 and stops after 2.
    for (uint32_t k = part->controlCount - 1; k > 0; --k) {
      const VMLShapeEntry* before = VMLShapeAt(c[k - 1], s);
      const VMLShapeEntry* moving = VMLShapeAt(c[k], s);
      // Stops at an equal row too, so controls in the same row stay in document order.
      if (!before || !moving || before->anchor[3] <= moving->anchor[3]) break;
      const uint32_t t = c[k - 1];
      c[k - 1] = c[k];
      c[k] = t;
    }
  }
  s->readingFlags &= ~static_cast<uint32_t>(kVMLReadControlAdded);
  return 0;
}

uint16_t ScanShapeType(const O12TagRecord& tag, UTXMLREADER* reader, VMLState* s) {
  if (tag.flags & kO12TagEnd) return 0;
  uint32_t n = 0;
  const char16_t* id = VMLGetAttr(reader, kVMLGroupVml, "id", &n);
  VMLFileEntry* part = s->currentEntry;
  // The first shapetype with an id wins; a repeated one, like one without an id, is passed over
  // without an entry.
  if (id && VMLFindShapeType(id, s) == kVMLNoIndex) {
    const uint16_t g = VMLGrowBlock16(&part->shapeTypes, &part->shapeTypeCapacity,
                                      part->shapeTypeCount, kTypeStep, sizeof(VMLShapeTypeEntry),
                                      kVMLMaxShapeTypes);
    if (g != 0) return g;
    VMLShapeTypeEntry entry;
    std::memset(&entry, 0, sizeof entry);
    // The bookmark lets a later read return to the shapetype's start tag.
    UTXMLGetStateInfo(reader, &entry.start);
    const uint16_t p = VMLAddPoolString(&entry.id, id, n ? n : 1, s);
    if (p != 0) return p;
    const char16_t* path = VMLGetAttr(reader, kVMLGroupVml, "path", &n);
    if (path) {
      const uint16_t t = VMLSetPathText(path, n, s);
      if (t != 0) return t;
      entry.isRectangle = VMLPathIsRectangle(s);
      // The text was stored only for the test and must not be left for a later path output to
      // send.
      s->pathLength = 0;
    }
    // The count goes up only once the entry is complete, so an error above leaves the list as it
    // was.
    static_cast<VMLShapeTypeEntry*>(part->shapeTypes.pointer)[part->shapeTypeCount++] = entry;
  }
  // Shapes inside a shapetype are not scanned.
  return VMLSkipElement(&tag, reader);
}

}  // namespace

// Reads on to the end tag that closes the given start tag and leaves the reader just after it. An
// end tag or a null argument reads nothing and gives 0; running out of input first gives 0xFFFF.
uint16_t VMLSkipElement(const O12TagRecord* tag, UTXMLREADER* reader) {
  if (!tag || !reader || (tag->flags & kO12TagEnd)) return 0;
  uint32_t depth = 1;
  for (;;) {
    O12TagRecord t;
    const uint32_t s = FutStatusWord(UTXMLReadNextTag(reader, &t, nullptr));
    if (s == kFutXmlText) continue;
    if (s != 0 && s != kFutXmlTag) return 0xFFFF;
    // Only tags equal to the opening one change the depth. Others can be ignored, since they open
    // and close within it.
    if (t.group != tag->group || t.id != tag->id || t.identity != tag->identity) continue;
    if (t.flags & kO12TagEnd) {
      if (--depth == 0) return 0;
    } else if (depth < 0xFFFFFFFFu) {
      ++depth;
    }
  }
}

// Widens a box to at least 50 in each direction while keeping its middle in place. box holds x, y,
// width, height in that order.
void VMLEnforceMinSize(int32_t* box) {
  for (int k = 0; k < 2; ++k) {
    int32_t& pos = box[k];
    int32_t& size = box[2 + k];
    // Compared as unsigned, so a negative size looks large and is left alone. Position 100 with
    // size 20 becomes 85 with size 50; the middle is 110 before and after.
    if (static_cast<uint32_t>(size) < 50) {
      pos = static_cast<int32_t>(static_cast<uint32_t>(pos) - ((50u - static_cast<uint32_t>(size)) >> 1));
      size = 50;
    }
  }
}

// Turns the position block into the anchor words: 1 and 2 hold the vertical and horizontal
// reference bits, 4 and 3 the matching offsets, 5 the flags and 8 the wrapping. It works on a
// copy, so the defaults chosen here do not reach the position block.
void VMLComputeAnchorPosition(VMLShapeEntry* e, VMLState* s) {
  VMLPositionBlock b = s->drawInfo->position;
  uint32_t* w = e->anchor;
  const uint32_t width = static_cast<uint32_t>(b.width);
  const uint32_t height = static_cast<uint32_t>(b.height);
  w[0] = 0;
  w[3] = static_cast<uint32_t>(b.x);
  w[4] = static_cast<uint32_t>(b.y);
  // A named position, such as an alignment, replaces the offset, so the offset starts from 0. With
  // neither a name nor a reference, 9 ("text" in kAnchorX) is the default.
  if (b.horizontalPosition) {
    w[3] = 0;
    w[2] |= b.horizontalPosition;
  } else if (b.horizontalRelative == 0) {
    b.horizontalRelative = 9;
  }
  switch (b.horizontalRelative) {
    case 2: w[2] |= 2; break;
    case 3: case 8:
      if (b.horizontalPosition == 4) {
        // A plain assignment, unlike the OR in other cases: the bits of the named position are
        // replaced.
        w[2] = 12;
      } else {
        w[2] = 36;
        // The offset becomes the negated right edge: x 100 with width 300 gives -400, stored as
        // 0xFFFFFE70.
        w[3] = 0u - w[3] - width;
      }
      break;
    case 4: case 6:
      if (b.horizontalPosition == 4) {
        w[2] = 33;
        w[3] -= width;
      } else {
        w[2] = 9;
      }
      break;
    case 5: w[2] |= 32; break;
    case 7: w[2] |= 8; break;
    case 9: w[2] |= 0x100; break;
    default: break;
  }
  if (b.verticalPosition) {
    w[4] = 0;
    w[1] |= b.verticalPosition;
  } else if (b.verticalRelative == 0) {
    // The vertical default is 7, "text" in kAnchorY, which leads to bits 3 and flag 32 below.
    b.verticalRelative = 7;
  }
  switch (b.verticalRelative) {
    case 1:
      if (b.verticalPosition == 4) {
        w[1] = 12;
      } else {
        w[1] = 36;
        w[4] = 0u - w[4] - height;
      }
      w[5] = 64;
      break;
    case 2: case 5: case 8:
      if (b.verticalPosition == 4) {
        w[1] = 33;
        w[4] -= height;
      } else {
        w[1] = 9;
      }
      w[5] = 64;
      break;
    case 3: case 7:
      w[1] = 3;
      w[5] = 32;
      // With a named position the offset is 0 here, so this moves the shape up by its full height,
      // or by half of it for 0x80.
      if (b.verticalPosition == 4) w[4] -= height;
      else if (b.verticalPosition == 0x80) w[4] -= height >> 1;
      break;
    case 4: w[1] |= 32; w[5] = 64; break;
    case 6: w[1] |= 8; w[5] = 64; break;
    default: break;
  }
  uint32_t wrapType = b.wrapType;
  // With no wrapping given, or "none", the z-index decides: 32 from 0 upwards, 1 below 0.
  if (wrapType == 0 || wrapType == 1) wrapType = b.zIndex >= 0 ? 32 : 1;
  w[8] = wrapType | b.wrapSide;
  // Has to be an OR, as the vertical case has set word 5 already. A shape with no settings and
  // z-index 0 ends up with 32 | 0x200 | 0xC00 = 0xE20 there.
  w[5] |= 0x200;
  if (wrapType == 1 || wrapType == 32) w[5] |= 0xC00;
  if (b.percentFlags & 1) w[5] |= 0x1000;
  if (b.percentFlags & 4) w[5] |= 0x2000;
}

// Adds the attributes of a wrap element to the current position block; only host kind 0 uses them.
// An unknown word leaves its field as it was. The scan calls it for top-level shapes, before
// ScanShapeEnd builds the anchor, and the reading loop calls it again for the outermost frame.
uint16_t VMLHandleWrap(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* s) {
  if (!tag || !reader || !s || s->hostKind != 0 || (tag->flags & kO12TagEnd)) return 0;
  // The side and type values are the very bits that go into word 8 of the anchor; the anchor
  // values are the case numbers in VMLComputeAnchorPosition. The entry counts passed with the
  // lookups must follow any change to the tables.
  static constexpr UTXMLMAPENTRY kSides[] = {
      {0x10000, "both"}, {0x80000, "largest"}, {0x20000, "left"}, {0x40000, "right"}};
  static constexpr UTXMLMAPENTRY kTypes[] = {
      {1, "none"}, {4, "square"}, {16, "through"}, {8, "tight"}, {2, "topAndBottom"}};
  static constexpr UTXMLMAPENTRY kAnchorX[] = {
      {2, "char"}, {3, "inner-margin-area"}, {4, "left-margin-area"}, {5, "margin"},
      {6, "outer-margin-area"}, {7, "page"}, {8, "right-margin-area"}, {9, "text"}};
  static constexpr UTXMLMAPENTRY kAnchorY[] = {
      {1, "bottom-margin-area"}, {2, "inner-margin-area"}, {3, "line"}, {4, "margin"},
      {5, "outer-margin-area"}, {6, "page"}, {7, "text"}, {8, "top-margin-area"}};
  VMLPositionBlock& b = s->drawInfo->position;
  bool sideGiven = false;
  uint32_t status;
  for (;;) {
    uint32_t group = 0, word = 0, length = 0;
    const char16_t* name = nullptr;
    const char16_t* value = nullptr;
    status = FutStatusWord(UTXMLGetNextAttribute(reader, &group, &name, &value, &word, &length));
    if (status != 0) break;
    if (group != kVMLGroupWord || !name || !value) continue;
    const std::u16string_view n(name);
    uint64_t id = 0;
    if (n == u"anchorx") {
      // A reference already given by the style wins, so the attribute only fills a gap.
      if (b.horizontalRelative == 0 && UTXMLFindStringInMap(value, kAnchorX, 8, &id) == 0) {
        b.horizontalRelative = static_cast<uint32_t>(id);
      }
    } else if (n == u"anchory") {
      if (b.verticalRelative == 0 && UTXMLFindStringInMap(value, kAnchorY, 8, &id) == 0) {
        b.verticalRelative = static_cast<uint32_t>(id);
      }
    } else if (n == u"side") {
      if (UTXMLFindStringInMap(value, kSides, 4, &id) == 0) {
        b.wrapSide = static_cast<uint32_t>(id);
        sideGiven = true;
      }
    } else if (n == u"type") {
      if (UTXMLFindStringInMap(value, kTypes, 5, &id) == 0) b.wrapType = static_cast<uint32_t>(id);
    }
  }
  // Square, tight and through wrapping need a side; without one the text goes around both.
  if (!sideGiven && (b.wrapType == 4 || b.wrapType == 8 || b.wrapType == 16)) b.wrapSide = 0x10000;
  // 0xFFFF is the reader's answer for "no more attributes" and the normal way out of the loop; any
  // other one gives 18.
  return status == 0xFFFF ? 0 : 18;
}

// With a root, scans an inline block up to root's end tag; without one, a whole part up to the end
// of its input. A root that is never closed gives 0xFFFF. Without a part the shapes are still
// registered, but no relationships are.
uint16_t VMLScanDrawing(const uint32_t* root, PKGFile* part, UTXMLREADER* reader,
                        VMLState* state) {
  if (!reader || !state || !state->currentEntry) return kFutBadArgument;
  state->drawInfo->scanDepth = 0;  // a scan that stopped early leaves no depth behind
  // Starts at 1 because the reader already stands behind root's start tag.
  uint32_t depth = 1;
  for (;;) {
    O12TagRecord tag;
    const uint32_t s = FutStatusWord(UTXMLReadNextTag(reader, &tag, nullptr));
    if (s == kFutXmlText) continue;
    if (!root && s == kFutXmlEnd) return 0;
    if (s != 0 && s != kFutXmlTag) return 0xFFFF;
    const bool end = (tag.flags & kO12TagEnd) != 0;
    // Checked before the group filter, since root is usually an element of the host document and
    // not of VML.
    if (root && tag.identity == root[0] && tag.id == root[1]) {
      if (end) {
        if (--depth == 0) return 0;
      } else if (depth < 0xFFFFFFFFu) {
        ++depth;
      }
    }
    if (!VMLIsVmlGroup(tag.group)) continue;
    uint16_t status = 0;
    uint32_t n = 0;
    switch (tag.group) {
      case kVMLGroupWord:
        if (tag.id == kVMLTagWrap && state->drawInfo->scanDepth == 1) {
          status = VMLHandleWrap(&tag, reader, state);
        }
        break;
      case kVMLGroupOffice:
        if (tag.id == kVMLTagOLEObject && !end) {
          const char16_t* shapeId = VMLGetAttr(reader, kVMLGroupOffice, "ShapeID", &n);
          // The shape is looked up among those registered so far, so an OLE object that comes
          // before its shape is ignored.
          const int32_t shape = shapeId ? VMLFindShape(shapeId, state) : -1;
          const char16_t* rel = shape >= 0 ? VMLRelationshipId(reader, &n) : nullptr;
          if (rel && part) VMLSetShapeOLE(part, rel, n, static_cast<uint32_t>(shape), state);
        }
        break;
      case kVMLGroupExcel:
        if (tag.id == kVMLTagAnchor) status = ScanAnchor(tag, reader, state);
        if (tag.id == kVMLTagClientData) status = ScanClientData(tag, reader, state);
        break;
      case kVMLGroupPowerPoint:
        if (tag.id == kVMLTagIsComment && !end) {
          if (VMLShapeEntry* e = VMLCurrentShape(state)) e->flags |= kVMLShapeComment;
        } else if (tag.id == kVMLTagTextData && !end) {
          const char16_t* id = VMLGetAttr(reader, kVMLGroupPowerPoint, "id", &n);
          if (id && part) VMLAddImageRel(part, id, n, nullptr, state);
        }
        break;
      default:  // the VML vocabulary
        if (IsShapeLike(tag.id)) {
          status = end ? (ScanShapeEnd(state), 0) : ScanShapeStart(tag, reader, state);
        } else if ((tag.id == kVMLTagFill || tag.id == kVMLTagImagedata) && !end) {
          const char16_t* rel = VMLRelationshipId(reader, &n);
          // Not limited by depth: pictures of shapes inside a group need their relationships too.
          if (rel && part) VMLAddImageRel(part, rel, n, nullptr, state);
        } else if (tag.id == kVMLTagShapetype) {
          status = ScanShapeType(tag, reader, state);
        } else if (tag.id == kVMLTagTextbox && !end) {
          const char16_t* style = VMLGetAttr(reader, kVMLGroupVml, "style", &n);
          VMLStyle parsed;
          std::memset(&parsed, 0, sizeof parsed);
          if (style) VMLParseStyle(&parsed, style, n, state);
          VMLShapeEntry* e = VMLCurrentShape(state);
          // A box that is to grow with its text is flagged only for the normal text flow; any
          // other layoutFlow leaves the flag off.
          if (e && (parsed.flags & kVMLStyleFitShape) && parsed.layoutFlow == 0) {
            e->flags |= kVMLShapeFitText;
          }
        }
        break;
    }
    if (status != 0) return status;
  }
}
