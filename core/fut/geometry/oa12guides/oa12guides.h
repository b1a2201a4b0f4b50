// The shape-guide engine: named guides (constants and formulas of one
// operator over up to three operands), built-in guides derived from a frame,
// and the list that owns the guides of one evaluation.
#ifndef FUT_GEOMETRY_OA12GUIDES_H
#define FUT_GEOMETRY_OA12GUIDES_H

#include <stddef.h>
#include <stdint.h>

#include <list>
#include <ostream>
#include <string>
#include <string_view>

namespace gd {

// The seventeen formula operators but "val", in the order of their tokens.
enum class Operator {
  kMultiplyDivide,  // "*/"
  kAddSubtract,     // "+-"
  kAddDivide,       // "+/"
  kIfElse,          // "?:"
  kAbs,             // "abs"
  kArcTan,          // "at2"
  kCosineArcTan,    // "cat2"
  kCosine,          // "cos"
  kMaximum,         // "max"
  kMinimum,         // "min"
  kModulo,          // "mod"
  kPin,             // "pin"
  kSineArcTan,      // "sat2"
  kSine,            // "sin"
  kSquareRoot,      // "sqrt"
  kTangent,         // "tan"
};

// The operator a formula's first token names; false for any other token.
bool findOperator(std::string_view token, Operator* op);
// How many operands the operator takes (1 to 3).
int operandCount(Operator op);
// The operator's value over its operands (those it does not take are unused).
double operate(Operator op, double x, double y, double z);
// Leading white space, an optional sign and decimal digits, saturating at
// the 32-bit signed limits. *end is the index after the last digit, or 0
// when there is no digit (nothing was read, the value is 0).
int32_t leadingInteger(std::string_view s, size_t* end);
// Equal texts, compared in place: guide names and tokens are a few bytes,
// shorter than a call.
inline bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}
// The value of a built-in guide that is a constant: a fixed angle, or a
// length derived from the frame box t, b, l, r. False for any other name.
bool constantBuiltin(std::string_view name, double t, double b, double l, double r,
                     double* value);
// The frame guides that setFrame enters, in order, and the slot of its
// frame that each takes.
inline constexpr int kFrameGuides = 13;
extern const char* const kFrameGuideNames[kFrameGuides];
extern const int kFrameGuideSource[kFrameGuides];

class gdShapeGuideList;

// The root of every guide: a named value with a formula text, held by a
// guide list. Evaluated by itself it yields 0.
class gdShapeGuide {
 public:
  gdShapeGuide(gdShapeGuideList* owner, const std::string& name,
               const std::string& kindLabel = std::string());
  gdShapeGuide(const gdShapeGuide&) = delete;
  gdShapeGuide& operator=(const gdShapeGuide&) = delete;
  virtual ~gdShapeGuide();

  // A readable description of the guide.
  virtual void dump(std::ostream& os, int indent);
  // The guide as a DrawingML gd element (or "BUILTIN: name").
  virtual void writeGd(std::ostream& os);
  // The guide's value; with trace set, trace lines go to standard output.
  virtual double evaluate(bool trace, int depth);
  // Stores the formula text; formula guides bind their operands from it.
  virtual void setFormula(std::string formula);

  const std::string& name() const { return name_; }
  const std::string& kindLabel() const { return kindLabel_; }
  const std::string& formulaText() const { return formulaText_; }
  gdShapeGuideList* owner() const { return owner_; }

 protected:
  std::string name_;
  std::string kindLabel_;    // fixed by the class; shown by the trace
  std::string formulaText_;  // the text given to setFormula or made by the constructor
  gdShapeGuideList* owner_;  // the list that holds the guide; not owned
};

// A constant.
class fmlaLiteral : public gdShapeGuide {
 public:
  fmlaLiteral(gdShapeGuideList* owner, double value);  // named "Literal"
  fmlaLiteral(gdShapeGuideList* owner, const std::string& name);
  fmlaLiteral(gdShapeGuideList* owner, const std::string& name, double value);

  void dump(std::ostream& os, int indent) override;
  double evaluate(bool trace, int depth) override;
  // The value becomes the integer with which the text begins.
  void setFormula(std::string formula) override;

  double value() const { return value_; }

 private:
  double value_;
};

// Formula guides of one, two and three operands. An operand is a guide of
// the same list (not owned), null when its token could not be bound.
class fmla1 : public gdShapeGuide {
 public:
  fmla1(gdShapeGuideList* owner, const std::string& name, const char* kindLabel);
  void dump(std::ostream& os, int indent) override;
  double evaluate(bool trace, int depth) override = 0;
  void setFormula(std::string formula) override;

  gdShapeGuide* X = nullptr;

 protected:
  // Writes the trace header, then evaluates the operands into v; false after
  // the diagnostic when an operand is unbound.
  bool evaluateOperands(bool trace, int depth, double* v);
  // Writes the result line when tracing; yields result.
  double finish(bool trace, int depth, double result);
};

