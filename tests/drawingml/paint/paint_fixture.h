// paint_fixture.h: helpers of the paint tests: the shared DrawingML reader
// fixture (heap accounting, state, reader over a snippet), snippets in a
// root that declares a: and r:, and theme parts.
#ifndef ZAV_TESTS_PAINT_FIXTURE_H
#define ZAV_TESTS_PAINT_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "common/dml_reader_fixture.h"
#include "oa12.h"
#include "oa12paint.h"

namespace painttest {

using dmlreader::HeapBalance;
using dmlreader::kNsA;
using dmlreader::kNsR;
using dmlreader::Reader;
using dmlreader::State;

// A snippet inside a root element that declares a: and r:.
inline std::string Doc(const std::string& body) {
  return std::string("<root xmlns:a=\"") + kNsA + "\" xmlns:r=\"" + kNsR + "\">" + body +
         "</root>";
}

// Reads the first element named name of the snippet with the reader fn
// (a fill or line reader taking (reader, record, state)); answers its status
// and checks that the element was consumed whole (the stack is empty).
template <typename Rec, typename Fn>
uint16_t ReadElement(const std::string& body, const char* name, Rec* record, Oa12State* state,
                     Fn fn) {
  Reader reader(Doc(body));
  EXPECT_TRUE(reader.ok());
  const O12TagRecord tag = reader.Enter(name, state);
  EXPECT_NE(tag.id, 0u) << name;
  const uint16_t s = fn(reader.get(), record, state);
  if (s == 0) {
    EXPECT_EQ(state->tagStack.top, -1) << "element not consumed: " << body;
  }
  return s;
}

// A theme part text with the given colour scheme, format scheme and font
// scheme bodies.
inline std::string ThemeXml(const std::string& clr, const std::string& fmt,
                            const std::string& font) {
  return std::string("<?xml version=\"1.0\"?><a:theme xmlns:a=\"") + kNsA +
         "\" name=\"T\"><a:themeElements><a:clrScheme name=\"c\">" + clr +
         "</a:clrScheme><a:fontScheme name=\"f\">" + font + "</a:fontScheme><a:fmtScheme name=\"m\">" +
         fmt + "</a:fmtScheme></a:themeElements><a:objectDefaults/></a:theme>";
}

inline uint16_t LoadTheme(const std::string& xml, const char16_t* name, Oa12State* state) {
  Reader reader(xml);
  EXPECT_TRUE(reader.ok());
  O12TagStackReset(&state->tagStack);
  return Oa12ParseTheme(reader.get(), name, state);
}

}  // namespace painttest

#endif
