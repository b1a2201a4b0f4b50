// The shape-guide engine: guide classes, the seventeen formula operators,
// the built-in guides and the guide list.
#include "fut/geometry/oa12guides/oa12guides.h"

#include <stdint.h>

#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

namespace gd {

namespace {

// The angle constant of the formulas: every conversion between 60000ths of a
// degree and radians uses this truncated value.
constexpr double kPi = 3.14159265;

// A formula text split at every blank; two blanks in a row give an empty
// token. Always at least one token (the operator, maybe empty).
// Room for four tokens is taken at once (an operator and its operands).
std::vector<std::string> splitTokens(const std::string& text) {
  std::vector<std::string> tokens;
  tokens.reserve(4);
  size_t start = 0;
  for (;;) {
    size_t blank = text.find(' ', start);
    // The remainder is added even when it is empty, so there is a first token for addGuide to read
    // without a check.
    if (blank == std::string::npos) {
      tokens.emplace_back(text, start);
      return tokens;
    }
    tokens.emplace_back(text, start, blank - start);
    start = blank + 1;
  }
}

// Token n of a formula, or the empty token when the text has fewer.
std::string tokenAt(const std::vector<std::string>& tokens, size_t n) {
  // A missing operand thus becomes the empty token, which resolveOperand turns into the literal 0.
  return n < tokens.size() ? tokens[n] : std::string();
}

// A fixed set of characters, so the answer does not depend on the locale.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "val " and the value as an output stream in the classic locale writes a
// double by default: printf's %g with six significant digits, which is what
// to_chars gives for the general format at precision 6. Built in place, so
// that a literal costs no stream.
std::string literalFormula(double v) {
  // The number is written right after the four characters of "val ". to_chars adds no terminator,
  // so the string's end is taken from the returned pointer. 10800000 gives "val 1.08e+07".
  char text[48] = {'v', 'a', 'l', ' '};
  const std::to_chars_result r =
      std::to_chars(text + 4, text + sizeof text, v, std::chars_format::general, 6);
  return std::string(text, r.ptr);
}

void writeTabs(std::ostream& os, int count) {
  for (int i = 0; i < count; ++i) os << '\t';
}

// The diagnostic of a formula guide with an unbound operand: the guide's
// name, then the address of each operand of its class.
void reportUnbound(const std::string& name, gdShapeGuide* const* operands, int count) {
  static const char* const kOperandLabels[3] = {": x = ", ": y = ", ": z = "};
  std::cerr << __FILE__ << ":" << __LINE__ << ": Unable to evaluate " << name << std::endl;
  for (int i = 0; i < count; ++i) {
    std::cerr << __FILE__ << ":" << __LINE__ << kOperandLabels[i]
              << static_cast<const void*>(operands[i]) << std::endl;
  }
}

// Steps 1 to 3 of evaluating a formula guide: trace header, unbound check
// with its diagnostic, then every operand in order.
bool evaluateAll(gdShapeGuide* self, gdShapeGuide* const* operands, int count, bool trace,
                 int depth, double* values) {
  // The qualified name calls the base version directly. A plain virtual call would reach the
  // operator class's own evaluate, which leads back here without end.
  self->gdShapeGuide::evaluate(trace, depth);
  // All operands are checked before the first is evaluated, so a guide with an unbound one gives
  // its diagnostic and leaves values untouched.
  for (int i = 0; i < count; ++i) {
    if (operands[i] == nullptr) {
      reportUnbound(self->name(), operands, count);
      return false;
    }
  }
  // Nothing is cached: an operand used by several guides is evaluated again for each use. The
  // greater depth only indents the trace.
  for (int i = 0; i < count; ++i) values[i] = operands[i]->evaluate(trace, depth + 1);
  return true;
}

// Passes the result through unchanged, so that callers can trace and return in one expression.
double traceResult(bool trace, int depth, double result) {
  if (trace) {
    writeTabs(std::cout, depth + 1);
    std::cout << " = " << result << std::endl;
  }
  return result;
}

// Binds operands from the tokens after the operator.
void bindOperands(gdShapeGuideList* owner, const std::string& formula, gdShapeGuide** operands,
                  int count) {
  // Without a list there is nothing to look names up in, and the operands keep the bindings they
  // had.
  if (owner == nullptr) return;
  std::vector<std::string> tokens = splitTokens(formula);
  // Token 0 is the operator, so operand i is token i + 1; tokens past the last operand are
  // ignored. Resolving may itself add literals or built-ins to the list.
  for (int i = 0; i < count; ++i) operands[i] = owner->resolveOperand(tokenAt(tokens, i + 1));
}

void dumpOperands(std::ostream& os, int indent, const std::string& name,
                  gdShapeGuide* const* operands, int count) {
  static const char* const kOperandLabels[3] = {" X: ", " Y: ", " Z: "};
  // With any operand unbound nothing is written, because the lines below use all of them.
  for (int i = 0; i < count; ++i) {
    if (operands[i] == nullptr) return;
  }
  os << std::endl;
  for (int i = 0; i < count; ++i) {
    writeTabs(os, indent + 1);
    os << name << kOperandLabels[i] << operands[i]->name() << " : ";
    // Evaluating with the trace on writes the trace to std::cout, even when the dump itself goes
    // to another stream.
    os << operands[i]->evaluate(true, indent + 1) << std::endl;
  }
}

}  // namespace

// Reads blanks, an optional sign and digits. *end receives the number of characters used, or 0 if
// there was no digit: " -12x" gives -12 and 4. resolveOperand compares that count with the token's
// length to tell a number from a name.
int32_t leadingInteger(std::string_view s, size_t* end) {
  size_t i = 0;
  while (i < s.size() && isSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  size_t digits = i;
  int64_t magnitude = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // Stops adding digits once the value is past 2^32, far from overflowing 64 bits, yet goes on
    // consuming them so that *end still covers the whole number.
    if (magnitude <= INT64_C(0x100000000)) magnitude = magnitude * 10 + (s[i] - '0');
    ++i;
  }
  // A lone sign or mere blanks count as no number, although some characters were passed over.
  if (i == digits) {
    *end = 0;
    return 0;
  }
  *end = i;
  // The sign is applied before the range check, so -2147483648 passes exactly while 2147483648 is
  // cut to 2147483647.
  int64_t v = negative ? -magnitude : magnitude;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Depends on its arguments alone. Operators with fewer than three operands ignore the others,
// which the guide classes pass as 0. Angles go in and come out in 60000ths of a degree.
double operate(Operator op, double x, double y, double z) {
  switch (op) {
    // A zero divisor gives 0 rather than an infinity. The product is formed first, in double: 200,
    // 50000 and 100000 give 100.
    case Operator::kMultiplyDivide: return z == 0 ? 0.0 : (x * y) / z;
    case Operator::kAddSubtract: return (x + y) - z;
    case Operator::kAddDivide: return z == 0 ? 0.0 : (x + y) / z;
    // The test is strict: an x of exactly 0 selects z.
    case Operator::kIfElse: return x > 0 ? y : z;
    case Operator::kAbs: return x < 0 ? -x : x;
    case Operator::kArcTan:
      // x is the horizontal part and y the vertical one: 1 and 1 give about 2700000, or 45
      // degrees. The test for zeros also catches negative zeros, for which atan2 may return half a
      // turn.
      return (x == 0 && y == 0) ? 0.0 : ((std::atan2(y, x) * 180) / kPi) * 60000;
    // Scales x by the cosine of the direction of the vector (y, z): 10, 3 and 4 give 6.
    // kSineArcTan gives 8 for the same operands.
    case Operator::kCosineArcTan: return x * std::cos(std::atan2(z, y));
    // y is the angle: 3600000 is 60 degrees, so an x of 100 gives about 50.
    case Operator::kCosine: return x * std::cos(((y * kPi) / 60000) / 180);
    case Operator::kMaximum: return x > y ? x : y;
    case Operator::kMinimum: return x < y ? x : y;
    // The length of the vector (x, y, z), not a remainder: 3, 4 and 0 give 5.
    case Operator::kModulo: return std::sqrt((x * x + y * y) + z * z);
    // Holds y between x and z: 0, 70000 and 50000 give 50000. The lower bound is tested first, so
    // it wins if the bounds cross and y lies below x.
    case Operator::kPin: return x > y ? x : (y > z ? z : y);
    case Operator::kSineArcTan: return x * std::sin(std::atan2(z, y));
    case Operator::kSine: return x * std::sin(((y * kPi) / 60000) / 180);
    // Takes the root of the magnitude, so -9 gives 3 and not a NaN.
    case Operator::kSquareRoot: return std::sqrt(x < 0 ? -x : x);
    case Operator::kTangent: return x * std::tan(((y * kPi) / 60000) / 180);
  }
  return 0;
}

// ---- gdShapeGuide ----

gdShapeGuide::gdShapeGuide(gdShapeGuideList* owner, const std::string& name,
                           const std::string& kindLabel)
    : name_(name), kindLabel_(kindLabel), owner_(owner) {}

gdShapeGuide::~gdShapeGuide() = default;

// Leaves the last line open; the overrides end it themselves before adding their own part.
void gdShapeGuide::dump(std::ostream& os, int indent) {
  writeTabs(os, indent);
  os << "Shape Guide name:    " << name_ << std::endl;
  os << "Shape Guide formula: " << formulaText_;
}

// An empty formula text is what marks a guide as built in. Literals made from a value carry a
// "val" text and are written as ordinary guides.
void gdShapeGuide::writeGd(std::ostream& os) {
  if (!formulaText_.empty()) {
    os << "<gd name=\"" << name_ << "\" fmla=\"" << formulaText_ << "\" />" << std::endl;
  } else {
    os << "BUILTIN: " << name_ << std::endl;
  }
}

// Only writes the trace header. The operator classes reach it through evaluateAll and return their
// own result; the 0 here is a placeholder for the base class.
double gdShapeGuide::evaluate(bool trace, int depth) {
  if (trace) {
    writeTabs(std::cout, depth);
    std::cout << "==> " << name_ << " : " << kindLabel_ << " : " << formulaText_ << " : "
              << std::endl;
  }
  return 0;
}

// Only stores the text. The operand classes override this to bind their operands as well, and
// fmlaLiteral to read its value.
void gdShapeGuide::setFormula(std::string formula) { formulaText_ = std::move(formula); }

// ---- fmlaLiteral ----

fmlaLiteral::fmlaLiteral(gdShapeGuideList* owner, double value)
    : fmlaLiteral(owner, "Literal", value) {}

fmlaLiteral::fmlaLiteral(gdShapeGuideList* owner, const std::string& name)
    : fmlaLiteral(owner, name, 0.0) {}

fmlaLiteral::fmlaLiteral(gdShapeGuideList* owner, const std::string& name, double value)
    : gdShapeGuide(owner, name, "Literal"), value_(value) {
  // The text is rounded to six significant digits while value_ keeps the full number, so the value
  // should not be read back from the text.
  formulaText_ = literalFormula(value);
}

void fmlaLiteral::dump(std::ostream& os, int indent) {
  gdShapeGuide::dump(os, indent);
  os << std::endl;
  writeTabs(os, indent + 1);
  os << "fmlaLiteral: value " << value_;
}

// Does not call the base version, so a literal is traced as its bare value without a header line.
double fmlaLiteral::evaluate(bool trace, int depth) {
  if (trace) {
    writeTabs(std::cout, depth);
    std::cout << " " << value_ << std::endl;
  }
  return value_;
}

// Expects the number alone, as addGuide passes it. With a leading "val" no digit would be found
// and the value would be 0.
void fmlaLiteral::setFormula(std::string formula) {
  formulaText_ = std::move(formula);
  size_t end = 0;
  // Keeps the integer part only: "12.7" gives 12. Text that does not start with a number gives 0.
  value_ = leadingInteger(formulaText_, &end);
}

// ---- operand bases ----

fmla1::fmla1(gdShapeGuideList* owner, const std::string& name, const char* kindLabel)
    : gdShapeGuide(owner, name, kindLabel) {}

void fmla1::dump(std::ostream& os, int indent) {
  gdShapeGuide::dump(os, indent);
  // The operands are copied to an array so that the classes with one, two and three of them share
  // the same helpers.
  gdShapeGuide* ops[1] = {X};
  dumpOperands(os, indent, name_, ops, 1);
}

void fmla1::setFormula(std::string formula) {
  formulaText_ = std::move(formula);
  // The array starts with the present binding because bindOperands leaves it alone when there is
  // no owner; copying it back then changes nothing.
  gdShapeGuide* ops[1] = {X};
  bindOperands(owner_, formulaText_, ops, 1);
  X = ops[0];
}

bool fmla1::evaluateOperands(bool trace, int depth, double* v) {
  gdShapeGuide* ops[1] = {X};
  return evaluateAll(this, ops, 1, trace, depth, v);
}

double fmla1::finish(bool trace, int depth, double result) {
  return traceResult(trace, depth, result);
}

fmla2::fmla2(gdShapeGuideList* owner, const std::string& name, const char* kindLabel)
    : gdShapeGuide(owner, name, kindLabel) {}

void fmla2::dump(std::ostream& os, int indent) {
  gdShapeGuide::dump(os, indent);
  gdShapeGuide* ops[2] = {X, Y};
  dumpOperands(os, indent, name_, ops, 2);
}

// Operands are bound from left to right, so whatever X adds to the list is already there when Y is
// looked up.
void fmla2::setFormula(std::string formula) {
  formulaText_ = std::move(formula);
  gdShapeGuide* ops[2] = {X, Y};
  bindOperands(owner_, formulaText_, ops, 2);
  X = ops[0];
  Y = ops[1];
}

// v needs room for two values and is filled only when the result is true.
bool fmla2::evaluateOperands(bool trace, int depth, double* v) {
  gdShapeGuide* ops[2] = {X, Y};
  return evaluateAll(this, ops, 2, trace, depth, v);
}

double fmla2::finish(bool trace, int depth, double result) {
  return traceResult(trace, depth, result);
}

fmla3::fmla3(gdShapeGuideList* owner, const std::string& name, const char* kindLabel)
    : gdShapeGuide(owner, name, kindLabel) {}

void fmla3::dump(std::ostream& os, int indent) {
  gdShapeGuide::dump(os, indent);
  gdShapeGuide* ops[3] = {X, Y, Z};
  dumpOperands(os, indent, name_, ops, 3);
}

void fmla3::setFormula(std::string formula) {
  formulaText_ = std::move(formula);
  gdShapeGuide* ops[3] = {X, Y, Z};
  bindOperands(owner_, formulaText_, ops, 3);
  X = ops[0];
  Y = ops[1];
  Z = ops[2];
}

bool fmla3::evaluateOperands(bool trace, int depth, double* v) {
  gdShapeGuide* ops[3] = {X, Y, Z};
  return evaluateAll(this, ops, 3, trace, depth, v);
}

double fmla3::finish(bool trace, int depth, double result) {
  return traceResult(trace, depth, result);
}

// ---- the operators ----

#define GD_OPERATOR(cls, base, label, op)                                  \
  cls::cls(gdShapeGuideList* owner, const std::string& name)               \
      : base(owner, name, label) {}                                        \
  double cls::evaluate(bool trace, int depth) {                            \
    double v[3] = {0, 0, 0};                                               \
    if (!evaluateOperands(trace, depth, v)) return 0;                      \
    return finish(trace, depth, operate(Operator::op, v[0], v[1], v[2]));  \
  }

// Each line defines a constructor and an evaluate that fetches the operands, applies the operator
// and traces the result. Operands the class lacks stay 0. If one is unbound the value is 0 and no
// result line is traced. The label appears only in the trace.
GD_OPERATOR(fmlaMultiplyDivide, fmla3, "Multiply Divide", kMultiplyDivide)
GD_OPERATOR(fmlaAddSubtract, fmla3, "Add Subtract", kAddSubtract)
GD_OPERATOR(fmlaAddDivide, fmla3, "Add Divide", kAddDivide)
GD_OPERATOR(fmlaIfElse, fmla3, "If Else", kIfElse)
GD_OPERATOR(fmlaAbs, fmla1, "Absolute Value", kAbs)
GD_OPERATOR(fmlaArcTan, fmla2, "ArcTan", kArcTan)
GD_OPERATOR(fmlaCosineArcTan, fmla3, "Cosine ArcTan", kCosineArcTan)
GD_OPERATOR(fmlaCosine, fmla2, "Cosine", kCosine)
GD_OPERATOR(fmlaMaximum, fmla2, "Maximum", kMaximum)
GD_OPERATOR(fmlaMinimum, fmla2, "Minimum", kMinimum)
GD_OPERATOR(fmlaModulo, fmla3, "Modulo", kModulo)
GD_OPERATOR(fmlaPin, fmla3, "Pin", kPin)
GD_OPERATOR(fmlaSineArcTan, fmla3, "Sine ArcTan", kSineArcTan)
GD_OPERATOR(fmlaSine, fmla2, "Sine", kSine)
GD_OPERATOR(fmlaSquareRoot, fmla1, "Square Root", kSquareRoot)
GD_OPERATOR(fmlaTangent, fmla2, "Tangent", kTangent)

#undef GD_OPERATOR

// ---- gdShapeGuideList ----

namespace {

using OperatorFactory = gdShapeGuide* (*)(gdShapeGuideList*, const std::string&);

// Gives every operator class a factory of the same signature, so that the table below can hold
// them as plain function pointers. The caller owns the new guide, which is not in the list yet.
template <class T>
gdShapeGuide* makeOperator(gdShapeGuideList* owner, const std::string& name) {
  return new T(owner, name);
}

// Ties an operator's token to its enumerator, its operand count and the factory of its class.
struct OperatorRow {
  std::string_view token;  // sized, so a look-up compares only tokens of its size
  Operator op;
  int operands;
  OperatorFactory make;
};

// The operator token of a formula selects its class; "val" is handled apart.
// In the order of Operator.
constexpr OperatorRow kOperators[] = {
    {"*/", Operator::kMultiplyDivide, 3, makeOperator<fmlaMultiplyDivide>},
    {"+-", Operator::kAddSubtract, 3, makeOperator<fmlaAddSubtract>},
    {"+/", Operator::kAddDivide, 3, makeOperator<fmlaAddDivide>},
    {"?:", Operator::kIfElse, 3, makeOperator<fmlaIfElse>},
    {"abs", Operator::kAbs, 1, makeOperator<fmlaAbs>},
    {"at2", Operator::kArcTan, 2, makeOperator<fmlaArcTan>},
    {"cat2", Operator::kCosineArcTan, 3, makeOperator<fmlaCosineArcTan>},
    {"cos", Operator::kCosine, 2, makeOperator<fmlaCosine>},
    {"max", Operator::kMaximum, 2, makeOperator<fmlaMaximum>},
    {"min", Operator::kMinimum, 2, makeOperator<fmlaMinimum>},
    {"mod", Operator::kModulo, 3, makeOperator<fmlaModulo>},
    {"pin", Operator::kPin, 3, makeOperator<fmlaPin>},
    {"sat2", Operator::kSineArcTan, 3, makeOperator<fmlaSineArcTan>},
    {"sin", Operator::kSine, 2, makeOperator<fmlaSine>},
    {"sqrt", Operator::kSquareRoot, 1, makeOperator<fmlaSquareRoot>},
    {"tan", Operator::kTangent, 2, makeOperator<fmlaTangent>},
};

// Evaluated at compile time. The loop finds a row out of place; the count at the end finds rows
// missing after the last one, which the loop alone would not notice.
constexpr bool rowsInOperatorOrder() {
  for (size_t i = 0; i < sizeof kOperators / sizeof kOperators[0]; ++i) {
    if (static_cast<size_t>(kOperators[i].op) != i) return false;
  }
  return sizeof kOperators / sizeof kOperators[0] == static_cast<size_t>(Operator::kTangent) + 1;
}
static_assert(rowsInOperatorOrder(), "operandCount indexes kOperators by Operator");

// Returns a row of the static table, which stays valid for the whole run, or null for a token that
// is no operator.
const OperatorRow* findOperatorRow(std::string_view token) {
  for (const OperatorRow& row : kOperators) {
    if (sameText(token, row.token)) return &row;
  }
  return nullptr;
}

// Built-in guides that are fixed angles, in 60000ths of a degree.
struct ConstantBuiltin {
  std::string_view name;
  double value;
};
// "3cd8" is three eighths of a circle: 135 degrees times 60000 is 8100000. Some of these names
// start with a digit, so a leading number alone must not make a token a literal; see
// resolveOperand.
constexpr ConstantBuiltin kAngleBuiltins[] = {
    {"cd2", 10800000}, {"cd4", 5400000},   {"cd8", 2700000},   {"3cd4", 16200000},
    {"3cd8", 8100000}, {"5cd8", 13500000}, {"7cd8", 18900000},
};

// Built-ins derived from the frame box.
enum class Base { kW, kH, kSs, kLs, kHc, kVc };
// The factors used with kMul are exact in binary, such as 0.125. Thirds, fifths and the like are
// not, so they are divided by the whole number instead of multiplied by a rounded reciprocal.
enum class Op { kMul, kDiv };
struct BoxBuiltin {
  std::string_view name;
  Base base;
  Op op;
  double factor;
};
constexpr BoxBuiltin kBoxBuiltins[] = {
    {"w", Base::kW, Op::kMul, 1},         {"h", Base::kH, Op::kMul, 1},
    {"wd2", Base::kW, Op::kMul, 0.5},     {"wd4", Base::kW, Op::kMul, 0.25},
    {"wd8", Base::kW, Op::kMul, 0.125},   {"wd32", Base::kW, Op::kMul, 0.03125},
    {"wd3", Base::kW, Op::kDiv, 3},       {"wd5", Base::kW, Op::kDiv, 5},
    {"wd6", Base::kW, Op::kDiv, 6},       {"wd10", Base::kW, Op::kDiv, 10},
    {"wd12", Base::kW, Op::kDiv, 12},     {"hd2", Base::kH, Op::kMul, 0.5},
    {"hd4", Base::kH, Op::kMul, 0.25},    {"hd8", Base::kH, Op::kMul, 0.125},
    {"hd3", Base::kH, Op::kDiv, 3},       {"hd5", Base::kH, Op::kDiv, 5},
    {"hd6", Base::kH, Op::kDiv, 6},       {"ss", Base::kSs, Op::kMul, 1},
    {"ssd2", Base::kSs, Op::kMul, 0.5},   {"ssd4", Base::kSs, Op::kMul, 0.25},
    {"ssd8", Base::kSs, Op::kMul, 0.125}, {"ssd6", Base::kSs, Op::kDiv, 6},
    {"ls", Base::kLs, Op::kMul, 1},       {"hc", Base::kHc, Op::kMul, 1},
    {"vc", Base::kVc, Op::kMul, 1},
};

// Leaves *value untouched when the name is not found, so constantBuiltin can go on to the box
// table.
bool angleBuiltin(std::string_view name, double* value) {
  for (const ConstantBuiltin& c : kAngleBuiltins) {
    if (sameText(name, c.name)) {
      *value = c.value;
      return true;
    }
  }
  return false;
}

const BoxBuiltin* findBoxBuiltin(std::string_view name) {
  for (const BoxBuiltin& c : kBoxBuiltins) {
    if (sameText(name, c.name)) return &c;
  }
  return nullptr;
}

double boxValue(const BoxBuiltin& c, double T, double B, double L, double R) {
  // Absolute differences keep the sides positive even when the edges are given in reverse order.
  const double W = std::fabs(R - L), H = std::fabs(B - T);
  double base = 0;
  switch (c.base) {
    case Base::kW: base = W; break;
    case Base::kH: base = H; break;
    // For a box 400 wide and 300 high this gives 300, and "ssd6" is then 50.
    case Base::kSs: base = W > H ? H : W; break;
    case Base::kLs: base = W > H ? W : H; break;
    case Base::kHc: base = (L + R) * 0.5; break;
    case Base::kVc: base = (T + B) * 0.5; break;
  }
  return c.op == Op::kMul ? (c.factor == 1 ? base : base * c.factor) : base / c.factor;
}

// Built-ins that are formulas over other built-ins.
struct FormulaBuiltin {
  const char* name;
  const char* formula;
};
const FormulaBuiltin kFormulaBuiltins[] = {
    {"dx1", "*/ y1 dx2 hd2"},
    {"dx2", "*/ ss a2 100000"},
    {"dy1", "*/ h a1 200000"},
};

// Built-ins that are the sum or difference of two resolved names.
struct SumBuiltin {
  const char* name;
  const char* first;
  const char* second;
  double sign;
};
// For a frame from 0 to 1000 and a dy1 of 250, vc is 500, y1 is 250 and y2 is 750. The rows refer
// to each other and to the formulas above without a loop, which the recursive look-up needs in
// order to end.
const SumBuiltin kSumBuiltins[] = {
    {"x1", "x2", "dx1", -1},
    {"x2", "l", "dx2", 1},
    {"y1", "vc", "dy1", -1},
    {"y2", "vc", "dy1", 1},
};

}  // namespace

// *op is written only when the token is found.
bool findOperator(std::string_view token, Operator* op) {
  const OperatorRow* row = findOperatorRow(token);
  if (row == nullptr) return false;
  *op = row->op;
  return true;
}

// Indexes the table directly, so op has to be a valid enumerator; the static_assert above keeps
// rows and enumerators in step.
int operandCount(Operator op) { return kOperators[static_cast<int>(op)].operands; }

// Computes a built-in straight from the edges, without a guide list. The edge names themselves and
// the built-ins made from other guides are not covered and give false.
bool constantBuiltin(std::string_view name, double t, double b, double l, double r,
                     double* value) {
  if (angleBuiltin(name, value)) return true;
  const BoxBuiltin* c = findBoxBuiltin(name);
  if (c == nullptr) return false;
  *value = boxValue(*c, t, b, l, r);
  return true;
}

gdShapeGuideList::gdShapeGuideList() = default;

// The list owns its guides. The operand pointers between them own nothing, so no guide may be used
// after its list is gone.
gdShapeGuideList::~gdShapeGuideList() {
  for (gdShapeGuide* g : guides_) delete g;
}

// Takes ownership at once: should push_front throw, the guide is deleted and not leaked. Newer
// guides go to the front, so resolveOperand finds the latest of several with the same name.
void gdShapeGuideList::enter(gdShapeGuide* guide) {
  std::unique_ptr<gdShapeGuide> owned(guide);
  guides_.push_front(guide);
  owned.release();
}

const char* const kFrameGuideNames[kFrameGuides] = {"t",    "b",    "l",    "r",    "adj",
                                                    "adj1", "adj2", "adj3", "adj4", "adj5",
                                                    "adj6", "adj7", "adj8"};
// Index into the frame array for each name. "adj" and "adj1" both read entry 4, which is how
// thirteen guides come from twelve values.
const int kFrameGuideSource[kFrameGuides] = {0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11};

// The array holds top, bottom, left and right, then eight adjust values. A second call adds new
// guides in front and points the members at them; the old ones stay in the list, so guides already
// bound to them remain valid.
void gdShapeGuideList::setFrame(const double frame[12]) {
  gdShapeGuide** const slots[kFrameGuides] = {&t,    &b,    &l,    &r,    &adj,  &adj1, &adj2,
                                              &adj3, &adj4, &adj5, &adj6, &adj7, &adj8};
  for (int i = 0; i < kFrameGuides; ++i) {
    gdShapeGuide* g = new fmlaLiteral(this, kFrameGuideNames[i], frame[kFrameGuideSource[i]]);
    enter(g);
    *slots[i] = g;
  }
}

// A null name or formula counts as empty. The first token decides: an operator, "val", or else the
// name of a built-in. The result is null if it is none of these; otherwise the list owns it.
gdShapeGuide* gdShapeGuideList::addGuide(const char* name, const char* formula) {
  const std::string guideName(name != nullptr ? name : "");
  const std::string text(formula != nullptr ? formula : "");
  const std::vector<std::string> tokens = splitTokens(text);
  const std::string& op = tokens[0];
  if (const OperatorRow* row = findOperatorRow(op)) {
    std::unique_ptr<gdShapeGuide> g(row->make(this, guideName));
    // The operands are bound before the guide enters the list, so a formula that uses its own
    // guide's name gets an earlier guide of that name, not itself.
    g->setFormula(text);
    gdShapeGuide* made = g.release();
    enter(made);  // takes the guide over, also when it throws
    return made;
  }
  if (op == "val") {
    std::unique_ptr<gdShapeGuide> g(new fmlaLiteral(this, guideName));
    // Passes the number without its "val", which is the form fmlaLiteral::setFormula reads.
    g->setFormula(tokenAt(tokens, 1));
    gdShapeGuide* made = g.release();
    enter(made);
    return made;
  }
  // The path for a bare name, taken when resolveOperand passes its token as both name and formula.
  return makeBuiltin(op);
}

// Makes the guide on first use and enters it under its name, so the next look-up finds it in the
// list. The four edges are returned as they are, and are null until setFrame has run.
gdShapeGuide* gdShapeGuideList::makeBuiltin(const std::string& name) {
  if (name == "t") return t;
  if (name == "b") return b;
  if (name == "l") return l;
  if (name == "r") return r;
  double value = 0;
  if (angleBuiltin(name, &value)) {
    gdShapeGuide* g = new fmlaLiteral(this, name, value);
    enter(g);
    return g;
  }
  if (const BoxBuiltin* c = findBoxBuiltin(name)) {
    // A size can't be worked out without all four edges, so before setFrame the name stays
    // unresolved.
    if (t == nullptr || b == nullptr || l == nullptr || r == nullptr) return nullptr;
    // The edges are evaluated now and the result is stored as a literal, so a guide made here does
    // not follow a later setFrame.
    const double T = t->evaluate(false, 0), B = b->evaluate(false, 0);
    const double L = l->evaluate(false, 0), R = r->evaluate(false, 0);
    gdShapeGuide* g = new fmlaLiteral(this, name, boxValue(*c, T, B, L, R));
    enter(g);
    return g;
  }
  for (const FormulaBuiltin& c : kFormulaBuiltins) {
    if (name == c.name) {
      std::unique_ptr<gdShapeGuide> g(new fmlaMultiplyDivide(this, name));
      // Binding resolves the names in the formula, which may create further built-ins: dx1 needs
      // y1, which needs dy1. Unlike the box and sum built-ins, the guide stays a formula and is
      // worked out at each evaluation.
      g->setFormula(c.formula);
      gdShapeGuide* made = g.release();
      enter(made);  // takes the guide over, also when it throws
      return made;
    }
  }
  for (const SumBuiltin& c : kSumBuiltins) {
    if (name != c.name) continue;
    // Both names are resolved before either is checked, so guides may have been added to the list
    // even when the result is null.
    gdShapeGuide* first = resolveOperand(c.first);
    gdShapeGuide* second = resolveOperand(c.second);
    if (first == nullptr || second == nullptr) return nullptr;
    const double a = first->evaluate(false, 0);
    const double d = second->evaluate(false, 0);
    // The sum is fixed at this moment, with the values the two guides have now.
    gdShapeGuide* g = new fmlaLiteral(this, name, c.sign > 0 ? a + d : a - d);
    enter(g);
    return g;
  }
  return nullptr;
}

gdShapeGuide* gdShapeGuideList::resolveOperand(std::string token) {
  size_t end = 0;
  const int32_t value = leadingInteger(token, &end);
  // A token is a number only if the digits reach its end: "3cd4" stops after one character and is
  // looked up as a name. Each number gets a literal of its own; an empty token gives 0.
  if (token.empty() || end == token.size()) {
    gdShapeGuide* g = new fmlaLiteral(this, static_cast<double>(value));
    enter(g);
    return g;
  }
  // Guides in the list come before built-ins, so a guide named "w" hides the built-in width.
  for (gdShapeGuide* g : guides_) {
    if (g->name() == token) return g;
  }
  // Null for an unknown name. The operand then stays unbound, which evaluateAll reports when the
  // guide is evaluated.
  return addGuide(token.c_str(), token.c_str());
}

}  // namespace gd
