// canon.cpp: the reader's canonical event stream for the differential test.
#include "canon.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "mem_stream.h"
#include "xml_internal.h"
#include "zavut_xml.h"

namespace xmltest {

namespace {

// Turns a document into text with one line per event, so that two readers can be compared as
// strings. Canonicalize pulls tags and text from the reader, holds text back until the next tag or
// the end, and writes names through AppendName and values through AppendEscaped. Both of those
// escape backslash, tab, CR and LF, so a line break inside the data can't be taken for the end of
// an event. UTF-16 units become UTF-8 here, while namespace URIs arrive as bytes and are copied
// byte by byte after DecodedUri has resolved their references.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A namespace URI as the declaration's value means it, which is what expat
// reports: the predefined and numeric character references decoded, and
// tab, CR, LF (and CR LF) each one space. Any other '&' stays as written.
std::string DecodedUri(const char* uri, uint32_t n) {
  std::string out;
  static const struct {
    const char* ref;
    char c;
  } kNamed[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (uint32_t i = 0; i < n;) {
    char c = uri[i];
    if (c == '\r') {
      out += ' ';
      i += (i + 1 < n && uri[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c == '\t' || c == '\n') {
      out += ' ';
      ++i;
      continue;
    }
    if (c == '&') {
      std::string rest(uri + i, n - i);
      bool done = false;
      for (const auto& e : kNamed)
        if (rest.rfind(e.ref, 0) == 0) {
          out += e.c;
          i += static_cast<uint32_t>(strlen(e.ref));
          done = true;
          break;
        }
      if (done) continue;
      size_t semi = rest.find(';');
      // A semi above 2 means something stands between "#" and ";", so "&#;" stays as written.
      // "&#x;" passes this test but gives empty digits, which the next check turns away.
      if (rest.size() > 2 && rest[1] == '#' && semi != std::string::npos && semi > 2) {
        bool hex = rest[2] == 'x';
        std::string digits = rest.substr(hex ? 3 : 2, semi - (hex ? 3 : 2));
        char* endp = nullptr;
        unsigned long cp = digits.empty() ? 0 : strtoul(digits.c_str(), &endp, hex ? 16 : 10);
        // The parse has to stop exactly at the end of the digits, so "&#12z;" is kept literally,
        // as are zero and values above 0x10FFFF.
        if (!digits.empty() && endp && *endp == 0 && cp > 0 && cp <= 0x10FFFF) {
          AppendUtf8(out, static_cast<uint32_t>(cp));
          // semi counts from the '&', not from the start of the URI: for "&#65;" it is 4, and i
          // moves on by 5.
          i += static_cast<uint32_t>(semi) + 1;
          continue;
        }
      }
    }
    out += c;
    ++i;
  }
  return out;
}

// Escaping comes after decoding, so a "&#10;" in the URI ends up as a backslash and n rather than
// a real line break. local must end in a zero unit, as its length is counted here.
void AppendName(std::string& out, const char* uri, uint32_t uriLen, bool hasUri,
                const char16_t* local) {
  if (hasUri) {
    for (char c : DecodedUri(uri, uriLen)) {
      if (c == '\\') out += "\\\\";
      else if (c == '\n') out += "\\n";
      else if (c == '\r') out += "\\r";
      else if (c == '\t') out += "\\t";
      else out += c;
    }
    out += '|';
  }
  size_t n = 0;
  while (local[n]) ++n;
  AppendEscaped(out, local, n);
}

// Empty text counts as only space.
bool OnlySpace(const std::u16string& t) {
  for (char16_t c : t)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
  return true;
}

}  // namespace

void AppendEscaped(std::string& out, const char16_t* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = s[i];
    // A surrogate pair is joined into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600. A surrogate without its partner goes on alone and is written as three
    // bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else AppendUtf8(out, c);
  }
}

CanonResult Canonicalize(const std::string& bytes) {
  CanonResult res;
  MemStream ms(bytes);
  UTXMLREADER rd{};
  res.status = UTXMLInit(&rd, ms.handle());
  if (res.status) return res;
  std::u16string text;
  // Whitespace is judged over the whole run, not per piece, so spaces at the edge of a piece
  // survive when any other part of the run has visible text.
  auto flush = [&] {
    if (!text.empty() && !OnlySpace(text)) {
      res.events += "T ";
      AppendEscaped(res.events, text.data(), text.size());
      res.events += '\n';
    }
    text.clear();
  };
  std::vector<char16_t> buf(777);
  for (;;) {
    O12TagRecord tag;
    const char16_t* local = nullptr;
    uint32_t s = UTXMLReadNextTag(&rd, &tag, &local);
    ++res.reads;
    if (s == kFutXmlText) {
      for (;;) {
        uint32_t got = 0;
        uint32_t c = UTXMLReadContent(&rd, 0, buf.data(), static_cast<uint32_t>(buf.size()), &got);
        if (c != 0) {
          res.status = c;
          break;
        }
        // A successful read of zero units marks the end of this text; a run longer than the
        // 777-unit buffer takes several rounds.
        if (got == 0) break;
        text.append(buf.data(), got);
      }
      // The break above leaves only the inner loop, so the stored status is what ends the outer
      // one.
      if (res.status) break;
      // No flush here: text that the reader reports in several parts before the next tag becomes a
      // single T line.
      continue;
    }
    // The normal end of the document also comes through here, so status is nonzero whenever the
    // loop is left.
    if (s != 0) {
      res.status = s;
      break;
    }
    // Pending text must be written before the tag's own line to keep document order.
    flush();
    const char* uri = nullptr;
    uint32_t uriLen = 0;
    bool hasUri = zavxml::ElementNamespace(&rd, &uri, &uriLen);
    if (tag.flags & kO12TagEnd) {
      res.events += "E ";
      AppendName(res.events, uri, uriLen, hasUri, local);
      res.events += '\n';
      continue;
    }
    res.events += "S ";
    AppendName(res.events, uri, uriLen, hasUri, local);
    const char16_t* name;
    const char16_t* value;
    uint32_t length;
    while (UTXMLGetNextAttribute(&rd, nullptr, &name, &value, nullptr, &length) == 0) {
      res.events += ' ';
      const char* auri = nullptr;
      uint32_t auriLen = 0;
      bool aHas = zavxml::AttributeNamespace(&rd, &auri, &auriLen);
      AppendName(res.events, auri, auriLen, aHas, name);
      res.events += '=';
      // length counts one unit beyond the text, so it must be at least 1 for this unsigned
      // subtraction.
      AppendEscaped(res.events, value, length - 1);
    }
    res.events += '\n';
  }
  // Text after the last tag, or read before a failure, still gets its line.
  flush();
  UTXMLDeInit(&rd);
  return res;
}

}  // namespace xmltest
