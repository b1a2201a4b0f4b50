// VML values: the small decimal arithmetic (a 32-bit mantissa with a power of
// ten), lengths with their units and their conversion to twips, colours and
// the normalisation of a style's rotation. Every reader is bounded by the
// length it is given; wrapping 32-bit results are computed in unsigned or
// 64-bit arithmetic and narrowed.
#include <cstring>

#include "vml_internal.h"

namespace {

// Names are upper case because VMLParseLength raises the letters it collects before looking them
// up. PIXELS and PX share one kind. An added name needs fewer than eight characters, since a
// longer unit is refused before the lookup.
const UTXMLMAPENTRY kUnits[] = {
    {kVMLLenPercent, "%"}, {kVMLLenCm, "CM"},  {kVMLLenDeg, "DEG"},  {kVMLLenEm, "EM"},
    {kVMLLenEx, "EX"},     {kVMLLenFd, "FD"},  {kVMLLenGrad, "GRAD"}, {kVMLLenHz, "HZ"},
    {kVMLLenIn, "IN"},     {kVMLLenKhz, "KHZ"}, {kVMLLenMm, "MM"},    {kVMLLenMs, "MS"},
    {kVMLLenPc, "PC"},     {kVMLLenPx, "PIXELS"}, {kVMLLenPt, "PT"},  {kVMLLenPx, "PX"},
    {kVMLLenRad, "RAD"},   {kVMLLenS, "S"},
};

// Values hold red in the low byte and blue in the third, the order VMLParseColor also gives for
// hex colours: red is 0x0000FF and blue 0xFF0000. Names are lower case to match the lower-cased
// copy that is looked up.
const UTXMLMAPENTRY kColours[] = {
    {0xFFFF00, "aqua"},   {0x000000, "black"}, {0xFF0000, "blue"},  {0xFF00FF, "fuchsia"},
    {0x808080, "gray"},   {0x008000, "green"}, {0x00FF00, "lime"},  {0x000080, "maroon"},
    {0x800000, "navy"},   {0x008080, "olive"}, {0x800080, "purple"}, {0x0000FF, "red"},
    {0xC0C0C0, "silver"}, {0x808000, "teal"},  {0xFFFFFF, "white"}, {0x00FFFF, "yellow"},
};

constexpr int32_t kMaxPower = 32767;
constexpr int32_t kMinPower = -32768;

bool IsDigit(char16_t c) { return c >= '0' && c <= '9'; }
bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int HexValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Saturates instead of wrapping, so a very long number cannot turn a huge power into one of the
// opposite sign when stored in 16 bits.
int16_t ClampPower(int64_t p) {
  return static_cast<int16_t>(p > kMaxPower ? kMaxPower : (p < kMinPower ? kMinPower : p));
}

// Counts decimal digits; zero has none, so a caller relying on at least one digit must rule out
// zero first, as VMLDecimalMulInt does.
uint32_t Digits(uint64_t v) {
  uint32_t d = 0;
  while (v) {
    v /= 10;
    ++d;
  }
  return d;
}

uint64_t Pow10(uint32_t n) {
  uint64_t p = 1;
  while (n--) p *= 10;
  return p;
}

}  // namespace

// Reads an optional sign and the digits after it, without skipping blanks. "-12px" gives -12 with
// 3 consumed. A sign without digits gives 0 with 0 consumed, which tells a missing number from a
// real zero. Large values wrap modulo 2^32.
int32_t VMLReadInteger(const char16_t* text, uint32_t length, uint32_t* consumed) {
  uint32_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const uint32_t digits = i;
  uint32_t v = 0;
  while (i < length && IsDigit(text[i])) v = v * 10u + static_cast<uint32_t>(text[i++] - '0');
  if (consumed) *consumed = i > digits ? i : 0;
  return static_cast<int32_t>(negative ? 0u - v : v);
}

