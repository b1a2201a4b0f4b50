// name_cache_test.cpp: the reader keeps decoded names and their namespace
// resolution across reads. These fixtures change what a cached name means
// (prefixes declared again, maps registered late, restores to another scope)
// or overflow the cache, and check every name, namespace and id.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "canon.h"
#include "heap.h"
#include "mem_stream.h"
#include "xml_internal.h"
#include "zavut_xml.h"

using xmltest::Canonicalize;
using xmltest::MemStream;

namespace {

std::string U8(const char16_t* s) {
  std::string out;
  for (size_t i = 0; s && s[i]; ++i) out += s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
  return out;
}

const UTXMLMAPENTRY kMain[] = {{1, "b"}, {2, "r"}, {3, "x"}};
const UTXMLMAPENTRY kOther[] = {{11, "b"}, {13, "x"}};

struct Reader {
  MemStream ms;
  UTXMLREADER rd{};
  explicit Reader(const std::string& s) : ms(s) { EXPECT_EQ(UTXMLInit(&rd, ms.handle()), 0u); }
  ~Reader() { UTXMLDeInit(&rd); }
  void Maps() {
    UTXMLAddTagMap(&rd, "urn:main", 0x90000, 0x90000, kMain, 3);
    UTXMLAddTagMap(&rd, "urn:other", 0xd0000, 0xa0000, kOther, 2);
  }
  // One read: "S local/identity/id attrs", "E local/identity/id", "T" or
  // the status; attributes as " name@group=value".
  std::string Step() {
    O12TagRecord t;
    const char16_t* l;
    uint32_t s = UTXMLReadNextTag(&rd, &t, &l);
    if (s == kFutXmlText) return "T";
    if (s) return "status " + std::to_string(s);
    char head[64];
    snprintf(head, sizeof head, "/%x/%u", t.identity, t.id);
    std::string out = (t.flags & kO12TagEnd ? "E " : "S ") + U8(l) + head;
    uint32_t g;
    const char16_t *n, *v;
    uint32_t a;
    while ((a = UTXMLGetNextAttribute(&rd, &g, &n, &v, nullptr, nullptr)) == 0)
      out += " " + U8(n) + "@" + std::to_string(g >> 16) + "=" + U8(v);
    if (a != kFutXmlTag) out += " !" + std::to_string(a);
    return out;
  }
  std::string Steps(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += Step() + ";";
    return out;
  }
};

TEST(XmlNameCache, ResolutionFollowsTheScope) {
  struct Case {
    const char* name;
    const char* xml;
    const char* events;
  } cases[] = {
      {"prefix declared again inside",
       "<p:r xmlns:p='u'><p:b p:k='1'/><p:n xmlns:p='v'><p:b p:k='2'/></p:n><p:b p:k='3'/></p:r>",
       "S u|r\nS u|b u|k=1\nE u|b\nS v|n\nS v|b v|k=2\nE v|b\nE v|n\nS u|b u|k=3\nE u|b\nE u|r\n"},
      {"default namespace declared again and undeclared",
       "<r xmlns='u'><b/><n xmlns='v'><b/><m xmlns=''><b/></m></n><b/></r>",
       "S u|r\nS u|b\nE u|b\nS v|n\nS v|b\nE v|b\nS m\nS b\nE b\nE m\nE v|n\nS u|b\nE u|b\nE u|r\n"},
      {"declaration on a self-closing element ends with it",
       "<p:r xmlns:p='u'><p:b xmlns:p='v'/><p:b/></p:r>",
       "S u|r\nS v|b\nE v|b\nS u|b\nE u|b\nE u|r\n"},
      {"unclosed element with a declaration closed by its parent",
       "<p:r xmlns:p='u'><q><p:b xmlns:p='v'><p:x/></q><p:x/></p:r>",
       "S u|r\nS q\nS v|b\nS v|x\nE v|x\nE q\nS u|x\nE u|x\nE u|r\n"},
      {"prefix unbound then bound", "<r><p:b/><s xmlns:p='u'><p:b/></s><p:b/></r>",
       "S r\nS b\nE b\nS s\nS u|b\nE u|b\nE s\nS b\nE b\nE r\n"},
      {"names differing in the last byte around 8 and 16 bytes",
       "<r><abcdefgA/><abcdefgB/><abcdefghA/><abcdefghB/><abcdefghijklmnoA/><abcdefghijklmnoB/>"
       "<abcdefghijklmnopA/><abcdefghijklmnopB/><abcdefghijklmnopqrstuvwxyzA/>"
       "<abcdefghijklmnopqrstuvwxyzB/></r>",
       "S r\nS abcdefgA\nE abcdefgA\nS abcdefgB\nE abcdefgB\nS abcdefghA\nE abcdefghA\n"
       "S abcdefghB\nE abcdefghB\nS abcdefghijklmnoA\nE abcdefghijklmnoA\nS abcdefghijklmnoB\n"
       "E abcdefghijklmnoB\nS abcdefghijklmnopA\nE abcdefghijklmnopA\nS abcdefghijklmnopB\n"
       "E abcdefghijklmnopB\nS abcdefghijklmnopqrstuvwxyzA\nE abcdefghijklmnopqrstuvwxyzA\n"
       "S abcdefghijklmnopqrstuvwxyzB\nE abcdefghijklmnopqrstuvwxyzB\nE r\n"},
      {"text with tabs, line ends and a control", "<a>x\ty\nz\r\n\x01w</a>",
       "S a\nT x\\ty\\nz\\n\x01w\nE a\n"},
  };
  for (const Case& c : cases) {
    auto r = Canonicalize(c.xml);
    EXPECT_EQ(r.events, c.events) << c.name;
    EXPECT_EQ(r.status, kFutXmlEnd) << c.name;
  }
}

TEST(XmlNameCache, IdsFollowMapsRegisteredDuringTheRead) {
  Reader r("<p:r xmlns:p='urn:main'><p:b/><p:x/><n xmlns:p='urn:other'><p:b/><p:x/></n>"
           "<p:b/><q:b xmlns:q='urn:other'/><p:b/></p:r>");
  r.Maps();
  EXPECT_EQ(r.Steps(7), "S r/90000/2;S b/90000/1;E b/90000/1;S x/90000/3;E x/90000/3;S n/0/0;S b/d0000/11;");
  // The other namespace loses its map's rows: the same names now have id 0
  // (the pending end of the empty element repeats its start tag's record).
  UTXMLAddTagMap(&r.rd, "urn:other", 0xd0000, 0xa0000, kOther, 0);
  EXPECT_EQ(r.Steps(4), "E b/d0000/11;S x/d0000/0;E x/d0000/0;E n/0/0;");
  // A new map for the main namespace, then the old one back.
  static const UTXMLMAPENTRY kMain2[] = {{21, "b"}};
  UTXMLAddTagMap(&r.rd, "urn:main", 0x50000, 0x50000, kMain2, 1);
  EXPECT_EQ(r.Steps(2), "S b/50000/21;E b/50000/21;");
  UTXMLAddTagMap(&r.rd, "urn:main", 0x90000, 0x90000, kMain, 3);
  EXPECT_EQ(r.Steps(5), "S b/d0000/0;E b/d0000/0;S b/90000/1;E b/90000/1;E r/90000/2;");
}

// The same names met in scopes that give them another map, no map or the
// same map again: each tag's whole record (identity, id, group, end flag)
// is its scope's, however the name's earlier records were found.
TEST(XmlNameCache, RecordsFollowEachScopeOfAName) {
  struct Case {
    const char* name;
    const char* xml;
    const char* tags;
  } cases[] = {
      {"a prefix bound to each map in turn, to no map, then back",
       "<p:b xmlns:p='urn:main'><p:b xmlns:p='urn:other'><p:b xmlns:p='urn:none'>"
       "<p:b xmlns:p='urn:main'/></p:b></p:b></p:b>",
       "S b 90000/1/9 S b d0000/11/a S b 0/0/0 S b 90000/1/9 E b 90000/1/9 E b 0/0/0 "
       "E b d0000/11/a E b 90000/1/9 "},
      {"unbound, then bound inside, then unbound again",
       "<r xmlns='urn:main'><p:x/><s xmlns:p='urn:main'><p:x/></s><p:x/></r>",
       "S r 90000/2/9 S x 0/0/0 E x 0/0/0 S s 90000/0/9 S x 90000/3/9 E x 90000/3/9 "
       "E s 90000/0/9 S x 0/0/0 E x 0/0/0 E r 90000/2/9 "},
      {"new scopes that keep the map of the name",
       "<p:r xmlns:p='urn:main'><p:x/><p:b xmlns:q='urn:other'><p:x/><q:x/>"
       "<p:x xmlns:p='urn:main'/></p:b><p:x/></p:r>",
       "S r 90000/2/9 S x 90000/3/9 E x 90000/3/9 S b 90000/1/9 S x 90000/3/9 E x 90000/3/9 "
       "S x d0000/13/a E x d0000/13/a S x 90000/3/9 E x 90000/3/9 E b 90000/1/9 "
       "S x 90000/3/9 E x 90000/3/9 E r 90000/2/9 "},
      {"the default namespace declared again and undeclared",
       "<x xmlns='urn:main'><x xmlns='urn:other'><x xmlns=''/><b/></x><b/></x>",
       "S x 90000/3/9 S x d0000/13/a S x 0/0/0 E x 0/0/0 S b d0000/11/a E b d0000/11/a "
       "E x d0000/13/a S b 90000/1/9 E b 90000/1/9 E x 90000/3/9 "},
      {"end tags that close unclosed elements, in the scope they close",
       "<p:r xmlns:p='urn:main'><p:b xmlns:p='urn:other'><p:x></p:b><p:x/></p:r>",
       "S r 90000/2/9 S b d0000/11/a S x d0000/13/a E b d0000/11/a S x 90000/3/9 "
       "E x 90000/3/9 E r 90000/2/9 "},
  };
  for (const Case& c : cases) {
    Reader r(c.xml);
    r.Maps();
    std::string got;
    O12TagRecord t;
    const char16_t* l;
    uint32_t s;
    while ((s = UTXMLReadNextTag(&r.rd, &t, &l)) == 0) {
      char rec[64];
      snprintf(rec, sizeof rec, " %x/%u/%x ", t.identity, t.id, t.group >> 16);
      got += (t.flags & kO12TagEnd ? "E " : "S ") + U8(l) + rec;
    }
    EXPECT_EQ(s, kFutXmlEnd) << c.name;
    EXPECT_EQ(got, c.tags) << c.name;
  }
}

TEST(XmlNameCache, BookmarksRestoreTheScopeNotTheCache) {
  const std::string doc =
      "<p:r xmlns:p='urn:main'><p:b p:k='1'/><p:n xmlns:p='urn:other'><p:b p:k='2'/>"
      "<p:x/></p:n><p:b p:k='3'/></p:r>";
  Reader r(doc);
  r.Maps();
  EXPECT_EQ(r.Step(), "S r/90000/2");
  UTXMLBOOKMARK outer;
  ASSERT_EQ(UTXMLGetStateInfo(&r.rd, &outer), 0u);
  EXPECT_EQ(r.Steps(4), "S b/90000/1 k@9=1;E b/90000/1;S n/d0000/0;S b/d0000/11 k@10=2;");
  UTXMLBOOKMARK inner;
  ASSERT_EQ(UTXMLGetStateInfo(&r.rd, &inner), 0u);
  for (int round = 0; round < 3; ++round) {
    // Back into the outer scope while the cache holds the inner one's
    // results for the same names, and forward again.
    ASSERT_EQ(UTXMLRestoreStateInfo(&r.rd, &outer), 0u);
    EXPECT_EQ(r.Steps(2), "S b/90000/1 k@9=1;E b/90000/1;");
    ASSERT_EQ(UTXMLRestoreStateInfoEx(&r.rd, &inner), 0u);
    EXPECT_EQ(r.Steps(5), "S b/d0000/11 k@10=2;E b/d0000/11;S x/d0000/13;E x/d0000/13;E n/d0000/0;");
    EXPECT_EQ(r.Step(), "S b/90000/1 k@9=3");
  }
  // Onto a second reader whose cache has seen the whole part.
  Reader second(doc);
  second.Maps();
  for (int i = 0; i < 12; ++i) second.Step();
  ASSERT_EQ(UTXMLRestoreStateInfoEx(&second.rd, &inner), 0u);
  EXPECT_EQ(second.Steps(2), "S b/d0000/11 k@10=2;E b/d0000/11;");
  ASSERT_EQ(UTXMLRestoreStateInfo(&second.rd, &outer), 0u);
  EXPECT_EQ(second.Steps(2), "S b/90000/1 k@9=1;E b/90000/1;");
}

TEST(XmlNameCache, WithoutTheCacheTheStreamIsTheSame) {
  // Each allocation of the reading fails in turn; where the reading still
  // ends well (the cache's own allocation failed, and the reader went on
  // decoding names per read) the stream is the one read with memory.
  const std::string doc =
      "<p:r xmlns:p='urn:main'><p:b p:k='1' z='2'/><p:n xmlns:p='urn:other'><p:b p:x='3'/>"
      "<p:x>t</p:x></p:n><p:b/><q:b xmlns:q='urn:main'/></p:r>";
  auto readAll = [&](uint64_t failAt, std::string* out, uint64_t* heap) {
    Reader r(doc);
    r.Maps();
    HeapTestFailAt(failAt);
    std::string s;
    for (int i = 0; i < 40; ++i) {
      std::string step = r.Step();
      s += step + ";";
      if (step.rfind("status", 0) == 0) break;
    }
    HeapTestFailAt(0);
    *out = s;
    *heap = zavxml::HeapBytes(&r.rd);
    return s.find('!') == std::string::npos && s.find("status 65435;") != std::string::npos;
  };
  std::string want;
  uint64_t heap;
  ASSERT_TRUE(readAll(0, &want, &heap));
  const uint64_t withCache = heap;
  int uncached = 0;
  for (uint64_t k = 1; k < 30; ++k) {
    std::string got;
    if (!readAll(k, &got, &heap)) continue;
    EXPECT_EQ(got, want) << k;
    // The cache's block is missing: for a part this small it is sized to
    // some 12 KB, below the 32 KB of a string chunk.
    if (heap + 8192 < withCache && heap + 32768 > withCache) ++uncached;
  }
  EXPECT_GT(uncached, 0);
}

std::string LongName(const char* head, int i) {
  std::string s = head + std::to_string(i);
  s.resize(100, 'q');
  return s + std::to_string(i % 10);
}

TEST(XmlNameCache, ManyLongDistinctNamesOverflowTheCache) {
  // Far more names than the cache holds: 3000 elements of distinct 101-byte
  // names, then self-closing tags of 700 prefixed attributes each, in one
  // tag more names than the cache's arena takes.
  std::string doc = "<p:r xmlns:p='urn:main'>";
  for (int i = 0; i < 3000; ++i) doc += "<" + LongName("e", i) + "/>";
  for (int t = 0; t < 3; ++t) {
    doc += "<p:b";
    for (int i = 0; i < 700; ++i) doc += " p:" + LongName("a", i + t * 350) + "='" + std::to_string(i) + "'";
    doc += "/>";
  }
  doc += "</p:r>";
  Reader r(doc);
  r.Maps();
  EXPECT_EQ(r.Step(), "S r/90000/2");
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(r.Step(), "S " + LongName("e", i) + "/0/0");
    ASSERT_EQ(r.Step(), "E " + LongName("e", i) + "/0/0");
  }
  for (int t = 0; t < 3; ++t) {
    O12TagRecord tag;
    const char16_t* local;
    ASSERT_EQ(UTXMLReadNextTag(&r.rd, &tag, &local), 0u);
    EXPECT_EQ(U8(local), "b");
    // Every name and value stays valid until the next read, the first ones
    // too after the arena ran full.
    std::vector<const char16_t*> names, values;
    uint32_t g;
    const char16_t *n, *v;
    while (UTXMLGetNextAttribute(&r.rd, &g, &n, &v, nullptr, nullptr) == 0) {
      EXPECT_EQ(g, 0x90000u);
      names.push_back(n);
      values.push_back(v);
    }
    ASSERT_EQ(names.size(), 700u);
    for (int i = 0; i < 700; ++i) {
      ASSERT_EQ(U8(names[i]), LongName("a", i + t * 350)) << t << " " << i;
      ASSERT_EQ(U8(values[i]), std::to_string(i));
    }
    EXPECT_EQ(U8(local), "b");
    ASSERT_EQ(UTXMLReadNextTag(&r.rd, &tag, &local), 0u);
    EXPECT_EQ(tag.flags, kO12TagEnd);
    EXPECT_EQ(tag.id, 1u);
    EXPECT_EQ(U8(local), "b");
  }
  EXPECT_EQ(r.Steps(2), "E r/90000/2;status 65435;");
  // The cache is bounded: far below the part's size on top of it.
  EXPECT_LT(zavxml::HeapBytes(&r.rd), doc.size() + 512 * 1024);
}

