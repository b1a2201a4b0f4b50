// Pens and brushes: v:stroke and v:fill into the current shape's pen, line
// ends and fill state, and their output as the VML pen (274), the line ends
// (276, 277) and the brush (275) with its gradient or picture brush.
#include <cstring>

#include "paint_common.h"
#include "vml_read.h"
#include "vml_text.h"

namespace {

constexpr uint32_t kGradientRecord = 177;
constexpr uint32_t kNoPen = 5;
// The pen style packs three fields into one word. The ids in kCaps and kJoins are already shifted
// into their fields, so they can be ORed in directly.
constexpr uint32_t kDashBits = 0xF, kCapBits = 0xF00, kJoinBits = 0xF000;
constexpr uint32_t kObjectIdBase = 0x300000;

// Stroke presence flags.
enum : uint32_t {
  kStrokeOn = 0x1, kStrokeColor = 0x2, kStrokeWeight = 0x4, kStrokeStartArrow = 0x8,
  kStrokeEndArrow = 0x10, kStrokeDash = 0x20, kStrokeJoin = 0x40, kStrokeCap = 0x80,
  kStrokeOpacity = 0x100
};
// Fill presence flags.
enum : uint32_t {
  kFillOn = 0x1, kFillType = 0x2, kFillColor = 0x4, kFillColor2 = 0x8, kFillAmount = 0x10,
  kFillOpacity = 0x20, kFillFocus = 0x40, kFillFocusSize = 0x80, kFillFocusPosition = 0x100,
  kFillAngle = 0x200, kFillImage = 0x400, kFillTitle = 0x800
};
// These values are also the ids in kFillTypes, so the two have to change together.
enum : uint32_t { kFillSolid = 0, kFillGradient = 1, kFillRadial = 2, kFillTile = 3,
                  kFillPattern = 4, kFillFrame = 5 };

constexpr UTXMLMAPENTRY kArrows[] = {
    {1, "block"}, {1, "chevron"}, {3, "classic"}, {4, "diamond"},
    {1, "doublechevron"}, {0, "none"}, {2, "open"}, {5, "oval"}};
constexpr UTXMLMAPENTRY kWidths[] = {{2, "medium"}, {1, "narrow"}, {3, "wide"}};
constexpr UTXMLMAPENTRY kLengths[] = {{3, "long"}, {2, "medium"}, {1, "short"}};
constexpr UTXMLMAPENTRY kJoins[] = {{0x1000, "bevel"}, {0x2000, "miter"}, {0, "round"}};
constexpr UTXMLMAPENTRY kCaps[] = {{0x200, "flat"}, {0x100, "round"}, {0, "square"}};
// Long and short variants share one kind, so only the sequence of dashes and dots survives:
// "longdashdot" and "shortdashdot" are both 3.
constexpr UTXMLMAPENTRY kDashes[] = {
    {1, "dash"}, {3, "dashdot"}, {2, "dot"}, {1, "longdash"}, {3, "longdashdot"},
    {4, "longdashdotdot"}, {1, "shortdash"}, {3, "shortdashdot"}, {4, "shortdashdotdot"},
    {2, "shortdot"}, {0, "solid"}};
constexpr UTXMLMAPENTRY kFillTypes[] = {
    {5, "frame"}, {1, "gradient"}, {2, "gradientradial"},
    {4, "pattern"}, {0, "solid"}, {3, "tile"}};

template <size_t N>
constexpr bool Sorted(const UTXMLMAPENTRY (&rows)[N]) {
  for (size_t i = 1; i < N; ++i) {
    // Equal neighbours fail as well, so a keyword listed twice stops the build.
    if (std::string_view(rows[i - 1].name) >= std::string_view(rows[i].name)) return false;
  }
  return true;
}
static_assert(Sorted(kArrows) && Sorted(kWidths) && Sorted(kLengths) && Sorted(kJoins) &&
                  Sorted(kCaps) && Sorted(kDashes) && Sorted(kFillTypes),
              "keyword tables are sorted by name");

// The id of a keyword value, or false. Keywords fold case: documents write
// "longDash", "dashDot" and the like.
template <size_t N>
bool Keyword(const VMLNamedAttribute& a, const UTXMLMAPENTRY (&rows)[N], uint32_t* id) {
  char16_t lower[32];
  // One unit is kept for the terminator. The longest keyword has 15 letters, so a value of 32 or
  // more units cannot match.
  if (a.units >= sizeof lower / sizeof lower[0]) return false;
  for (uint32_t i = 0; i < a.units; ++i) {
    const char16_t c = a.value[i];
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c - 'A' + 'a') : c;
  }
  lower[a.units] = 0;
  uint64_t v = 0;
  // A value that is not in the table leaves *id untouched, so callers use it only after a true
  // result.
  if (UTXMLFindStringInMap(lower, rows, N, &v) != 0) return false;
  *id = static_cast<uint32_t>(v);
  return true;
}