// Gives the value as mantissa times a power of ten, with trailing zeros moved into the power:
// "12.50" is gathered as 1250 with power -2 and stored as 125 with power -1. Null or empty text
// gives zero and still succeeds, so a caller that must tell them apart looks at the end index.
uint16_t VMLParseDecimal(const char16_t* text, uint32_t length, VMLDecimal* out, uint16_t* end) {
  if (!out) return kFutBadArgument;
  out->mantissa = 0;
  out->power = 0;
  if (!text) length = 0;
  length = VMLTextLength(text, length);
  uint32_t i = 0;
  bool negative = false;
  if (i < length && text[i] == '-') {
    negative = true;
    ++i;
  }
  while (i < length && text[i] == '0') ++i;
  uint64_t m = 0;
  int64_t power = 0;
  uint32_t significant = 0;
  for (; i < length && IsDigit(text[i]); ++i) {
    // Only ten significant digits are kept; each further integer digit raises the power instead,
    // so the magnitude survives. 12345678901 becomes 1234567890 with power 1.
    if (significant < 10) {
      m = m * 10 + static_cast<uint64_t>(text[i] - '0');
      ++significant;
    } else {
      ++power;
    }
  }
  if (i < length && text[i] == '.') {
    for (++i; i < length && IsDigit(text[i]); ++i) {
      if (significant >= 10) continue;  // later fraction digits are ignored
      --power;
      const uint32_t d = static_cast<uint32_t>(text[i] - '0');
      // The power has already dropped for this zero, but it must not use up one of the ten digits:
      // "0.05" ends as 5 with power -2.
      if (d == 0 && m == 0) continue;  // a zero before the first significant digit
      m = m * 10 + d;
      ++significant;
    }
  }
  // The mantissa is a 32-bit integer: ten digits may wrap, as they always did.
  uint32_t mantissa = static_cast<uint32_t>(m);
  // The zero test is needed for the loop to end, since zero divides by ten forever.
  while (mantissa != 0 && static_cast<int32_t>(mantissa) % 10 == 0) {
    mantissa = static_cast<uint32_t>(static_cast<int32_t>(mantissa) / 10);
    ++power;
  }
  out->mantissa = static_cast<int32_t>(negative ? 0u - mantissa : mantissa);
  out->power = ClampPower(power);
  if (end) *end = static_cast<uint16_t>(i > 0xFFFF ? 0xFFFF : i);
  return 0;
}

// Truncates toward zero: 125 with power -1 gives 12, and -125 gives -12. Positive powers wrap in
// 32 bits. Both loops stop once the value is zero, so an extreme power costs few steps.
int32_t VMLDecimalToInt(VMLDecimal d) {
  if (d.power >= 0) {
    uint32_t v = static_cast<uint32_t>(d.mantissa);
    for (int32_t k = 0; k < d.power && v != 0; ++k) v *= 10u;
    return static_cast<int32_t>(v);
  }
  int32_t v = d.mantissa;
  for (int32_t k = d.power; k < 0 && v != 0; ++k) v /= 10;
  return v;
}

// Multiplies while keeping the product within about nine digits, so it fits the 32-bit mantissa.
// The factor is taken as signed; signs are set aside and put back at the end. For 1440 times 1.25,
// 1440 becomes 144 with one power of ten, 144 * 125 is 18000, and the result is 18 with power 2,
// that is 1800.
VMLDecimal VMLDecimalMulInt(uint32_t factor, VMLDecimal d) {
  const int32_t f = static_cast<int32_t>(factor);
  if (f == 0 || d.mantissa == 0) return VMLDecimal{0, 0};
  const bool negative = (f < 0) != (d.mantissa < 0);
  uint64_t af = f < 0 ? 0ull - static_cast<int64_t>(f) : static_cast<uint64_t>(f);
  const uint64_t am = d.mantissa < 0 ? 0ull - static_cast<int64_t>(d.mantissa)
                                     : static_cast<uint64_t>(d.mantissa);
  int64_t extra = 0;
  while (af % 10 == 0) {
    af /= 10;
    ++extra;
  }
  uint32_t df = Digits(af);
  uint32_t dm = Digits(am);
  uint32_t givenF = 0;
  uint32_t givenM = 0;
  // The number with more digits gives up its lowest one, the larger value on a tie, until both
  // together have nine. Each digit given up is repaid in the power. With 144 and 123456789, the
  // second gives up three and splits into 123456 and 789.
  while (df + dm > 9) {
    if (dm > df || (dm == df && am > af)) {
      --dm;
      ++givenM;
    } else {
      --df;
      ++givenF;
    }
    ++extra;
  }
  uint64_t divM = Pow10(givenM);
  uint64_t divF = Pow10(givenF);
  const uint64_t fh = af / divF;
  uint64_t fl = af % divF;
  const uint64_t mh = am / divM;
  uint64_t ml = am % divM;
  // Shortening a low part together with its divisor keeps their ratio nearly the same, while the
  // product of the two low parts stays small.
  while (fl > 10000 && ml > 10000) {
    if (fl > ml) {
      divF /= 10;
      fl /= 10;
    } else {
      divM /= 10;
      ml /= 10;
    }
  }
  // The high parts give the main product, and the cross terms add back what the cut digits
  // contribute: 123456 * 144 is 17777664, and 789 * 144 / 1000 adds 113, giving 17777777.
  uint64_t product = mh * fh;
  if (ml && fh) product += (ml * fh) / divM;
  if (fl && mh) product += (fl * mh) / divF;
  if (ml && fl) product += (ml * fl) / (divM * divF);
  uint32_t mantissa = static_cast<uint32_t>(product);
  int64_t power = static_cast<int64_t>(d.power) + extra;
  while (mantissa != 0 && mantissa % 10 == 0) {
    mantissa /= 10;
    ++power;
  }
  return VMLDecimal{static_cast<int32_t>(negative ? 0u - mantissa : mantissa), ClampPower(power)};
}

