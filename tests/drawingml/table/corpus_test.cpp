// The tables of the shared corpus: every a:tbl of every plain package is read
// (after the package's table-style part) and sent to a host; the rows and
// cells sent equal an independent count of a:tr and a:tc, and the text of
// every run of the cells appears in the text sent, in order.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/corpus_archive.h"
#include "common/corpus_manifest.h"
#include "table_fixture.h"
#include "zavut_io.h"

namespace {

const std::string kShared = ZAV_SHARED_DIR;

std::vector<std::string> Packages() { return zavtest::CorpusPaths(kShared + "/corpus"); }

// What the host received: rows, cells and the text (control characters
// dropped, as the count drops them).
struct Received {
  int rows = 0;
  int cells = 0;
  std::u16string text;
};

// c1 is the Received that SendTables stores in host.context1. Units below 0x20 are dropped here,
// so breaks and other control characters between runs don't get into the text that is searched.
// The text of all cells of a table runs together in one string.
uint32_t PutChars(const char16_t* chars, uint32_t count, uint32_t, void* c1, void*) {
  auto* r = static_cast<Received*>(c1);
  for (uint32_t i = 0; i < count; ++i)
    if (chars[i] >= 0x20) r->text.push_back(chars[i]);
  return 0;
}
// Called once for each row. The row's cell count arrives with it, so the total for the table is
// built up without watching the cells themselves.
uint32_t BeginRow(uint32_t, uint32_t, uint32_t, uint32_t, uint16_t, uint16_t cells, void* c1,
                  void*) {
  auto* r = static_cast<Received*>(c1);
  r->rows += 1;
  r->cells += cells;
  return 0;
}

struct Expected {
  std::string member;
  int rows = 0, cells = 0;
  std::vector<std::string> texts;
};

// Runs the counting script once over all packages and groups its lines by package path. If the
// pipe can't be opened the map comes back empty, which the test reports as a failure.
std::map<std::string, std::vector<Expected>> Oracle(const std::vector<std::string>& paths) {
  std::string cmd = std::string(ZAV_PYTHON3) + " " + TABLES_ORACLE;
  for (const std::string& p : paths) cmd += " '" + p + "'";
  std::map<std::string, std::vector<Expected>> out;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return out;
  std::string all;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) all.append(buf, n);
  EXPECT_EQ(pclose(pipe), 0) << "the count failed";
  std::stringstream ss(all);
  for (std::string line; std::getline(ss, line);) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    for (std::string col; std::getline(ls, col, '\t');) f.push_back(col);
    // The columns are path, member, rows, cells and then one column per run text, so a line with
    // fewer than four describes no table. A table without text has exactly four and is kept with
    // an empty list.
    if (f.size() < 4) continue;
    Expected e;
    e.member = f[1];
    e.rows = std::stoi(f[2]);
    e.cells = std::stoi(f[3]);
    e.texts.assign(f.begin() + 4, f.end());
    out[f[0]].push_back(e);
  }
  return out;
}

