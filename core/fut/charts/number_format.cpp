// Spreadsheet number format codes to host number-format objects: one object
// per section holding format tokens, literal text, colours and scalings,
// and, when sections carry conditions, an outer object with one condition
// per section. Every look-ahead is bounded by the code's length: the text
// need not end with a NUL.

#include <string.h>

#include "charts/chart_internal.h"
#include "drawingml/shared/host_output.h"

namespace {

// Format tokens (HostPutSpecialChar).
enum : uint32_t {
  kTokDigit0 = 256, kTokDigitHash = 257, kTokDigitQuestion = 258, kTokDecimal = 259,
  kTokPercent = 260, kTokAt = 261, kTokFill = 263, kTokThousands = 266, kTokExponent = 267,
  kTokGeneral = 269, kTokDayName = 288, kTokDay2 = 289, kTokDay1 = 290, kTokMonth2 = 291,
  kTokMonth1 = 292, kTokMonthName = 293, kTokMonthAbbr = 294, kTokYear4 = 295, kTokYear2 = 296,
  kTokHour2 = 297, kTokHour1 = 298, kTokMinute2 = 299, kTokMinute1 = 300, kTokSecond2 = 301,
  kTokSecond1 = 302, kTokAmPm = 303, kTokClock24 = 306, kTokDayFull = 307, kTokMonthLetter = 314,
  kTokElapsedHours = 316, kTokElapsedMinutes = 317
};

constexpr uint32_t kAttrCondition = 128;
constexpr uint32_t kAttrScaling = 225;
constexpr uint32_t kValueInteger = 0;
constexpr uint32_t kValueDouble = 4;
// Marks a section without a bracket condition while scanning; ScanSections replaces it, so it is
// not sent to the host.
constexpr uint32_t kNoCondition = 7;
constexpr unsigned kMaxConditional = 4;  // sections beyond the fourth are plain
constexpr char16_t kYen = 0x00A5;        // a backslash inside quoted text

struct Fraction {
  // The patterns below escape some of their question marks because two of them followed by a slash
  // would form a trigraph for a backslash.
  const char* pattern;
  uint32_t token;
};
// Longest first.
const Fraction kFractions[] = {
    {"?\?\?/\?\?\?", 275}, {"?\?/100", 281}, {"?\?/\?\?", 274}, {"?\?/16", 279}, {"?/10", 280},
    {"?/?", 273},     {"?/2", 276},    {"?/4", 277},   {"?/8", 278},
};

// The op codes as ReadCondition assigns them: 1 is <, 2 is >, 3 is =, 4 is <=, 5 is >=, 6 is <>.
// ScanSections adds 8 for a section that has no test of its own and takes what remains. The id is
// that of the object holding the section's tokens.
struct Condition {
  uint32_t op;
  int32_t value;
  uint32_t flag;
  uint32_t id;
};

char16_t Lower(char16_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c; }

class Translator {
 public:
  Translator(const char16_t* text, uint32_t n, Oa12State* state, const HostFunctionTable* table)
      : s_(text), n_(n), state_(state), table_(table) {
    Oa12TextBegin(&writer_, table);
  }

  int32_t Run() {
    // Must come first: it decides whether an outer object is needed, and the outer object names
    // the sections' ids before their objects are sent. With the counter at 10, "0;-0" gives the
    // outer object 10, its sections 11 and 12, and the answer 10. A plain "0.00" has no outer
    // object, so its single section takes 10 and that is answered.
    ScanSections();
    int32_t result = -1;
    if (conditional_ > 0) {
      result = static_cast<int32_t>(state_->objectCounter++);
      FUT_HOST_CALL(table_, HostBeginObject, kOa12ObjNumberFormat, static_cast<uint32_t>(result), nullptr);
      for (unsigned k = 0; k < conditional_; ++k) {
        Condition& c = conditions_[k];
        c.id = state_->objectCounter++;
        FUT_HOST_CALL(table_, HostSetExtAttribute, kAttrCondition, c.op, c.flag, c.id);
        FUT_HOST_CALL(table_, HostPutValue, kValueInteger, 0, &c.value);
      }
      FUT_HOST_CALL(table_, HostEndObject, kOa12ObjNumberFormat, 0xFFFFFFFFu);
    }
    uint32_t i = 0;
    unsigned section = 0;
    while (i < n_) {
      const uint32_t id = SectionId(section);
      if (section == 0 && conditional_ == 0) result = static_cast<int32_t>(id);
      i = Section(i, id);
      ++section;
      while (i < n_ && s_[i] == ' ') ++i;
    }
    // Conditional sections the text ended before: empty objects.
    for (; section < conditional_; ++section) {
      // "0;" counts as two sections, but the text ends after the first; the second id was already
      // announced in the outer object, so it needs an object too.
      FUT_HOST_CALL(table_, HostBeginObject, kOa12ObjNumberFormat, conditions_[section].id, nullptr);
      FUT_HOST_CALL(table_, HostEndObject, kOa12ObjNumberFormat, 0xFFFFFFFFu);
    }
    return result;
  }