bool StartsWith(const VMLNamedAttribute& a, std::u16string_view prefix) {
  // substr shortens itself to the text there is, so a value shorter than the prefix just compares
  // unequal. Unlike Keyword, this does not fold case.
  return std::u16string_view(a.value, a.units).substr(0, prefix.size()) == prefix;
}

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A length in twips into both pen widths.
void ReadWeight(const VMLNamedAttribute& a, VMLState* s) {
  VMLLength length{};
  int32_t twips = s->shape.pen.width;  // kept for a value that is no length
  // Both steps must succeed before the pen changes, and both widths are set together so that they
  // stay equal.
  if (VMLParseLength(&length, a.value, a.units, nullptr, s) == 0 &&
      VMLLengthToTwips(&length, &twips) == 0) {
    s->shape.pen.width = s->shape.pen.width2 = twips;
  }
}

// The dash kind of a custom pattern: integers in (dash, gap) pairs; each
// dash adds to the current slot and a non-zero gap closes it, three slots
// at most.
uint32_t CustomDash(const VMLNamedAttribute& a) {
  int64_t slots[3] = {0, 0, 0};
  uint32_t closed = 0;
  uint32_t i = 0;
  bool dash = true;
  // Numbers at even places are dashes, the others gaps. "4 3 1 3" fills the slots with 4 and 1 and
  // gives 3, dash-dot. In "2 0 2 3" the zero gap does not close the slot, so both dashes add up to
  // a single one of 4.
  while (closed < 3) {
    while (i < a.units && (IsSpace(a.value[i]) || a.value[i] == ',')) ++i;
    uint32_t used = 0;
    const int32_t v = VMLReadInteger(a.value + i, a.units - i, &used);
    if (used == 0) break;
    i += used;
    if (dash) {
      slots[closed] += v;
    } else if (v != 0) {
      ++closed;
    }
    dash = !dash;
  }
  uint32_t n = closed;
  if (n < 3 && slots[n] != 0) ++n;  // a last dash without its gap
  // A dash one unit long counts as a dot, kind 2, and any other length as a dash, kind 1, as in
  // kDashes.
  auto dotOrDash = [](int64_t v) { return v == 1 ? 2u : 1u; };
  switch (n) {
    case 3:
      // Three equal dashes are just a repeated simple pattern, so they give the kind of one.
      // Unequal ones give kind 4, dash-dot-dot.
      if (slots[0] == slots[1] && slots[1] == slots[2]) return dotOrDash(slots[0]);
      return 4;
    case 2:
      return slots[0] != slots[1] ? 3u : dotOrDash(slots[0]);
    case 1:
      return dotOrDash(slots[0]);
    default:
      return 0;
  }
}