TEST(XmlNameCache, NamesWithNulAndNamesCutByTheEnd) {
  {
    const std::string doc("<a\0b k\0='1'/><a\0b/>", 20);
    Reader r(doc);
    for (int k = 0; k < 2; ++k) {
      O12TagRecord t;
      const char16_t* l;
      ASSERT_EQ(UTXMLReadNextTag(&r.rd, &t, &l), 0u);
      EXPECT_TRUE(l[0] == u'a' && l[1] == 0 && l[2] == u'b' && l[3] == 0) << k;
      const char16_t *n, *v;
      if (k == 0) {
        ASSERT_EQ(UTXMLGetNextAttribute(&r.rd, nullptr, &n, &v, nullptr, nullptr), 0u);
        EXPECT_TRUE(n[0] == u'k' && n[1] == 0 && n[2] == 0);
        EXPECT_EQ(U8(v), "1");
      }
      ASSERT_EQ(UTXMLReadNextTag(&r.rd, &t, &l), 0u);
      EXPECT_EQ(t.flags, kO12TagEnd);
      EXPECT_TRUE(l[0] == u'a' && l[1] == 0 && l[2] == u'b') << k;
    }
  }
  const char* cut[] = {"<a", "<abcdefghijklmnopqrstu", "<a b", "<a bcdefghijklmnopqrstuvw", "<a b='1"};
  for (const char* c : cut) {
    Reader r(c);
    O12TagRecord t;
    EXPECT_EQ(UTXMLReadNextTag(&r.rd, &t, nullptr), kUTXMLErrSyntax) << c;
  }
  Reader end("<a></abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(end.Steps(2), "S a/0/0;status 65433;");
}

TEST(XmlNameCache, ShortNamesSharingSlotsKeepTheirIdsAndAttributes) {
  // Some 700 short names of elements and attributes (more than half the
  // cache's slots), met again and again in a varying order, so that names
  // keep taking each other's slots. Every element's local name and id and
  // every lookup by name, present or absent, prefixed or not, is checked.
  const int kElems = 600, kAttrs = 40;
  std::vector<std::string> rowNames;
  for (int i = 0; i < kElems; i += 3) rowNames.push_back("e" + std::to_string(i));
  std::sort(rowNames.begin(), rowNames.end());
  std::vector<UTXMLMAPENTRY> rows;
  for (size_t i = 0; i < rowNames.size(); ++i) rows.push_back({100 + i, rowNames[i].c_str()});
  auto idOf = [&](const std::string& local) -> uint32_t {
    auto it = std::lower_bound(rowNames.begin(), rowNames.end(), local);
    return it != rowNames.end() && *it == local ? 100 + static_cast<uint32_t>(it - rowNames.begin()) : 0;
  };
  struct Tag {
    int elem, plain, prefixed;  // the attribute names kA and q:kB
    bool child;
  };
  std::vector<Tag> tags;
  uint32_t seed = 7;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % n);
  };
  for (int i = 0; i < 4 * kElems; ++i)
    tags.push_back({next(kElems), next(kAttrs), next(kAttrs), next(4) == 0});
  std::string doc = "<p:r xmlns:p='urn:main' xmlns:q='urn:other'>";
  for (size_t i = 0; i < tags.size(); ++i) {
    const Tag& t = tags[i];
    const std::string name = "p:e" + std::to_string(t.elem);
    doc += "<" + name + " k" + std::to_string(t.plain) + "='" + std::to_string(i) + "' q:k" +
           std::to_string(t.prefixed) + "='q" + std::to_string(i) + "'";
    doc += t.child ? "><p:e" + std::to_string(t.elem / 2) + "/></" + name + ">" : "/>";
  }
  doc += "</p:r>";
  Reader r(doc);
  UTXMLAddTagMap(&r.rd, "urn:main", 0x90000, 0x90000, rows.data(), static_cast<uint16_t>(rows.size()));
  UTXMLAddTagMap(&r.rd, "urn:other", 0xd0000, 0xa0000, kOther, 2);
  O12TagRecord tag;
  const char16_t* local;
  ASSERT_EQ(UTXMLReadNextTag(&r.rd, &tag, &local), 0u);
  auto expectTag = [&](const std::string& want, bool end, const std::string& where) {
    ASSERT_EQ(UTXMLReadNextTag(&r.rd, &tag, &local), 0u) << where;
    EXPECT_EQ(U8(local), want) << where;
    EXPECT_EQ(tag.id, idOf(want)) << where;
    EXPECT_EQ(tag.identity, 0x90000u) << where;
    EXPECT_EQ(tag.flags, end ? kO12TagEnd : 0u) << where;
  };
  for (size_t i = 0; i < tags.size(); ++i) {
    const Tag& t = tags[i];
    const std::string where = std::to_string(i), name = "e" + std::to_string(t.elem);
    expectTag(name, false, where);
    for (int k = 0; k < kAttrs; ++k) {
      const std::string a = "k" + std::to_string(k);
      const char16_t* v = nullptr;
      uint32_t len = 0;
      // Unprefixed names are in the element's group, prefixed ones in q's.
      uint32_t s = UTXMLGetAttribute(&r.rd, 0x90000, a.c_str(), &v, &len);
      if (k == t.plain) {
        ASSERT_EQ(s, 0u) << where << " " << a;
        EXPECT_EQ(U8(v), where);
        EXPECT_EQ(len, where.size() + 1);
      } else {
        EXPECT_EQ(s, kFutNotFound) << where << " " << a;
      }
      s = UTXMLGetAttribute(&r.rd, 0xa0000, a.c_str(), &v, nullptr);
      if (k == t.prefixed) {
        ASSERT_EQ(s, 0u) << where << " q:" << a;
        EXPECT_EQ(U8(v), "q" + where);
      } else {
        EXPECT_EQ(s, kFutNotFound) << where << " q:" << a;
      }
    }
    // Neither the qualified name nor a longer or shorter one is found.
    EXPECT_EQ(UTXMLGetAttribute(&r.rd, 0xa0000, ("q:k" + std::to_string(t.prefixed)).c_str(), nullptr,
                                nullptr),
              kFutNotFound);
    EXPECT_EQ(UTXMLGetAttribute(&r.rd, 0x90000, ("k" + std::to_string(t.plain) + "0").c_str(), nullptr,
                                nullptr),
              kFutNotFound);
    EXPECT_EQ(UTXMLGetAttribute(&r.rd, 0x90000, "k", nullptr, nullptr), kFutNotFound);
    if (t.child) {
      const std::string child = "e" + std::to_string(t.elem / 2);
      expectTag(child, false, where);
      expectTag(child, true, where);
    }
    expectTag(name, true, where);
  }
  EXPECT_EQ(r.Steps(2), "E r/90000/0;status 65435;");
}

