// text_oracle.h: the independent reading of the text that VML parts send
// (shape_text.py over expat) and the text conversions the comparisons use.
#ifndef ZAV_TESTS_VMLTEXT_ORACLE_H
#define ZAV_TESTS_VMLTEXT_ORACLE_H

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pkg.h"
#include "zavut_io.h"

namespace vmltext {

// The members of a package whose names end in .vml, in directory order.
inline std::vector<std::string> VmlMembers(PKGFile* pkg) {
  std::vector<std::string> members;
  HIOFILE view = PKGGetZipHIOFILE(pkg);
  uint32_t count = 0;
  IOZipGetEntryCount(view, &count);
  for (uint32_t i = 0; i < count; ++i) {
    char name[1024];
    if (IOZipGetEntryName(view, i, name, sizeof name, nullptr) != 0) continue;
    std::string n = name;
    if (n.size() < 4) continue;
    std::string tail = n.substr(n.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (tail == ".vml") members.push_back(n);
  }
  return members;
}

// UTF-16 to UTF-8, for comparing with the oracle's JSON strings.
inline std::string Utf8(const std::u16string& s) {
  std::string o;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    }
    if (c < 0x80) {
      o += static_cast<char>(c);
    } else if (c < 0x800) {
      o += static_cast<char>(0xC0 | (c >> 6));
      o += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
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

// Every run of whitespace as one space.
inline std::string Collapse(const std::string& s) {
  std::string o;
  bool white = false;
  for (char c : s) {
    const bool w = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (w && !white) o += ' ';
    if (!w) o += c;
    white = w;
  }
  return o;
}

// A JSON string of the oracle (ASCII escapes as Python writes them).
inline std::string Unjson(const std::string& j) {
  std::u16string u;
  for (size_t i = 1; i + 1 < j.size(); ++i) {
    if (j[i] != '\\') {
      u += static_cast<char16_t>(static_cast<unsigned char>(j[i]));
      continue;
    }
    const char e = j[++i];
    if (e == 'u' && i + 4 < j.size()) {
      u += static_cast<char16_t>(std::stoul(j.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      u += e == 'n' ? u'\n' : e == 't' ? u'\t' : e == 'r' ? u'\r' : e == 'b' ? u'\b' : e == 'f' ? u'\f'
                                                                                        : static_cast<char16_t>(e);
    }
  }
  return Utf8(u);
}

// The texts of every member of package that expat can read, by member,
// whitespace collapsed.
inline std::map<std::string, std::vector<std::string>> Oracle(const std::filesystem::path& package,
                                                       const std::vector<std::string>& members) {
  std::string cmd = std::string(ZAV_PYTHON3) + " " + ZAV_SOURCE_DIR + "/tests/vmltext/shape_text.py '" +
                    package.string() + "'";
  for (const std::string& m : members) cmd += " '" + m + "'";
  std::map<std::string, std::vector<std::string>> out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::string current;
  char line[65536];
  while (std::fgets(line, sizeof line, p)) {
    std::string l = line;
    if (!l.empty() && l.back() == '\n') l.pop_back();
    if (l.compare(0, 5, "part ") == 0) {
      current = l.substr(5);
      out[current];
    } else if (!current.empty() && !l.empty() && l[0] == '"') {
      out[current].push_back(Collapse(Unjson(l)));
    }
  }
  pclose(p);
  return out;
}

}  // namespace vmltext

#endif