// Colour 2 from the fill colour and a lighten (> 0) or darken (< 0)
// amount; every channel stays within 0..255.
uint32_t Shade(uint32_t colour, int32_t amount) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // Each channel moves by 256ths. Amount -128 turns 200 into 200 * 128 >> 8 = 100; amount 128
    // turns 100 into 100 + (155 * 128 >> 8) = 177. An amount of 0 changes nothing.
    const int64_t c = (colour >> shift) & 0xFF;
    int64_t v = amount < 1 ? (c * (static_cast<int64_t>(amount) + 256)) >> 8
                           : c + (((255 - c) * static_cast<int64_t>(amount)) >> 8);
    // Amounts beyond 256 either way are possible, since ShadeAmount accepts a negative n, and
    // would push a channel out of its byte and into its neighbours.
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    out |= static_cast<uint32_t>(v) << shift;
  }
  return out;
}

// The lighten or darken amount of a "fill lighten(n)" / "fill darken(n)"
// colour 2, 0 when n is 256 or more.
int32_t ShadeAmount(const VMLNamedAttribute& a, size_t skip, bool lighten) {
  uint32_t i = static_cast<uint32_t>(skip);
  while (i < a.units && (IsSpace(a.value[i]) || a.value[i] == '(')) ++i;
  const int64_t n = VMLReadInteger(a.value + i, a.units - i, nullptr);
  if (n >= 256) return 0;
  // The smaller n is, the stronger the effect: "fill lighten(118)" gives 138 and "fill
  // darken(118)" gives -138. The sign is what tells Shade which way to go.
  const int64_t v = lighten ? 256 - n : n - 256;
  // Subtracting a very negative n can leave the 32-bit range, so the result is computed in 64 bits
  // and limited here.
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

double ReadDouble(const char16_t* text, const char16_t** end) {
  double v = 0;
  const char16_t* e = text;
  // No length is passed, so the text has to be terminated. A failed read counts as 0.
  if (UTXMLGetDouble(text, &v, &e) != 0) v = 0;
  if (end) *end = e ? e : text;
  return v;
}

void ReadFocusPosition(const VMLNamedAttribute& a, VMLShapeBlock& b) {
  const char16_t* p = a.value;
  uint16_t* out[2] = {&b.fillFocusX, &b.fillFocusY};
  for (uint16_t* o : out) {
    while (*p && (IsSpace(*p) || *p == ',')) ++p;
    const char16_t* end = p;
    double v = ReadDouble(p, &end);
    // Stops at the first place without a number, so a missing second value leaves fillFocusY as it
    // was.
    if (end == p) break;
    // A number above 0 and up to 1 without a percent sign is a fraction, so "0.5" and "50%" both
    // store 50.
    if (v > 0 && v <= 1 && *end != '%') v *= 100;
    *o = static_cast<uint16_t>(VMLTruncate(v));
    p = end;
    if (*p == '%') ++p;
  }
}

// Host calls write ids through a uint32_t pointer, while VMLOutputFill compares the same field
// with -1 to see that there is no image.
uint32_t* ImageIdWord(VMLShapeBlock& b) { return reinterpret_cast<uint32_t*>(&b.fillImageId); }

// Truncated and taken & 255.
uint32_t Byte(double v) { return static_cast<uint32_t>(static_cast<uint64_t>(VMLTruncate(v)) & 255); }

// Without a frame the shape counts as visible.
bool TopHidden(const VMLState* s) { return s->topFrame && (s->topFrame->flags & 2); }

}  // namespace

void VMLSetPictureGroups(HostGraphicObject* g) {
  // Sets words 2, 7, 12 and 17, which is the third word in each of four groups of five.
  for (int k = 0; k < 4; ++k) g->reserved60[5 * k + 2] = 1;
}

double VMLReadOpacity(const VMLNamedAttribute& a) {
  const char16_t* end = a.value;
  double v = ReadDouble(a.value, &end);
  if (*end == 'f') v /= 65535.0;
  // The result is on a scale of 0 to 255. A number above 1, or one with a percent sign, is read as
  // a percentage, so "0.5", "50" and "50%" all give 127.5.
  if (v <= 0 || v > 1 || *end == '%') return v * 255 / 100;
  return v * 255;
}

