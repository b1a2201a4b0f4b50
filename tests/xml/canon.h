// canon.h: the canonical event stream of an XML part as the reader sees it,
// written in the same form as expat_canon.py writes expat's: one line per
// event, "S uri|local" with " uri|local=value" per attribute, "E uri|local",
// "T text" for a run of text that is not only whitespace (names without a
// namespace have no "uri|"; \ CR LF TAB escaped).
#ifndef ZAV_TESTS_XML_CANON_H
#define ZAV_TESTS_XML_CANON_H

#include <stdint.h>

#include <string>

namespace xmltest {

struct CanonResult {
  std::string events;
  uint32_t status = 0;  // the status that ended the reading (0xFF9B at the end)
  uint64_t reads = 0;
};

// Reads the bytes to their end (or the first status other than tag or
// text) and writes the canonical stream.
CanonResult Canonicalize(const std::string& bytes);

// Appends UTF-16 text as UTF-8, escaped for a canonical line.
void AppendEscaped(std::string& out, const char16_t* s, size_t n);

}  // namespace xmltest

#endif
