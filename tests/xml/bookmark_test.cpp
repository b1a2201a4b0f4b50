// bookmark_test.cpp: restores of reader bookmarks, exact and onto the tag,
// on the same reader and on a second reader over the same part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mem_stream.h"
#include "zavut_xml.h"

using xmltest::MemStream;

namespace {

const UTXMLMAPENTRY kRows[] = {{1, "a"}, {2, "b"}, {3, "c"}, {4, "t"}};

std::string U8(const char16_t* s, size_t n = size_t(-1)) {
  std::string out;
  for (size_t i = 0; i < n && s[i]; ++i) out += s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
  return out;
}

struct Reader {
  MemStream ms;
  UTXMLREADER rd{};
  explicit Reader(const std::string& s) : ms(s) {
    EXPECT_EQ(UTXMLInit(&rd, ms.handle()), 0u);
    UTXMLAddTagMap(&rd, "urn:n", 0x90000, 0x90000, kRows, 4);
  }
  ~Reader() { UTXMLDeInit(&rd); }
  // One read described: "S name attrs", "E name", "T" or the status.
  std::string Step() {
    O12TagRecord t;
    const char16_t* l;
    uint32_t s = UTXMLReadNextTag(&rd, &t, &l);
    if (s == kFutXmlText) return "T";
    if (s) return "status " + std::to_string(s);
    std::string out = (t.flags & kO12TagEnd ? "E " : "S ") + U8(l) + "/" + std::to_string(t.id);
    const char16_t *n, *v;
    while (UTXMLGetNextAttribute(&rd, nullptr, &n, &v, nullptr, nullptr) == 0)
      out += " " + U8(n) + "=" + U8(v);
    return out;
  }
  std::string Rest() {
    std::string out;
    for (;;) {
      std::string s = Step();
      out += s + ";";
      if (s.rfind("status", 0) == 0) return out;
    }
  }
  std::string Content() {
    char16_t buf[4];
    uint32_t n = 0;
    std::string out;
    while (UTXMLReadContent(&rd, 1, buf, 4, &n) == 0 && n) out += U8(buf, n);
    return out;
  }
};

const char kDoc[] =
    "<n:a xmlns:n='urn:n' k='1'><n:b x='2'>some text here<n:c/>more</n:b>"
    "<m:b xmlns:m='urn:n' y='3'><n:t/>tail</m:b><n:c z='4'></n:c></n:a>";

TEST(XmlBookmark, RestoreReplaysEveryPositionManyTimes) {
  Reader r(kDoc);
  // A bookmark before every read: restoring any of them, in any order,
  // gives the same rest of the part as it gave the first time.
  std::vector<UTXMLBOOKMARK> marks;
  std::vector<std::string> rests;
  {
    Reader ref(kDoc);
    for (;;) {
      UTXMLBOOKMARK m;
      ASSERT_EQ(UTXMLGetStateInfo(&ref.rd, &m), 0u);
      marks.push_back(m);
      if (ref.Step().rfind("status", 0) == 0) break;
    }
  }
  Reader full(kDoc);
  std::vector<UTXMLBOOKMARK> own;
  for (;;) {
    UTXMLBOOKMARK m;
    ASSERT_EQ(UTXMLGetStateInfo(&full.rd, &m), 0u);
    own.push_back(m);
    std::string s = full.Step();
    if (s.rfind("status", 0) == 0) break;
  }
  for (size_t i = 0; i < own.size(); ++i) {
    ASSERT_EQ(UTXMLRestoreStateInfo(&full.rd, &own[i]), 0u);
    rests.push_back(full.Rest());
  }
  // Backwards, forwards, and skipping about: always the same answers.
  for (int round = 0; round < 3; ++round)
    for (size_t k = 0; k < own.size(); ++k) {
      size_t i = round == 0 ? own.size() - 1 - k : round == 1 ? k : (k * 7) % own.size();
      ASSERT_EQ(UTXMLRestoreStateInfo(&full.rd, &own[i]), 0u);
      EXPECT_EQ(full.Rest(), rests[i]) << "bookmark " << i << " round " << round;
    }
  // The same bookmarks on a second reader over the same part.
  for (size_t k = 0; k < marks.size(); ++k) {
    size_t i = marks.size() - 1 - k;
    ASSERT_EQ(UTXMLRestoreStateInfo(&r.rd, &marks[i]), 0u);
    EXPECT_EQ(r.Rest(), rests[i]) << "second reader, bookmark " << i;
  }
}

TEST(XmlBookmark, InsideTextAndOnPendingEnd) {
  Reader r(kDoc);
  EXPECT_EQ(r.Step(), "S a/1 k=1");
  EXPECT_EQ(r.Step(), "S b/2 x=2");
  char16_t buf[4];
  uint32_t n;
  ASSERT_EQ(UTXMLReadContent(&r.rd, 0, buf, 4, &n), 0u);
  EXPECT_EQ(U8(buf, n), "some");
  UTXMLBOOKMARK inText;
  ASSERT_EQ(UTXMLGetStateInfo(&r.rd, &inText), 0u);
  EXPECT_EQ(r.Content(), " text here");
  EXPECT_EQ(r.Step(), "S c/3");
  UTXMLBOOKMARK pending;
  ASSERT_EQ(UTXMLGetStateInfo(&r.rd, &pending), 0u);
  EXPECT_EQ(r.Step(), "E c/3");
  UTXMLBOOKMARK synth;
  ASSERT_EQ(UTXMLGetStateInfo(&r.rd, &synth), 0u);
  std::string afterSynth = r.Rest();

  ASSERT_EQ(UTXMLRestoreStateInfo(&r.rd, &inText), 0u);
  EXPECT_EQ(r.Content(), " text here");
  ASSERT_EQ(UTXMLRestoreStateInfo(&r.rd, &pending), 0u);
  const char16_t* v;
  uint32_t len;
  EXPECT_EQ(UTXMLGetAttribute(&r.rd, 0x90000, "x", &v, &len), kFutNotFound);
  EXPECT_EQ(r.Step(), "E c/3") << "the pending end tag comes back";
  ASSERT_EQ(UTXMLRestoreStateInfo(&r.rd, &synth), 0u);
  EXPECT_EQ(r.Rest(), afterSynth);

  // Ex: the next read delivers the bookmarked token again.
  ASSERT_EQ(UTXMLRestoreStateInfoEx(&r.rd, &inText), 0u);
  EXPECT_EQ(r.Step(), "S b/2 x=2");
  ASSERT_EQ(UTXMLRestoreStateInfoEx(&r.rd, &pending), 0u);
  EXPECT_EQ(r.Step(), "S c/3");
  EXPECT_EQ(r.Step(), "E c/3");
  ASSERT_EQ(UTXMLRestoreStateInfoEx(&r.rd, &synth), 0u);
  EXPECT_EQ(r.Step(), "E c/3");
}

TEST(XmlBookmark, ExOntoSecondReaderThenAttributes) {
  Reader a(kDoc), b(kDoc);
  std::vector<UTXMLBOOKMARK> starts;
  std::vector<std::string> seen;
  for (;;) {
    std::string s = a.Step();
    if (s.rfind("status", 0) == 0) break;
    if (s[0] != 'S') continue;
    UTXMLBOOKMARK m;
    ASSERT_EQ(UTXMLGetStateInfo(&a.rd, &m), 0u);
    starts.push_back(m);
    seen.push_back(s);
  }
  ASSERT_EQ(starts.size(), 6u);
  // Out of order onto the second reader: the tag again, with its attributes
  // and its namespace (m:b is in urn:n through its own declaration).
  for (size_t i : {4u, 1u, 5u, 0u, 3u, 3u, 2u}) {
    ASSERT_EQ(UTXMLRestoreStateInfoEx(&b.rd, &starts[i]), 0u) << i;
    EXPECT_EQ(b.Step(), seen[i]) << i;
    const char16_t* v;
    uint32_t len;
    if (i == 3) {
      ASSERT_EQ(UTXMLGetAttribute(&b.rd, 0x90000, "y", &v, &len), 0u);
      EXPECT_EQ(U8(v), "3");
    }
  }
  // And on the reader that took them; a bookmark of the other reader's
  // scope (inside m:b) then reads on correctly to the end.
  ASSERT_EQ(UTXMLRestoreStateInfoEx(&a.rd, &starts[4]), 0u);
  EXPECT_EQ(a.Rest(), "S t/4;E t/4;T;E b/2;S c/3 z=4;E c/3;E a/1;status 65435;");
  ASSERT_EQ(UTXMLRestoreStateInfoEx(&b.rd, &starts[4]), 0u);
  EXPECT_EQ(b.Rest(), "S t/4;E t/4;T;E b/2;S c/3 z=4;E c/3;E a/1;status 65435;");
}

TEST(XmlBookmark, StartBookmarkAndBadBookmarks) {
  Reader r(kDoc);
  UTXMLBOOKMARK start;
  ASSERT_EQ(UTXMLGetStateInfo(&r.rd, &start), 0u);
  std::string all = r.Rest();
  ASSERT_EQ(UTXMLRestoreStateInfo(&r.rd, &start), 0u);
  EXPECT_EQ(r.Rest(), all);
  // Garbage and zero bookmarks answer 15 and leave the reader where it was.
  ASSERT_EQ(UTXMLRestoreStateInfo(&r.rd, &start), 0u);
  EXPECT_EQ(r.Step(), "S a/1 k=1");
  UTXMLBOOKMARK zero{}, bad = start;
  bad.words[1] ^= 5;
  EXPECT_EQ(UTXMLRestoreStateInfo(&r.rd, &zero), kFutBadArgument);
  EXPECT_EQ(UTXMLRestoreStateInfoEx(&r.rd, &bad), kFutBadArgument);
  const char16_t* v;
  uint32_t len;
  EXPECT_EQ(UTXMLGetAttribute(&r.rd, 0x90000, "k", &v, &len), 0u);
  EXPECT_EQ(r.Step(), "S b/2 x=2");
  // A bookmark of a different part on this reader: its offset is no token.
  Reader other("<q><q><q><q>xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx<q/>");
  for (int i = 0; i < 5; ++i) other.Step();
  UTXMLBOOKMARK foreign;
  ASSERT_EQ(UTXMLGetStateInfo(&other.rd, &foreign), 0u);
  EXPECT_EQ(UTXMLRestoreStateInfoEx(&r.rd, &foreign), kFutBadArgument);
  EXPECT_EQ(r.Step(), "T");
}

}  // namespace