uint16_t VMLHandleStroke(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* s) {
  if (!tag || !reader || !s || (tag->flags & kO12TagEnd)) return 0;
  VMLShapeBlock& b = s->shape;
  VMLLineEnd* ends[2] = {&b.lineStart, &b.lineEnd};
  uint32_t widthCode[2], lengthCode[2];
  for (int k = 0; k < 2; ++k) {
    // The codes start from the current line ends, so an attribute that is absent or unknown keeps
    // its old value when the words are rebuilt after the walk.
    widthCode[k] = ends[k]->width >> 16;
    lengthCode[k] = ends[k]->length & 0xFFFF;
  }
  const bool forShape = (s->readingFlags & kVMLReadShapeTypeContent) != 0;
  auto take = [&](uint32_t flag) {
    // While the content of a shape type is read, an attribute already marked present is left
    // alone; otherwise a later value replaces an earlier one. The mark is set before the value is
    // parsed, so an unreadable value also blocks the type's.
    if (forShape && (b.strokePresence & flag)) return false;
    b.strokePresence |= flag;
    return true;
  };
  const uint16_t status = VMLWalkNamedAttributes(reader, [&](const VMLNamedAttribute& a) {
    if (a.group != kVMLGroupVml) return;
    const std::u16string_view n = a.name;
    uint32_t id = 0;
    if (n == u"on") {
      // Only a leading small "f" turns the stroke off.
      if (take(kStrokeOn)) b.strokeOn = a.value[0] == 'f' ? 0 : 1;
    } else if (n == u"color") {
      if (take(kStrokeColor)) VMLParseColor(a.value, a.units, &b.pen.color);
    } else if (n == u"weight") {
      if (take(kStrokeWeight)) ReadWeight(a, s);
    } else if (n == u"opacity") {
      if (take(kStrokeOpacity)) {
        const uint32_t o = Byte(VMLReadOpacity(a));
        // The opacity byte is repeated in the three low bytes, so 127 becomes 0x7F7F7F.
        b.pen.opacity = o | o << 8 | o << 16;
      }
    } else if (n == u"startarrow" || n == u"endarrow") {
      const int k = n == u"startarrow" ? 0 : 1;
      if (take(k == 0 ? kStrokeStartArrow : kStrokeEndArrow) && Keyword(a, kArrows, &id)) {
        ends[k]->style = id;
        ends[k]->reserved[0] = 6;
      }
    } else if (n == u"startarrowwidth" || n == u"endarrowwidth") {
      if (Keyword(a, kWidths, &id)) widthCode[n == u"startarrowwidth" ? 0 : 1] = id;
    } else if (n == u"startarrowlength" || n == u"endarrowlength") {
      if (Keyword(a, kLengths, &id)) lengthCode[n == u"startarrowlength" ? 0 : 1] = id;
    } else if (n == u"joinstyle") {
      // The old field is cleared first, because "round" has the id 0 and could not remove an
      // earlier bevel or miter by OR alone.
      if (take(kStrokeJoin) && Keyword(a, kJoins, &id)) b.pen.style = (b.pen.style & ~kJoinBits) | id;
    } else if (n == u"endcap") {
      if (take(kStrokeCap) && Keyword(a, kCaps, &id)) b.pen.style = (b.pen.style & ~kCapBits) | id;
    } else if (n == u"dashstyle") {
      if (take(kStrokeDash)) {
        // A value that is no keyword is read as a custom pattern. CustomDash returns 0 to 4, which
        // stays inside the dash field.
        if (!Keyword(a, kDashes, &id)) id = CustomDash(a);
        b.pen.style = (b.pen.style & ~kDashBits) | id;
      }
    }
  });
  for (int k = 0; k < 2; ++k) {
    // The width code goes into the upper half of both words. Width 2 and length 3 give 0x20001 and
    // 0x20003. This is done even when the walk failed, with the codes read up to then.
    ends[k]->width = widthCode[k] << 16 | 1;
    ends[k]->length = widthCode[k] << 16 | lengthCode[k];
  }
  return status;
}

