// hostile_test.cpp: parts built to hurt: entity bombs, external entities,
// deep nesting, huge names, values and text, truncated markup. Each ends in
// a status with bounded memory; after an error every read answers it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "heap.h"
#include "mem_stream.h"
#include "xml_internal.h"
#include "zavut_xml.h"

using xmltest::MemStream;

namespace {

struct Outcome {
  uint32_t status = 0;
  uint64_t tags = 0;
  uint64_t textUnits = 0;
  uint64_t peakHeap = 0;
  uint64_t size = 0;
};

// Reads the part to its end or first error, reading all text and attributes.
Outcome ReadAll(const std::string& xml) {
  Outcome o;
  MemStream ms(xml);
  UTXMLREADER rd{};
  int64_t live = HeapTestLive();
  o.status = UTXMLInit(&rd, ms.handle());
  if (o.status) {
    EXPECT_EQ(HeapTestLive(), live);
    return o;
  }
  char16_t buf[512];
  for (;;) {
    O12TagRecord t;
    uint32_t s = UTXMLReadNextTag(&rd, &t, nullptr);
    if (s == kFutXmlText) {
      uint32_t n;
      while (UTXMLReadContent(&rd, 0, buf, 512, &n) == 0 && n) o.textUnits += n;
    } else if (s == 0) {
      ++o.tags;
      const char16_t *nm, *v;
      while (UTXMLGetNextAttribute(&rd, nullptr, &nm, &v, nullptr, nullptr) == 0) {
      }
    } else {
      o.status = s;
      // Sticky: the same answer again, and content reads answer it too.
      EXPECT_EQ(UTXMLReadNextTag(&rd, &t, nullptr), s);
      uint32_t n = 7;
      if (s != kFutXmlEnd) { EXPECT_EQ(UTXMLReadContent(&rd, 0, buf, 512, &n), s); }
      break;
    }
    uint64_t h = zavxml::HeapBytes(&rd);
    if (h > o.peakHeap) o.peakHeap = h;
  }
  o.size = xml.size();
  UTXMLDeInit(&rd);
  EXPECT_EQ(HeapTestLive(), live) << "every block freed";
  return o;
}

std::string Repeat(const std::string& s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(XmlHostile, EntityBombsAreNotExpanded) {
  std::string bomb = "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'>";
  bomb += "<!ENTITY lol1 '" + Repeat("&lol;", 10) + "'>";
  for (int i = 2; i < 10; ++i)
    bomb += "<!ENTITY lol" + std::to_string(i) + " '" + Repeat("&lol" + std::to_string(i - 1) + ";", 10) + "'>";
  bomb += "]><lolz a='&lol9;'>&lol9;</lolz>";
  Outcome o = ReadAll(bomb);
  EXPECT_EQ(o.status, kFutXmlEnd);
  EXPECT_EQ(o.tags, 2u);
  EXPECT_EQ(o.textUnits, 6u) << "the reference stays as written";
  // Quadratic blow-up form: one big entity referenced many times.
  std::string quad = "<!DOCTYPE q [<!ENTITY a '" + std::string(100000, 'x') + "'>]><q>" +
                     Repeat("&a;", 100000) + "</q>";
  Outcome q = ReadAll(quad);
  EXPECT_EQ(q.status, kFutXmlEnd);
  EXPECT_EQ(q.textUnits, 300000u);
}

TEST(XmlHostile, ExternalEntitiesAreNeverFetched) {
  const char* parts[] = {
      "<!DOCTYPE a SYSTEM 'file:///etc/passwd'><a>&x;</a>",
      "<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><a>&x;</a>",
      "<!DOCTYPE a [<!ENTITY % p SYSTEM 'http://127.0.0.1:1/x.dtd'> %p;]><a>&x;</a>",
      "<!DOCTYPE a PUBLIC '-//x//y' 'http://127.0.0.1:1/x.dtd'><a>&x;</a>",
  };
  for (const char* p : parts) {
    Outcome o = ReadAll(p);
    EXPECT_EQ(o.status, kFutXmlEnd) << p;
    EXPECT_EQ(o.textUnits, 3u) << p;
  }
}

TEST(XmlHostile, LimitsGiveTheirStatus) {
  struct Case {
    const char* name;
    std::string xml;
    uint32_t status;
  } cases[] = {
      {"100000-deep nesting", Repeat("<d>", 100000) + Repeat("</d>", 100000), kUTXMLErrDepth},
      {"deep but under the cap", Repeat("<d>", 16000) + Repeat("</d>", 16000), kFutXmlEnd},
      {"10 MB attribute", "<a v='" + std::string(10 << 20, 'v') + "'/>", kUTXMLErrValueLength},
      {"10 MB unquoted attribute", "<a v=" + std::string(10 << 20, 'v') + "/>", kUTXMLErrValueLength},
      {"attribute count", "<a" + [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += " a" + std::to_string(i) + "=''";
         return s;
       }() + "/>",
       kUTXMLErrAttrCount},
      {"long tag name", "<" + std::string(5000, 'n') + "/>", kUTXMLErrNameLength},
      {"long end tag name", "<a></" + std::string(5000, 'n') + ">", kUTXMLErrNameLength},
      {"long attribute name", "<a " + std::string(5000, 'n') + "='1'/>", kUTXMLErrNameLength},
      {"65 MB of text", "<a>" + std::string(65 << 20, 't') + "</a>", kUTXMLErrTextLength},
      {"unterminated tag", "<a><b x='1'", kUTXMLErrSyntax},
      {"unterminated value", "<a x='1>", kUTXMLErrSyntax},
      {"unterminated comment", "<a><!-- ", kUTXMLErrSyntax},
      {"unterminated CDATA", "<a><![CDATA[abc", kUTXMLErrSyntax},
      {"unterminated DOCTYPE", "<!DOCTYPE a [ <!ENTITY", kUTXMLErrSyntax},
      {"unterminated end tag", "<a></a", kUTXMLErrSyntax},
  };
  for (const Case& c : cases) {
    Outcome o = ReadAll(c.xml);
    EXPECT_EQ(o.status, c.status) << c.name;
    EXPECT_LE(o.peakHeap, 2 * o.size + (1u << 20)) << c.name;
  }
}

// A stream whose size, asked by seeking to its end, is a claim: a ZIP
// member whose header declares far more (or less) than it holds. It holds
// its bytes, then answers end (or a read error, when fail is set).
struct ClaimingStream {
  MemStream ms;
  uint64_t claimed;
  bool fail;
  uint32_t largestRead = 0;

  static ClaimingStream* Self(HIOFILE h) { return reinterpret_cast<ClaimingStream*>(h); }
  static uint32_t Read(HIOFILE h, void* buf, uint32_t count, uint32_t* got) {
    ClaimingStream* c = Self(h);
    if (count > c->largestRead) c->largestRead = count;
    if (c->fail && c->ms.pos == c->ms.size) return *got = 0, 0xFFF9u;
    return MemStream::Read(h, buf, count, got);
  }
  static uint32_t Seek(HIOFILE h, uint16_t origin, int64_t off) {
    ClaimingStream* c = Self(h);
    if (origin == kIOSeekEnd) return c->ms.pos = c->claimed, 0u;
    if (origin == kIOSeekStart && off >= 0 && uint64_t(off) <= c->ms.size) return c->ms.pos = off, 0u;
    return 0xFFF9u;
  }
  ClaimingStream(const std::string& bytes, uint64_t claim, bool failAtEnd)
      : ms(bytes), claimed(claim), fail(failAtEnd) {
    ms.ops.Read = Read;
    ms.ops.Seek = Seek;
  }
  HIOFILE handle() { return ms.handle(); }
};

// The declared size bounds the reader's buffer but is never reserved up
// front: a part claiming 900 MB takes memory for what it holds. The buffer
// starts at 4 MB at most and grows sixteenfold toward the claim as bytes
// arrive; what the part did not fill is given back.
TEST(XmlHostile, DeclaredSizeIsNotReservedUpFront) {
  const std::string small = "<a>" + std::string(140, 'x') + "</a>";
  const std::string big = "<a>" + std::string(6 << 20, 'x') + "</a>";
  const std::string none;
  const uint32_t kFirst = 4u << 20;
  struct Case {
    const char* name;
    const std::string& xml;
    uint64_t claimed;
    bool failAtEnd;
    uint32_t status;
    uint64_t largestRead;  // the most one read may ask for
  } cases[] = {
      {"150 bytes claiming 900 MB", small, 900u << 20, false, 0, kFirst},
      {"150 bytes claiming 900 MB, then a read error", small, 900u << 20, true, 0xFFF9u, kFirst},
      // The read that looks past the declared end answers a status: the part
      // fails with it (a ZIP member declared empty whose CRC-32 is not 0).
      {"150 bytes claiming their size, then a read error", small, small.size(), true, 0xFFF9u, kFirst},
      {"nothing claiming nothing, then a read error", none, 0, true, 0xFFF9u, kFirst},
      {"6 MB claiming its size", big, big.size(), false, 0, kFirst},
      {"6 MB claiming 900 MB", big, 900u << 20, false, 0, 16 * kFirst},
      {"6 MB claiming 100 bytes", big, 100, false, 0, big.size()},
      {"claiming more than the largest part", small, uint64_t(kUTXMLMaxPart) + 1, false, kUTXMLErrPartSize, 0},
  };
  for (const Case& c : cases) {
    ClaimingStream cs(c.xml, c.claimed, c.failAtEnd);
    UTXMLREADER rd{};
    int64_t live = HeapTestLive();
    uint32_t s = UTXMLInit(&rd, cs.handle());
    EXPECT_EQ(s, c.status) << c.name;
    EXPECT_LE(cs.largestRead, c.largestRead) << c.name;
    if (s == 0) {
      EXPECT_LE(zavxml::HeapBytes(&rd), 2 * c.xml.size() + (2u << 20)) << c.name;
      O12TagRecord t;
      ASSERT_EQ(UTXMLReadNextTag(&rd, &t, nullptr), 0u) << c.name;
      ASSERT_EQ(UTXMLReadNextTag(&rd, &t, nullptr), kFutXmlText) << c.name;
      ASSERT_EQ(UTXMLReadNextTag(&rd, &t, nullptr), 0u) << c.name;
      EXPECT_EQ(UTXMLGetPosition(&rd), c.xml.size() - 4) << c.name << ": the end tag was read";
    }
    UTXMLDeInit(&rd);
    EXPECT_EQ(HeapTestLive(), live) << c.name;
  }
}

TEST(XmlHostile, StrayEndTagsAndManyUnclosedElements) {
  // Many open elements and many end tags that close nothing: bounded work.
  std::string xml = Repeat("<u>", 16000) + Repeat("</nope>", 200000) + Repeat("</u>", 16000);
  Outcome o = ReadAll(xml);
  EXPECT_EQ(o.status, kFutXmlEnd);
  EXPECT_EQ(o.tags, 16000u + 200000u + 16000u);
  // One end tag closing thousands of unclosed elements at once.
  Outcome p = ReadAll("<r>" + Repeat("<br>", 15000) + "</r><r/>");
  EXPECT_EQ(p.status, kFutXmlEnd);
}

// Reads a part as the heap-failure walk does: every tag, a bookmark taken
// after each read (mark < 0) or after read number mark, restored at the end.
void ReadWithBookmark(const std::string& part, int mark, uint32_t* init) {
  MemStream ms(part);
  UTXMLREADER rd{};
  *init = UTXMLInit(&rd, ms.handle());
  if (*init == 0) {
    UTXMLAddTagMap(&rd, "u", 1, 1, nullptr, 0);
    UTXMLBOOKMARK m;
    for (int i = 0; i < 2000; ++i) {
      O12TagRecord t;
      uint32_t r = UTXMLReadNextTag(&rd, &t, nullptr);
      if (mark < 0 || i == mark) UTXMLGetStateInfo(&rd, &m);
      if (r != 0 && r != kFutXmlText) break;
    }
    UTXMLRestoreStateInfo(&rd, &m);
  }
  HeapTestFailAt(0);
  UTXMLDeInit(&rd);
}

TEST(XmlHostile, OutOfMemoryAtEveryAllocation) {
  std::string xml = "<a xmlns='u' xmlns:p='v' p:x='1'><b>t&amp;</b>" + Repeat("<c/>", 50) + "</a>";
  for (uint64_t k = 1; k < 40; ++k) {
    int64_t live = HeapTestLive();
    HeapTestFailAt(k);
    uint32_t s = 0;
    ReadWithBookmark(xml, -1, &s);
    if (s != 0) { EXPECT_EQ(s, kFutNoMemory); }
    EXPECT_EQ(HeapTestLive(), live) << k;
  }
  // Enough declarations in scope for the reader to index them (and to grow
  // the index), with a bookmark restored inside them: every allocation of a
  // clean read fails in turn.
  std::string many = "<a xmlns='u' xmlns:p='v'>";
  for (int i = 0; i < 300; ++i) many += "<p:e xmlns:p='v' xmlns:q" + std::to_string(i) + "='w' p:x='1'>";
  for (int i = 0; i < 300; ++i) many += "</p:e>";
  many += "</a>";
  const uint64_t before = HeapTestCount();
  uint32_t s = 0;
  ReadWithBookmark(many, 400, &s);
  ASSERT_EQ(s, 0u);
  const uint64_t allocations = HeapTestCount() - before;
  for (uint64_t k = 1; k <= allocations + 1; ++k) {
    int64_t live = HeapTestLive();
    HeapTestFailAt(k);
    ReadWithBookmark(many, 400, &s);
    if (s != 0) { EXPECT_EQ(s, kFutNoMemory); }
    EXPECT_EQ(HeapTestLive(), live) << k;
  }
}

}  // namespace