// The lead byte gives the number of continuation bytes, and each of those adds six bits. For
// example C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = utf8[i];
    uint32_t cp = c;
    int n = 0;
    if (c >= 0xF0) { cp = c & 7; n = 3; }
    else if (c >= 0xE0) { cp = c & 15; n = 2; }
    else if (c >= 0xC0) { cp = c & 31; n = 1; }
    // The bound on i + k keeps a sequence cut off at the end of the string from reading past it.
    for (int k = 1; k <= n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 63);
    i += n + 1;
    if (cp >= 0x10000) {
      // Code points above the 16-bit range become a surrogate pair: 0x1F600 less 0x10000 is
      // 0xF600, which gives 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Reads every main-vocabulary tbl of a part and sends each to a host.
std::vector<Received> SendTables(const std::string& xml, Oa12State* state,
                                 const std::string& where) {
  std::vector<Received> sent;
  dmlreader::Reader reader(xml);
  EXPECT_TRUE(reader.ok()) << where;
  // One state serves all parts of a package, so the stack must not carry tags over from the part
  // read before.
  O12TagStackReset(&state->tagStack);
  for (;;) {
    O12TagRecord tag{};
    const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader.get(), &tag, nullptr));
    if (s == kFutXmlText) continue;
    if (s == kFutXmlEnd) break;
    if (s != 0 && s != kFutXmlTag) {
      ADD_FAILURE() << where << ": " << s;
      break;
    }
    if (tag.flags & kO12TagEnd) {
      O12TagStackPop(&tag, &state->tagStack);
      continue;
    }
    O12TagStackPush(&tag, &state->tagStack);
    // Ids repeat between vocabularies (1 is accent1 in the main map and adj in the diagram map),
    // so the group has to match as well as the id.
    if (tag.group != kOa12GroupMain || tag.id != kOa12TagTbl) continue;
    tabletest::TableGuard g;
    EXPECT_EQ(Oa12ParseTBL(reader.get(), &g.table, state), 0) << where;
    Received r;
    HostFunctionTable host{};
    host.HostPutChars = PutChars;
    host.HostBeginTableRow = BeginRow;
    host.context1 = &r;
    Oa12Shape frame{};
    frame.kind = kOa12KindTable;
    // Oa12OutputTable sends nothing without a current shape, so a bare frame stands in for the
    // slide's graphic frame. It lives only for this pass of the loop, hence the reset to null
    // after the output.
    state->currentShape = &frame;
    Oa12OutputTable(&g.table, state, &host);
    state->currentShape = nullptr;
    sent.push_back(r);
  }
  return sent;
}

TEST(TableCorpus, EveryTableReachesTheHost) {
  const std::vector<std::string> packages = Packages();
  if (packages.empty()) GTEST_SKIP() << "no corpus at " << kShared;
  const auto expected = Oracle(packages);
  ASSERT_FALSE(expected.empty()) << "the corpus holds tables";
  int tables = 0;
  for (const auto& [path, list] : expected) {
    // Declared before the state and the archive, so it is destroyed after them and what they
    // release counts as freed.
    tabletest::HeapBalance balance;
    tabletest::State state;
    zavtest::Archive archive(path);
    ASSERT_TRUE(archive.ok()) << path;
    std::string bytes;
    // The styles part is optional. It is read before any table because the tables name their
    // styles by id.
    if (archive.Read("ppt/tableStyles.xml", &bytes)) {
      tabletest::ReadStyles(bytes, state.get());
    }
    std::map<std::string, std::vector<Received>> byMember;
    size_t next = 0;
    std::string member;
    for (const Expected& e : list) {
      // A new member name means a new part: it is sent once as a whole, and next starts again at
      // its first table. This relies on the count listing the tables of a part one after another
      // and in document order.
      if (e.member != member) {
        member = e.member;
        ASSERT_TRUE(archive.Read(member, &bytes)) << path << " " << member;
        byMember[member] = SendTables(bytes, state.get(), path + " " + member);
        next = 0;
      }
      const std::vector<Received>& sent = byMember[member];
      ASSERT_LT(next, sent.size()) << path << " " << member << ": a table was not sent";
      const Received& r = sent[next++];
      const std::string where = path + " " + member + " table " + std::to_string(next);
      EXPECT_EQ(r.rows, e.rows) << where;
      EXPECT_EQ(r.cells, e.cells) << where;
      size_t at = 0;
      // Each search starts where the previous match ended, so a text that occurs twice in the list
      // must also be sent twice.
      for (const std::string& t : e.texts) {
        const size_t found = r.text.find(Utf16(t), at);
        EXPECT_NE(found, std::u16string::npos) << where << ": \"" << t << "\" not sent in order";
        // Going on would add the text's length to npos, which wraps round to a small index and
        // restarts the search near the beginning.
        if (found == std::u16string::npos) break;
        at = found + Utf16(t).size();
      }
      ++tables;
    }
  }
  EXPECT_GT(tables, 0);
}

}  // namespace
