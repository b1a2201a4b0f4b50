// shape_fixture.h: helpers of the shape tests: the shared DrawingML reader
// fixture (heap accounting, state, reader over a snippet) with the filter's
// p: vocabulary, and snippets in a root that declares a:, r:, p:, pic:, mc:.
#ifndef ZAV_TESTS_SHAPE_FIXTURE_H
#define ZAV_TESTS_SHAPE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/dml_reader_fixture.h"
#include "oa12.h"
#include "oa12shaperead.h"

namespace shapetest {

using dmlreader::HeapBalance;
using dmlreader::kNsA;
using dmlreader::kNsR;
using dmlreader::State;

constexpr const char* kNsP = "http://schemas.openxmlformats.org/presentationml/2006/main";
constexpr const char* kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr const char* kNsMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// The filter's vocabulary of the tests (group 0x80000): p:sp and friends.
inline const UTXMLMAPENTRY* FilterMap() {
  static const UTXMLMAPENTRY map[] = {
      {0x10023, "cNvPr"}, {0x10082, "nvSpPr"}, {1, "oleObj"}, {2, "sp"}, {0x100A0, "spPr"},
  };
  return map;
}

// The shared reader, with the filter's p: vocabulary registered too.
class Reader : public dmlreader::Reader {
 public:
  explicit Reader(std::string xml) : dmlreader::Reader(std::move(xml)) {
    AddTagMap(kNsP, 0x1E0000, kOa12GroupFilter, FilterMap(), 5);
  }
};

// A snippet inside a root that declares a:, r:, p:, pic: and mc:.
inline std::string Doc(const std::string& body) {
  return std::string("<root xmlns:a=\"") + kNsA + "\" xmlns:r=\"" + kNsR + "\" xmlns:p=\"" + kNsP +
         "\" xmlns:pic=\"" + kNsPic + "\" xmlns:mc=\"" + kNsMc + "\">" + body + "</root>";
}

// Reads the first element called name of the snippet with fn(reader,
// record, state); answers its status, and on success checks that the
// element was consumed whole.
template <typename Rec, typename Fn>
uint16_t ReadElement(const std::string& body, const char* name, Rec* record, Oa12State* state,
                     Fn fn) {
  Reader reader(Doc(body));
  EXPECT_TRUE(reader.ok());
  const O12TagRecord tag = reader.Enter(name, state);
  EXPECT_NE(tag.identity, 0u) << name;
  const uint16_t s = fn(reader.get(), record, state);
  // Readers of attributes only leave their element to the caller.
  const bool attributesOnly = !std::strcmp(name, "cNvSpPr") || !std::strcmp(name, "hlinkClick") ||
                              !std::strcmp(name, "videoFile");
  if (s == 0) {
    EXPECT_EQ(state->tagStack.top, attributesOnly ? 0 : -1) << "element read wrongly: " << body;
  }
  return s;
}

}  // namespace shapetest

#endif
