// The ZIP view and its members over archives built in code: stored and
// deflated members, data descriptors, ZIP64, lookup by name (exact, then
// ignoring ASCII case), members in interleaved pieces, seeking inside
// members, and the member path and byte range information.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>

#include "heap.h"
#include "io_util.h"
#include "zip_fixture.h"

using iotest::Handle;
using iotest::Low;
using iotest::OpenMember;
using iotest::OpenPieces;
using iotest::OpenView;
using iotest::ReadAll;
using iotest::ReadMember;
using ziptest::Bytes;
using ziptest::Member;
using ziptest::Writer;

namespace {

std::string Text(size_t n, uint32_t seed) {
  // Compressible but not trivial: words drawn at random.
  static const char* kWords[] = {"<w:p>", "<w:r>", "<w:t>", "text ", "</w:t>", "</w:r>", "</w:p>", "zav ", "\n"};
  std::mt19937 rng(seed);
  std::string s;
  while (s.size() < n) s += kWords[rng() % 9];
  s.resize(n);
  return s;
}

std::string Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = (char)rng();
  return s;
}

// An archive in memory and its view.
struct Archive {
  Bytes bytes;
  Handle source, view;
  uint32_t Open() {
    uint32_t st = iotest::OpenMemory(bytes.data(), bytes.size(), &source);
    if (Low(st)) return st;
    return OpenView(source.get(), &view);
  }
};

TEST(IoZip, MemberKindsReadBack) {
  struct Case {
    const char* what;
    int method;
    bool descriptor, zip64;
    size_t size;
  } cases[] = {
      {"stored", 0, false, false, 3000},
      {"deflated", 8, false, false, 100000},
      {"deflated with data descriptor", 8, true, false, 70000},
      {"stored with data descriptor", 0, true, false, 10},
      {"deflated, ZIP64 extra fields", 8, false, true, 5000},
      {"stored, ZIP64 extra fields and descriptor", 0, true, true, 5000},
      {"empty deflated", 8, false, false, 0},
      {"empty stored", 0, false, false, 0},
  };
  for (bool force64 : {false, true}) {
    Writer w;
    std::vector<std::string> datas;
    for (size_t i = 0; i < std::size(cases); ++i) {
      Member m;
      m.name = "part" + std::to_string(i) + ".xml";
      m.data = i % 2 ? Noise(cases[i].size, (uint32_t)i) : Text(cases[i].size, (uint32_t)i);
      m.method = cases[i].method;
      m.descriptor = cases[i].descriptor;
      m.zip64 = cases[i].zip64;
      datas.push_back(m.data);
      w.Add(m);
    }
    Archive a;
    a.bytes = w.Build(force64, force64 ? "a comment" : "");
    ASSERT_EQ(0, Low(a.Open()));
    uint32_t count = 0;
    ASSERT_EQ(0, Low(IOZipGetEntryCount(a.view.get(), &count)));
    ASSERT_EQ(std::size(cases), count);
    for (size_t i = 0; i < std::size(cases); ++i) {
      SCOPED_TRACE(std::string(cases[i].what) + (force64 ? " (ZIP64 end records)" : ""));
      std::string got;
      ASSERT_EQ(0, Low(ReadMember(a.view.get(), "part" + std::to_string(i) + ".xml", &got)));
      EXPECT_EQ(datas[i], got);
      char name[64];
      uint32_t length = 0;
      ASSERT_EQ(0, Low(IOZipGetEntryName(a.view.get(), (uint32_t)i, name, sizeof name, &length)));
      EXPECT_EQ("part" + std::to_string(i) + ".xml", std::string(name));
      EXPECT_EQ(strlen(name), length);
      Handle m;
      ASSERT_EQ(0, Low(iotest::OpenIndex(a.view.get(), (int64_t)i, &m)));
      ASSERT_EQ(0, Low(ReadAll(m.get(), &got, 777)));
      EXPECT_EQ(datas[i], got);
    }
  }
}