 private:
  // Reading past the end gives 0, which matches no code character, so look-aheads need no length
  // test of their own.
  char16_t At(uint32_t k) const { return k < n_ ? s_[k] : 0; }

  uint32_t SectionId(unsigned section) {
    // The first sections reuse the ids announced in the outer object; those after the fourth draw
    // new ones.
    if (section < conditional_) return conditions_[section].id;
    return state_->objectCounter++;
  }

  // Step 1: sections split at ';' (a backslash hides the next character),
  // each with its condition bracket.
  void ScanSections() {
    unsigned sections = 1;
    Condition found[kMaxConditional];
    for (Condition& c : found) c = {kNoCondition, 0, 0, 0};
    for (uint32_t i = 0; i < n_; ++i) {
      const char16_t c = s_[i];
      if (c == '\\') {
        ++i;
      } else if (c == ';') {
        ++sections;
      } else if (c == '[') {
        const char16_t o = At(i + 1);
        if (o == '<' || o == '=' || o == '>') {
          // Answers the position of the ']', which the loop's own step then passes. Sections after
          // the fourth have no slot, so their condition is read and dropped.
          i = ReadCondition(i + 1, sections <= kMaxConditional ? &found[sections - 1] : nullptr);
        } else {
          while (i < n_ && s_[i] != ']') ++i;
        }
      }
    }
    const unsigned counted = sections < kMaxConditional ? sections : kMaxConditional;
    // A single section without a condition needs no outer object; conditional_ stays 0.
    if (counted == 1 && found[0].op == kNoCondition) return;
    conditional_ = counted;
    for (unsigned k = 0; k < counted; ++k) {
      Condition& c = found[k];
      if (c.op != kNoCondition) continue;
      // Sections without a condition get one against 0. Two sections become >= 0 and the rest;
      // three or four become > 0, < 0, and the rest for the others.
      if (counted == 2) c.op = k == 0 ? 5 : 8;
      else c.op = k == 0 ? 2 : (k == 1 ? 1 : 8);
    }
    // A second pass, because the flag of a second section with op 8 depends on the first section's
    // final op and value. For "0;-0" the first is op 5 with flag 1, and the second is op 8 with
    // flag 0 since the first value is not above 0. Three plain sections give the flags 1, 0 and 1.
    for (unsigned k = 0; k < counted; ++k) {
      Condition& c = found[k];
      const Condition& first = found[0];
      switch (c.op) {
        case 2: case 5: case 6: c.flag = 1; break;
        case 1: c.flag = c.value > 0; break;
        case 4: c.flag = c.value >= 0; break;
        case 8:
          c.flag = k == 0 || k == 2 ||
                   (k == 1 && (((first.op == 2 || first.op == 5) && first.value > 0) || first.op == 3));
          break;
        default: c.flag = 0;
      }
      conditions_[k] = c;
    }
  }

  // The operator at i and the value up to ']': each '-' negates, digits
  // accumulate and saturate, a '.' ends the digits. Answers the position of
  // the ']' (or the end).
  uint32_t ReadCondition(uint32_t i, Condition* out) {
    uint32_t op;
    const char16_t a = At(i), b = At(i + 1);
    if (a == '<') op = b == '=' ? 4 : (b == '>' ? 6 : 1);
    else if (a == '=') op = 3;
    else op = b == '=' ? 5 : 2;
    // Operators 4, 5 and 6 are two characters long. For "<=-1.5]" the op is 4 and the value -1:
    // the '-' negates, the 1 is taken, and the digits after the point are ignored.
    i += (op == 4 || op == 6 || op == 5) ? 2 : 1;
    bool negative = false, digits = true;
    int64_t value = 0;
    for (; i < n_ && s_[i] != ']'; ++i) {
      const char16_t c = s_[i];
      if (c == '-') negative = !negative;
      else if (c == '.') digits = false;
      else if (digits && c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        // Clamping after each digit also keeps the next multiplication by 10 well inside 64 bits,
        // however long the number is.
        if (value > INT32_MAX) value = INT32_MAX;
      }
    }
    if (out) {
      out->op = op;
      out->value = static_cast<int32_t>(negative ? -value : value);
    }
    return i;
  }