uint16_t VMLHandleFill(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* s) {
  if (!tag || !reader || !s || (tag->flags & kO12TagEnd)) return 0;
  VMLShapeBlock& b = s->shape;
  const bool forShape = (s->readingFlags & kVMLReadShapeTypeContent) != 0;
  auto take = [&](uint32_t flag) {
    // Same rule as in VMLHandleStroke. The presence bits matter beyond this function, since
    // VMLOutputFill uses them to choose between a value that was read and its default.
    if (forShape && (b.fillPresence & flag)) return false;
    b.fillPresence |= flag;
    return true;
  };
  // The picture and the title are sent after the walk, picture first, so
  // that the host calls do not follow the attributes' order; src and the
  // title are the first of their names.
  VMLNamedAttribute src{}, title{};
  bool hasRel = false, hasSrc = false, hasTitle = false;
  const uint16_t status = VMLWalkNamedAttributes(reader, [&](const VMLNamedAttribute& a) {
    const std::u16string_view n = a.name;
    if (a.group == kVMLGroupOffice && n == u"title") {
      if (!hasTitle) title = a, hasTitle = true;
      return;
    }
    if (a.group == kVMLAttrRelationship || (a.group == kVMLGroupOffice && n == u"relid")) {
      hasRel = true;
      return;
    }
    if (a.group != kVMLGroupVml) return;
    uint32_t id = 0;
    if (n == u"type") {
      if (take(kFillType) && Keyword(a, kFillTypes, &id)) b.fillType = id;
    } else if (n == u"on") {
      if (take(kFillOn)) b.fillOn = a.value[0] == 'f' ? 0 : 1;
    } else if (n == u"color") {
      if (take(kFillColor)) VMLParseColor(a.value, a.units, &b.fillColor);
    } else if (n == u"angle") {
      if (take(kFillAngle)) b.fillAngle = VMLReadInteger(a.value, a.units, nullptr);
    } else if (n == u"opacity") {
      // Stored as the complement of the opacity: 0.25 gives 255 - 63.75, cut to 191.
      if (take(kFillOpacity)) b.fillTransparency = Byte(255 - VMLReadOpacity(a));
    } else if (n == u"src") {
      if (!hasSrc) src = a, hasSrc = true;
    } else if (n == u"color2") {
      if (!take(kFillColor2)) return;
      static constexpr std::u16string_view kLighten = u"fill lighten", kDarken = u"fill darken";
      if (StartsWith(a, kLighten) || StartsWith(a, kDarken)) {
        const bool lighten = StartsWith(a, kLighten);
        // Only the amount is kept here. The shade is worked out in VMLOutputFill, because the fill
        // colour may follow color2 among the attributes.
        b.fillAmount = ShadeAmount(a, lighten ? kLighten.size() : kDarken.size(), lighten);
        b.fillPresence |= kFillAmount;
      } else {
        VMLParseColor(a.value, a.units, &b.fillColor2);
      }
    } else if (n == u"focus") {
      if (!take(kFillFocus)) return;
      const char16_t* end = a.value;
      double v = ReadDouble(a.value, &end);
      // From -1 to 1 without a percent sign the number is a fraction, so "-0.5" gives -50. Results
      // beyond 100 either way become 0, and VMLOutputFill relies on that range.
      if (v >= -1 && v <= 1 && *end != '%') v *= 100;
      const int64_t f = VMLTruncate(v);
      b.fillFocus = f < -100 || f > 100 ? 0 : static_cast<int32_t>(f);
    } else if (n == u"focusposition") {
      if (take(kFillFocusPosition)) ReadFocusPosition(a, b);
    } else if (n == u"focussize") {
      take(kFillFocusSize);
    }
  });
  // A relationship (r:id before o:relid, as for v:imagedata) wins over src.
  uint16_t failure = 0;
  uint32_t relLength = 0;
  const char16_t* rel = hasRel ? VMLRelationshipId(reader, &relLength) : nullptr;
  // take comes last in the condition, so the image is marked present only when there is a
  // relationship or a src.
  if ((rel || hasSrc) && take(kFillImage)) {
    if (rel) {
      // A relationship that is not in the table gives no image, and src is not tried in its place.
      if (const VMLImageRel* found = VMLFindImageRel(rel, relLength, s)) {
        VMLImageRel copy = *found;
        failure = VMLOutputImageObject(&copy, ImageIdWord(b), s);
      }
    } else {
      uint32_t sid = 0xFFFFFFFFu;
      FUT_HOST_CALL(&s->host, HostRegisterString, src.value, kOa12Charset, src.units, &sid);
      *ImageIdWord(b) = kOa12NoReference;
      FUT_HOST_CALL(&s->host, HostBeginReference, ImageIdWord(b));
      FUT_HOST_CALL(&s->host, HostSetReferenceProperty, kOa12RefVmlImage, sid, 0u);
      FUT_HOST_CALL(&s->host, HostEndReference);
    }
  }
  if (hasTitle && take(kFillTitle)) {
    b.fillTitleId = 0xFFFFFFFFu;
    FUT_HOST_CALL(&s->host, HostRegisterString, title.value, kOa12Charset, title.units, &b.fillTitleId);
  }
  // An error of the walk takes precedence over one from the picture.
  if (status != 0) return status;
  return failure;
}

