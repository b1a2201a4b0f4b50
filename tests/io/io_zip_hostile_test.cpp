// Hostile archives: each damaged fixture gives its status at the view open,
// the member open or the read, without a crash, a leak or a sanitizer
// report; and the caps leave large ordinary archives readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "heap.h"
#include "io_util.h"
#include "zip_fixture.h"

using iotest::Handle;
using iotest::Low;
using ziptest::Bytes;
using ziptest::Layout;
using ziptest::Poke16;
using ziptest::Poke32;
using ziptest::Poke64;
using ziptest::Writer;

namespace {

std::string Text(size_t n) {
  std::string s;
  while (s.size() < n) s += "<w:p><w:r><w:t>hostile " + std::to_string(s.size()) + "</w:t></w:r></w:p>";
  s.resize(n);
  return s;
}

// Base archive of the table: a deflated and a stored member, the second
// with a data descriptor; optionally with ZIP64 end records.
Bytes Base(Layout* layout, bool zip64 = false) {
  Writer w;
  w.Add("word/document.xml", Text(20000), 8);
  ziptest::Member m;
  m.name = "media/image1.bin";
  m.data = Text(3000);
  m.method = 0;
  m.descriptor = true;
  w.Add(m);
  Bytes b = w.Build(zip64);
  *layout = w.layout();
  return b;
}

// Central-directory entry field offsets.
constexpr uint64_t kCdFlags = 8, kCdMethod = 10, kCdCrc = 16, kCdCsize = 20, kCdUsize = 24, kCdNameLen = 28,
                   kCdLocal = 42;
// End record fields.
constexpr uint64_t kEndCount = 10, kEndCdSize = 12, kEndCdOffset = 16;

struct Case {
  const char* what;
  bool zip64;
  std::function<void(Bytes&, const Layout&)> damage;
  uint32_t viewStatus;
  uint32_t openStatus;  // of "word/document.xml" (index 0)
  uint32_t readStatus;
};

// Opens entry 0 and reads it whole in one read (the whole-member inflate);
// *streamed receives the status of reading it again, fresh, in small
// chunks (the streamed inflate), which must agree. The archive is read in
// place from memory, or (copied) through a range view, whose bytes the
// reader must copy out.
uint32_t OpenAndRead(const Bytes& bytes, uint32_t* open, uint32_t* read, uint32_t* streamed = nullptr,
                     bool copied = false) {
  Handle mem, range, view;
  *open = *read = 0xFFFFFFFF;
  if (streamed) *streamed = 0xFFFFFFFF;
  uint32_t st = iotest::OpenMemory(bytes.data(), bytes.size(), &mem);
  if (Low(st)) return st;
  HIOFILE src = mem.get();
  if (copied) {
    IORangeSpec spec{src, 0, bytes.size()};
    if (Low(st = src->Open(src, range.out(), kIOTypeRange, &spec, 0))) return st;
    src = range.get();
  }
  st = iotest::OpenView(src, &view);
  if (Low(st)) return Low(st);
  Handle m;
  *open = Low(iotest::OpenIndex(view.get(), 0, &m));
  if (*open == 0) {
    std::string data;
    *read = Low(iotest::ReadAll(m.get(), &data, 1u << 20));
    if (streamed && Low(iotest::OpenIndex(view.get(), 0, &m)) == 0) *streamed = Low(iotest::ReadAll(m.get(), &data, 1000));
  }
  return 0;
}

TEST(IoZipHostile, DamagedArchives) {
  const uint32_t kAny = 0xFFFFFFFF;
  Case cases[] = {
      {"intact", false, [](Bytes&, const Layout&) {}, 0, 0, 0},
      {"intact with ZIP64 end records", true, [](Bytes&, const Layout&) {}, 0, 0, 0},
      {"no end record", false, [](Bytes& b, const Layout& L) { b.resize(L.end); }, kIOErrNotZip, kAny, kAny},
      {"end record cut short", false, [](Bytes& b, const Layout& L) { b.resize(L.end + 15); }, kIOErrNotZip, kAny, kAny},
      {"comment longer than the archive", false,
       [](Bytes& b, const Layout& L) { Poke16(b, L.end + 20, 100); }, kIOErrNotZip, kAny, kAny},
      {"directory count above the entries", false,
       [](Bytes& b, const Layout& L) { Poke16(b, L.end + kEndCount, 3); }, kIOErrZipDirectory, kAny, kAny},
      {"directory count below the entries", false,
       [](Bytes& b, const Layout& L) { Poke16(b, L.end + kEndCount, 1); }, kIOErrZipDirectory, kAny, kAny},
      {"directory size cuts the last entry", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.end + kEndCdSize, (uint32_t)L.cdSize - 5); },
       kIOErrZipDirectory, kAny, kAny},
      {"directory size cuts at an entry boundary", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.end + kEndCdSize, (uint32_t)(L.central[1] - L.cdOffset)); },
       kIOErrZipDirectory, kAny, kAny},
      {"directory past the end record", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.end + kEndCdOffset, (uint32_t)L.end + 1); },
       kIOErrZipDirectory, kAny, kAny},
      {"directory offset at the end record itself", false,
       [](Bytes& b, const Layout& L) {
         Poke32(b, L.end + kEndCdOffset, (uint32_t)L.end);
         Poke32(b, L.end + kEndCdSize, 22);
       },
       kIOErrZipDirectory, kAny, kAny},
      {"directory offset at a local header", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.end + kEndCdOffset, 0); }, kIOErrZipDirectory, kAny, kAny},
      {"name length runs past the directory", false,
       [](Bytes& b, const Layout& L) { Poke16(b, L.central[1] + kCdNameLen, 60000); }, kIOErrZipDirectory, kAny, kAny},
      {"ZIP64 locator pointing at itself", true,
       [](Bytes& b, const Layout& L) { Poke64(b, L.locator + 8, L.locator); }, kIOErrZipDirectory, kAny, kAny},
      {"ZIP64 locator pointing past the archive", true,
       [](Bytes& b, const Layout& L) { Poke64(b, L.locator + 8, ~0ull - 10); }, kIOErrZipDirectory, kAny, kAny},
      {"ZIP64 end record with a bad signature", true,
       [](Bytes& b, const Layout& L) { Poke32(b, L.end64, 0x12345678); }, kIOErrZipDirectory, kAny, kAny},
      {"ZIP64 entry count of 2^40", true,
       [](Bytes& b, const Layout& L) { Poke64(b, L.end64 + 32, 1ull << 40); }, kIOErrZipLimit, kAny, kAny},
      {"ZIP64 directory size of 2^62", true,
       [](Bytes& b, const Layout& L) { Poke64(b, L.end64 + 40, 1ull << 62); }, kIOErrZipDirectory, kAny, kAny},
      {"ZIP64 directory offset wrapping", true,
       [](Bytes& b, const Layout& L) { Poke64(b, L.end64 + 48, ~0ull - 2); }, kIOErrZipDirectory, kAny, kAny},
      {"two entries share a local header", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.central[1] + kCdLocal, 0); }, kIOErrZipOverlap, kAny, kAny},
      {"compressed size runs into the next member", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.central[0] + kCdCsize, (uint32_t)L.local[1]); },
       kIOErrZipOverlap, kAny, kAny},
      {"compressed size runs into the directory", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.central[1] + kCdCsize, (uint32_t)L.cdSize + 10000); },
       kIOErrZipOverlap, kAny, kAny},
      {"local header offset beyond the directory", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.central[1] + kCdLocal, 0x7FFFFFF0); }, kIOErrZipOverlap, kAny, kAny},
      {"huge compressed size", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.central[0] + kCdCsize, 0xFFFFFFF0); }, kIOErrZipOverlap, kAny, kAny},
      {"bad local header signature", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.local[0], 0x04034b51); }, 0, kIOErrZipLocalHeader, kAny},
      {"local name differs", false,
       [](Bytes& b, const Layout& L) { b[L.local[0] + 30] = 'W'; }, 0, kIOErrZipLocalHeader, kAny},
      {"local name length differs", false,
       [](Bytes& b, const Layout& L) { Poke16(b, L.local[0] + 26, 5); }, 0, kIOErrZipLocalHeader, kAny},
      {"local extra field pushes the data into the next member", false,
       [](Bytes& b, const Layout& L) { Poke16(b, L.local[0] + 28, 40000); }, 0, kIOErrZipLocalHeader, kAny},
      {"member inflates past its declared size", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.central[0] + kCdUsize, 19999); }, 0, 0, kIOErrZipOversize},
      {"member inflates to far less than declared", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.central[0] + kCdUsize, 0x7FFFFFFF); }, 0, 0, kIOErrZipData},
      {"corrupt deflate data", false,
       [](Bytes& b, const Layout& L) {
         for (int i = 0; i < 16; ++i) b[L.data[0] + 2 + i] ^= 0xFF;
       },
       0, 0, kIOErrZipData},
      {"deflate data cut by the compressed size", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.central[0] + kCdCsize, (uint32_t)L.csize[0] / 2); }, 0, 0,
       kIOErrZipData},
      {"dynamic block whose last run of code lengths overruns its table (libdeflate takes it, zlib does not)",
       false,
       [](Bytes& b, const Layout& L) {
         // Inflates leniently to 1,200 'A's (one zero bit each, then the
         // end of block), neither the declared data nor its CRC-32.
         const uint8_t header[] = {0x05, 0xC0, 0x81, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x90, 0x36, 0xFF, 0x53, 0x02};
         ASSERT_GE(L.csize[0], 164u);
         std::fill(b.begin() + (ptrdiff_t)L.data[0], b.begin() + (ptrdiff_t)L.data[0] + 164, 0);
         std::copy(header, header + sizeof header, b.begin() + (ptrdiff_t)L.data[0]);
         b[L.data[0] + 163] = 0x02;
         Poke32(b, L.central[0] + kCdUsize, 1200);
       },
       0, 0, kIOErrZipData},
      {"CRC-32 in the directory differs", false,
       [](Bytes& b, const Layout& L) { b[L.central[0] + kCdCrc] ^= 0x40; }, 0, 0, kIOErrZipCrc},
      {"member declared empty, its data and CRC-32 kept (no data has CRC-32 0)", false,
       [](Bytes& b, const Layout& L) { Poke32(b, L.central[0] + kCdUsize, 0); }, 0, 0, kIOErrZipCrc},
      {"CRC-32 in the local header differs (the directory's holds)", false,
       [](Bytes& b, const Layout& L) { b[L.local[0] + 14] ^= 0x40; }, 0, 0, 0},
      {"unsupported method", false,
       [](Bytes& b, const Layout& L) { Poke16(b, L.central[0] + kCdMethod, 12); }, 0, kIOErrZipMethod, kAny},
      {"encrypted member", false,
       [](Bytes& b, const Layout& L) { Poke16(b, L.central[0] + kCdFlags, 0x801); }, 0, kIOErrZipEncrypted, kAny},
  };
  int64_t live = HeapTestLive();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout L;
    Bytes b = Base(&L, c.zip64);
    c.damage(b, L);
    for (bool copied : {false, true}) {
      SCOPED_TRACE(copied ? "through a range view" : "in place");
      uint32_t open = 0, read = 0, streamed = 0;
      uint32_t view = OpenAndRead(b, &open, &read, &streamed, copied);
      EXPECT_EQ(c.viewStatus, view);
      if (c.openStatus != kAny) {
        EXPECT_EQ(c.openStatus, open);
      }
      if (c.readStatus != kAny) {
        EXPECT_EQ(c.readStatus, read) << "read whole";
        EXPECT_EQ(c.readStatus, streamed) << "read in chunks";
      }
    }
    EXPECT_EQ(live, HeapTestLive());
  }
}