  void Open() {
    // The object is begun at the section's first output, and only once. Section calls this again
    // at its end, so a section that produced nothing still gets a begin to match its end.
    if (open_) return;
    FUT_HOST_CALL(table_, HostBeginObject, kOa12ObjNumberFormat, id_, nullptr);
    open_ = true;
  }
  void Token(uint32_t token) {
    Open();
    Oa12TextPutSpecial(&writer_, token);
    // Lets a following m mean minutes. Another token clears it but a literal does not: in "h:mm"
    // the colon leaves it set.
    afterHour_ = token == kTokHour2 || token == kTokHour1 || token == kTokElapsedHours;
  }
  void Literal(char16_t c) {
    Open();
    Oa12TextPut(&writer_, &c, 1);
  }
  void Color(uint32_t colour) {
    Open();
    // Text still held by the writer belongs to the old colour and must reach the host before the
    // change.
    Oa12TextFlush(&writer_);
    FUT_HOST_CALL(table_, HostSetTextColor, 0, colour);
  }
  bool Matches(uint32_t i, const char* pattern) const {
    for (uint32_t k = 0; pattern[k]; ++k)
      if (At(i + k) != static_cast<unsigned char>(pattern[k])) return false;
    return true;
  }
  uint32_t Run(uint32_t i, char16_t lower, uint32_t cap) const {
    uint32_t r = 0;
    while (r < cap && Lower(At(i + r)) == lower) ++r;
    return r;
  }
  bool SectionEnd(uint32_t i) const { return i >= n_ || s_[i] == ';'; }

  // One section from i; answers the position after its ';' (or the end).
  uint32_t Section(uint32_t i, uint32_t id) {
    id_ = id;
    // This state belongs to one section; a clock or hour seen in the previous one must not carry
    // over.
    open_ = false;
    clock24_ = true;
    afterHour_ = false;
    bool stopped = false;
    while (i < n_ && s_[i] != ';') {
      if (stopped) {  // an unknown code letter: the rest of the section is passed over
        ++i;
        continue;
      }
      i = Step(i, &stopped);
    }
    Open();
    Oa12TextFlush(&writer_);
    // Decided last, as an AM/PM marker may stand anywhere in the section. The text is flushed
    // first, so the token follows everything else.
    if (clock24_) Oa12TextPutSpecial(&writer_, kTokClock24);
    FUT_HOST_CALL(table_, HostEndObject, kOa12ObjNumberFormat, 0xFFFFFFFFu);
    // Steps of a fixed length may have moved i past the end; such a position is returned as it is
    // and ends the loop in Run.
    return i < n_ ? i + 1 : i;
  }

  // Brackets: conditions skipped, currency symbols, colour words; any other
  // word ([h], [mm], [ss]) is read on as tokens.
  uint32_t Bracket(uint32_t i) {
    const char16_t a = At(i + 1), b = Lower(At(i + 2)), c = Lower(At(i + 3));
    // ScanSections has already recorded the condition, so here it is parsed just to find its end.
    if (a == '<' || a == '=' || a == '>') return ReadCondition(i + 1, nullptr) + 1;
    if (a == '$') {
      Open();
      Oa12TextFlush(&writer_);
      const uint32_t end = Oa12OutputCurrencySymbol(s_, i + 2, n_, table_);
      return end < n_ ? end + 1 : end;
    }
    uint32_t colour = 0;
    bool word = true;
    switch (a) {
      // The third letter separates Blue from Black. The low 24 bits hold blue, green and red from
      // high to low, as in 0x20000FF for red.
      case 'B': colour = c == 'u' ? 0x2FF0000u : 0x2000000u; break;
      case 'C':
        if (b != 'y') {  // a colour index: passed over
          Open();
          uint32_t k = i;
          while (k < n_ && s_[k] != ']') ++k;
          return k < n_ ? k + 1 : k;
        }
        colour = 0x2FFFF00u;
        break;
      case 'G': colour = 0x200FF00u; break;
      case 'M':
        if (b == 'a') colour = 0x2FF00FFu;
        else word = false;
        break;
      case 'R': colour = 0x20000FFu; break;
      case 'W': colour = 0x2FFFFFFu; break;
      case 'Y': colour = 0x200FFFFu; break;
      default: word = false;
    }
    // Only the '[' is passed. Step then reads the word as code letters, which is how "[h]" becomes
    // elapsed hours: the h sees the ']' after it.
    if (!word) return i + 1;
    Color(colour);
    uint32_t k = i;
    while (k < n_ && s_[k] != ']') ++k;
    return k < n_ ? k + 1 : k;
  }