uint16_t VMLOutputFill(VMLState* s) {
  if (!s) return kFutBadArgument;
  VMLShapeBlock& b = s->shape;
  const uint32_t transparency = b.fillPresence & kFillOpacity ? b.fillTransparency : 0;
  // The words are the brush kind, the colour, the id of a gradient or picture object, and the
  // transparency. The branches below change them, and all end in the one attribute call at the
  // bottom.
  uint32_t brush[4] = {kOa12BrushSolid, b.fillColor, 0, transparency};
  if (TopHidden(s)) {
    brush[0] = kOa12BrushNone;
    brush[1] = brush[3] = 0;
  } else if (!b.fillOn) {
    // Only the kind changes here, while a hidden shape above also loses its colour and
    // transparency.
    brush[0] = kOa12BrushNone;
  } else if (b.fillType == kFillGradient || b.fillType == kFillRadial) {
    uint32_t gradient[5] = {0, 0, 0, 0, 0};
    // Turns the angle round and shifts it by a quarter: 0 becomes 90, 90 becomes 0 and -45 becomes
    // 135. The 64-bit subtraction cannot overflow for any 32-bit angle.
    gradient[3] = static_cast<uint32_t>(static_cast<int32_t>((450 - static_cast<int64_t>(b.fillAngle)) % 360));
    if (b.fillType == kFillRadial) {
      gradient[0] = 2;
      // One unsigned comparison tests both limits: the top bit is set for a focus outside -50 to
      // 50. For -60 the sum wraps to a huge number, for 60 it is 110.
      if (static_cast<uint32_t>(b.fillFocus) + 50u > 100u) gradient[0] |= 0x80000000u;
      gradient[1] = b.fillFocusX;
      gradient[2] = b.fillFocusY;
    } else {
      int32_t focus = b.fillFocus;  // within -100..100
      // A negative angle moves the focus by 100 towards the other sign, and a negative result is
      // then sent as the top bit plus a value from 0 up. Focus 30 becomes -70 and is sent as 30
      // with the bit; focus -30 at angle 0 is sent as 70 with the bit.
      if (b.fillAngle < 0) focus += focus < 0 ? 100 : -100;
      if (focus < 0) {
        gradient[0] = 0x80000000u;
        focus += 100;
      }
      gradient[1] = gradient[2] = static_cast<uint32_t>(focus);
    }
    // Without a second colour the gradient runs to white. An amount from "fill lighten" or "fill
    // darken" replaces either choice.
    uint32_t colour2 = b.fillPresence & kFillColor2 ? b.fillColor2 : 0xFFFFFF;
    // An amount of 0 (n of 256 or more) leaves the fill colour as it is.
    if (b.fillPresence & kFillAmount) colour2 = Shade(b.fillColor, b.fillAmount);
    FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kOa12AttrPatternBg, 4u, &colour2);
    uint32_t answer = 0;
    FUT_HOST_CALL(&s->host, HostPutGradient, kGradientRecord, gradient, &answer);
    brush[0] = kOa12BrushGradient;
    // The brush refers to the gradient by the host's answer, so the gradient has to be put before
    // the brush.
    brush[2] = answer;
  } else if ((b.fillType == kFillTile || b.fillType == kFillPattern || b.fillType == kFillFrame) &&
             b.fillImageId != -1) {
    // Reached only with an image. A tile, pattern or frame fill without one keeps the solid brush
    // in the fill colour.
    VMLDrawInfo* info = s->drawInfo;
    const uint32_t id = info->objectNumber | kObjectIdBase;
    const int32_t width = s->topFrame ? s->topFrame->width : 0;
    const int32_t height = s->topFrame ? s->topFrame->height : 0;
    FUT_HOST_CALL(&s->host, HostBeginObject, kOa12ObjDrawing, id, nullptr);
    HostPictureTiling tiling{};
    if (b.fillType == kFillFrame) {
      // A frame fill gives the picture the size of the shape's frame, while tile and pattern leave
      // both sizes 0 and set the mode.
      tiling.width = width;
      tiling.height = height;
    } else {
      tiling.mode = 3;
    }
    FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kOa12AttrPictureTiling,
                  static_cast<uint32_t>(sizeof tiling), &tiling);
    HostGraphicObject g;
    std::memset(&g, 0, sizeof g);
    g.size = sizeof g;
    g.flags = 16;
    g.kind = 1;
    g.visibleWidth = static_cast<uint32_t>(width);
    VMLSetPictureGroups(&g);
    g.word140 = 8;
    g.referenceId = static_cast<uint32_t>(b.fillImageId);
    g.mediaReferenceId = 0xFFFFFFFFu;
    // The title id is used only when its presence bit shows that a title was registered.
    g.nameId = b.fillPresence & kFillTitle ? b.fillTitleId : 0xFFFFFFFFu;
    FUT_HOST_CALL(&s->host, HostPutGraphicObject, &g);
    ++info->objectNumber;
    FUT_HOST_CALL(&s->host, HostEndObject, kOa12ObjDrawing, id);
    brush[0] = kOa12BrushPicture;
    brush[1] = 0;
    // The brush names the picture object by id, so the object is finished before the brush is put.
    brush[2] = id;
  }
  FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kOa12AttrBrush, 16u, brush);
  return 0;
}

void VMLOutputPenBrush(VMLState* s) {
  if (!s) return;
  // The status can be ignored, since VMLOutputFill fails only for a null state, which was ruled
  // out above.
  VMLOutputFill(s);
  VMLPen pen = s->shape.pen;
  // Works on a copy, so the shape keeps its own style. The value replaces the whole word, with cap
  // and join as well as the dash.
  if (TopHidden(s) || !s->shape.strokeOn) pen.style = kNoPen;
  FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kOa12AttrVmlPen, 20u, &pen);
  // Both line ends are sent even when the pen is switched off.
  FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kOa12AttrLineHead, 24u, &s->shape.lineStart);
  FUT_HOST_CALL(&s->host, HostPutGraphicsAttribute, kOa12AttrLineTail, 24u, &s->shape.lineEnd);
}
