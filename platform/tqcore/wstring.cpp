// The UTF-16 string and its tokenizer.
#include "tqcore_string.h"

namespace qel {

WString::WString(const char16_t* text, size_t count) {
  // A null text or a zero count leaves the string empty. NUL units inside count are kept, since
  // the length decides the end.
  if (text && count) units_.assign(text, count);
}

WString::WString(const char16_t* text) {
  if (text) units_.assign(text);
}

WString::WString(const char* text) {
  if (!text) return;
  // Bytes are read as unsigned so that 0xE9 widens to 0x00E9; through a signed char it would
  // become 0xFFE9.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    units_.push_back(static_cast<char16_t>(*p));
  }
}

char16_t WString::At(size_t i) const {
  if (i >= units_.size()) throw Exception(Exception::kIndexOutOfBounds);
  return units_[i];
}

WString& WString::Append(const WString& other) {
  units_.append(other.units_);
  return *this;
}

WString& WString::Append(const char16_t* text, size_t count) {
  if (text && count) units_.append(text, count);
  return *this;
}

int WString::Compare(const WString& other) const {
  const size_t n = units_.size() < other.units_.size() ? units_.size() : other.units_.size();
  for (size_t i = 0; i < n; ++i) {
    if (units_[i] != other.units_[i]) return units_[i] < other.units_[i] ? -1 : 1;
  }
  // The common part is equal here, so the shorter string sorts first: "ab" comes before "abc".
  if (units_.size() == other.units_.size()) return 0;
  return units_.size() < other.units_.size() ? -1 : 1;
}

uint32_t WString::HashCode() const {
  uint32_t h = 0;
  // Unsigned arithmetic wraps modulo 2^32. For "ab" the steps give 97, then 97 * 31 + 98 = 3105.
  for (char16_t c : units_) h = h * 31u + c;
  return h;
}

WStringTokenizer::WStringTokenizer(const WString& text, const WString& delimiters,
                                   bool returnDelimiters)
    : text_(text), delimiters_(delimiters), returnDelimiters_(returnDelimiters) {}

bool WStringTokenizer::IsDelimiter(char16_t c) const {
  for (size_t i = 0; i < delimiters_.Length(); ++i) {
    if (delimiters_.Data()[i] == c) return true;
  }
  return false;
}

void WStringTokenizer::SkipDelimiters() {
  // Delimiters are tokens in this mode, so skipping them would lose them.
  if (returnDelimiters_) return;
  while (position_ < text_.Length() && IsDelimiter(text_.Data()[position_])) ++position_;
}

bool WStringTokenizer::HasMoreTokens() {
  // This may advance position_, but repeated calls change nothing more and NextToken does the same
  // skip itself.
  SkipDelimiters();
  return position_ < text_.Length();
}

WString WStringTokenizer::NextToken() {
  // With "," as delimiter, "a,,b" gives a and b, or a, ",", "," and b when delimiters are
  // returned.
  SkipDelimiters();
  const size_t n = text_.Length();
  if (position_ >= n) throw Exception(Exception::kNoSuchElement);
  const char16_t* d = text_.Data();
  const size_t start = position_;
  if (IsDelimiter(d[position_])) {  // only when delimiters are returned
    ++position_;
  } else {
    while (position_ < n && !IsDelimiter(d[position_])) ++position_;
  }
  return WString(d + start, position_ - start);
}

}  // namespace qel
