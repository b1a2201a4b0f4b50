// Target resolution and member-path encoding, against a source part whose
// stream only answers its member path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pkg.h"
#include "pkg_fixture.h"

// Checks two package functions directly, without a real zip. For PKGResolveTarget, each table row
// builds a bare source part, resolves one target against it and compares the text left in the
// destination's string pool. The source's folder comes from a fake stream that answers only the
// member path query, or from nothing when the source stands for the package itself. For
// PkgEncodeMemberPath, UTF-16 names are encoded into a byte buffer around the exact size where
// text plus NUL stops fitting.
extern uint32_t PkgEncodeMemberPath(const char16_t* units, uint32_t count, char* path, uint32_t capacity);

namespace {

using pkgtest::U16;
using pkgtest::U8;

// A part stream that answers information id 6 with a fixed path (or fails).
struct PathStream {
  // Must stay the first member: the stream handle handed out is the address of ops, and Info casts
  // it straight back to PathStream.
  IOObject ops{};
  std::string path;
  bool fail = false;
  static uint32_t Info(HIOFILE self, uint32_t id, void* buffer) {
    auto* p = reinterpret_cast<PathStream*>(self);
    if (p->fail || id != kIOInfoMemberPath) return 0xFE01;
    // The extra byte carries the NUL. No length is reported back, so the terminator is what marks
    // the end of the path.
    std::memcpy(buffer, p->path.c_str(), p->path.size() + 1);
    return 0;
  }
  PathStream() { ops.GetInfo = &Info; }
};

// text is filled only when status is 0; after a failure it stays empty.
struct Resolved {
  uint32_t status;
  std::string text;
};

// Runs one resolution with a fresh source and destination, so no case sees strings pooled by
// another. The text is copied out before the destination's tables are freed.
Resolved Resolve(const char* sourcePath, const std::u16string& target) {
  PathStream stream;
  IOObject archive{};
  PKGFile source{};
  source.archive = &archive;
  if (sourcePath) {
    stream.path = sourcePath;
    source.partStream = &stream.ops;
  } else {
    // The same handle in both fields is how a source stands for the package, whose targets resolve
    // from the root. The zeroed archive has no GetInfo to ask for a path.
    source.partStream = &archive;  // the package handle
  }
  PKGFile dest{};
  uint32_t offset = 0, length = 0;
  Resolved r;
  r.status = PKGResolveTarget(target.c_str(), static_cast<uint32_t>(target.size()), &source, &dest,
                              &offset, &length);
  if (r.status == 0) {
    r.text = U8(dest.pool + offset, length);
    // length leaves out the NUL, yet the pooled string must still be terminated right after it.
    EXPECT_EQ(dest.pool[offset + length], 0);
  }
  PKGFreeTables(&dest);
  return r;
}

struct Case {
  const char* name;
  const char* source;  // member path of the source; null: the package
  const char* target;
  const char* expected;
};

// A relative target starts in the source's folder, and each ".." removes one folder; those left
// over are kept. From ppt/slides/slide1.xml, "../../../a.xml" uses up slides and ppt, and the
// third parent stays, giving "../a.xml". Backslashes separate segments in relative targets, but
// after the leading separator of an absolute one they are kept as written. Only whole "." and ".."
// segments are special, so "..." is a name.
const Case kCases[] = {
    {"sibling folder", "word/document.xml", "media/image1.png", "word/media/image1.png"},
    {"parent folder", "word/document.xml", "../customXml/item1.xml", "customXml/item1.xml"},
    {"absolute", "word/document.xml", "/docProps/core.xml", "docProps/core.xml"},
    {"above the root stays", "word/document.xml", "../../x.xml", "../x.xml"},
    {"far above the root", "xl/worksheets/sheet1.xml", "../../../../a.xml", "../../a.xml"},
    {"backslashes", "ppt/slides/slide1.xml", "media\\image1.png", "ppt/slides/media/image1.png"},
    {"backslash parent", "ppt/slides/slide1.xml", "..\\media\\a.png", "ppt/media/a.png"},
    {"absolute keeps backslashes", "word/document.xml", "/word\\media\\a.png", "word\\media\\a.png"},
    {"absolute by backslash", "word/document.xml", "\\docProps/app.xml", "docProps/app.xml"},
    {"absolute, parent inside", "ppt/slides/slide1.xml", "/ppt/../ppt/presentation.xml", "ppt/presentation.xml"},
    {"absolute, dot segment", nullptr, "/./word/document.xml", "word/document.xml"},
    {"absolute, parent above the root stays", nullptr, "/../a.xml", "../a.xml"},
    {"absolute, dotted names are names", nullptr, "/.x/..y/a.xml", ".x/..y/a.xml"},
    {"dot at the package", nullptr, "./word/document.xml", "word/document.xml"},
    {"plain at the package", nullptr, "word/document.xml", "word/document.xml"},
    {"parent at the package stays", nullptr, "../x.xml", "../x.xml"},
    {"dot segments inside", "word/document.xml", "./media/./a.png", "word/media/a.png"},
    {"parent inside", "word/document.xml", "media/../styles.xml", "word/styles.xml"},
    // Leading parents, then a rest that is plain or not.
    {"two parents, plain rest", "ppt/slides/sub/slide1.xml", "../../media/a.png", "ppt/media/a.png"},
    {"parent, dot segment after", "ppt/slides/slide1.xml", "../media/./a.png", "ppt/media/a.png"},
    {"parent, backslash after", "ppt/slides/slide1.xml", "../media\\a.png", "ppt/media/a.png"},
    {"parent, parent inside after", "ppt/slides/slide1.xml", "../a/../b.xml", "ppt/b.xml"},
    {"parent, dotted name after", "ppt/slides/slide1.xml", "../.x/a.png", "ppt/.x/a.png"},
    {"parent alone", "ppt/slides/slide1.xml", "../", "ppt/"},
    {"parents to the root, then above", "ppt/slides/slide1.xml", "../../../a.xml", "../a.xml"},
    {"parent of a root-level source", "document.xml", "../a.xml", "../a.xml"},
    {"root-level source", "document.xml", "media/a.png", "media/a.png"},
    {"percent-encoding kept", "word/document.xml", "media/image%201.png", "word/media/image%201.png"},
    {"dotted names are names", "word/document.xml", ".hidden/..x/...", "word/.hidden/..x/..."},
    {"non-ASCII folder and name", "word/d\xC3\xB3""c/document.xml", "\xC3\xAFmage\xF0\x9F\x98\x80.png",
     "word/d\xC3\xB3""c/\xC3\xAFmage\xF0\x9F\x98\x80.png"},
};

TEST(PkgResolve, Table) {
  for (const Case& c : kCases) {
    Resolved r = Resolve(c.source, U16(c.target));
    EXPECT_EQ(r.status, 0u) << c.name;
    EXPECT_EQ(r.text, c.expected) << c.name;
  }
}

TEST(PkgResolve, Failures) {
  EXPECT_EQ(Resolve("word/document.xml", u"").status, 0xFFFEu);
  // The source cannot tell its path: relative targets fail, absolute ones not.
  PathStream stream;
  stream.fail = true;
  IOObject archive{};
  PKGFile source{};
  source.archive = &archive;
  source.partStream = &stream.ops;
  PKGFile dest{};
  uint32_t offset = 0, length = 0;
  std::u16string rel = u"a.xml", abs = u"/a.xml";
  EXPECT_EQ(PKGResolveTarget(rel.c_str(), 5, &source, &dest, &offset, &length), 0xFFF5u);
  // An absolute target does not need the source's folder, so the failing path query does no harm.
  // The destination is the one the refused call was given, so it must still be usable.
  EXPECT_EQ(PKGResolveTarget(abs.c_str(), 6, &source, &dest, &offset, &length), 0u);
  EXPECT_EQ(U8(dest.pool + offset, length), "a.xml");
  PKGFreeTables(&dest);
}

// The capacity counts bytes, including the NUL: 255 two-byte units and an x need 511 + 1 and fit
// in 512, while 256 two-byte units need 512 + 1 and are refused.
TEST(PkgResolve, MemberPathFitsWithItsNul) {
  char path[512];
  struct {
    const char* name;
    std::u16string text;
    uint32_t status;
  } cases[] = {
      {"511 ASCII units", std::u16string(511, u'a'), 0},
      {"512 ASCII units", std::u16string(512, u'a'), 0xFFF6},
      {"255 two-byte units", std::u16string(255, u'\u00E9') + u"x", 0},
      {"256 two-byte units", std::u16string(256, u'\u00E9'), 0xFFF6},
      {"170 three-byte units", std::u16string(170, u'\u20AC'), 0},
      {"70000 units", std::u16string(70000, u'a'), 0xFFF6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PkgEncodeMemberPath(c.text.c_str(), static_cast<uint32_t>(c.text.size()), path, 512), c.status)
        << c.name;
    if (c.status == 0) { EXPECT_EQ(U16(path), c.text) << c.name; }
  }
  // ASCII texts of 1 to 40 units with one two-byte unit at each place (or
  // none), written whole with room for the NUL, and refused one byte short:
  // the block copies and the unit loop after them give the plain encoding.
  for (uint32_t n = 1; n <= 40; ++n) {
    // at == n puts no two-byte unit in, giving the pure ASCII text of that length.
    for (uint32_t at = 0; at <= n; ++at) {
      std::u16string text;
      std::string expected;
      for (uint32_t k = 0; k < n; ++k) {
        if (k == at) {
          text += u'\u00E9';
          expected += "\xC3\xA9";
        } else {
          // Cycling through the alphabet makes neighbouring units differ, so a shifted or repeated
          // copy shows up in the comparison.
          text += static_cast<char16_t>(u'a' + k % 26);
          expected += static_cast<char>('a' + k % 26);
        }
      }
      // Bytes without the NUL: n for pure ASCII, n + 1 with the two-byte unit. So room + 1 is the
      // smallest capacity that works, and room is one short.
      const auto room = static_cast<uint32_t>(expected.size());
      ASSERT_EQ(PkgEncodeMemberPath(text.c_str(), n, path, room + 1), 0u) << n << " " << at;
      EXPECT_EQ(std::string(path), expected) << n << " " << at;
      EXPECT_EQ(PkgEncodeMemberPath(text.c_str(), n, path, room), 0xFFF6u) << n << " " << at;
    }
  }
  // A lone surrogate is written as U+FFFD.
  std::u16string lone = u"a\xD800" u"b";
  // Three units become five bytes, 1 + 3 + 1, and the b after the surrogate must survive.
  ASSERT_EQ(PkgEncodeMemberPath(lone.c_str(), 3, path, 512), 0u);
  EXPECT_STREQ(path, "a\xEF\xBF\xBD" "b");
}

}  // namespace
