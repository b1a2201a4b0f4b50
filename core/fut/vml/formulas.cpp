// Adjust values and the formula evaluator of v:f. Integer results are
// 32-bit and wrap-defined (computed in unsigned); products, square roots and
// the ellipse are taken in double and narrowed with saturation.
#include <cmath>

#include "vml_internal.h"

namespace {

// Numbering starts at 1, so the initial op of 0 in VMLEvalFormula matches no operator.
enum Operator : uint32_t {
  kVal = 1, kSum, kProd, kMid, kAbs, kMin, kMax, kIf, kMod, kAtan2, kSin, kCos, kCosAtan2,
  kSinAtan2, kSqrt, kSumAngle, kEllipse, kTan
};

// Entries stand in ascending order of name, and a new one should keep to it. Both "prod" and
// "product" lead to kProd. The names are lower case and VMLEvalFormula does not fold case before
// the lookup.
constexpr UTXMLMAPENTRY kOperators[] = {
    {kAbs, "abs"},          {kAtan2, "atan2"},       {kCos, "cos"},   {kCosAtan2, "cosatan2"},
    {kEllipse, "ellipse"},  {kIf, "if"},             {kMax, "max"},   {kMid, "mid"},
    {kMin, "min"},          {kMod, "mod"},           {kProd, "prod"}, {kProd, "product"},
    {kSin, "sin"},          {kSinAtan2, "sinatan2"}, {kSqrt, "sqrt"}, {kSum, "sum"},
    {kSumAngle, "sumangle"}, {kTan, "tan"},          {kVal, "val"},
};
static_assert(sizeof kOperators / sizeof kOperators[0] == 19, "19 formula operators");

enum Named : uint32_t {
  kWidth = 1, kHeight, kXCenter, kYCenter, kXLimo, kYLimo, kHasStroke, kLineDrawn, kHasFill,
  kPixelLineWidth, kPixelWidth, kPixelHeight, kEmuWidth, kEmuHeight, kEmuWidth2, kEmuHeight2
};

// Upper case and in ascending order; VMLFormulaNamedValue folds the text to upper case before it
// searches here.
constexpr UTXMLMAPENTRY kNamedValues[] = {
    {kEmuHeight, "EMUHEIGHT"},   {kEmuHeight2, "EMUHEIGHT2"}, {kEmuWidth, "EMUWIDTH"},
    {kEmuWidth2, "EMUWIDTH2"},   {kHasFill, "HASFILL"},       {kHasStroke, "HASSTROKE"},
    {kHeight, "HEIGHT"},         {kLineDrawn, "LINEDRAWN"},   {kPixelHeight, "PIXELHEIGHT"},
    {kPixelLineWidth, "PIXELLINEWIDTH"}, {kPixelWidth, "PIXELWIDTH"}, {kWidth, "WIDTH"},
    {kXCenter, "XCENTER"},       {kXLimo, "XLIMO"},           {kYCenter, "YCENTER"},
    {kYLimo, "YLIMO"},
};

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsAlnum(char16_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// A double truncated toward zero into 32 bits, saturating (NaN gives 0).
int32_t Trunc(double v) {
  if (!(v == v)) return 0;
  // The limits are tested before the cast, since casting a double that does not fit in int32_t is
  // undefined.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// a * s / 10000 for a table sine or cosine s, truncated toward zero.
int32_t Scale(int32_t a, int16_t s) { return static_cast<int32_t>(static_cast<int64_t>(a) * s / 10000); }

// The angle in tenths of a degree of a fixed-point (16.16) angle, as i16.
int32_t Tenths(int32_t fixed) { return static_cast<int16_t>((fixed >> 16) * 10); }

uint32_t SkipSpace(const char16_t* text, uint32_t length, uint32_t i) {
  while (i < length && IsSpace(text[i])) ++i;
  return i;
}

}  // namespace

// Reads at most 8 values. A nonzero value already counted is kept, so a later list fills just the
// zero slots and those past the count: with 5,0 stored and a count of 2, the text "1,2,3" leaves
// 5,2,3 and a count of 3. An empty place between commas still uses up a slot.
uint16_t VMLParseAdjustValues(const char16_t* text, uint32_t length, VMLState* state) {
  if (!state || !text) return 0;
  length = VMLTextLength(text, length);
  uint32_t i = 0;
  uint16_t read = 0;
  while (i < length && read < 8) {
    i = SkipSpace(text, length, i);
    if (i >= length) break;
    uint32_t used = 0;
    const int32_t v = VMLReadInteger(text + i, length - i, &used);
    i += used;
    if (state->adjust[read] == 0 || read >= state->shape.adjustCount) state->adjust[read] = v;
    ++read;
    i = SkipSpace(text, length, i);
    if (i < length && text[i] == ',') {
      ++i;
    } else if (used == 0) {
      break;  // neither a number nor a separator: nothing more to read
    }
  }
  if (read > state->shape.adjustCount) state->shape.adjustCount = read;
  return 0;
}

// Sets *value only on success, so the caller must supply its own fallback. The length of the name
// is reported through consumed even when the name is unknown, which lets the caller step past it.
uint16_t VMLFormulaNamedValue(const char16_t* text, uint32_t length, int32_t* value,
                              uint16_t* consumed, VMLState* state) {
  uint32_t n = 0;
  char16_t name[20];
  uint32_t i = 0;
  bool tooLong = false;
  while (i < length && IsAlnum(text[i])) {
    char16_t c = text[i++];
    if (c >= 'a' && c <= 'z') c = static_cast<char16_t>(c - 'a' + 'A');
    // One place is kept for the closing zero, so 19 characters fit. A longer name is still scanned
    // to its end but is then reported as not found.
    if (n + 1 < sizeof name / sizeof name[0]) {
      name[n++] = c;
    } else {
      tooLong = true;
    }
  }
  name[n] = 0;
  if (consumed) *consumed = static_cast<uint16_t>(i > 0xFFFF ? 0xFFFF : i);
  uint64_t id = 0;
  if (tooLong || n == 0 ||
      UTXMLFindStringInMap(name, kNamedValues, sizeof kNamedValues / sizeof kNamedValues[0], &id) != 0) {
    return kFutNotFound;
  }
  const VMLFrame* f = state ? state->topFrame : nullptr;
  // Stands in when no frame is open, so that sizes and origins read as 0. It must live as long as
  // f, which may point to it.
  const VMLFrame none = {};
  if (!f) f = &none;
  const VMLShapeBlock* shape = state ? &state->shape : nullptr;
  const bool stroke = shape && shape->strokeOn;
  switch (id) {
    case kWidth: *value = f->coordWidth; break;
    case kHeight: *value = f->coordHeight; break;
    case kXCenter: *value = Wrap(U(f->originX) + (U(f->coordWidth) >> 1)); break;
    case kYCenter: *value = Wrap(U(f->originY) + (U(f->coordHeight) >> 1)); break;
    case kXLimo: case kYLimo: *value = 0; break;
    case kHasStroke: case kLineDrawn: *value = stroke ? 1 : 0; break;
    case kHasFill: *value = shape && shape->fillOn ? 1 : 0; break;
    case kPixelLineWidth: *value = stroke ? shape->pen.width : 0; break;
    case kPixelWidth: *value = f->width; break;
    case kPixelHeight: *value = f->height; break;
    // A width of 1440 gives 914400. The two halved forms below shift before they multiply, so an
    // odd size loses its last unit: 1441 gives 720 * 635 = 457200.
    case kEmuWidth: *value = Wrap(U(f->width) * 635u); break;
    case kEmuHeight: *value = Wrap(U(f->height) * 635u); break;
    case kEmuWidth2: *value = Wrap((U(f->width) >> 1) * 635u); break;
    case kEmuHeight2: *value = Wrap((U(f->height) >> 1) * 635u); break;
    default: break;
  }
  return 0;
}

// An argument is "#n" for an adjust value, "@n" for an earlier formula's result, a number, or a
// named value. A missing argument, an unknown name or a reference out of range counts as 0, so the
// call itself does not fail. The "#" and "@" forms read state, which must not be null for them.
uint16_t VMLFormulaArgument(const char16_t* text, uint32_t length, int32_t* value,
                            uint32_t* consumed, VMLState* state) {
  uint32_t i = SkipSpace(text, length, 0);
  int32_t v = 0;
  if (i < length && (text[i] == '#' || text[i] == '@')) {
    const bool adjust = text[i++] == '#';
    uint32_t used = 0;
    const int32_t n = VMLReadInteger(text + i, length - i, &used);
    i += used;
    if (adjust) {
      v = n >= 0 && n < state->shape.adjustCount && n < 8 ? state->adjust[n] : 0;
    } else {
      // The test against formulaCount keeps a formula from reading a result that has not been
      // counted yet.
      v = n >= 0 && n < state->formulaCount && n < kVMLMaxFormulas ? state->formulas[n] : 0;
    }
  } else if (i < length && (text[i] == '-' || (text[i] >= '0' && text[i] <= '9'))) {
    uint32_t used = 0;
    v = VMLReadInteger(text + i, length - i, &used);
    i += used ? used : 1;  // a lone "-" is passed over
  } else {
    uint16_t used = 0;
    if (VMLFormulaNamedValue(text + i, length - i, &v, &used, state) != 0) v = 0;
    i += used;
  }
  if (value) *value = v;
  if (consumed) *consumed = i;
  return 0;
}

// Splits the text into an operator and three arguments, with missing ones as 0, and stores the
// result in *slot. On an error, or when the formula table is full, *slot and the count stay as
// they were.
uint16_t VMLEvalFormula(const char16_t* text, uint32_t length, int32_t* slot, VMLState* state) {
  if (!state || !slot) return kFutBadArgument;
  if (state->formulaCount >= kVMLMaxFormulas) return 0;  // no room: not evaluated
  if (!text) return kFutNotFound;
  length = VMLTextLength(text, length);
  uint32_t i = SkipSpace(text, length, 0);
  if (i >= length) return kFutNotFound;
  char16_t name[12];
  uint32_t n = 0;
  while (i < length && (IsAlnum(text[i]) || text[i] == '-')) {
    if (n + 1 >= sizeof name / sizeof name[0]) return kFutNotFound;  // longer than any operator
    name[n++] = text[i++];
  }
  if (i >= length || n == 0) return kFutNotFound;  // the text ends inside the name
  name[n] = 0;
  uint64_t op = 0;
  if (UTXMLFindStringInMap(name, kOperators, sizeof kOperators / sizeof kOperators[0], &op) != 0) {
    return kFutNotFound;
  }
  int32_t a = 0, b = 0, c = 0;
  uint32_t used = 0;
  VMLFormulaArgument(text + i, length - i, &a, &used, state);
  i += used;
  VMLFormulaArgument(text + i, length - i, &b, &used, state);
  i += used;
  VMLFormulaArgument(text + i, length - i, &c, &used, state);
  int32_t r = a;
  switch (op) {
    case kVal: r = a; break;
    case kSum: r = Wrap(U(a) + U(b) - U(c)); break;
    case kProd:
      // Adding 0.5 before truncation rounds positive halves up: 7 * 1 / 2 is 3.5 and gives 4. A
      // zero divisor returns a unchanged.
      r = c == 0 ? a : Trunc(static_cast<double>(a) * b / c + 0.5);
      break;
    case kMid: r = static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2); break;
    // Negated in unsigned, so INT32_MIN comes back as itself without signed overflow.
    case kAbs: r = a < 0 ? Wrap(0u - U(a)) : a; break;
    case kMin: r = a < b ? a : b; break;
    case kMax: r = a > b ? a : b; break;
    case kIf: r = a > 0 ? b : c; break;
    // This is the length of the vector (a, b, c), not a remainder: 2, 3, 6 gives 7. The squares
    // are taken in double because they can exceed 32 bits.
    case kMod: {
      const double x = a, y = b, z = c;
      r = Trunc(FUTsqrt(x * x + y * y + z * z));
      break;
    }
    // The angle becomes the whole part of a 16.16 value, the form that kSin, kCos and kTan take as
    // b: 45 is stored as 2949120.
    case kAtan2: r = Wrap(U(static_cast<int16_t>(FUTatan2(b, a))) << 16); break;
    // For a = 1000 and an angle of 30 degrees, b is 1966080 and Tenths gives 300; the table sine
    // is 5000, so the result is 500. Fractions of a degree are dropped.
    case kSin: r = Scale(a, FUTsin(Tenths(b))); break;
    case kCos: r = Scale(a, FUTcos(Tenths(b))); break;
    // FUTatan2 gives degrees and the cosine table takes tenths, hence the factor of 10.
    case kCosAtan2: r = Scale(a, FUTcos(FUTatan2(c, b) * 10)); break;
    case kSinAtan2: r = Scale(a, FUTsin(FUTatan2(c, b) * 10)); break;
    case kSqrt: r = a < 1 ? a : Trunc(FUTsqrt(a)); break;
    // a is already 16.16, while b and c are whole degrees and are shifted up first: 0, 90, 45
    // gives 45 << 16.
    case kSumAngle: r = Wrap(U(a) + (U(b) << 16) - (U(c) << 16)); break;
    // Computes c * sqrt(1 - (a / b)^2): 3, 5, 10 gives sqrt(100 - 36) = 8. If a is larger than b
    // in magnitude, or b is 0, the comparison fails (a NaN also compares false) and the result is
    // a.
    case kEllipse: {
      const double d = static_cast<double>(a) / b;
      const double cc = c;
      r = a * d / b <= 1.0 ? Trunc(FUTsqrt(cc * cc - cc * d * cc * d)) : a;
      break;
    }
    case kTan: {
      const int16_t s = FUTsin(Tenths(b));
      const int16_t co = FUTcos(Tenths(b));
      // A zero cosine gives 0 in place of a division by zero. The product is taken in 64 bits and
      // the quotient then wraps to 32.
      r = co == 0 ? 0 : Wrap(static_cast<uint32_t>(static_cast<int64_t>(s) * a / co));
      break;
    }
    default: break;
  }
  *slot = r;
  // Counted after the store, and only on success, so "@n" in later formulas can reach this result.
  ++state->formulaCount;
  return 0;
}