class fmla2 : public gdShapeGuide {
 public:
  fmla2(gdShapeGuideList* owner, const std::string& name, const char* kindLabel);
  void dump(std::ostream& os, int indent) override;
  double evaluate(bool trace, int depth) override = 0;
  void setFormula(std::string formula) override;

  gdShapeGuide* X = nullptr;
  gdShapeGuide* Y = nullptr;

 protected:
  bool evaluateOperands(bool trace, int depth, double* v);
  double finish(bool trace, int depth, double result);
};

class fmla3 : public gdShapeGuide {
 public:
  fmla3(gdShapeGuideList* owner, const std::string& name, const char* kindLabel);
  void dump(std::ostream& os, int indent) override;
  double evaluate(bool trace, int depth) override = 0;
  void setFormula(std::string formula) override;

  gdShapeGuide* X = nullptr;
  gdShapeGuide* Y = nullptr;
  gdShapeGuide* Z = nullptr;

 protected:
  bool evaluateOperands(bool trace, int depth, double* v);
  double finish(bool trace, int depth, double result);
};

#define GD_OPERATOR_CLASS(cls, base)                                  \
  class cls : public base {                                           \
   public:                                                            \
    cls(gdShapeGuideList* owner, const std::string& name);            \
    double evaluate(bool trace, int depth) override;                  \
  };

GD_OPERATOR_CLASS(fmlaMultiplyDivide, fmla3)  // "*/"
GD_OPERATOR_CLASS(fmlaAddSubtract, fmla3)     // "+-"
GD_OPERATOR_CLASS(fmlaAddDivide, fmla3)       // "+/"
GD_OPERATOR_CLASS(fmlaIfElse, fmla3)          // "?:"
GD_OPERATOR_CLASS(fmlaAbs, fmla1)             // "abs"
GD_OPERATOR_CLASS(fmlaArcTan, fmla2)          // "at2"
GD_OPERATOR_CLASS(fmlaCosineArcTan, fmla3)    // "cat2"
GD_OPERATOR_CLASS(fmlaCosine, fmla2)          // "cos"
GD_OPERATOR_CLASS(fmlaMaximum, fmla2)         // "max"
GD_OPERATOR_CLASS(fmlaMinimum, fmla2)         // "min"
GD_OPERATOR_CLASS(fmlaModulo, fmla3)          // "mod"
GD_OPERATOR_CLASS(fmlaPin, fmla3)             // "pin"
GD_OPERATOR_CLASS(fmlaSineArcTan, fmla3)      // "sat2"
GD_OPERATOR_CLASS(fmlaSine, fmla2)            // "sin"
GD_OPERATOR_CLASS(fmlaSquareRoot, fmla1)      // "sqrt"
GD_OPERATOR_CLASS(fmlaTangent, fmla2)         // "tan"

#undef GD_OPERATOR_CLASS

// The guides of one evaluation, newest first; owns every guide in it.
class gdShapeGuideList {
 public:
  gdShapeGuideList();
  gdShapeGuideList(const gdShapeGuideList&) = delete;
  gdShapeGuideList& operator=(const gdShapeGuideList&) = delete;
  ~gdShapeGuideList();

  // Enters the frame guides t, b, l, r, adj, adj1..adj8 from
  // {t, b, l, r, adj1, .., adj8}.
  void setFrame(const double frame[12]);
  // Makes the guide that the formula describes and enters it; null when the
  // formula's first token is neither an operator nor a built-in name.
  gdShapeGuide* addGuide(const char* name, const char* formula);
  // The guide an operand token stands for: a new literal for an integer,
  // the newest guide of that name, or a built-in; null otherwise.
  gdShapeGuide* resolveOperand(std::string token);

  // Enters a guide at the front of the list, which takes it over (and
  // deletes it when entering fails).
  void enter(gdShapeGuide* guide);
  const std::list<gdShapeGuide*>& guides() const { return guides_; }

  // Frame slots: guides of the list, null until setFrame.
  gdShapeGuide* t = nullptr;
  gdShapeGuide* b = nullptr;
  gdShapeGuide* l = nullptr;
  gdShapeGuide* r = nullptr;
  gdShapeGuide* adj = nullptr;
  gdShapeGuide* adj1 = nullptr;
  gdShapeGuide* adj2 = nullptr;
  gdShapeGuide* adj3 = nullptr;
  gdShapeGuide* adj4 = nullptr;
  gdShapeGuide* adj5 = nullptr;
  gdShapeGuide* adj6 = nullptr;
  gdShapeGuide* adj7 = nullptr;
  gdShapeGuide* adj8 = nullptr;

 private:
  gdShapeGuide* makeBuiltin(const std::string& name);

  std::list<gdShapeGuide*> guides_;
};

}  // namespace gd

#endif  // FUT_GEOMETRY_OA12GUIDES_H
