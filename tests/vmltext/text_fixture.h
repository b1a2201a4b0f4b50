// text_fixture.h: what the VML text and control suites share: host records
// shown as words, shape-like elements opened and closed the way the shape
// handlers place them, and readers positioned on an element.
#ifndef ZAV_TESTS_VMLTEXT_FIXTURE_H
#define ZAV_TESTS_VMLTEXT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_check.h"
#include "vml/vml_fixture.h"
#include "vml/vml_read.h"
#include "vml/vml_text.h"

namespace vmltext {

using vmltest::State;
using vmltest::Words;

inline uint32_t RecordWords(uint32_t code, uint32_t size, const void* data, void* c1, void*) {
  static_cast<zavhost::RecordingHost*>(c1)->Record("#51 record " + std::to_string(code) +
                                                   Words(data, size));
  return 0;
}
inline uint32_t AttributeWords(uint32_t code, uint32_t size, const void* data, void* c1, void*) {
  static_cast<zavhost::RecordingHost*>(c1)->Record("#52 attribute " + std::to_string(code) +
                                                   Words(data, size));
  return 0;
}
// Graphics records and attributes are shown as i32 words.
inline void WordRecords(State& st) {
  st.get()->host.HostPutGraphicsRecord = RecordWords;
  st.get()->host.HostPutGraphicsAttribute = AttributeWords;
}

// A shape-like element as the shape handlers place it: push, style and
// coordinates (coordFlags 1 origin, 2 size), placement.
inline void Open(State& st, uint32_t id, const char16_t* style, uint16_t coordFlags = 0,
                 int32_t cw = 0, int32_t ch = 0) {
  VMLState* s = st.get();
  const O12TagRecord tag = {kVMLNsVml, id, 0, kVMLGroupVml};
  ASSERT_EQ(VMLPushFrame(&tag, nullptr, s), 0);
  if (coordFlags & 2) {
    s->topFrame->coordWidth = cw;
    s->topFrame->coordHeight = ch;
  }
  VMLStyle parsed;
  std::memset(&parsed, 0, sizeof parsed);
  if (style) VMLParseStyle(&parsed, style, 1000, s);
  VMLApplyShapeStyle(style ? &parsed : nullptr, coordFlags, s);
}

inline uint16_t Close(State& st, uint32_t id, UTXMLREADER* reader = nullptr) {
  const O12TagRecord tag = {kVMLNsVml, id, kO12TagEnd, kVMLGroupVml};
  return VMLEndShape(&tag, reader, st.get());
}

// Reads on to the n-th start tag (from 0) of (group, id), takes its
// bookmark into *mark (when given) and stands the reader just before it.
inline bool SeekTo(UTXMLREADER* reader, uint32_t group, uint32_t id, UTXMLBOOKMARK* mark = nullptr,
                   int n = 0) {
  O12TagRecord tag;
  while (UTXMLReadNextTag(reader, &tag, nullptr) != kFutXmlEnd) {
    if ((tag.flags & kO12TagEnd) || tag.group != group || tag.id != id || n-- > 0) continue;
    UTXMLBOOKMARK here;
    UTXMLGetStateInfo(reader, &here);
    if (mark) *mark = here;
    return UTXMLRestoreStateInfoEx(reader, &here) == 0;
  }
  return false;
}

// The lines of a trace that begin with prefix.
inline std::vector<std::string> LinesWith(const zavhost::RecordingHost& host,
                                          const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& l : host.lines()) {
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  }
  return out;
}

}  // namespace vmltext

#endif
