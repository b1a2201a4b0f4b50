// The style attribute: property names and keyword tables, and the parser
// that fills a VMLStyle from "name: value; ..." text.
#include <cstring>

#include "vml_internal.h"

namespace {

// Turns the text of a style attribute into the fields and flags of a VMLStyle. VMLParseStyle cuts
// the text into name and value pairs, looks the lower-cased name up in kProperties and hands the
// id and the raw value to Property, which picks a keyword table or a length parser by id. The ids
// here must equal those in kProperties, since the table is the only link between a name and its
// case. Id 0 belongs to no property and stands for an unknown name. Flags record which properties
// were understood, so a value that fails to parse usually sets none.
enum Property : uint32_t {
  kVisibility = 1, kTop, kMarginTop, kCenterY, kLeft, kMarginLeft, kCenterX, kWidth, kHeight,
  kZIndex, kRotation, kFlip, kPosition, kWidthPercent, kPosH, kPosHRel, kPosV, kPosVRel,
  kWrapBottom = 23, kWrapLeft, kWrapRight, kWrapTop,
  kFontFamily = 29, kFontSize = 30, kLayoutFlow = 34, kFitShapeToText = 36, kLayoutFlowAlt = 38,
  kTextAnchor = 47, kTopPercent = 52, kHeightRelative, kWidthRelative, kLeftPercent,
  kHeightPercent
};

// The 56 property names, sorted; properties without a handler are read and
// ignored.
constexpr UTXMLMAPENTRY kProperties[] = {
    {7, "center-x"}, {4, "center-y"}, {27, "direction"}, {12, "flip"}, {28, "font"},
    {29, "font-family"}, {30, "font-size"}, {31, "font-style"}, {32, "font-variant"},
    {33, "font-weight"}, {9, "height"}, {34, "layout-flow"}, {5, "left"},
    {19, "margin-bottom"}, {6, "margin-left"}, {20, "margin-right"}, {3, "margin-top"},
    {35, "mso-direction-alt"}, {36, "mso-fit-shape-to-text"}, {37, "mso-fit-text-to-shape"},
    {56, "mso-height-percent"}, {53, "mso-height-relative"}, {38, "mso-layout-flow-alt"},
    {55, "mso-left-percent"}, {39, "mso-next-textbox"}, {15, "mso-position-horizontal"},
    {16, "mso-position-horizontal-relative"}, {17, "mso-position-vertical"},
    {18, "mso-position-vertical-relative"}, {40, "mso-rotate"}, {41, "mso-text-scale"},
    {42, "mso-text-shadow"}, {52, "mso-top-percent"}, {14, "mso-width-percent"},
    {54, "mso-width-relative"}, {23, "mso-wrap-distance-bottom"},
    {24, "mso-wrap-distance-left"}, {25, "mso-wrap-distance-right"},
    {26, "mso-wrap-distance-top"}, {21, "mso-wrap-edited"}, {22, "mso-wrap-mode"},
    {13, "position"}, {11, "rotation"}, {43, "text-decoration"}, {2, "top"},
    {44, "v-rotate-letters"}, {45, "v-same-letter-heights"}, {46, "v-text-align"},
    {47, "v-text-anchor"}, {48, "v-text-kern"}, {49, "v-text-reverse"}, {51, "v-text-spacing"},
    {50, "v-text-spacing-mode"}, {1, "visibility"}, {8, "width"}, {10, "z-index"},
};

// Only id 2, "hidden", has an effect in Property; the other words are recognised and change
// nothing.
constexpr UTXMLMAPENTRY kVisibilityWords[] = {
    {1, "collapse"}, {2, "hidden"}, {3, "inherit"}, {4, "visible"}};
constexpr UTXMLMAPENTRY kPositionWords[] = {{1, "absolute"}, {2, "relative"}, {0, "static"}};
// Several words may share one id: "inside" and "left" both give 1, "outside" and "right" both give
// 4. The result therefore can't be turned back into the word that was written.
constexpr UTXMLMAPENTRY kPosHWords[] = {{0, "absolute"}, {0x80, "center"}, {1, "inside"},
                                    {1, "left"},     {4, "outside"},   {4, "right"}};
constexpr UTXMLMAPENTRY kPosVWords[] = {{0, "absolute"}, {4, "bottom"}, {0x80, "center"},
                                    {1, "inside"},   {1, "outside"}, {1, "top"}};
constexpr UTXMLMAPENTRY kHRelWords[] = {
    {2, "char"}, {3, "inner-margin-area"}, {4, "left-margin-area"}, {5, "margin"},
    {6, "outer-margin-area"}, {7, "page"}, {8, "right-margin-area"}, {9, "text"}};
constexpr UTXMLMAPENTRY kVRelWords[] = {
    {1, "bottom-margin-area"}, {2, "inner-margin-area"}, {3, "line"}, {4, "margin"},
    {5, "outer-margin-area"}, {6, "page"}, {7, "text"}, {8, "top-margin-area"}};
// Ids 0 to 3 leave 4 free for "bottom-to-top" in kFlowAltWords, because both tables end up in the
// same layoutFlow field.
constexpr UTXMLMAPENTRY kFlowWords[] = {
    {0, "horizontal"}, {2, "horizontal-ideographic"}, {1, "vertical"}, {3, "vertical-ideographic"}};
constexpr UTXMLMAPENTRY kFlowAltWords[] = {{4, "bottom-to-top"}};
// The 0x2000 bit marks the centred variants and the low bits hold the vertical place: "top" is
// 0x10 and "top-center" is 0x2010. The baseline forms share the id of the plain ones.
constexpr UTXMLMAPENTRY kAnchorWords[] = {
    {0x20, "bottom"}, {0x20, "bottom-baseline"}, {0x2020, "bottom-center"},
    {0x2020, "bottom-center-baseline"}, {0x40, "middle"}, {0x2040, "middle-center"},
    {0x10, "top"}, {0x10, "top-baseline"}, {0x2010, "top-center"}, {0x2010, "top-center-baseline"}};

// Checks at compile time that the rows rise strictly by name, so a duplicate name fails as well as
// a misplaced one.
template <size_t N>
constexpr bool Sorted(const UTXMLMAPENTRY (&rows)[N]) {
  for (size_t i = 1; i < N; ++i) {
    const char* a = rows[i - 1].name;
    const char* b = rows[i].name;
    while (*a && *a == *b) ++a, ++b;
    // A name that is a prefix of the next one passes, as its NUL is lower than any character:
    // "top" before "top-center" compares 0 with '-'. Two equal names compare 0 with 0 and are
    // refused.
    if (static_cast<unsigned char>(*a) >= static_cast<unsigned char>(*b)) return false;
  }
  return true;
}
// The same 56 is passed as a literal to the lookup in VMLParseStyle; a new row needs both numbers
// changed.
static_assert(sizeof kProperties / sizeof kProperties[0] == 56, "56 style properties");
static_assert(Sorted(kProperties) && Sorted(kVisibilityWords) && Sorted(kPositionWords) &&
                  Sorted(kPosHWords) && Sorted(kPosVWords) && Sorted(kHRelWords) &&
                  Sorted(kVRelWords) && Sorted(kFlowWords) && Sorted(kAnchorWords),
              "map rows sorted by name");

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Digits and the hyphen count, so a value such as "10pt" is gathered as one word, misses the
// keyword table and can then be tried as a length.
bool IsNameChar(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Longest name or keyword the tables hold, plus room for a NUL.
constexpr uint32_t kWordMax = 40;

// Looks up the identifier at the start of value (after whitespace) in rows;
// lower-cases it in a local copy when fold is set. False when absent.
template <size_t N>
bool Keyword(const char16_t* value, uint32_t length, const UTXMLMAPENTRY (&rows)[N],
             uint32_t* out, bool fold = false) {
  uint32_t i = 0;
  while (i < length && IsSpace(value[i])) ++i;
  char16_t word[kWordMax];
  uint32_t n = 0;
  while (i < length && IsNameChar(value[i])) {
    // Keeps the last slot for the NUL: 39 characters fit and a 40th ends the search. The longest
    // property name has 32.
    if (n + 1 >= kWordMax) return false;  // longer than any row
    char16_t c = value[i++];
    if (fold && c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c - 'A' + 'a');
    word[n++] = c;
  }
  word[n] = 0;
  uint64_t id = 0;
  // An empty word, from a blank value or one starting with another character, is refused before
  // the lookup. On failure out keeps what the caller had in it.
  if (n == 0 || UTXMLFindStringInMap(word, rows, N, &id) != 0) return false;
  *out = static_cast<uint32_t>(id);
  return true;
}

bool Twips(const char16_t* value, uint32_t length, VMLState* state, int32_t* out) {
  return VMLLengthTwips(value, length, state, out);
}

// Looks at the raw value, case-sensitively and without splitting it into words, so the order and
// spacing of the letters don't matter.
bool Contains(const char16_t* value, uint32_t length, char16_t c) {
  for (uint32_t i = 0; i < length; ++i) {
    if (value[i] == c) return true;
  }
  return false;
}

// Negates in unsigned arithmetic, where the lowest int32_t can't overflow. That one value has no
// positive counterpart and comes back negative.
int32_t Absolute(int32_t v) {
  return static_cast<int32_t>(v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
}

// The rotation property: tenths of a degree by unit.
void Rotation(VMLStyle* style, const char16_t* value, uint32_t length, VMLState* state) {
  // Set before the value is parsed, so the flag says that the property was present, not that
  // rotation received a new value.
  style->flags |= kVMLStyleRotation;
  VMLLength a;
  VMLParseLength(&a, value, length, nullptr, state);
  switch (a.kind) {
    case kVMLLenUnsigned: case kVMLLenSigned: case kVMLLenDeg:
      // Whole degrees times ten: 90 gives 900. The unsigned product keeps an oversized number from
      // being signed overflow.
      style->rotation = static_cast<int32_t>(static_cast<uint32_t>(a.integer) * 10u);
      break;
    case kVMLLenDecimal:
      // Multiplied before the conversion to an integer, so the first decimal survives: 22.5 gives
      // 225.
      style->rotation = VMLDecimalToInt(VMLDecimalMulInt(10, a.decimal));
      break;
    case kVMLLenGrad:
      // A full turn is 400 grads or 3600 tenths of a degree, so one grad is nine tenths: 100 gives
      // 900.
      style->rotation = static_cast<int32_t>(static_cast<uint32_t>(a.integer) * 9u);
      break;
    case kVMLLenRad:
      // Computes radians times 1800 over pi, with pi as 3.14159 and both sides scaled by 100000.
      // An input of 3.14159 becomes 565486200, and dividing by 314159 gives 1800.
      style->rotation = VMLDecimalToInt(VMLDecimalMulInt(180000000u, a.decimal)) / 314159;
      break;
    case kVMLLenFd:
      // The value counts 65536ths of a degree. The shift by 15 leaves whole half degrees, each
      // worth five tenths: 90 degrees is 5898240, then 180, then 900. What is below half a degree
      // is dropped.
      style->rotation = static_cast<int32_t>(static_cast<uint32_t>(a.integer >> 15) * 5u);
      break;
    default:
      break;  // another unit: the flag alone
  }
}

// Copies the text up to a closing quote, a semicolon or 63 characters, whichever comes first, so
// the NUL lands at index 63 at the latest. An unquoted list such as Arial,Helvetica is kept whole,
// comma included.
void FontFamily(VMLStyle* style, const char16_t* value, uint32_t length) {
  uint32_t i = 0;
  if (i < length && value[i] == '"') ++i;
  uint32_t n = 0;
  while (i < length && value[i] != '"' && value[i] != ';' && n < 63) {
    style->fontFamily[n++] = value[i++];
  }
  style->fontFamily[n] = 0;
}

// Applies one property to the style. The value is the raw text between the colon and the
// semicolon, leading blanks included. Cases that share a target overwrite each other, so for those
// the order in the text matters.
void Property(VMLStyle* style, uint32_t id, const char16_t* value, uint32_t length,
              VMLState* state) {
  VMLPositionBlock& box = style->box;
  uint32_t word = 0;
  int32_t twips = 0;
  switch (id) {
    case kVisibility:
      if (Keyword(value, length, kVisibilityWords, &word) && word == 2) {
        style->flags |= kVMLStyleHidden;
      }
      break;
    case kTop: case kMarginTop: case kCenterY:
      // All three names write box.y, so the last one in the text gives the value, while the flags
      // add up and show every name that was read.
      if (Twips(value, length, state, &box.y)) {
        style->flags |= id == kTop ? kVMLStyleTop : id == kMarginTop ? kVMLStyleMarginTop
                                                                   : kVMLStyleCenterY;
      }
      break;
    case kLeft: case kMarginLeft: case kCenterX:
      if (Twips(value, length, state, &box.x)) {
        style->flags |= id == kLeft ? kVMLStyleLeft : id == kMarginLeft ? kVMLStyleMarginLeft
                                                                      : kVMLStyleCenterX;
      }
      break;
    case kWidth:
      if (Twips(value, length, state, &box.width)) style->flags |= kVMLStyleWidth;
      break;
    case kHeight:
      if (Twips(value, length, state, &box.height)) style->flags |= kVMLStyleHeight;
      break;
    case kZIndex:
      if (Twips(value, length, state, &box.zIndex)) style->flags |= kVMLStyleZIndex;
      break;
    case kRotation:
      Rotation(style, value, length, state);
      break;
    case kFlip:
      // The two letters are tested separately, so "x y" and "yx" both set both flags.
      if (Contains(value, length, 'x')) style->flags |= kVMLStyleFlipX;
      if (Contains(value, length, 'y')) style->flags |= kVMLStyleFlipY;
      break;
    case kPosition:
      if (Keyword(value, length, kPositionWords, &word)) style->position = static_cast<uint16_t>(word);
      break;
    case kWidthPercent:
      if (Twips(value, length, state, &box.widthPercent)) box.percentFlags |= 32;
      break;
    case kPosH:
      // Takes either a keyword or a length. A length goes to box.x, the field that "left" uses
      // too, but sets no flag.
      if (Keyword(value, length, kPosHWords, &word)) {
        box.horizontalPosition = word;
      } else {
        Twips(value, length, state, &box.x);
      }
      break;
    case kPosHRel:
      if (Keyword(value, length, kHRelWords, &word)) box.horizontalRelative = word;
      break;
    case kPosV:
      if (Keyword(value, length, kPosVWords, &word)) {
        box.verticalPosition = word;
      } else {
        Twips(value, length, state, &box.y);
      }
      break;
    case kPosVRel:
      if (Keyword(value, length, kVRelWords, &word)) box.verticalRelative = word;
      break;
    case kWrapBottom:
      if (Twips(value, length, state, &box.wrapBottom)) style->flags |= kVMLStyleWrapBottom;
      break;
    case kWrapLeft:
      if (Twips(value, length, state, &twips)) {
        // The left and right distances are stored without their sign, so -180 becomes 180; the top
        // and bottom ones are stored as parsed.
        box.wrapLeft = Absolute(twips);
        style->flags |= kVMLStyleWrapLeft;
      }
      break;
    case kWrapRight:
      if (Twips(value, length, state, &twips)) {
        box.wrapRight = Absolute(twips);
        style->flags |= kVMLStyleWrapRight;
      }
      break;
    case kWrapTop:
      if (Twips(value, length, state, &box.wrapTop)) style->flags |= kVMLStyleWrapTop;
      break;
    case kFontFamily:
      FontFamily(style, value, length);
      break;
    case kFontSize:
      if (Twips(value, length, state, &twips)) {
        // Twips to half points: 12 points are 240 twips and give 24.
        style->fontSize = static_cast<int32_t>(static_cast<uint32_t>(twips) / 10u);
      }
      break;
    case kLayoutFlow:
      // The first valid layout-flow wins. The flag test also keeps a layout-flow that follows
      // mso-layout-flow-alt from replacing its 4.
      if (!(style->flags & kVMLStyleLayoutFlow) && Keyword(value, length, kFlowWords, &word)) {
        style->layoutFlow = static_cast<uint16_t>(word);
        style->flags |= kVMLStyleLayoutFlow;
      }
      break;
    case kFitShapeToText:
      // Matches "t" and "true"; "false" has no 't' in it. No value clears the flag again.
      if (Contains(value, length, 't')) style->flags |= kVMLStyleFitShape;
      break;
    case kLayoutFlowAlt:
      if (Keyword(value, length, kFlowAltWords, &word)) {
        // Written without testing the flag, so "bottom-to-top" wins whether it comes before or
        // after layout-flow.
        style->layoutFlow = 4;
        style->flags |= kVMLStyleLayoutFlow;
      }
      break;
    case kTextAnchor:
      if (Keyword(value, length, kAnchorWords, &word)) {
        style->textAnchor = word;
        style->flags |= kVMLStyleTextAnchor;
      }
      break;
    case kTopPercent:
      if (Twips(value, length, state, &box.topPercent)) box.percentFlags |= 2;
      break;
    case kHeightRelative:
      if (Keyword(value, length, kHRelWords, &word)) box.heightRelative = word;
      break;
    case kWidthRelative:
      if (Keyword(value, length, kVRelWords, &word)) box.widthRelative = word;
      break;
    case kLeftPercent:
      if (Twips(value, length, state, &box.leftPercent)) box.percentFlags |= 8;
      break;
    case kHeightPercent:
      if (Twips(value, length, state, &box.heightPercent)) box.percentFlags |= 16;
      break;
    default:
      break;
  }
}

}  // namespace

// Returns 0 in every case, null arguments included. The style isn't cleared first: fields that the
// text doesn't mention keep what the caller put there.
uint16_t VMLParseStyle(VMLStyle* style, const char16_t* text, uint32_t length, VMLState* state) {
  if (!style || !text) return 0;
  length = VMLTextLength(text, length);
  uint32_t i = 0;
  while (i < length) {
    while (i < length && IsSpace(text[i])) ++i;
    if (i >= length) break;
    // The name, lower-cased in a bounded copy (the text is left as it was).
    char16_t name[kWordMax];
    uint32_t n = 0;
    bool tooLong = false;
    while (i < length && IsNameChar(text[i])) {
      char16_t c = text[i++];
      if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c - 'A' + 'a');
      if (n + 1 < kWordMax) {
        name[n++] = c;
      } else {
        // The rest of an overlong name is still consumed but not stored, and the mark prevents a
        // lookup of the cut name, which could match a shorter property.
        tooLong = true;
      }
    }
    if (i >= length) break;  // the text ends inside the name
    name[n] = 0;
    uint64_t id = 0;
    if (tooLong || n == 0 || UTXMLFindStringInMap(name, kProperties, 56, &id) != 0) id = 0;
    while (i < length && text[i] != ':' && text[i] != ';') ++i;
    // A name followed by ';' has no colon to step over, so its value is empty and the next pair is
    // left intact.
    if (i < length && text[i] == ':') ++i;
    uint32_t valueEnd = i;
    while (valueEnd < length && text[valueEnd] != ';') ++valueEnd;
    if (id) Property(style, static_cast<uint32_t>(id), text + i, valueEnd - i, state);
    // Steps past the semicolon, so each round moves forward even on empty pairs such as ";;".
    i = valueEnd < length ? valueEnd + 1 : length;
  }
  return 0;
}