// A fixed-code deflate block: an 'A', then `matches` copies of 258 bytes at
// distance 1, 13 bits each, and its end code if `end`. Inflate has taken
// every byte of it while most of the last copy is still to come out: with
// no end, or with 22 copies, whose end code shares the last byte with the
// last distance code.
Bytes FixedCodeRun(int matches, bool end) {
  Bytes out;
  uint32_t acc = 0, n = 0;
  auto put = [&](uint32_t code, int bits) {  // most significant bit first
    for (int k = bits - 1; k >= 0; --k) {
      acc |= ((code >> k) & 1u) << n;
      if (++n == 8) {
        out.push_back((uint8_t)acc);
        acc = n = 0;
      }
    }
  };
  put(0b110, 3);  // final block, fixed codes
  put(0x30 + 'A', 8);
  for (int i = 0; i < matches; ++i) {
    put(0xC5, 8);  // length 258
    put(0, 5);     // distance 1
  }
  if (end) put(0, 7);
  if (n) out.push_back((uint8_t)acc);
  return out;
}

// Once the last compressed byte is taken, inflate may still hold output:
// read in chunks of every size, a member gives the bytes and the status of
// a whole read, wherever a chunk ends: all of them for an intact member and
// for a stream that stops at its declared size, the oversize status for one
// that holds more.
TEST(IoZipHostile, ChunkedReadsGetWhatInflateHolds) {
  struct Member {
    const char* what;
    int matches;
    bool end;
    uint32_t size;  // declared
    uint32_t status;
  } members[] = {
      {"intact, its end code in its last byte", 22, true, 1 + 258 * 22, 0},
      {"stream stops at the declared size", 20, false, 1 + 258 * 20, 0},
      {"stream holds more than the declared size", 20, false, 1 + 258 * 20 - 100, kIOErrZipOversize},
  };
  int64_t live = HeapTestLive();
  for (const Member& c : members) {
    SCOPED_TRACE(c.what);
    const std::string data(c.size, 'A');
    Bytes raw = FixedCodeRun(c.matches, c.end);
    Writer w;
    w.Add("a.bin", std::string(raw.begin(), raw.end()), 0);
    Bytes b = w.Build();
    const Layout& L = w.layout();
    Poke16(b, L.local[0] + 8, 8);
    Poke16(b, L.central[0] + kCdMethod, 8);
    Poke32(b, L.central[0] + kCdCrc, (uint32_t)crc32(0, (const Bytef*)data.data(), (uInt)data.size()));
    Poke32(b, L.central[0] + kCdUsize, c.size);
    Handle mem, view, m;
    ASSERT_EQ(0, Low(iotest::OpenMemory(b.data(), b.size(), &mem)));
    ASSERT_EQ(0, Low(iotest::OpenView(mem.get(), &view)));
    std::string got;
    ASSERT_EQ(0, Low(iotest::OpenIndex(view.get(), 0, &m)));
    EXPECT_EQ(c.status, Low(iotest::ReadAll(m.get(), &got, c.size))) << "read whole";
    for (uint32_t chunk = 1; chunk <= 600; ++chunk) {
      ASSERT_EQ(0, Low(iotest::OpenIndex(view.get(), 0, &m)));
      uint32_t st = Low(iotest::ReadAll(m.get(), &got, chunk));
      ASSERT_EQ(c.status, st) << "chunks of " << chunk << ", " << got.size() << " bytes read";
      if (st == 0) { ASSERT_EQ(data, got) << "chunks of " << chunk; }
    }
  }
  EXPECT_EQ(live, HeapTestLive());
}