  uint32_t Step(uint32_t i, bool* stopped) {
    const char16_t c = s_[i];
    switch (c) {
      case '[':
        return Bracket(i);
      case '"': {
        // Opens the object even for an empty pair of quotes. A missing closing quote makes the
        // text run to the end of the code.
        Open();
        uint32_t k = i + 1;
        for (; k < n_ && s_[k] != '"'; ++k) Literal(s_[k] == '\\' ? kYen : s_[k]);
        return k < n_ ? k + 1 : k;
      }
      case '\\':
        if (i + 1 < n_) Literal(s_[i + 1]);
        return i + 2;
      case ' ': case '$': case '(': case ')': case '+': case '-': case '/': case ':':
        Literal(c);
        return i + 1;
      case '_':
        // The underscore and the character after it are dropped without output.
        return i + 2;
      case '0': Token(kTokDigit0); return i + 1;
      case '#': Token(kTokDigitHash); return i + 1;
      case '.': Token(kTokDecimal); return i + 1;
      case '%': Token(kTokPercent); return i + 1;
      case '@': Token(kTokAt); return i + 1;
      case '*':
        Token(kTokFill);
        if (i + 1 < n_) Literal(s_[i + 1]);
        return i + 2;
      case 'E': {
        Token(kTokExponent);
        const char16_t sign = At(i + 1);
        // A sign directly after the E is consumed with it and not sent as a literal.
        return (sign == '+' || sign == '-') ? i + 2 : i + 1;
      }
      case 'G':
        Token(kTokGeneral);
        // Passes the seven letters of General on the strength of the first one. The result may lie
        // beyond the end, which the callers' tests against n_ allow for.
        return i + 7;
      case ',': return Comma(i);
      case '?': {
        for (const Fraction& f : kFractions) {
          if (Matches(i, f.pattern)) {
            Token(f.token);
            return i + static_cast<uint32_t>(strlen(f.pattern));
          }
        }
        Token(kTokDigitQuestion);
        return i + 1;
      }
      case 'A': case 'a': {
        const char16_t next = At(i + 1);
        if (next == 'M' || next == 'm') {
          Token(kTokAmPm);
          // Keeps Section from adding the 24-hour token. The step of 5 covers "AM/PM".
          clock24_ = false;
          return i + 5;
        }
        if (next == '/') {
          Token(kTokAmPm);
          return i + 3;
        }
        uint32_t run = 0;
        while (run < 4 && At(i + run) == c) ++run;
        if (run == 4) {
          Token(kTokDayFull);
          return i + 4;
        }
        if (run == 3) {
          Token(kTokDayName);
          return i + 3;
        }
        *stopped = true;
        return i + 1;
      }
      case 'D': case 'd': {
        // In a bracket such as "[DBNum1]" the letters are passed here, and the digit and the ']'
        // fall to the default case.
        if (Matches(i, "DBNum")) return i + 5;
        const uint32_t run = Run(i, 'd', 4);
        static const uint32_t kDays[] = {0, kTokDay1, kTokDay2, kTokDayName, kTokDayFull};
        // The run is 1 to 4, since the letter at i is itself a d; entry 0 is just a filler.
        Token(kDays[run]);
        return i + run;
      }
      case 'M': case 'm': {
        const uint32_t run = Run(i, 'm', 5);
        if (run == 5) {
          Token(kTokMonthLetter);
          return i + 5;
        }
        if (run == 4 || run == 3) {
          Token(run == 4 ? kTokMonthName : kTokMonthAbbr);
          return i + run;
        }
        // Looks past one separator after the run. In "mm:ss" the character after the colon is an
        // s, so these are minutes; in "m/d" it is a d, so m is a month. After an hour token the
        // look-ahead is not needed.
        const char16_t ahead = Lower(At(i + run + 1));
        const bool minutes = afterHour_ || ahead == 's' || ahead == 'h';
        if (run == 2) {
          Token(minutes ? kTokMinute2 : kTokMonth2);
          return i + 2;
        }
        if (At(i + 1) == ']') Token(kTokElapsedMinutes);
        else Token(minutes ? kTokMinute1 : kTokMonth1);
        return i + 1;
      }
      case 'Y': case 'y': {
        const char16_t two = At(i + 2);
        const uint32_t run = Run(i, 'y', 4);
        // Three or four letters give the four-digit year, one or two the short one: the third
        // character decides.
        if (two == 'y' || two == 'Y') {
          Token(kTokYear4);
          return i + run;
        }
        Token(kTokYear2);
        return i + (run < 2 ? run : 2);
      }
      case 'e':
        Token(kTokYear4);
        return i + 1;
      case 'r':
        if (At(i + 1) == 'r') {
          Token(kTokYear4);
          return i + 2;
        }
        return i + 1;
      case 'h':
        if (At(i + 1) == 'h') {
          Token(kTokHour2);
          return i + 2;
        }
        if (At(i + 1) == ']') {
          Token(kTokElapsedHours);
          Token(kTokHour1);
          // Elapsed hours bring back the 24-hour token even if an AM/PM marker came earlier in the
          // section.
          clock24_ = true;
          return i + 1;
        }
        Token(kTokHour1);
        return i + 1;
      case 's':
        if (At(i + 1) == 's') {
          Token(kTokSecond2);
          return i + 2;
        }
        Token(kTokSecond1);
        return i + 1;
      default:
        return i + 1;  // below 32, above 'y', or not a code character: skipped
    }
  }