// The form of the number sets a first kind, which a known unit then replaces. An unknown unit of
// up to seven letters leaves it in place, so "12abc" is a plain 12. Success is returned even when
// no number was found, so callers must check the kind.
uint16_t VMLParseLength(VMLLength* out, const char16_t* text, uint32_t length, uint32_t* end,
                        VMLState* state) {
  if (!out) return kFutBadArgument;
  out->kind = kVMLLenNone;
  out->integer = 0;
  out->decimal = VMLDecimal{0, 0};
  length = VMLTextLength(text, text ? length : 0);
  uint32_t i = 0;
  while (i < length && IsSpace(text[i])) ++i;
  const uint32_t numberStart = i;
  uint32_t kind = kVMLLenNone;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    kind = kVMLLenSigned;
    ++i;
  }
  const uint32_t digitsStart = i;
  while (i < length && IsDigit(text[i])) ++i;
  if (kind == kVMLLenNone && i > digitsStart) kind = kVMLLenUnsigned;
  if (i < length && text[i] == '.') {
    kind = kVMLLenDecimal;
    ++i;
    while (i < length && IsDigit(text[i])) ++i;
  }
  const uint32_t numberEnd = i;
  while (i < length && IsSpace(text[i])) ++i;
  char unit[16];
  uint32_t letters = 0;
  // Stops at 15 letters to leave room for the NUL.
  while (i < length && letters < 15 && (IsLetter(text[i]) || text[i] == '%')) {
    const char16_t c = text[i++];
    unit[letters++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  unit[letters] = 0;
  if (letters >= 8) {
    if (state) FUT_HOST_CALL(&state->host, HostReportError, 9u);
    if (end) *end = i;
    return 0;  // refused: the kind stays "nothing", so no field is written
  }
  if (letters) {
    char16_t wide[16];
    for (uint32_t k = 0; k <= letters; ++k) wide[k] = static_cast<unsigned char>(unit[k]);
    uint64_t id = 0;
    if (UTXMLFindStringInMap(wide, kUnits, sizeof kUnits / sizeof kUnits[0], &id) == 0) {
      kind = static_cast<uint32_t>(id);
    }
  }
  out->kind = kind;
  // Kinds read as decimals keep their fraction; the rest go through the integer reader, which
  // stops at the point, so "1.5px" gives 1.
  switch (kind) {
    case kVMLLenDecimal: case kVMLLenEm: case kVMLLenEx: case kVMLLenIn: case kVMLLenCm:
    case kVMLLenMm: case kVMLLenPt: case kVMLLenPc: case kVMLLenRad:
      VMLParseDecimal(text + numberStart, numberEnd - numberStart, &out->decimal, nullptr);
      break;
    default:
      out->integer = VMLReadInteger(text + numberStart, numberEnd - numberStart, nullptr);
      break;
  }
  if (end) *end = i;
  return 0;
}

// Plain numbers and pixels pass through unscaled. A null length or a kind without a conversion
// leaves *out untouched but still returns 0, so the caller must set it beforehand.
uint16_t VMLLengthToTwips(const VMLLength* length, int32_t* out) {
  if (!out) return kFutBadArgument;
  if (!length) return 0;
  const VMLDecimal d = length->decimal;
  switch (length->kind) {
    case kVMLLenUnsigned: case kVMLLenSigned: case kVMLLenPx:
      *out = length->integer;
      break;
    case kVMLLenDecimal: *out = VMLDecimalToInt(d); break;
    case kVMLLenIn: *out = VMLDecimalToInt(VMLDecimalMulInt(1440, d)); break;
    // An inch is 2.54 cm, so the factor is 144000 / 254, with the division last to limit rounding:
    // 2.54 cm gives 365760 / 254 = 1440.
    case kVMLLenCm: *out = VMLDecimalToInt(VMLDecimalMulInt(144000, d)) / 254; break;
    case kVMLLenMm: *out = VMLDecimalToInt(VMLDecimalMulInt(14400, d)) / 254; break;
    case kVMLLenPt: *out = VMLDecimalToInt(VMLDecimalMulInt(20, d)); break;
    case kVMLLenPc: *out = VMLDecimalToInt(VMLDecimalMulInt(240, d)); break;
    default: break;
  }
  return 0;
}

// Accepts '#' with hex digits or a colour name, and writes *colour only on success. Reading stops
// at the first character that does not fit, so trailing text after a name is ignored.
uint16_t VMLParseColor(const char16_t* text, uint32_t length, uint32_t* colour) {
  if (!text || !colour) return kFutBadArgument;
  length = VMLTextLength(text, length);
  if (length && text[0] == '#') {
    uint32_t v = 0;
    uint32_t digits = 0;
    for (uint32_t i = 1; i < length && HexValue(text[i]) >= 0; ++i, ++digits) {
      v = (v << 4) | static_cast<uint32_t>(HexValue(text[i]));
    }
    if (digits == 0) return kFutBadArgument;
    // Three digits are doubled one by one: "#F80" becomes FF8800, stored as 0x0088FF once red and
    // blue change places.
    if (digits == 3) {
      const uint32_t r = (v >> 8) & 0xF, g = (v >> 4) & 0xF, b = v & 0xF;
      v = (r * 0x11u) << 16 | (g * 0x11u) << 8 | b * 0x11u;
    }
    *colour = (v & 0xFF) << 16 | (v & 0xFF00) | ((v >> 16) & 0xFF);
    return 0;
  }
  // The name is lower-cased in a copy; the caller's text stays as it is.
  char16_t name[16];
  uint32_t n = 0;
  while (n < length && n < 15 && IsLetter(text[n])) {
    const char16_t c = text[n];
    name[n++] = c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c - 'A' + 'a') : c;
  }
  if (n < length && n == 15 && IsLetter(text[n])) return kFutNotFound;  // longer than any name
  name[n] = 0;
  uint64_t id = 0;
  const uint32_t s = UTXMLFindStringInMap(name, kColours, sizeof kColours / sizeof kColours[0], &id);
  if (s != 0) return FutStatusWord(s);
  *colour = static_cast<uint32_t>(id);
  return 0;
}

