// The text of a VML shape: text-box content (handed to the element callback
// or sent by the small built-in reader), the text frame record, text paths
// drawn along the shape, and legacy text data that a presentation comment
// refers to.
#include <cstring>

#include "drawingml/shared/host_output.h"
#include "msbin.h"
#include "vml_read.h"
#include "vml_text.h"
#include "zavut_str.h"

namespace {

constexpr uint32_t kCharset = 0x14B00000u;
constexpr uint32_t kRecordTextFrame = 804;
constexpr uint32_t kRecordTextFrameEnd = 805;
constexpr uint32_t kTextPiece = 256;         // units per piece of text-box content
constexpr uint32_t kTextPathBuffer = 2048;   // units buffered for a text path
constexpr uint32_t kMaxTargetUnits = 512;    // targets this long are not opened
constexpr int32_t kInsetX = 144, kInsetY = 72;
constexpr uint32_t kAnchorTop = 0x10;
constexpr uint32_t kAnchorFlag = 0x100000;

uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
int32_t I(uint32_t v) { return static_cast<int32_t>(v); }
int32_t I64(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

bool IsWhite(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

bool SameElement(const O12TagRecord& a, const O12TagRecord& b) {
  return a.identity == b.identity && a.id == b.id;
}

// Moves the reader just before the bookmarked tag and reads it again: true
// when it is a start tag of (group, id).
bool StartTagAt(UTXMLREADER* reader, const UTXMLBOOKMARK* mark, uint32_t group, uint32_t id) {
  if (UTXMLRestoreStateInfoEx(reader, mark) != 0) return false;
  O12TagRecord tag;
  std::memset(&tag, 0, sizeof tag);
  return UTXMLReadNextTag(reader, &tag, nullptr) == 0 && tag.group == group && tag.id == id &&
         !(tag.flags & kO12TagEnd);
}

void PutRecord(VMLState* s, uint32_t code, uint32_t size, const void* data) {
  FUT_HOST_CALL(&s->host, HostPutGraphicsRecord, code, size, data);
}

// The i32 words of the text frame record (804).
struct TextFrame {
  int32_t left, top, right, bottom;
  uint32_t anchor;
  uint32_t zero1;
  uint32_t angle;
  int32_t centreX, centreY;
  uint32_t zero2;
  int32_t inset[4];  // left, top, right, bottom
};
static_assert(sizeof(TextFrame) == 56, "the text frame record is 56 bytes");

// Maps the inset pair (dx, dy), measured at the outermost frame's placed
// position, down through every frame into the shape's own units.
void InsetsIntoShape(VMLState* s, int32_t* dx, int32_t* dy) {
  const VMLFrame* frames = static_cast<const VMLFrame*>(s->frames.pointer);
  const uint16_t n = s->drawInfo->frameCount;
  if (!frames || n == 0) return;
  int32_t p[4] = {frames[0].x, frames[0].y, I(U(frames[0].x) + U(*dx)),
                  I(U(frames[0].y) + U(*dy))};
  for (uint16_t k = 0; k < n; ++k) {
    const VMLFrame& f = frames[k];
    // The frame with its two blocks exchanged maps placement onto coordinates.
    VMLFrame inverse;
    std::memset(&inverse, 0, sizeof inverse);
    inverse.originX = f.x;
    inverse.originY = f.y;
    inverse.coordWidth = f.width;
    inverse.coordHeight = f.height;
    inverse.x = f.originX;
    inverse.y = f.originY;
    inverse.width = f.coordWidth;
    inverse.height = f.coordHeight;
    VMLScalePoints(&inverse, p, 2);
  }
  *dx = I(U(p[2]) - U(p[0]));
  *dy = I(U(p[3]) - U(p[1]));
}

// Sends one run of character content through host buffers, every run of
// whitespace (which may span pieces) as one space.
void SendContent(UTXMLREADER* reader, VMLState* s) {
  char16_t piece[kTextPiece];
  bool inWhite = false;
  for (;;) {
    uint32_t count = 0;
    UTXMLReadContent(reader, 1, piece, kTextPiece, &count);
    if (count == 0 || count > kTextPiece) return;
    char16_t* buffer = nullptr;
    FUT_HOST_CALL(&s->host, HostGetCharBuffer, &buffer, kTextPiece);
    if (!buffer) {
      FUT_HOST_CALL(&s->host, HostReportError, 30u);
      continue;
    }
    uint32_t out = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (IsWhite(piece[i])) {
        if (!inWhite) buffer[out++] = u' ';
        inWhite = true;
      } else {
        buffer[out++] = piece[i];
        inWhite = false;
      }
    }
    FUT_HOST_CALL(&s->host, HostCommitCharBuffer, out, kCharset);
  }
}

// The font element of text-box content: its face and size go to the host.
void FontStart(UTXMLREADER* reader, uint32_t group, VMLState* s) {
  s->drawInfo->drawingFlags |= kVMLDrawInFont;
  const uint32_t options = UTXMLGetOptions(reader);
  UTXMLSetOptions(reader, options | kUTXMLOptionAnyNamespaceAttrs);
  uint32_t n = 0;
  const char16_t* face = VMLGetAttr(reader, group, "face", &n);
  if (face && face[0]) FUT_HOST_CALL(&s->host, HostSetFontName, 1u, face);
  const char16_t* size = VMLGetAttr(reader, group, "size", &n);
  if (size && size[0]) FUT_HOST_CALL(&s->host, HostSetAttribute, 9u, U(UTwtoi(size)), 0u, 0u);
  UTXMLSetOptions(reader, options);
}

// A tag or text that is not of the VML vocabularies, without a callback.
uint16_t BuiltIn(uint32_t r, const O12TagRecord& tag, const char16_t* name, UTXMLREADER* reader,
                 VMLState* s) {
  if (!(s->readingFlags & kVMLReadSendingText)) return 0;
  if (r != kFutXmlText) {
    if (name && name[0] == u'f' && name[1] == u'o' && name[2] == u'n' && name[3] == u't' &&
        name[4] == 0) {
      if (tag.flags & kO12TagEnd) {
        s->drawInfo->drawingFlags &= ~static_cast<uint32_t>(kVMLDrawInFont);
      } else {
        FontStart(reader, tag.group, s);
      }
    }
    return 0;
  }
  const bool control = (s->shape.flags & kVMLBlockControl) != 0;
  if (control) {
    const int32_t height = s->topFrame ? s->topFrame->height : 0;
    if (height <= 0 || !(s->drawInfo->drawingFlags & kVMLDrawInFont)) return 0;
  }
  SendContent(reader, s);
  if (control) VMLOutputControlGlyph(s);
  return 0;
}

// Shape levels inside the content of a text box being sent whose own text
// boxes open text frames.
constexpr uint32_t kTextShapeLevels = 8;
// Text boxes nested in the content whose start's reading is kept for their
// end; deeper ones are content only.
constexpr uint32_t kTextBoxDepths = 64;
constexpr uint8_t kBoxContentOnly = 0x80;  // with the shape level in the low bits

}  // namespace

uint16_t VMLReadTextboxContent(UTXMLREADER* reader, VMLState* s) {
  if (!reader || !s) return kFutBadArgument;
  O12TagRecord tag;
  std::memset(&tag, 0, sizeof tag);
  const char16_t* name = nullptr;
  uint32_t r = UTXMLReadNextTag(reader, &tag, &name);
  if (r == kFutXmlTag) r = 0;
  if (r != 0 && r != kFutXmlText) return kFutXmlTag;
  if (r == 0 && (tag.flags & kO12TagEnd)) return kFutBadArgument;
  const O12TagRecord root = tag;
  // While the text of a text box is sent, a text box nested in another one
  // at the same shape level (directly or inside divs), or inside shapes more
  // than kTextShapeLevels deep in the content, is read as content only: its
  // tags open no text frame, which would map its insets through every frame
  // and reread the text data, work growing with the square of the nesting.
  const bool sendingBox = r == 0 && (s->readingFlags & kVMLReadSendingText) && root.group == kVMLGroupVml &&
                          root.id == kVMLTagTextbox;
  const uint32_t baseFrames = s->drawInfo ? s->drawInfo->frameCount : 0;
  uint32_t openBoxes[kTextShapeLevels + 1] = {};  // text boxes open per shape level of the content
  // How each open box's start was read (its shape level, content only or
  // not), by nesting depth: its end is read the same way even when the shape
  // level changed in between (a shape left open inside it).
  uint8_t boxAt[kTextBoxDepths + 1] = {};
  uint32_t depth = 0;
  for (;;) {
    uint16_t status = 0;
    const bool end = r == 0 && (tag.flags & kO12TagEnd);
    if (r == 0 && !end && SameElement(tag, root)) ++depth;
    bool contentOnly = false;
    if (sendingBox && r == 0 && SameElement(tag, root)) {
      if (depth > kTextBoxDepths) {
        contentOnly = true;
      } else if (!end) {
        const uint32_t frames = s->drawInfo ? s->drawInfo->frameCount : 0;
        const uint32_t level = frames > baseFrames ? frames - baseFrames : 0;
        contentOnly = level > kTextShapeLevels || openBoxes[level]++ > 0;
        boxAt[depth] = static_cast<uint8_t>((contentOnly ? kBoxContentOnly : 0) |
                                            (level > kTextShapeLevels ? kTextShapeLevels + 1 : level));
      } else if (depth > 0) {
        const uint32_t level = boxAt[depth] & ~kBoxContentOnly;
        contentOnly = (boxAt[depth] & kBoxContentOnly) != 0;
        if (level <= kTextShapeLevels && openBoxes[level] > 0) --openBoxes[level];
      }
    }
    if (contentOnly) {
      // its content follows as the enclosing box's own
    } else if (r == 0 && VMLIsVmlGroup(tag.group)) {
      status = VMLDispatchElement(&tag, reader, s);
    } else if (s->callback) {
      O12TagRecord copy = tag;  // the callback may write into its record
      const uint16_t answer =
          s->callback(r == kFutXmlText ? 1u : 0u, &copy, reader, name, s->callbackContext);
      status = answer == 1 ? 0 : answer;
    } else {
      status = BuiltIn(r, tag, name, reader, s);
    }
    if (end && SameElement(tag, root)) {
      if (depth > 0) --depth;
      if (depth == 0) return status;
    }
    if (status != 0) return status;
    std::memset(&tag, 0, sizeof tag);
    r = UTXMLReadNextTag(reader, &tag, &name);
    if (r == kFutXmlTag) r = 0;
    if (r != 0 && r != kFutXmlText) return kFutXmlTag;
  }
}

void VMLOutputTextboxFrame(const VMLStyle* style, VMLState* s) {
  if (!s) return;
  int32_t inset[4] = {kInsetX, kInsetY, kInsetX, kInsetY};
  if (style) {
    inset[0] = style->box.insetLeft;
    inset[1] = style->box.insetTop;
    inset[2] = style->box.insetRight;
    inset[3] = style->box.insetBottom;
  }
  InsetsIntoShape(s, &inset[0], &inset[1]);
  InsetsIntoShape(s, &inset[2], &inset[3]);

  TextFrame f;
  std::memset(&f, 0, sizeof f);
  const int32_t* b = s->shape.bounds;
  f.left = b[0];
  f.top = b[1];
  f.right = b[2];
  f.bottom = b[3];
  const int64_t width = static_cast<int64_t>(b[2]) - b[0];
  const int64_t height = static_cast<int64_t>(b[3]) - b[1];
  if (!(width >= 1 && width > static_cast<int64_t>(inset[0]) + inset[2])) inset[0] = inset[2] = 0;
  if (!(height >= 1 && height > static_cast<int64_t>(inset[1]) + inset[3])) inset[1] = inset[3] = 0;
  if (s->shape.flags & kVMLBlockControl) {
    f.left = I(U(f.left) + 125);
    f.right = I(U(f.right) + 125);
  }

  uint32_t angle = 0;
  if (style && style->layoutFlow == 4) angle = 900;
  if (style && (style->layoutFlow == 1 || style->layoutFlow == 3)) angle = 2700;
  const VMLFrame* frames = static_cast<const VMLFrame*>(s->frames.pointer);
  for (uint16_t k = 0; frames && k < s->drawInfo->frameCount; ++k) {
    angle += U(frames[k].rotation);
    int32_t t;
    if (frames[k].flip & 1) t = inset[0], inset[0] = inset[2], inset[2] = t;
    if (frames[k].flip & 2) t = inset[1], inset[1] = inset[3], inset[3] = t;
  }

  if (style && (style->flags & kVMLStyleTextAnchor)) {
    f.anchor = style->textAnchor;
  } else {
    f.anchor = (s->shape.flags & kVMLBlockTextAnchor) ? s->shape.textAnchor : kAnchorTop;
  }
  f.anchor |= kAnchorFlag;
  if (style && (s->drawInfo->drawingFlags & kVMLDrawPlainRect) &&
      (style->flags & kVMLStyleFitShape) && style->layoutFlow == 0) {
    f.anchor |= 2;
  }

  if (angle != 0) {
    int32_t a = I(angle) % 3600;
    if (a < 0) a += 3600;
    const int32_t cx = I64((static_cast<int64_t>(b[0]) + b[2]) / 2);
    const int32_t cy = I64((static_cast<int64_t>(b[1]) + b[3]) / 2);
    f.centreX = cx;
    f.centreY = cy;
    const bool quarter = a >= 451 && a <= 1350;
    const bool threeQuarter = a >= 2251 && a <= 3150;
    if (quarter || threeQuarter) {
      const int32_t l = inset[0], t = inset[1], r = inset[2], bt = inset[3];
      if (quarter) {
        inset[0] = t, inset[1] = r, inset[2] = bt, inset[3] = l;
      } else {
        inset[0] = bt, inset[1] = l, inset[2] = t, inset[3] = r;
      }
      const int64_t h = height / 2, w = width / 2;
      f.left = I64(cx - h);
      f.right = I64(cx + h);
      f.top = I64(cy - w);
      f.bottom = I64(cy + w);
    }
    f.angle = U(3600 - a);
  }
  std::memcpy(f.inset, inset, sizeof inset);
  PutRecord(s, kRecordTextFrame, sizeof f, &f);
}

uint16_t VMLOutputTextPath(UTXMLREADER* reader, VMLState* s) {
  if (!reader || !s) return 0;
  TextFrame f;
  std::memset(&f, 0, sizeof f);
  const int32_t* b = s->shape.bounds;
  f.left = I(U(b[0]) + kInsetX);
  f.top = I(U(b[1]) + kInsetY);
  f.right = I(U(b[2]) - kInsetX);
  f.bottom = I(U(b[3]) - kInsetY);
  f.anchor = 0x4040;

  UTXMLBOOKMARK back;
  UTXMLGetStateInfo(reader, &back);
  if (!StartTagAt(reader, &s->shape.textPath, kVMLGroupVml, kVMLTagTextpath)) {
    UTXMLRestoreStateInfo(reader, &back);
    return 0;
  }

  VMLStyle style;
  std::memset(&style, 0, sizeof style);
  uint32_t n = 0;
  const char16_t* styleText = VMLGetAttr(reader, kVMLGroupVml, "style", &n);
  uint32_t size = 0;
  if (styleText) {
    VMLParseStyle(&style, styleText, n, s);
    size = U(style.fontSize);
  }
  if (s->shape.textPathFits) {
    f.anchor |= 0x90000;
    if (styleText && size == 2) size = 24;
  }
  if (styleText && size == 0) size = 72;

  PutRecord(s, kRecordTextFrame, sizeof f, &f);
  FUT_HOST_CALL(&s->host, HostSetAttribute, 12u, 0x30000u, 0u, 0u);
  FUT_HOST_CALL(&s->host, HostSetAttribute, 12u, 3u, 0u, 0u);
  const uint32_t fill = s->shape.fillColor, pen = s->shape.pen.color;
  FUT_HOST_CALL(&s->host, HostSetTextColor, 0u, fill);
  bool differ = false;
  for (int shift = 0; shift < 24; shift += 8) {
    const int32_t d = static_cast<int32_t>((fill >> shift) & 0xFF) -
                      static_cast<int32_t>((pen >> shift) & 0xFF);
    if (d >= 33 || d <= -33) differ = true;
  }
  if (differ) {
    const uint32_t border[5] = {13, 0, 0, pen, 0};
    FUT_HOST_CALL(&s->host, HostSetTextBorder, 1u, border);
  }

  if (const char16_t* text = VMLGetAttr(reader, kVMLGroupVml, "string", &n)) {
    if (size != 0) FUT_HOST_CALL(&s->host, HostSetTextPathSize, size);
    if (style.fontFamily[0]) {
      style.fontFamily[63] = 0;
      FUT_HOST_CALL(&s->host, HostSetFontName, 1u, style.fontFamily);
    }
    const uint32_t units = VMLTextLength(text, n ? n - 1 : 0);
    char16_t buffer[kTextPathBuffer];
    uint32_t used = 0;
    auto flush = [&] {
      if (used) FUT_HOST_CALL(&s->host, HostPutChars, buffer, used, kCharset);
      used = 0;
    };
    for (uint32_t i = 0; i < units; ++i) {
      const char16_t c = text[i];
      if (c == u'\t' || c == u'\n') {
        flush();
        FUT_HOST_CALL(&s->host, HostPutSpecialChar, c == u'\t' ? 1u : 5u);
        continue;
      }
      buffer[used++] = c;
      if (used == kTextPathBuffer) {
        // A surrogate pair cut by the full buffer goes out whole in the next piece.
        used = Oa12PutFullBuffer(&s->host, buffer, used, i + 1 < units && Oa12CutsPair(c, text[i + 1]));
      }
    }
    FUT_HOST_CALL(&s->host, HostPutChars, buffer, used, kCharset);
  }
  PutRecord(s, kRecordTextFrameEnd, 0, nullptr);
  UTXMLRestoreStateInfo(reader, &back);
  return 0;
}

uint16_t VMLOutputCommentTextData(UTXMLREADER* reader, VMLState* s) {
  if (!reader || !s) return kFutBadArgument;
  UTXMLBOOKMARK back;
  UTXMLGetStateInfo(reader, &back);
  if (!StartTagAt(reader, &s->shape.textData, kVMLGroupPowerPoint, kVMLTagTextData)) {
    UTXMLRestoreStateInfo(reader, &back);
    return 18;
  }
  uint32_t n = 0;
  const char16_t* id = VMLGetAttr(reader, kVMLGroupPowerPoint, "id", &n);
  const VMLImageRel* rel = id ? VMLFindImageRel(id, n, s) : nullptr;
  UTXMLRestoreStateInfo(reader, &back);
  if (!rel) return kFutNotFound;
  if (rel->external || !s->archive || !s->archive->Open) return 0;
  const char16_t* target = VMLPoolString(rel->target, s);
  const uint32_t units = VMLTextLength(target, kMaxTargetUnits);
  if (units >= kMaxTargetUnits) return 0;

  HIOFILE member = VMLOpenMember(target, units, s);
  if (!member) return 0;
  MSBINOutputTextDataImp(member, s->legacyText, s, s->host.context1, s->host.context2);
  if (member->Close) member->Close(member);
  return 0;
}

const VMLImageRel* VMLFindImageRel(const char16_t* id, uint32_t length, VMLState* s) {
  const VMLFileEntry* e = s ? s->currentEntry : nullptr;
  if (!e || !id || !e->imageRels.pointer) return nullptr;
  const uint32_t units = VMLTextLength(id, length ? length - 1 : 0);
  const VMLImageRel* rels = static_cast<const VMLImageRel*>(e->imageRels.pointer);
  for (uint16_t i = 0; i < e->imageRelCount; ++i) {
    const char16_t* pooled = VMLPoolString(rels[i].id, s);
    if (VMLTextLength(pooled, units + 1) == units &&
        std::memcmp(pooled, id, units * sizeof(char16_t)) == 0) {
      return &rels[i];
    }
  }
  return nullptr;
}