TEST(IoZip, LookupByNameAndIndex) {
  Writer w;
  w.Add("[Content_Types].xml", "types");
  w.Add("word/document.xml", "doc");
  w.Add("word/Document.xml", "DOC");  // exact match wins over the folded one
  w.Add("Word/Styles.XML", "styles");
  w.Add("dir/", "", 0);
  Archive a;
  a.bytes = w.Build();
  ASSERT_EQ(0, Low(a.Open()));
  struct Case {
    const char* path;
    uint32_t status;
    const char* want;
  } cases[] = {
      {"[Content_Types].xml", 0, "types"},
      {"[content_types].XML", 0, "types"},
      {"word/document.xml", 0, "doc"},
      {"word/Document.xml", 0, "DOC"},
      {"WORD/DOCUMENT.XML", 0, "doc"},  // first in directory order among folded matches
      {"word/styles.xml", 0, "styles"},
      {"dir/", 0, ""},
      {"word/styles.xm", kIOErrNoSuchMember, nullptr},
      {"/word/styles.xml", kIOErrNoSuchMember, nullptr},
      {"", kIOErrNoSuchMember, nullptr},
      {"word", kIOErrNoSuchMember, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string got;
    uint32_t st = ReadMember(a.view.get(), c.path, &got);
    EXPECT_EQ(c.status, st);  // the whole answer: -5 is what callers test
    if (c.want) {
      EXPECT_EQ(c.want, got);
    }
  }
  Handle m;
  EXPECT_EQ(kIOErrArgument, Low(iotest::OpenIndex(a.view.get(), 5, &m)));
  EXPECT_EQ(kIOErrArgument, Low(iotest::OpenIndex(a.view.get(), -2, &m)));
  // A path that fills the field without a NUL is refused.
  IOSPECZIPNODEtag spec = iotest::Spec(a.view.get(), "");
  memset(spec.path, 'a', sizeof spec.path);
  HIOFILE out = nullptr;
  EXPECT_EQ(kIOErrArgument, Low(a.view->Open(a.view.get(), &out, kIOTypeZipMember, &spec, 0)));
  // Listing: out of range, truncation to the buffer.
  char small[5];
  uint32_t length = 0;
  ASSERT_EQ(0, Low(IOZipGetEntryName(a.view.get(), 1, small, sizeof small, &length)));
  EXPECT_STREQ("word", small);
  EXPECT_EQ(17u, length);
  EXPECT_EQ(kIOErrArgument, Low(IOZipGetEntryName(a.view.get(), 5, small, sizeof small, &length)));
  uint32_t count;
  EXPECT_EQ(kIOErrArgument, Low(IOZipGetEntryCount(a.source.get(), &count)));  // not a view
  uint32_t zero = 0;
  EXPECT_EQ(0, Low(IOSetInfo(a.view.get(), 39, 2, &zero)));
}

TEST(IoZip, Pieces) {
  std::string p0 = Text(40000, 1), p1 = Noise(3000, 2), p2 = Text(70000, 3);
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> members;
    uint32_t status;  // of IOOpen type 47 for "doc.xml"
    std::string want;
  } cases[] = {
      {"three pieces",
       {{"doc.xml/[0].piece", p0}, {"doc.xml/[1].piece", p1}, {"doc.xml/[2].last.piece", p2}},
       0, p0 + p1 + p2},
      {"out of order, mixed case, wide numbers",
       {{"Doc.XML/[002].Last.Piece", p2}, {"doc.xml/[0].piece", p0}, {"DOC.xml/[01].PIECE", p1}},
       0, p0 + p1 + p2},
      {"a single last piece", {{"doc.xml/[0].last.piece", p1}}, 0, p1},
      {"an empty piece between", {{"doc.xml/[0].piece", p0}, {"doc.xml/[1].piece", ""}, {"doc.xml/[2].last.piece", p1}},
       0, p0 + p1},
      {"a gap", {{"doc.xml/[0].piece", p0}, {"doc.xml/[2].last.piece", p1}}, kIOErrZipPieces, ""},
      {"no last piece", {{"doc.xml/[0].piece", p0}, {"doc.xml/[1].piece", p1}}, kIOErrZipPieces, ""},
      {"last before the end", {{"doc.xml/[0].last.piece", p0}, {"doc.xml/[1].piece", p1}}, kIOErrZipPieces, ""},
      {"two last pieces", {{"doc.xml/[0].piece", p0}, {"doc.xml/[1].last.piece", p1}, {"doc.xml/[2].last.piece", p2}},
       kIOErrZipPieces, ""},
      {"a number twice", {{"doc.xml/[0].piece", p0}, {"doc.xml/[00].piece", p1}, {"doc.xml/[1].last.piece", p2}},
       kIOErrZipPieces, ""},
      {"not pieces: other names under the folder",
       {{"doc.xml/[0]piece", p0}, {"doc.xml/[x].piece", p1}, {"doc.xml/[].last.piece", p1}, {"doc.xml/a/[0].last.piece", p2}},
       kIOErrNoSuchMember, ""},
      {"a plain member", {{"doc.xml", p1}}, 0, p1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Writer w;
    int method = 0;
    for (const auto& [name, data] : c.members) w.Add(name, data, (method++ % 2) ? 0 : 8);
    Archive a;
    a.bytes = w.Build();
    ASSERT_EQ(0, Low(a.Open()));
    Handle m;
    EXPECT_EQ(c.status, OpenPieces(a.view.get(), "doc.xml", &m));
    if (c.status) {
      EXPECT_FALSE(m);
      continue;
    }
    std::string got;
    ASSERT_EQ(0, Low(ReadAll(m.get(), &got, 4096)));
    EXPECT_EQ(c.want, got);
    char path[kIOMaxPath];
    ASSERT_EQ(0, Low(m->GetInfo(m.get(), kIOInfoMemberPath, path)));
    EXPECT_STREQ("doc.xml", path);
    // Type 40 names no member "doc.xml" when it is kept in pieces.
    if (c.members.size() > 1) {
      Handle plain;
      EXPECT_EQ(kIOErrNoSuchMember, OpenMember(a.view.get(), "doc.xml", &plain));
      // Seeks across piece boundaries.
      IOByteRange range;
      EXPECT_NE(0, Low(m->GetInfo(m.get(), kIOInfoByteRange, &range)));
      std::mt19937 rng(4);
      for (int k = 0; k < 40; ++k) {
        uint64_t at = rng() % c.want.size();
        uint32_t n = rng() % 60000;
        ASSERT_EQ(0, Low(m->Seek(m.get(), kIOSeekStart, (int64_t)at)));
        std::string buf(n, '\0');
        uint32_t gotn = 0;
        ASSERT_EQ(0, Low(m->Read(m.get(), buf.data(), n, &gotn)));
        ASSERT_EQ(c.want.substr(at, n), buf.substr(0, gotn)) << at << " " << n;
      }
    }
  }
}

// Names are looked up in blocks of bytes (whole blocks, a last block that
// ends at the name's end, shorter names read from both ends): a name of any
// length is found with any one byte spelled the other way (case, '\' for
// '/'), and a name one byte off is not. Each member's folder holds pieces, so
// the folder lookup of type 47 runs at every length too.
TEST(IoZip, FoldedLookupsAtEveryLengthAndPosition) {
  const std::string kPattern = "abc/defgh/ijklmnopqrstuvwxyz0/12345/6789abcdefghijk";
  Writer w;
  std::vector<std::string> names;
  for (size_t n = 1; n <= 48; ++n) {
    names.push_back(kPattern.substr(0, n));
    w.Add(names.back(), "m" + std::to_string(n), n % 2 ? 0 : 8);
  }
  // One folder of pieces, found by its folded spellings.
  w.Add("Pieces/Doc/[0].piece", "p0", 0);
  w.Add("pieces\\doc/[1].last.piece", "p1", 0);
  Archive a;
  a.bytes = w.Build();
  ASSERT_EQ(0, Low(a.Open()));
  for (const std::string& name : names) {
    for (size_t k = 0; k < name.size(); ++k) {
      std::string v = name;
      v[k] = v[k] == '/' ? '\\' : (char)std::toupper((unsigned char)v[k]);
      std::string off = name;
      off[k] = off[k] == '/' ? '.' : off[k] == 'z' ? 'y' : (char)(off[k] + 1);
      SCOPED_TRACE(v);
      std::string got;
      if (v != name) {  // digits have no other case
        ASSERT_EQ(0, Low(ReadMember(a.view.get(), v, &got)));
        EXPECT_EQ("m" + std::to_string(name.size()), got);
      }
      if (std::find(names.begin(), names.end(), off) == names.end()) {
        EXPECT_EQ(kIOErrNoSuchMember, ReadMember(a.view.get(), off, &got)) << off;
      }
    }
  }
  for (const char* folder : {"pieces/doc", "PIECES\\DOC", "Pieces/doC"}) {
    SCOPED_TRACE(folder);
    Handle m;
    ASSERT_EQ(0, Low(OpenPieces(a.view.get(), folder, &m)));
    std::string got;
    ASSERT_EQ(0, Low(ReadAll(m.get(), &got)));
    EXPECT_EQ("p0p1", got);
  }
}

// Lookups answer as a scan of the directory would, over names that differ
// only in case and separators, exact duplicates, folders of pieces spelled
// several ways, and a directory whose order is not the order of the members
// in the file: type 40 the first exact match in directory order, else the
// first folded one; type 47 the pieces of the folder when there are any.
TEST(IoZip, LookupsAnswerAsADirectoryScan) {
  auto fold = [](std::string s) {
    for (char& c : s) c = c == '\\' ? '/' : (char)std::tolower((unsigned char)c);
    return s;
  };
  // The piece number and last flag of a name's rest after its folder.
  auto piece = [&](const std::string& rest, uint32_t* number, bool* last) {
    const std::string f = fold(rest);
    size_t close = f.find(']');
    if (f.size() < 3 || f[0] != '[' || close == std::string::npos || close == 1) return false;
    for (size_t k = 1; k < close; ++k)
      if (!std::isdigit((unsigned char)f[k])) return false;
    const std::string tail = f.substr(close + 1);
    if (tail != ".piece" && tail != ".last.piece") return false;
    *number = (uint32_t)std::stoul(f.substr(1, close - 1));
    *last = tail == ".last.piece";
    return true;
  };
  std::mt19937 rng(19);
  const char* kSegments[] = {"a", "A", "b", "B", "ab", "aB", "doc.xml", "Doc.XML"};
  const char* kPieces[] = {"[0].piece", "[1].last.piece", "[0].last.piece", "[1].PIECE", "[2].Last.Piece"};
  auto randomName = [&](bool pieces) {
    std::string n;
    const int depth = 1 + (int)(rng() % 3);
    for (int d = 0; d < depth; ++d) {
      if (d) n += rng() % 3 ? '/' : '\\';
      n += kSegments[rng() % 8];
    }
    if (pieces) n += std::string(rng() % 2 ? "/" : "\\") + kPieces[rng() % 5];
    return n;
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    Writer w;
    std::vector<std::string> names;
    const int count = 1 + (int)(rng() % 40);
    for (int i = 0; i < count; ++i) {
      names.push_back(rng() % 4 == 0 && !names.empty() ? names[rng() % names.size()] : randomName(rng() % 4 == 0));
      w.Add(names.back(), "m" + std::to_string(i), i % 2 ? 0 : 8);
    }
    Bytes z = w.Build();
    // The directory in a shuffled order: entry k is member order[k].
    std::vector<size_t> order(names.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    if (round % 2) std::shuffle(order.begin(), order.end(), rng);
    const ziptest::Layout& l = w.layout();
    Bytes shuffled(z.begin(), z.begin() + (long)l.cdOffset);
    for (size_t k : order) {
      const uint64_t to = k + 1 < order.size() ? l.central[k + 1] : l.cdOffset + l.cdSize;
      shuffled.insert(shuffled.end(), z.begin() + (long)l.central[k], z.begin() + (long)to);
    }
    shuffled.insert(shuffled.end(), z.begin() + (long)(l.cdOffset + l.cdSize), z.end());
    Archive a;
    a.bytes = shuffled;
    ASSERT_EQ(0, Low(a.Open()));

    auto find = [&](const std::string& q) -> int {
      for (size_t k = 0; k < order.size(); ++k)
        if (names[order[k]] == q) return (int)order[k];
      for (size_t k = 0; k < order.size(); ++k)
        if (fold(names[order[k]]) == fold(q)) return (int)order[k];
      return -1;
    };
    std::vector<std::string> queries;
    for (const std::string& n : names) {
      queries.push_back(n);
      std::string v = n;
      for (char& c : v) c = rng() % 2 ? (char)std::toupper((unsigned char)c) : c == '/' ? '\\' : c;
      queries.push_back(v);
      const size_t sep = n.find_last_of("/\\");
      if (sep != std::string::npos) queries.push_back(n.substr(0, sep));
    }
    for (int k = 0; k < 10; ++k) queries.push_back(randomName(false));
    for (const std::string& q : queries) {
      SCOPED_TRACE(q);
      const int plain = find(q);
      std::string got;
      uint32_t st = ReadMember(a.view.get(), q, &got);
      if (plain < 0) {
        EXPECT_EQ(kIOErrNoSuchMember, st);
      } else {
        ASSERT_EQ(0, Low(st));
        EXPECT_EQ("m" + std::to_string(plain), got);
      }
      // Type 47: the pieces directly in the folder q + "/", else the member.
      std::vector<std::pair<uint32_t, std::pair<bool, int>>> found;
      const std::string folder = fold(q) + "/";
      for (size_t k = 0; k < order.size(); ++k) {
        const std::string& n = names[order[k]];
        uint32_t number;
        bool last;
        if (fold(n).compare(0, folder.size(), folder) == 0 && n.size() > folder.size() &&
            piece(n.substr(folder.size()), &number, &last))
          found.push_back({number, {last, (int)order[k]}});
      }
      std::sort(found.begin(), found.end());
      uint32_t want = 0;
      std::string wantData;
      if (found.empty()) {
        want = plain < 0 ? kIOErrNoSuchMember : 0;
        if (plain >= 0) wantData = "m" + std::to_string(plain);
      } else {
        for (size_t k = 0; k < found.size(); ++k) {
          if (found[k].first != k || found[k].second.first != (k + 1 == found.size())) want = kIOErrZipPieces;
          wantData += "m" + std::to_string(found[k].second.second);
        }
      }
      Handle m;
      st = OpenPieces(a.view.get(), q, &m);
      EXPECT_EQ(want, st);
      if (want == 0) {
        ASSERT_EQ(0, Low(ReadAll(m.get(), &got)));
        EXPECT_EQ(wantData, got);
      }
    }
  }
}

TEST(IoZip, SeekInsideMembers) {
  // A deflated member large enough for checkpoints, a small one and a
  // stored one, read at random places in both directions and compared with
  // the bytes written.
  std::string big = Text(5'000'000, 11) + Noise(300'000, 12) + Text(2'000'000, 13);
  std::string small = Text(50000, 14);
  Writer w;
  w.Add("big.xml", big, 8);
  w.Add("small.xml", small, 8);
  w.Add("stored.bin", big.substr(0, 100000), 0);
  Archive a;
  a.bytes = w.Build();
  ASSERT_EQ(0, Low(a.Open()));
  for (const auto& [name, want] : {std::pair<const char*, std::string>{"big.xml", big}, {"small.xml", small},
                                   {"stored.bin", big.substr(0, 100000)}}) {
    SCOPED_TRACE(name);
    Handle m;
    ASSERT_EQ(0, Low(OpenMember(a.view.get(), name, &m)));
    // A first pass to the end (records checkpoints), then random seeks.
    std::string all;
    ASSERT_EQ(0, Low(ReadAll(m.get(), &all, 10000)));
    ASSERT_EQ(want, all);
    std::mt19937 rng(5);
    for (int k = 0; k < 60; ++k) {
      uint64_t at = rng() % (want.size() + 10);
      uint32_t n = rng() % 100000;
      if (k % 3 == 0) {
        ASSERT_EQ(0, Low(m->Seek(m.get(), kIOSeekEnd, (int64_t)at - (int64_t)want.size())));
      } else {
        ASSERT_EQ(0, Low(m->Seek(m.get(), kIOSeekStart, (int64_t)at)));
      }
      std::string buf(n, '\0');
      uint32_t got = 0;
      ASSERT_EQ(0, Low(m->Read(m.get(), buf.data(), n, &got)));
      std::string expect = at < want.size() ? want.substr(at, n) : "";
      ASSERT_EQ(expect.size(), got) << at;
      ASSERT_TRUE(expect == buf.substr(0, got)) << "at " << at << " n " << n;
      uint64_t pos;
      ASSERT_EQ(0, Low(m->Tell(m.get(), &pos)));
      EXPECT_EQ(at + got, pos);
    }
    // Two members of one archive read in turns.
    Handle other;
    ASSERT_EQ(0, Low(OpenMember(a.view.get(), "small.xml", &other)));
    ASSERT_EQ(0, Low(m->Seek(m.get(), kIOSeekStart, 0)));
    std::string x, y;
    for (int k = 0; k < 20; ++k) {
      char buf[1000];
      uint32_t got;
      ASSERT_EQ(0, Low(m->Read(m.get(), buf, sizeof buf, &got)));
      x.append(buf, got);
      ASSERT_EQ(0, Low(other->Read(other.get(), buf, sizeof buf, &got)));
      y.append(buf, got);
    }
    EXPECT_EQ(want.substr(0, x.size()), x);
    EXPECT_EQ(small.substr(0, y.size()), y);
  }
}

TEST(IoZip, Crc32OfMembersReadToTheirEnd) {
  // Each way of reading, over a member whose recorded CRC-32 is right and
  // one whose CRC-32 is wrong: the mismatch is answered by the read that
  // reaches the end once every byte has passed through the stream (a
  // deflated member inflates every byte before the ones asked for), never by
  // a member read only in part.
  struct Read {
    uint64_t at;
    uint32_t count;  // 0: to the end in chunks of 5000
  };
  const uint64_t kEnd = ~0ull;  // the member's size minus 10
  struct Pattern {
    const char* what;
    std::vector<Read> reads;
    bool storedChecked, deflatedChecked;
  } patterns[] = {
      {"whole in one read", {{0, ~0u}}, true, true},
      {"in chunks", {{0, 0}}, true, true},
      {"first half only", {{0, 1'000'000}}, false, false},
      {"whole, then again after a seek back", {{0, ~0u}, {0, ~0u}}, true, true},
      {"the first 2.5 MB, then back to the middle and on to the end", {{0, 2'500'000}, {1'500'000, 0}}, true, true},
      {"from the middle to the end", {{1'500'000, 0}}, false, true},
      {"the last ten bytes", {{kEnd, 10}}, false, true},
  };
  std::string data = Text(2'000'000, 51) + Noise(1'000'000, 52);
  for (int method : {0, 8}) {
    for (bool bad : {false, true}) {
      Writer w;
      w.Add("m.bin", data, method);
      Archive a;
      a.bytes = w.Build();
      if (bad) a.bytes[w.layout().central[0] + 16] ^= 0x01;
      ASSERT_EQ(0, Low(a.Open()));
      for (const Pattern& p : patterns) {
        SCOPED_TRACE(std::string(p.what) + (method ? ", deflated" : ", stored") + (bad ? ", wrong CRC" : ""));
        Handle m;
        ASSERT_EQ(0, Low(OpenMember(a.view.get(), "m.bin", &m)));
        bool checked = method ? p.deflatedChecked : p.storedChecked;
        for (const Read& r : p.reads) {
          uint64_t at = r.at == kEnd ? data.size() - 10 : r.at;
          ASSERT_EQ(0, Low(m->Seek(m.get(), kIOSeekStart, (int64_t)at)));
          std::string got;
          uint32_t st;
          if (r.count == 0) {
            st = ReadAll(m.get(), &got, 5000);
          } else {
            got.resize(std::min<uint64_t>(r.count, data.size() - at));
            uint32_t n = 0;
            st = m->Read(m.get(), got.data(), r.count == ~0u ? (uint32_t)data.size() : r.count, &n);
            EXPECT_EQ(got.size(), n);
          }
          bool toEnd = at + got.size() == data.size();
          EXPECT_EQ(bad && checked && toEnd ? kIOErrZipCrc : 0u, st);
          EXPECT_TRUE(data.compare(at, got.size(), got) == 0) << "the bytes are delivered all the same";
        }
      }
    }
  }
  // A piece with a wrong CRC-32 answers it through the pieces stream.
  Writer w;
  w.Add("doc.xml/[0].piece", Text(5000, 53));
  w.Add("doc.xml/[1].last.piece", Text(5000, 54), 0);
  Archive a;
  a.bytes = w.Build();
  a.bytes[w.layout().central[1] + 16] ^= 0x01;
  ASSERT_EQ(0, Low(a.Open()));
  Handle p;
  ASSERT_EQ(0, Low(OpenPieces(a.view.get(), "doc.xml", &p)));
  std::string got;
  EXPECT_EQ(kIOErrZipCrc, Low(ReadAll(p.get(), &got)));
  EXPECT_EQ(Text(5000, 53) + Text(5000, 54), got);
}

TEST(IoZip, MemberPathAndByteRange) {
  std::string data = Text(20000, 21);
  Writer w;
  w.Add("a/stored.bin", data, 0);
  w.Add("a/b/deflated.xml", data, 8);
  w.Add("empty", "", 0);
  Archive a;
  a.bytes = w.Build();
  ASSERT_EQ(0, Low(a.Open()));
  const ziptest::Layout& L = w.layout();
  const char* names[] = {"a/stored.bin", "A/B/DEFLATED.XML", "empty"};
  const char* stored[] = {"a/stored.bin", "a/b/deflated.xml", "empty"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    Handle m;
    ASSERT_EQ(0, Low(OpenMember(a.view.get(), names[i], &m)));
    char path[kIOMaxPath];
    ASSERT_EQ(0, Low(m->GetInfo(m.get(), kIOInfoMemberPath, path)));
    EXPECT_STREQ(stored[i], path);
    IOByteRange r{};
    ASSERT_EQ(0, Low(m->GetInfo(m.get(), kIOInfoByteRange, &r)));
    EXPECT_EQ(L.data[i], r.first);
    EXPECT_EQ(L.data[i] + L.csize[i] - 1, r.last);
    EXPECT_EQ(i == 1 ? 1u : 0u, r.compressed);
    if (i == 0) {
      EXPECT_EQ(0, memcmp(a.bytes.data() + r.first, data.data(), data.size()));
    }
  }
  // The view reads like the archive itself and has no member information.
  std::string raw;
  ASSERT_EQ(0, Low(ReadAll(a.view.get(), &raw)));
  EXPECT_EQ(std::string(a.bytes.begin(), a.bytes.end()), raw);
  char path[kIOMaxPath];
  EXPECT_EQ(kIOErrOpenType, Low(a.view->GetInfo(a.view.get(), kIOInfoMemberPath, path)));
}

TEST(IoZip, MembersOutliveTheirView) {
  int64_t live = HeapTestLive();
  {
    Writer w;
    w.Add("x.xml", Text(10000, 31));
    Archive a;
    a.bytes = w.Build();
    ASSERT_EQ(0, Low(a.Open()));
    Handle m;
    ASSERT_EQ(0, Low(OpenMember(a.view.get(), "x.xml", &m)));
    a.view.reset();
    std::string got;
    ASSERT_EQ(0, Low(ReadAll(m.get(), &got)));
    EXPECT_EQ(Text(10000, 31), got);
  }
  EXPECT_EQ(live, HeapTestLive());
}

// A view opened over another view (as a VML cache opens its own over the
// package's) reads the same archive: members by path and index, and raw
// bytes; it and its members stay whole after the first view is closed.
TEST(IoZip, ViewOverAView) {
  int64_t live = HeapTestLive();
  {
    Writer w;
    w.Add("a.xml", Text(5000, 51));
    w.Add("b/c.xml", Text(70000, 52));
    Archive a;
    a.bytes = w.Build();
    ASSERT_EQ(0, Low(a.Open()));
    Handle inner;
    ASSERT_EQ(0, Low(OpenView(a.view.get(), &inner)));
    Handle early;
    ASSERT_EQ(0, Low(OpenMember(inner.get(), "b/c.xml", &early)));
    a.view.reset();
    uint32_t count = 0;
    ASSERT_EQ(0, Low(IOZipGetEntryCount(inner.get(), &count)));
    EXPECT_EQ(2u, count);
    std::string got;
    ASSERT_EQ(0, Low(ReadMember(inner.get(), "a.xml", &got)));
    EXPECT_EQ(Text(5000, 51), got);
    ASSERT_EQ(0, Low(ReadAll(early.get(), &got)));
    EXPECT_EQ(Text(70000, 52), got);
    Handle byIndex;
    ASSERT_EQ(0, Low(iotest::OpenIndex(inner.get(), 1, &byIndex)));
    ASSERT_EQ(0, Low(ReadAll(byIndex.get(), &got)));
    EXPECT_EQ(Text(70000, 52), got);
    std::string raw;
    ASSERT_EQ(0, Low(ReadAll(inner.get(), &raw)));
    EXPECT_EQ(std::string(a.bytes.begin(), a.bytes.end()), raw);
  }
  EXPECT_EQ(live, HeapTestLive());
}

TEST(IoZip, OutOfMemoryAnywhere) {
  // Opening the view, a member, pieces, reading (whole and streamed) and
  // seeking back: any failed allocation gives a status and leaks nothing.
  Writer w;
  w.Add("x.xml", Text(3'000'000, 41));
  w.Add("p/[0].piece", Text(1000, 42));
  w.Add("p/[1].last.piece", Text(1000, 43), 0);
  Bytes bytes = w.Build();
  int64_t live = HeapTestLive();
  bool completed = false;
  for (uint64_t n = 1; n < 400 && !completed; ++n) {
    HeapTestFailAt(n);
    uint32_t st = 0;
    {
      Archive a;
      a.bytes = bytes;
      st = a.Open();
      std::string got;
      if (!Low(st)) st = ReadMember(a.view.get(), "x.xml", &got);
      Handle m;
      if (!Low(st)) st = OpenMember(a.view.get(), "x.xml", &m);
      char buf[100];
      uint32_t g;
      std::string whole(3'000'000, '\0');
      if (!Low(st)) st = m->Read(m.get(), whole.data(), (uint32_t)whole.size(), &g);
      if (!Low(st)) st = m->Seek(m.get(), kIOSeekStart, 2'500'000);
      if (!Low(st)) st = m->Read(m.get(), buf, sizeof buf, &g);
      if (!Low(st)) st = m->Seek(m.get(), kIOSeekStart, 1'500'000);
      if (!Low(st)) st = m->Read(m.get(), buf, sizeof buf, &g);
      Handle p;
      if (!Low(st)) st = OpenPieces(a.view.get(), "p", &p);
      if (!Low(st)) st = ReadAll(p.get(), &got);
      completed = Low(st) == 0;
    }
    HeapTestFailAt(0);
    EXPECT_TRUE(Low(st) == 0 || Low(st) == kIOErrNoMemory) << "allocation " << n << ": " << std::hex << st;
    ASSERT_EQ(live, HeapTestLive()) << "allocation " << n;
  }
  EXPECT_TRUE(completed);
}

}  // namespace