// A part that declares namespaces on element after element, so that
// hundreds of declarations are in scope: prefixes shadowed at every level,
// the default namespace declared and undeclared, self-closing elements with
// declarations of their own, end tags resolved in the scope they close.
// Every name resolves as the scope says (a model of it below), at depths
// below and above the point where the reader indexes its declarations; a
// bookmark deep inside restores the same resolution.
TEST(XmlNameCache, ManyDeclarationsInScopeResolveByTheirScope) {
  for (int depth : {20, 40, 200, 700}) {
    std::vector<std::map<std::string, std::string>> scope(1);
    scope[0] = {{"r", "urn:root"}, {"", "urn:def0"}};
    auto uriOf = [&](const std::string& prefix) {
      for (auto it = scope.rbegin(); it != scope.rend(); ++it)
        if (it->count(prefix)) return it->at(prefix);
      return std::string("?");
    };
    auto name = [&](const std::string& prefix, const std::string& local) {
      const std::string u = uriOf(prefix);
      return (u.empty() ? "" : u + "|") + local;
    };
    std::string doc = "<r:root xmlns:r='urn:root' xmlns='urn:def0'>", want = "S urn:root|root\n";
    std::vector<std::string> ends;
    for (int i = 1; i <= depth; ++i) {
      const std::string n = std::to_string(i), p = "p" + std::to_string(i % 3);
      // The URIs the bookmark's reader has maps for, so that its groups
      // show which declaration each name took.
      const std::string qUri = i % 4 < 2 ? "urn:other" : "urn:main";
      std::map<std::string, std::string> decl = {{p, i % 2 ? "urn:other" : "urn:main"}, {"q" + n, qUri}};
      std::string decls = " xmlns:" + p + "='" + decl[p] + "' xmlns:q" + n + "='" + qUri + "'";
      if (i % 7 == 0) decls += " xmlns='urn:def" + n + "'", decl[""] = "urn:def" + n;
      if (i % 11 == 0) decls += " xmlns=''", decl[""] = "";
      scope.push_back(decl);
      const std::string older = i > 1 ? "q" + std::to_string(i / 2) : "r";
      doc += "<" + p + ":e" + n + decls + " r:a='1' " + older + ":b='2' c='3'>";
      want += "S " + name(p, "e" + n) + " urn:root|a=1 " + name(older, "b") + "=2 c=3\n";
      if (i % 5 == 0) {
        // Its own p0 for itself only; the sibling after it sees the outer one.
        doc += "<p0:s xmlns:p0='urn:self" + n + "' p0:w='4'/><p0:t/><u" + n + "/>";
        want += "S urn:self" + n + "|s urn:self" + n + "|w=4\nE urn:self" + n + "|s\n";
        want += "S " + name("p0", "t") + "\nE " + name("p0", "t") + "\n";
        want += "S " + name("", "u" + n) + "\nE " + name("", "u" + n) + "\n";
      }
      ends.push_back("E " + name(p, "e" + n) + "\n");
    }
    std::string closing;
    for (int i = depth; i >= 1; --i) closing += "</p" + std::to_string(i % 3) + ":e" + std::to_string(i) + ">";
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) want += *it;
    doc += closing + "</r:root>";
    want += "E urn:root|root\n";
    const xmltest::CanonResult got = Canonicalize(doc);
    EXPECT_EQ(got.status, static_cast<uint32_t>(kFutXmlEnd)) << depth;
    EXPECT_EQ(got.events, want) << depth;

    // A bookmark at two thirds of the depth, read on to the end, restored.
    Reader r(doc);
    r.Maps();
    UTXMLAddTagMap(&r.rd, "urn:root", 0xe0000, 0xb0000, kOther, 2);
    int starts = 0;
    while (starts < depth * 2 / 3) starts += r.Step()[0] == 'S';
    UTXMLBOOKMARK mark;
    ASSERT_EQ(UTXMLGetStateInfo(&r.rd, &mark), 0u);
    const std::string first = r.Steps(depth);
    r.Steps(4 * depth);
    ASSERT_EQ(UTXMLRestoreStateInfo(&r.rd, &mark), 0u) << depth;
    EXPECT_EQ(r.Steps(depth), first) << depth;
  }
}

}  // namespace
