// The shape-guide engine: operators, tokens, binding and shadowing, the
// built-in guides, trace, diagnostic and the text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>

#include "fut/geometry/oa12guides/oa12guides.h"

namespace {

// A list over the box t 0, b 50, l 0, r 100 with adj1..adj8 = 1..8.
struct FramedList {
  gd::gdShapeGuideList list;
  FramedList() {
    const double frame[12] = {0, 50, 0, 100, 1, 2, 3, 4, 5, 6, 7, 8};
    list.setFrame(frame);
  }
  double eval(const char* name, const char* formula) {
    gd::gdShapeGuide* g = list.addGuide(name, formula);
    EXPECT_NE(g, nullptr) << formula;
    return g ? g->evaluate(false, 0) : NAN;
  }
};

struct OperatorCase {
  const char* formula;
  double expected;
  bool exact;  // false: within four units in the last place
};

TEST(GeometryGuides, OperatorsGiveTheirValues) {
  const OperatorCase cases[] = {
      {"*/ 7 3 2", 10.5, true},
      {"*/ w 1 0", 0, true},
      {"+/ 1 1 0", 0, true},
      {"+/ 3 4 2", 3.5, true},
      {"+- 1 2 3", 0, true},
      {"at2 1 1", 2700000.0030851997, true},
      {"at2 0 1", 5400000.0061703995, true},
      {"at2 0 0", 0, true},
      {"at2 -1 0", 10800000.012340799, true},
      {"sin 100 5400000", 100, false},
      {"cos 100 10800000", -100, false},
      {"tan 100 2700000", 99.99999982051037, true},
      {"cat2 10 3 4", 6, false},
      {"sat2 10 3 4", 8, false},
      {"?: 0 5 7", 7, true},
      {"?: 1 5 7", 5, true},
      {"?: -1 5 7", 7, true},
      {"pin 0 150000 100000", 100000, true},
      {"pin 0 -5 100000", 0, true},
      {"pin 0 50 100", 50, true},
      {"max 3 7", 7, true},
      {"max 7 3", 7, true},
      {"min 3 7", 3, true},
      {"min 7 3", 3, true},
      {"mod 3 4 0", 5, true},
      {"sqrt -16", 4, true},
      {"sqrt 16", 4, true},
      {"abs -3", 3, true},
      {"abs 3", 3, true},
      {"val -5", -5, true},
      {"val 2.5", 2, true},
      {"val", 0, true},
      {"val 99999999999", 2147483647, true},
      {"val -99999999999", -2147483648.0, true},
      // Empty tokens: two blanks in a row, and tokens missing at the end.
      {"+- w  5", 95, true},
      {"+- w", 100, true},
      {"*/ w adj 1", 100, true},
      {"*/ adj1 adj8 1", 8, true},
  };
  for (const OperatorCase& c : cases) {
    FramedList f;
    const double v = f.eval("g", c.formula);
    if (c.exact) {
      EXPECT_EQ(v, c.expected) << c.formula;
    } else {
      EXPECT_DOUBLE_EQ(v, c.expected) << c.formula;
    }
  }
}

TEST(GeometryGuides, OperatorTokensSelectTheirClasses) {
  const struct {
    const char* formula;
    const char* kind;
  } cases[] = {
      {"*/ 1 1 1", "Multiply Divide"}, {"+- 1 1 1", "Add Subtract"}, {"+/ 1 1 1", "Add Divide"},
      {"?: 1 1 1", "If Else"},         {"abs 1", "Absolute Value"},  {"at2 1 1", "ArcTan"},
      {"cat2 1 1 1", "Cosine ArcTan"}, {"cos 1 1", "Cosine"},        {"max 1 1", "Maximum"},
      {"min 1 1", "Minimum"},          {"mod 1 1 1", "Modulo"},      {"pin 1 1 1", "Pin"},
      {"sat2 1 1 1", "Sine ArcTan"},   {"sin 1 1", "Sine"},          {"sqrt 1", "Square Root"},
      {"tan 1 1", "Tangent"},          {"val 1", "Literal"},
  };
  for (const auto& c : cases) {
    FramedList f;
    gd::gdShapeGuide* g = f.list.addGuide("g", c.formula);
    ASSERT_NE(g, nullptr) << c.formula;
    EXPECT_EQ(g->kindLabel(), c.kind) << c.formula;
    EXPECT_EQ(g->name(), "g");
  }
  // Unknown or differently cased operators make nothing.
  for (const char* bad : {"Abs 3", "foo 1 2", "", " +- 1 2 3", "VAL 3"}) {
    FramedList f;
    const size_t before = f.list.guides().size();
    EXPECT_EQ(f.list.addGuide("g", bad), nullptr) << bad;
    EXPECT_EQ(f.list.guides().size(), before) << bad;
  }
}

TEST(GeometryGuides, ValLiteralKeepsTheTokenAsFormula) {
  FramedList f;
  gd::gdShapeGuide* g = f.list.addGuide("vf", "val 105146");
  EXPECT_EQ(g->evaluate(false, 0), 105146);
  EXPECT_EQ(g->formulaText(), "105146");
  // A guide name after val is not resolved: the literal takes the integer
  // the text begins with, which a name has not.
  EXPECT_EQ(f.eval("q", "val wd4"), 0);
}

TEST(GeometryGuides, AllOperandsAreEvaluatedWhateverTheOperator) {
  FramedList f;
  f.list.addGuide("bad", "+- nosuch 0 0");  // unbound X
  testing::internal::CaptureStderr();
  EXPECT_EQ(f.eval("g", "?: 1 5 bad"), 5);
  EXPECT_EQ(f.eval("p", "pin 0 bad 100000"), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  size_t count = 0;
  for (size_t at = 0; (at = err.find("Unable to evaluate bad", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 2u) << err;
}

TEST(GeometryGuides, LaterDefinitionsShadowWithoutRebinding) {
  FramedList f;
  f.list.addGuide("a", "+- 1 0 0");
  gd::gdShapeGuide* b = f.list.addGuide("b", "+- a 0 0");
  gd::gdShapeGuide* a2 = f.list.addGuide("a", "+- 2 0 0");
  EXPECT_EQ(b->evaluate(false, 0), 1);
  EXPECT_EQ(f.list.resolveOperand("a"), a2);
  EXPECT_EQ(a2->evaluate(false, 0), 2);

  // A formula naming the guide being defined binds the earlier one.
  f.list.addGuide("c", "val 5");
  EXPECT_EQ(f.eval("c", "+- c 1 0"), 6);

  // The fifth token of a formula is ignored.
  f.list.addGuide("xH", "val 10");
  f.list.addGuide("dxB", "val 3");
  EXPECT_EQ(f.eval("e", "+- xH 0 dxB 0"), 7);
}

TEST(GeometryGuides, UnboundOperandYieldsZeroWithDiagnostic) {
  FramedList f;
  testing::internal::CaptureStderr();
  gd::gdShapeGuide* a = f.list.addGuide("a", "+- a 1 0");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->evaluate(false, 0), 0);
  // A guide that uses it goes on with 0.
  EXPECT_EQ(f.eval("u", "+- a 4 0"), 4);
  gd::gdShapeGuide* s = f.list.addGuide("s", "sqrt nosuch");
  EXPECT_EQ(s->evaluate(false, 0), 0);
  const std::string err = testing::internal::GetCapturedStderr();

  const std::string prefix = R"(^.*core/fut/geometry/oa12guides/oa12guides\.cpp:[0-9]+)";
  const std::regex lines[] = {
      std::regex(prefix + ": Unable to evaluate a$"), std::regex(prefix + ": x = 0$"),
      std::regex(prefix + ": y = 0x[0-9a-f]+$"),      std::regex(prefix + ": z = 0x[0-9a-f]+$"),
      std::regex(prefix + ": Unable to evaluate a$"), std::regex(prefix + ": x = 0$"),
      std::regex(prefix + ": y = 0x[0-9a-f]+$"),      std::regex(prefix + ": z = 0x[0-9a-f]+$"),
      std::regex(prefix + ": Unable to evaluate s$"), std::regex(prefix + ": x = 0$"),
  };
  std::istringstream in(err);
  std::string line;
  size_t n = 0;
  while (std::getline(in, line)) {
    ASSERT_LT(n, std::size(lines)) << err;
    EXPECT_TRUE(std::regex_match(line, lines[n])) << n << ": " << line;
    ++n;
  }
  EXPECT_EQ(n, std::size(lines)) << err;
}

TEST(GeometryGuides, TokensAndIntegersResolve) {
  FramedList f;
  gd::gdShapeGuide* m1 = f.list.resolveOperand("-7");
  gd::gdShapeGuide* m2 = f.list.resolveOperand("-7");
  ASSERT_NE(m1, nullptr);
  EXPECT_NE(m1, m2);
  EXPECT_EQ(m1->name(), "Literal");
  EXPECT_EQ(m1->evaluate(false, 0), -7);
  EXPECT_EQ(f.list.resolveOperand("")->evaluate(false, 0), 0);
  EXPECT_EQ(f.list.resolveOperand("+12")->evaluate(false, 0), 12);
  EXPECT_EQ(f.list.resolveOperand("99999999999")->evaluate(false, 0), 2147483647);
  // Not an integer as a whole: looked up as a name.
  EXPECT_EQ(f.list.resolveOperand("5x"), nullptr);
  EXPECT_EQ(f.list.resolveOperand("-"), nullptr);
  f.list.addGuide("5x", "val 3");
  EXPECT_EQ(f.list.resolveOperand("5x")->evaluate(false, 0), 3);
  // Frame guides are returned themselves; adj and adj1 are two guides.
  EXPECT_EQ(f.list.resolveOperand("t"), f.list.t);
  EXPECT_EQ(f.list.resolveOperand("r"), f.list.r);
  EXPECT_NE(f.list.adj, f.list.adj1);
  EXPECT_EQ(f.list.adj->evaluate(false, 0), f.list.adj1->evaluate(false, 0));
  // setFrame enters thirteen guides, adj8 first and t last.
  gd::gdShapeGuideList fresh;
  const double frame[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  fresh.setFrame(frame);
  ASSERT_EQ(fresh.guides().size(), 13u);
  EXPECT_EQ(fresh.guides().front(), fresh.adj8);
  EXPECT_EQ(fresh.guides().back(), fresh.t);
}

TEST(GeometryGuides, BuiltinsFollowTheFrame) {
  const struct {
    const char* name;
    double value;
  } cases[] = {
      {"w", 100},       {"h", 50},         {"ss", 50},        {"ls", 100},       {"hc", 50},
      {"vc", 25},       {"ssd6", 50.0 / 6}, {"ssd2", 25},     {"ssd4", 12.5},    {"ssd8", 6.25},
      {"wd2", 50},      {"wd4", 25},       {"wd8", 12.5},     {"wd32", 3.125},   {"wd3", 100.0 / 3},
      {"wd5", 20},      {"wd6", 100.0 / 6}, {"wd10", 10},     {"wd12", 100.0 / 12},
      {"hd2", 25},      {"hd4", 12.5},     {"hd8", 6.25},     {"hd3", 50.0 / 3}, {"hd5", 10},
      {"hd6", 50.0 / 6}, {"cd2", 10800000}, {"cd4", 5400000}, {"cd8", 2700000},
      {"3cd4", 16200000}, {"3cd8", 8100000}, {"5cd8", 13500000}, {"7cd8", 18900000},
      {"t", 0},         {"b", 50},         {"l", 0},          {"r", 100},        {"adj", 1},
      {"adj8", 8},
  };
  for (const auto& c : cases) {
    FramedList f;
    gd::gdShapeGuide* g = f.list.resolveOperand(c.name);
    ASSERT_NE(g, nullptr) << c.name;
    EXPECT_EQ(g->evaluate(false, 0), c.value) << c.name;
    EXPECT_EQ(g->name(), c.name);
  }
  // Made once: a second reference finds the first by name.
  FramedList f;
  const size_t before = f.list.guides().size();
  gd::gdShapeGuide* w = f.list.resolveOperand("w");
  EXPECT_EQ(f.list.resolveOperand("w"), w);
  EXPECT_EQ(f.list.guides().size(), before + 1);
  EXPECT_EQ(f.list.resolveOperand("cd4")->formulaText(), "val 5.4e+06");
  // The frame slots are never entered twice.
  f.list.resolveOperand("t");
  EXPECT_EQ(f.list.guides().size(), before + 2);
  // ss and ls of a tall box.
  gd::gdShapeGuideList tall;
  const double frame[12] = {0, 300, 0, 40};
  tall.setFrame(frame);
  EXPECT_EQ(tall.resolveOperand("ss")->evaluate(false, 0), 40);
  EXPECT_EQ(tall.resolveOperand("ls")->evaluate(false, 0), 300);
}

TEST(GeometryGuides, FormulaBuiltinsBindAndDerivedOnesNeedTheirNames) {
  FramedList f;
  testing::internal::CaptureStderr();
  // dx2 is "*/ ss a2 100000": a2 is no built-in, so dx2 is made with an
  // unbound operand and x2 = l + dx2 becomes l + 0.
  gd::gdShapeGuide* dx2 = f.list.resolveOperand("dx2");
  ASSERT_NE(dx2, nullptr);
  EXPECT_EQ(dx2->kindLabel(), "Multiply Divide");
  EXPECT_EQ(dx2->formulaText(), "*/ ss a2 100000");
  gd::gdShapeGuide* x2 = f.list.resolveOperand("x2");
  ASSERT_NE(x2, nullptr);
  EXPECT_EQ(x2->evaluate(false, 0), 0);
  // With a guide a1 defined, dy1 = h * a1 / 200000 and y2 = vc + dy1.
  f.list.addGuide("a1", "val 100000");
  EXPECT_EQ(f.list.resolveOperand("y2")->evaluate(false, 0), 25 + 25);
  testing::internal::GetCapturedStderr();

  // Before setFrame the frame-derived built-ins are not made; angles are.
  gd::gdShapeGuideList bare;
  EXPECT_EQ(bare.resolveOperand("w"), nullptr);
  EXPECT_EQ(bare.resolveOperand("t"), nullptr);
  EXPECT_EQ(bare.resolveOperand("x1"), nullptr);
  EXPECT_EQ(bare.resolveOperand("y1"), nullptr);
  ASSERT_NE(bare.resolveOperand("cd2"), nullptr);
}

TEST(GeometryGuides, EvaluationIsRepeatable) {
  FramedList f;
  f.list.addGuide("a", "*/ w adj2 7");
  gd::gdShapeGuide* g = f.list.addGuide("g", "at2 a hd2");
  const double first = g->evaluate(false, 0);
  EXPECT_EQ(g->evaluate(false, 0), first);
}

TEST(GeometryGuides, TraceShowsHeaderOperandsAndResult) {
  FramedList f;
  gd::gdShapeGuide* g = f.list.addGuide("g", "+- w hd2 0");
  testing::internal::CaptureStdout();
  EXPECT_EQ(g->evaluate(true, 0), 125);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "==> g : Add Subtract : +- w hd2 0 : \n\t 100\n\t 25\n\t 0\n\t = 125\n");

  gd::gdShapeGuide* n = f.list.addGuide("n", "abs g");
  testing::internal::CaptureStdout();
  n->evaluate(true, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\t==> n : Absolute Value : abs g : \n"
            "\t\t==> g : Add Subtract : +- w hd2 0 : \n\t\t\t 100\n\t\t\t 25\n\t\t\t 0\n\t\t\t = 125\n"
            "\t\t = 125\n");
}

// A literal's formula text is "val " and its value exactly as a stream
// writes a double: fractions, rounding at six digits, the exponent forms
// and their boundaries, signs and the values that are not finite.
TEST(GeometryGuides, LiteralTextIsTheStreamForm) {
  const double kValues[] = {0.0,       -0.0,        1.0,         -7.0,       105146.0,
                            999999.0,  999999.5,    1000000.0,   5400000.0,  -21600000.0,
                            123456789, 0.1,         1.0 / 3.0,   2.5,        0.0001,
                            0.00001,   -1.5e-7,     1e300,       4.9e-324,   2147483647.0,
                            HUGE_VAL,  -HUGE_VAL,   NAN,         8.333333333333334};
  gd::gdShapeGuideList list;
  for (double v : kValues) {
    std::ostringstream stream;
    stream << v;
    gd::fmlaLiteral literal(&list, "x", v);
    EXPECT_EQ(literal.formulaText(), "val " + stream.str()) << stream.str();
  }
}

TEST(GeometryGuides, TextForms) {
  FramedList f;
  gd::gdShapeGuide* g = f.list.addGuide("g", "+- w hd2 0");
  std::ostringstream gd;
  g->writeGd(gd);
  EXPECT_EQ(gd.str(), "<gd name=\"g\" fmla=\"+- w hd2 0\" />\n");

  gd::fmlaAbs bare(nullptr, "x");
  std::ostringstream builtin;
  bare.writeGd(builtin);
  EXPECT_EQ(builtin.str(), "BUILTIN: x\n");
  // Without an owner the operands stay null; dump then shows no operands.
  bare.setFormula("abs 3");
  EXPECT_EQ(bare.X, nullptr);
  std::ostringstream unbound;
  bare.dump(unbound, 0);
  EXPECT_EQ(unbound.str(), "Shape Guide name:    x\nShape Guide formula: abs 3");

  std::ostringstream lit;
  f.list.resolveOperand("cd4")->dump(lit, 1);
  EXPECT_EQ(lit.str(), "\tShape Guide name:    cd4\nShape Guide formula: val 5.4e+06\n\t\tfmlaLiteral: value 5.4e+06");

  std::ostringstream dump;
  testing::internal::CaptureStdout();
  g->dump(dump, 0);
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(dump.str(),
            "Shape Guide name:    g\nShape Guide formula: +- w hd2 0\n"
            "\tg X: w : 100\n\tg Y: hd2 : 25\n\tg Z: Literal : 0\n");
  EXPECT_EQ(trace, "\t 100\n\t 25\n\t 0\n");
}

}  // namespace
