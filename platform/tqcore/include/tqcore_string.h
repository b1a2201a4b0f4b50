/* tqcore_string.h: a UTF-16 string and a tokenizer over it. */
#ifndef TQCORE_STRING_H
#define TQCORE_STRING_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "tqcore_object.h"

namespace qel {

// A string of UTF-16 units. It may hold NUL units; Data() is always
// followed by one.
class TQCORE_API WString : public Object {
 public:
  WString() = default;
  // count units of text (text may be null when count is 0).
  WString(const char16_t* text, size_t count);
  // text up to its first NUL; null gives the empty string.
  explicit WString(const char16_t* text);
  // 8-bit text up to its first NUL, each byte widened to one unit (Latin-1);
  // null gives the empty string.
  explicit WString(const char* text);

  size_t Length() const { return units_.size(); }
  bool IsEmpty() const { return units_.empty(); }
  const char16_t* Data() const { return units_.c_str(); }
  char16_t At(size_t i) const;  // throws Exception(kIndexOutOfBounds)

  WString& Append(const WString& other);
  WString& Append(const char16_t* text, size_t count);

  // Unit-by-unit comparison: negative, 0 or positive.
  int Compare(const WString& other) const;
  bool Equals(const WString& other) const { return units_ == other.units_; }
  bool operator==(const WString& other) const { return Equals(other); }
  bool operator!=(const WString& other) const { return !Equals(other); }
  bool operator<(const WString& other) const { return Compare(other) < 0; }

  // h = 31 h + unit over the units, in 32 bits, from 0.
  uint32_t HashCode() const override;

 private:
  std::u16string units_;
};

// Splits a string into tokens separated by any of a set of delimiter units.
// With returnDelimiters each delimiter comes as a token of its own;
// otherwise runs of delimiters only separate and empty tokens never appear.
class TQCORE_API WStringTokenizer : public Object {
 public:
  WStringTokenizer(const WString& text, const WString& delimiters, bool returnDelimiters = false);

  bool HasMoreTokens();
  // The next token; throws Exception(kNoSuchElement) when there is none.
  WString NextToken();

 private:
  bool IsDelimiter(char16_t c) const;
  void SkipDelimiters();

  WString text_;
  WString delimiters_;
  bool returnDelimiters_;
  size_t position_ = 0;
};

}  // namespace qel

#endif