// Brings the rotation into 0 to 3600, a full turn. Each flip reverses its direction, so two flips
// cancel. Call it once per style: the rotation stays set, so another call on a quarter-turned box
// would exchange its sides again.
uint16_t VMLNormalizeRotation(VMLStyle* style) {
  if (!style || !(style->flags & kVMLStyleRotation) || style->rotation == 0) return 0;
  int64_t r = style->rotation;
  if (style->flags & kVMLStyleFlipX) r = -r;
  if (style->flags & kVMLStyleFlipY) r = -r;
  // The same as subtracting 3600 while above 3600 and adding it while below
  // 0, without the loops: 3600 stays 3600, -3600 becomes 0.
  if (r > 3600) r = (r - 1) % 3600 + 1;
  if (r < 0) {
    // The remainder keeps the sign of a negative value, hence the added turn: -4500 leaves -900
    // and becomes 2700.
    r %= 3600;
    if (r < 0) r += 3600;
  }
  style->rotation = static_cast<int32_t>(r);
  // Near a quarter or three-quarter turn, width and height change places about the same centre: a
  // 400 by 200 box at (100, 100) becomes 200 by 400 at (200, 0), still centred on (300, 200).
  if ((r >= 451 && r <= 1349) || (r >= 2251 && r <= 3149)) {
    VMLPositionBlock& b = style->box;
    const uint32_t halfW = static_cast<uint32_t>(b.width) >> 1;
    const uint32_t halfH = static_cast<uint32_t>(b.height) >> 1;
    b.x = static_cast<int32_t>(static_cast<uint32_t>(b.x) + halfW - halfH);
    b.y = static_cast<int32_t>(static_cast<uint32_t>(b.y) + halfH - halfW);
    const int32_t w = b.width;
    b.width = b.height;
    b.height = w;
  }
  return 0;
}

// True only for kinds that VMLLengthToTwips converts. For percentages, angles, empty text or a
// refused unit it returns false and leaves *out as it was, so a default set by the caller
// survives.
bool VMLLengthTwips(const char16_t* text, uint32_t length, VMLState* state, int32_t* out) {
  VMLLength parsed;
  VMLParseLength(&parsed, text, length, nullptr, state);
  int32_t v = 0;
  VMLLengthToTwips(&parsed, &v);
  switch (parsed.kind) {
    case kVMLLenUnsigned: case kVMLLenSigned: case kVMLLenPx: case kVMLLenDecimal:
    case kVMLLenIn: case kVMLLenCm: case kVMLLenMm: case kVMLLenPt: case kVMLLenPc:
      *out = v;
      return true;
    default:
      return false;
  }
}
