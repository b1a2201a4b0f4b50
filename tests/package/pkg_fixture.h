// pkg_fixture.h: small packages built in memory for the package tests.
#ifndef ZAVTEST_PKG_FIXTURE_H
#define ZAVTEST_PKG_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/zipbuild.h"
#include "pkg.h"
#include "zavut_io.h"

namespace pkgtest {

// Builds relationship XML for test packages, opens zip bytes from memory through the library, and
// converts text between UTF-8 and the library's UTF-16. Rel entries become a relationships part
// through Rels; once zipped, the bytes go to MemPackage, whose status must be 0 before its handle
// is used. Attributes read back pass through AttrText and U8, and stream contents through ReadAll.
inline constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kRelsNs2005 = "http://schemas.microsoft.com/package/2005/06/relationships";
inline constexpr const char* kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* kStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kCore =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

struct Rel {
  std::string id, type, target, mode;  // mode "" or "External"
};

// Covers what a double-quoted attribute value needs; an apostrophe or a greater-than sign may
// stand there as it is. Working from the input one character at a time keeps the entities written
// from being escaped again.
inline std::string XmlEscape(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '&') o += "&amp;";
    else if (c == '<') o += "&lt;";
    else if (c == '"') o += "&quot;";
    else o += c;
  }
  return o;
}

inline std::string Rels(const std::vector<Rel>& rels, const char* ns = kRelsNs) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"";
  x += ns;
  x += "\">";
  for (const Rel& r : rels) {
    x += "<Relationship Id=\"" + XmlEscape(r.id) + "\" Type=\"" + XmlEscape(r.type) + "\" Target=\"" +
         XmlEscape(r.target) + "\"";
    // An empty mode leaves the attribute out, which means an internal target. The mode is written
    // unescaped.
    if (!r.mode.empty()) x += " TargetMode=\"" + r.mode + "\"";
    x += "/>";
  }
  x += "</Relationships>";
  return x;
}

// Expects well-formed UTF-8: the lead byte alone decides the length. The bound on k keeps a
// sequence cut off at the end from reading past the string.
inline std::u16string U16(const std::string& utf8) {
  std::u16string o;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    uint32_t cp, n;
    if (c < 0x80) { cp = c; n = 1; }
    else if (c < 0xE0) { cp = c & 0x1F; n = 2; }
    else if (c < 0xF0) { cp = c & 0x0F; n = 3; }
    else { cp = c & 0x07; n = 4; }
    for (uint32_t k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      // Code points from 0x10000 up take a surrogate pair: 0x1F600 leaves 0xF600, which gives
      // 0xD83D and 0xDE00.
      cp -= 0x10000;
      o += static_cast<char16_t>(0xD800 + (cp >> 10));
      o += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      o += static_cast<char16_t>(cp);
    }
  }
  return o;
}

inline std::string U8(const char16_t* s, uint32_t n) {
  std::string o;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t c = s[i];
    // The unit after a high surrogate is taken as its low half, so 0xD83D 0xDE00 gives 0x1F600
    // again. A high surrogate in last place is encoded alone, as three bytes.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) o += static_cast<char>(c);
    else if (c < 0x800) { o += static_cast<char>(0xC0 | (c >> 6)); o += static_cast<char>(0x80 | (c & 0x3F)); }
    else if (c < 0x10000) {
      o += static_cast<char>(0xE0 | (c >> 12));
      o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      o += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      o += static_cast<char>(0xF0 | (c >> 18));
      o += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      o += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return o;
}

// Reads a stream from its start to its end.
inline std::string ReadAll(HIOFILE s) {
  std::string out;
  // Failures come back as text, so a comparison with the expected contents fails and shows which
  // call went wrong.
  if ((s->Seek(s, kIOSeekStart, 0) & 0xFFFF) != 0) return "<seek failed>";
  char buf[4096];
  for (;;) {
    uint32_t got = 0;
    if ((s->Read(s, buf, sizeof buf, &got) & 0xFFFF) != 0) return "<read failed>";
    out.append(buf, got);
    // A short read marks the end, so contents of exactly 4096 bytes take a second read that
    // returns 0.
    if (got < sizeof buf) return out;
  }
}

// A package over an in-memory copy of zip bytes.
class MemPackage {
 public:
  explicit MemPackage(const std::string& zip) {
    status_ = IOOpenMemory(&file_, zip.data(), zip.size(), 1) & 0xFFFF;
    // A failed open skips this step, so status_ keeps the first failure.
    if (status_ == 0) status_ = PKGInit(file_, &pkg_) & 0xFFFF;
  }
  // The package is released before the file it was opened on.
  ~MemPackage() {
    PKGDeinit(pkg_);
    if (file_) file_->Close(file_);
  }
  // Both handles are owned, and a copy would release them twice.
  MemPackage(const MemPackage&) = delete;
  MemPackage& operator=(const MemPackage&) = delete;
  uint32_t status() const { return status_; }
  PKGFile* get() const { return pkg_; }

 private:
  HIOFILE file_ = nullptr;
  PKGFile* pkg_ = nullptr;
  uint32_t status_ = 0;
};

// Attribute text helpers: the string's stated length, or up to its NUL when
// the 16-bit length is saturated.
inline std::string AttrText(const char16_t* s, uint16_t length) {
  // Counting resumes from the capped length, since the units before it are known to exist: a
  // target of 70009 units starts at 65535 and ends at 70009. A string of exactly 65535 units stops
  // at once.
  uint32_t n = length;
  if (length == 0xFFFF)
    while (s[n]) ++n;
  return U8(s, n);
}
inline std::string IdOf(const PKGRelAttr& a) { return AttrText(a.id, a.idLength); }
inline std::string TypeOf(const PKGRelAttr& a) { return AttrText(a.type, a.typeLength); }
inline std::string TargetOf(const PKGRelAttr& a) { return AttrText(a.target, a.targetLength); }

}  // namespace pkgtest

#endif