  // A comma between digits is the thousands separator; a run of commas that
  // ends the section scales the value by 1/1000 per comma.
  uint32_t Comma(uint32_t i) {
    const char16_t next = At(i + 1);
    // The length test matters, because At gives 0 at the end of the text and a final comma would
    // otherwise pass for a separator.
    if (i + 1 < n_ && next != ',' && next != ';') {
      Token(kTokThousands);
      return i + 1;
    }
    uint32_t j = i;
    double factor = 1.0;
    while (j < n_ && s_[j] == ',') {
      // "0,," ends with the factor 0.000001. In "0,,0" the run does not end the section, so both
      // commas together give one thousands token.
      factor *= 0.001;
      ++j;
    }
    if (!SectionEnd(j)) {
      Token(kTokThousands);
      return j;
    }
    Open();
    Oa12TextFlush(&writer_);
    FUT_HOST_CALL(table_, HostSetExtAttribute, kAttrScaling, 0, 0, 0);
    FUT_HOST_CALL(table_, HostPutValue, kValueDouble, 0, &factor);
    // No token is sent on this path, so the hour mark is cleared by hand.
    afterHour_ = false;
    return j;
  }

  const char16_t* s_;
  uint32_t n_;
  Oa12State* state_;
  const HostFunctionTable* table_;
  Oa12TextWriter writer_;
  Condition conditions_[kMaxConditional] = {};
  unsigned conditional_ = 0;
  uint32_t id_ = 0;
  bool open_ = false;
  bool clock24_ = true;
  bool afterHour_ = false;
};

}  // namespace

uint32_t Oa12OutputCurrencySymbol(const char16_t* text, uint32_t position, uint32_t length,
                                  const HostFunctionTable* table) {
  if (!text || !table) return position;
  uint32_t end = position;
  while (end < length && text[end] != '-' && text[end] != ']') ++end;
  char16_t* buffer = nullptr;
  // The whole text's length is asked for, which is enough for any part of it.
  FUT_HOST_CALL(table, HostGetCharBuffer, &buffer, length);
  if (!buffer) {
    FUT_HOST_CALL(table, HostReportError, kFutNoMemoryList);
  } else {
    // position may already lie past the end when the code stops right after "[$"; the count is
    // then 0 and an empty buffer is committed. For "[$USD-409]" the three letters USD are sent,
    // and the position of the ']' is answered.
    const uint32_t count = end > position ? end - position : 0;
    if (count) memcpy(buffer, text + position, count * sizeof(char16_t));
    FUT_HOST_CALL(table, HostCommitCharBuffer, count, kOa12Charset);
  }
  while (end < length && text[end] != ']') ++end;
  return end;
}

int32_t Oa12OutputNumberFormat(uint32_t length, const char16_t* text, Oa12State* state,
                               const HostFunctionTable* table) {
  if (length == 0 || !text || !state || !table) return -1;
  Translator t(text, length, state, table);
  return t.Run();
}