TEST(IoZipHostile, DeclaredSizesAboveTheCaps) {
  // A ZIP64 member declaring 2^40 bytes: the member open refuses it.
  Writer w;
  ziptest::Member m;
  m.name = "bomb.xml";
  m.data = Text(1000);
  m.zip64 = true;
  w.Add(m);
  Bytes b = w.Build();
  const Layout& L = w.layout();
  Poke64(b, L.central[0] + 46 + m.name.size() + 4, 1ull << 40);  // usize in the extra field
  Handle src, view, member;
  ASSERT_EQ(0, Low(iotest::OpenMemory(b.data(), b.size(), &src)));
  ASSERT_EQ(0, Low(iotest::OpenView(src.get(), &view)));
  EXPECT_EQ(kIOErrZipLimit, Low(iotest::OpenMember(view.get(), "bomb.xml", &member)));
  // A ZIP64 extra field too short for the values it must hold.
  Bytes c = w.Build();
  Poke16(c, L.central[0] + 46 + m.name.size() + 2, 8);  // length 8: only usize
  Poke16(c, L.central[0] + 30, 12);                     // the extra field shrinks to 12 bytes
  Handle src2, view2;
  ASSERT_EQ(0, Low(iotest::OpenMemory(c.data(), c.size(), &src2)));
  EXPECT_NE(0, Low(iotest::OpenView(src2.get(), &view2)));
}

