// table_fixture.h: helpers of the table tests: snippets in a root that
// declares a:, read by one table reader over the shared DrawingML fixture,
// and small table records built in code.
#ifndef ZAV_TESTS_TABLE_FIXTURE_H
#define ZAV_TESTS_TABLE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "common/dml_reader_fixture.h"
#include "oa12.h"
#include "oa12table.h"

namespace tabletest {

using dmlreader::HeapBalance;
using dmlreader::kNsA;
using dmlreader::State;

inline std::string Doc(const std::string& body) {
  return std::string("<root xmlns:a=\"") + kNsA + "\">" + body + "</root>";
}

// Reads the first element called name of body with fn(reader, record,
// state); on success the element must have been consumed whole.
template <typename Rec, typename Fn>
uint16_t ReadElement(const std::string& body, const char* name, Rec* record, Oa12State* state,
                     Fn fn) {
  dmlreader::Reader reader(Doc(body));
  EXPECT_TRUE(reader.ok());
  EXPECT_NE(reader.Enter(name, state).identity, 0u) << name;
  const uint16_t s = fn(reader.get(), record, state);
  if (s == 0) {
    EXPECT_EQ(state->tagStack.top, -1) << "element read wrongly: " << body;
  }
  return s;
}

inline uint16_t ReadTable(const std::string& body, Oa12Table* table, Oa12State* state) {
  return ReadElement(body, "tbl", table, state, Oa12ParseTBL);
}

// Reads a table-style part (the reader before its root).
inline uint16_t ReadStyles(const std::string& body, Oa12State* state) {
  dmlreader::Reader reader("<?xml version=\"1.0\"?>" + body);
  EXPECT_TRUE(reader.ok());
  return Oa12ParseTableStyles(reader.get(), state);
}

// A table of u"..." text from ASCII.
inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

inline Oa12TableCell* CellAt(Oa12Table* t, int r, int c) {
  return &OA12_LIST_AT(&t->rows, Oa12TableRow, r)->cells[c];
}

// A table destroyed at scope end.
struct TableGuard {
  Oa12Table table{};
  ~TableGuard() { Oa12DestroyTable(&table); }
};

}  // namespace tabletest

#endif