TEST(IoZipHostile, TwoHundredThousandEntries) {
  // Far more parts than any office file: the view opens, lists and finds
  // every one by name.
  const uint32_t n = 200000;
  Writer w;
  for (uint32_t i = 0; i < n; ++i) w.Add("p/" + std::to_string(i), std::to_string(i), 0);
  Bytes b = w.Build();
  int64_t live = HeapTestLive();
  {
    Handle src, view;
    ASSERT_EQ(0, Low(iotest::OpenMemory(b.data(), b.size(), &src)));
    ASSERT_EQ(0, Low(iotest::OpenView(src.get(), &view)));
    uint32_t count = 0;
    ASSERT_EQ(0, Low(IOZipGetEntryCount(view.get(), &count)));
    EXPECT_EQ(n, count);
    for (uint32_t i : {0u, 1u, 65535u, 65536u, 123456u, n - 1}) {
      std::string got;
      ASSERT_EQ(0, Low(iotest::ReadMember(view.get(), "P/" + std::to_string(i), &got))) << i;
      EXPECT_EQ(std::to_string(i), got);
    }
    std::string got;
    EXPECT_EQ(kIOErrNoSuchMember, iotest::ReadMember(view.get(), "p/200000", &got));
  }
  EXPECT_EQ(live, HeapTestLive());
  // The same directory with an end record without ZIP64 that keeps only the
  // low 16 bits of the count, or stops at 0xFFFF, as some writers do.
  Layout L = w.layout();
  for (uint16_t declared : {(uint16_t)n, (uint16_t)0xFFFF}) {
    Bytes c(b.begin(), b.begin() + L.end64);
    Writer::Put32(c, 0x06054b50);
    Writer::Put16(c, 0);
    Writer::Put16(c, 0);
    Writer::Put16(c, declared);
    Writer::Put16(c, declared);
    Writer::Put32(c, (uint32_t)L.cdSize);
    Writer::Put32(c, (uint32_t)L.cdOffset);
    Writer::Put16(c, 0);
    Handle src, view;
    ASSERT_EQ(0, Low(iotest::OpenMemory(c.data(), c.size(), &src)));
    ASSERT_EQ(0, Low(iotest::OpenView(src.get(), &view))) << declared;
    uint32_t count = 0;
    ASSERT_EQ(0, Low(IOZipGetEntryCount(view.get(), &count)));
    EXPECT_EQ(n, count);
  }
}

TEST(IoZipHostile, TruncationsAndFlips) {
  // Every prefix of a small archive, and random byte flips: each gives a
  // status or reads (the same whether read whole or in chunks); nothing
  // crashes, hangs or leaks.
  Layout L;
  Bytes base = Base(&L, true);
  int64_t live = HeapTestLive();
  for (size_t cut = 0; cut < base.size(); cut += (cut < 200 || cut > base.size() - 400) ? 1 : 97) {
    Bytes b(base.begin(), base.begin() + cut);
    uint32_t open, read;
    uint32_t st = OpenAndRead(b, &open, &read);
    if (cut < L.end) {
      EXPECT_NE(0u, st) << cut;
    }
  }
  std::mt19937 rng(77);
  for (int k = 0; k < 3000; ++k) {
    Bytes b = base;
    int flips = 1 + (int)(rng() % 4);
    for (int f = 0; f < flips; ++f) b[rng() % b.size()] ^= (uint8_t)(1u << (rng() % 8));
    uint32_t open, read, streamed;
    OpenAndRead(b, &open, &read, &streamed);
    EXPECT_EQ(read, streamed) << "flips " << k;  // whole and streamed inflate agree
  }
  EXPECT_EQ(live, HeapTestLive());
}

}  // namespace
