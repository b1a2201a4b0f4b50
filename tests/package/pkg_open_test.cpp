// Opening parts and describing relationships over small packages built in
// memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "heap.h"
#include "pkg.h"
#include "pkg_fixture.h"

namespace {

using namespace pkgtest;
using zavtest::ZipBuilder;

const char* kHyperlink = kPKGHyperlinkType;

// A word-processing-like package: the package relationships, a document
// part with relationships of every kind, and members they name.
struct Doc {
  ZipBuilder zip;
  std::string bytes;
  Doc() {
    zip.Add("_rels/.rels", Rels({{"rId1", kOfficeDocument, "word/document.xml", ""},
                                 {"rId2", kCore, "/docProps/core.xml", ""},
                                 {"rId3", "urn:app", "./docProps/app.xml", ""}}));
    zip.Add("word/document.xml", "<document/>");
    zip.Add("word/_rels/document.xml.rels",
            Rels({{"rId10", kImage, "media/image1.png", ""},
                  {"rId2", kStyles, "styles.xml", ""},
                  {"rId1", "urn:custom", "../customXml/item1.xml", ""},
                  {"rId3", kHyperlink, "http://example.com/a b", "External"},
                  {"rId4", kHyperlink, "#bookmark", ""},
                  {"rId5", kImage, "http://example.com/pic.png", "External"},
                  {"rId6", "urn:escape", "../../x.xml", ""},
                  {"rId7", kImage, "media/missing.png", ""},
                  {"rId8", kImage, "media/\xC3\xAFmage.png", ""},
                  {"rId9", kImage, "media/a%20b.png", ""},
                  {"rId11", kImage, "media\\back.png", ""}}));
    zip.Add("word/styles.xml", "<styles/>");
    zip.Add("word/media/image1.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'p'),
            ZipBuilder::kStored);
    zip.Add("word/media/\xC3\xAFmage.png", "non-ascii");
    zip.Add("word/media/a%20b.png", "percent");
    zip.Add("word/media/back.png", "backslash");
    zip.Add("word/media/unlisted.bin", "no relationship names me", ZipBuilder::kStored);
    zip.Add("customXml/item1.xml", "<item/>");
    zip.Add("docProps/core.xml", "<core/>");
    zip.Add("docProps/app.xml", "<app/>");
    bytes = zip.Finish();
  }
};

PKGFile* OpenDocument(PKGFile* pkg) {
  PKGFile* doc = nullptr;
  EXPECT_EQ(PKGOpenFileByType(&doc, nullptr, kOfficeDocument, pkg), 0u);
  return doc;
}

TEST(PkgOpen, ByIdTable) {
  Doc d;
  MemPackage pkg(d.bytes);
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile* doc = OpenDocument(pkg.get());
  ASSERT_NE(doc, nullptr);
  struct Case {
    const char16_t* id;
    uint32_t status;
    const char* bytes;  // expected content (prefix) when opened
  } cases[] = {
      {u"rId10", 0, "\x89PNG"},       {u"rId2", 0, "<styles/>"},    {u"rId1", 0, "<item/>"},
      {u"rId3", 0xFFF4, nullptr},     {u"rId4", 0xFFFA, nullptr},   {u"rId5", 0xFFF4, nullptr},
      {u"rId6", 0xFFFA, nullptr},     {u"rId7", 0xFFFA, nullptr},   {u"rId8", 0, "non-ascii"},
      {u"rId9", 0, "percent"},        {u"rId11", 0, "backslash"},   {u"rId99", 0xFFFA, nullptr},
      {u"rid1", 0xFFFA, nullptr},     {u"", 0xFFFA, nullptr},
  };
  for (const Case& c : cases) {
    PKGFile* part = reinterpret_cast<PKGFile*>(1);
    uint32_t s = PKGOpenFileByRelId(&part, c.id, doc);
    EXPECT_EQ(s, c.status) << U8(c.id, 8);
    if (c.status != 0) {
      EXPECT_EQ(part, nullptr);
      continue;
    }
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(ReadAll(PKGGetHIOFILE(part)).rfind(c.bytes, 0), 0u) << U8(c.id, 8);
    EXPECT_EQ(PKGGetZipHIOFILE(part), PKGGetZipHIOFILE(pkg.get()));
    PKGRelAttr a;
    ASSERT_EQ(PKGGetRelAttrByHandle(&a, part), 0u);
    EXPECT_EQ(U16(IdOf(a)), c.id);
    PKGCloseFile(part);
  }
  // Package-level targets: absolute, and "./" at the package.
  for (const char16_t* id : {u"rId2", u"rId3"}) {
    PKGFile* part = nullptr;
    EXPECT_EQ(PKGOpenFileByRelId(&part, id, pkg.get()), 0u);
    PKGCloseFile(part);
  }
  PKGCloseFile(doc);
}

TEST(PkgOpen, StoredTargetsAndOrder) {
  Doc d;
  MemPackage pkg(d.bytes);
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile* doc = OpenDocument(pkg.get());
  ASSERT_NE(doc, nullptr);
  struct {
    const char16_t* id;
    const char* target;
    uint16_t external;
  } cases[] = {
      {u"rId10", "word/media/image1.png", 0},
      {u"rId1", "customXml/item1.xml", 0},
      {u"rId3", "http://example.com/a b", 1},
      {u"rId4", "#bookmark", 0},
      {u"rId6", "../x.xml", 0},
      {u"rId9", "word/media/a%20b.png", 0},
      {u"rId11", "word/media/back.png", 0},
  };
  for (const auto& c : cases) {
    PKGRelAttr a;
    ASSERT_EQ(PKGGetRelAttr(&a, c.id, doc), 0u);
    EXPECT_EQ(TargetOf(a), c.target);
    EXPECT_EQ(a.target[a.targetLength], 0);
    EXPECT_EQ(a.external, c.external);
  }
  PKGRelAttr a;
  EXPECT_EQ(PKGGetRelAttr(&a, u"rId99", doc), 1u);
  EXPECT_EQ(PKGGetRelAttr(nullptr, u"rId1", doc), 0xFFFEu);
  EXPECT_EQ(PKGGetRelAttr(&a, u"rId1", nullptr), 0xFFFEu);

  // Table order is Id order, unit by unit: rId1, rId10, rId11, rId2, ...
  std::vector<std::string> ids;
  for (uint32_t i = 0; i < doc->relCount; ++i) ids.push_back(U8(doc->pool + doc->rels[i].idOffset, doc->rels[i].idLength));
  EXPECT_EQ(ids, (std::vector<std::string>{"rId1", "rId10", "rId11", "rId2", "rId3", "rId4", "rId5",
                                           "rId6", "rId7", "rId8", "rId9"}));
  // By Type: the first in Id order, then on from the index after it.
  std::vector<std::string> images;
  uint32_t index = 0;
  while (PKGGetRelAttrByType(&a, &index, kImage, doc) == 0) {
    images.push_back(IdOf(a));
    ++index;
  }
  EXPECT_EQ(images, (std::vector<std::string>{"rId10", "rId11", "rId5", "rId7", "rId8", "rId9"}));
  PKGCloseFile(doc);
}

TEST(PkgOpen, ByType) {
  Doc d;
  MemPackage pkg(d.bytes);
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile* doc = OpenDocument(pkg.get());
  ASSERT_NE(doc, nullptr);
  PKGFile* part = nullptr;
  // Null index: the first image in Id order (rId10).
  ASSERT_EQ(PKGOpenFileByType(&part, nullptr, kImage, doc), 0u);
  PKGRelAttr a;
  PKGGetRelAttrByHandle(&a, part);
  EXPECT_EQ(IdOf(a), "rId10");
  PKGCloseFile(part);
  // Walking every image: opened, opened, external, absent, opened, opened.
  std::vector<uint32_t> statuses;
  uint32_t index = 0;
  for (int guard = 0; guard < 20; ++guard) {
    uint32_t s = PKGOpenFileByType(&part, &index, kImage, doc);
    if (s == 0xFFFA && index >= doc->relCount) break;
    statuses.push_back(s);
    PKGCloseFile(part);
    ++index;  // the index stays on the relationship tried: go on after it
  }
  EXPECT_EQ(statuses, (std::vector<uint32_t>{0, 0, 0xFFF4, 0xFFFA, 0, 0}));
  // An index at the count: absent.
  index = doc->relCount;
  EXPECT_EQ(PKGOpenFileByType(&part, &index, kImage, doc), 0xFFFAu);
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(PKGOpenFileByType(&part, nullptr, "urn:none", doc), 0xFFFAu);
  EXPECT_EQ(PKGOpenFileByType(&part, nullptr, nullptr, doc), 0xFFFEu);
  EXPECT_EQ(PKGOpenFileByType(nullptr, nullptr, kImage, doc), 0xFFFEu);
  PKGCloseFile(doc);
}

TEST(PkgOpen, ByTarget) {
  Doc d;
  MemPackage pkg(d.bytes);
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile* doc = OpenDocument(pkg.get());
  ASSERT_NE(doc, nullptr);
  struct {
    const char16_t* target;
    PKGFile* source;
    uint32_t status;
    const char* id;      // relationship the part carries ("" none)
    const char* stored;  // its target
  } cases[] = {
      {u"styles.xml", doc, 0, "rId2", "word/styles.xml"},
      {u"./media/../styles.xml", doc, 0, "rId2", "word/styles.xml"},
      {u"/word/styles.xml", doc, 0, "rId2", "word/styles.xml"},
      {u"media/unlisted.bin", doc, 0, "", "word/media/unlisted.bin"},
      {u"word/media/unlisted.bin", pkg.get(), 0, "", "word/media/unlisted.bin"},
      {u"word/document.xml", pkg.get(), 0, "rId1", "word/document.xml"},
      {u"media/nothing.bin", doc, 0xFFFA, nullptr, nullptr},
      {u"", doc, 0xFFFE, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    PKGFile* part = nullptr;
    ASSERT_EQ(PKGOpenFileByTarget(&part, c.target, c.source), c.status) << U8(c.target, 30);
    if (c.status) {
      EXPECT_EQ(part, nullptr);
      continue;
    }
    PKGRelAttr a;
    ASSERT_EQ(PKGGetRelAttrByHandle(&a, part), 0u);
    EXPECT_EQ(IdOf(a), c.id);
    EXPECT_EQ(TargetOf(a), c.stored);
    if (!*c.id) {
      EXPECT_EQ(a.typeLength, 0u);
      EXPECT_STREQ(reinterpret_cast<const char*>(a.type), "");
    }
    PKGCloseFile(part);
  }
  // From a part that has no relationships part at all.
  PKGFile* styles = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&styles, u"rId2", doc), 0u);
  PKGFile* part = nullptr;
  EXPECT_EQ(PKGOpenFileByTarget(&part, u"media/image1.png", styles), 0u);
  PKGCloseFile(part);
  PKGCloseFile(styles);
  PKGCloseFile(doc);
}

// Many relationships sharing targets: opening by target gives the part the
// relationship first in table order (sorted by Id, not document order) with
// that target, through the target index and through the walk of the table
// that stands in when the index could not be built.
TEST(PkgOpen, ByTargetTakesTheFirstInTableOrder) {
  const int kTargets = 37;
  std::vector<Rel> rels;
  for (int i = 199; i >= 0; --i) {
    std::string target = "p" + std::to_string(i % kTargets) + ".xml";
    if (i % 10 == 3) rels.push_back({"rId" + std::to_string(i), kHyperlink, "/word/" + target, "External"});
    else rels.push_back({"rId" + std::to_string(i), kImage, i % 2 ? target : "./" + target, ""});
  }
  ZipBuilder z;
  z.Add("_rels/.rels", Rels({{"rId1", kOfficeDocument, "word/document.xml", ""}}));
  z.Add("word/document.xml", "<document/>");
  z.Add("word/_rels/document.xml.rels", Rels(rels));
  for (int k = 0; k < kTargets; ++k) z.Add("word/p" + std::to_string(k) + ".xml", std::to_string(k));
  z.Add("word/unlisted.xml", "u");
  MemPackage pkg(z.Finish());
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile* doc = OpenDocument(pkg.get());
  ASSERT_NE(doc, nullptr);
  PKGRelAttr a;
  ASSERT_EQ(PKGGetRelAttr(&a, u"rId0", doc), 0u);  // loads the table
  ASSERT_NE(doc->targetIndex, nullptr);

  // The answer a walk of the table in order gives.
  auto firstInTable = [doc](const std::string& stored) {
    for (uint32_t i = 0; i < doc->relCount; ++i) {
      const PKGRel& e = doc->rels[i];
      if (U8(doc->pool + e.targetOffset, e.targetLength) == stored) return U8(doc->pool + e.idOffset, e.idLength);
    }
    return std::string();
  };
  uint32_t* index = doc->targetIndex;
  for (bool withIndex : {true, false}) {
    doc->targetIndex = withIndex ? index : nullptr;
    for (int k = 0; k <= kTargets; ++k) {
      std::string name = k < kTargets ? "p" + std::to_string(k) + ".xml" : "unlisted.xml";
      std::u16string target = U16(name);
      PKGFile* part = nullptr;
      ASSERT_EQ(PKGOpenFileByTarget(&part, target.c_str(), doc), 0u) << name;
      ASSERT_EQ(PKGGetRelAttrByHandle(&a, part), 0u);
      std::string want = firstInTable("word/" + name);
      EXPECT_EQ(IdOf(a), want) << name << (withIndex ? " by the index" : " by the walk");
      if (k < kTargets) {
        EXPECT_NE(want, "") << name;
      }
      EXPECT_EQ(ReadAll(PKGGetHIOFILE(part)), k < kTargets ? std::to_string(k) : "u");
      PKGCloseFile(part);
    }
  }
  doc->targetIndex = index;
  PKGCloseFile(doc);
}

// Lookups by target that walk the table in its order, and ones that break
// that order: each answers the first relationship in table order with that
// target, also when the entry after the last one found has the target but
// an earlier entry has it too, when the target asked for is the next entry's
// cut short or extended, and when the same target is asked for twice.
TEST(PkgOpen, ByTargetInAndOutOfTableOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> targets;  // of rId10, rId11, ... in table order
    std::vector<std::string> asked;    // "": an absent member
  } cases[] = {
      {"distinct, in order then out of it",
       {"a.xml", "b.xml", "c.xml", "d.xml", "e.xml", "f.xml", "g.xml", "h.xml", "i.xml", "j.xml", "k.xml", "l.xml"},
       {"a.xml", "b.xml", "c.xml", "d.xml", "e.xml", "f.xml", "g.xml", "h.xml", "i.xml", "j.xml", "k.xml", "l.xml",
        "l.xml", "a.xml", "a.xml", "b.xml", "g.xml", "h.xml", "c.xml", "unlisted.xml", "d.xml", "l.xml", "a.xml"}},
      {"next entry's target cut short or extended",
       {"p.xml", "p.xml2", "p.xm", "q.xml", "q.xml.x", "r.xml", "s.xml", "t.xml", "u.xml", "v.xml", "w.xml", "x.xml"},
       {"p.xml", "p.xm", "p.xml2", "q.xml.x", "q.xml", "r.xml", "unlisted.xml", "s.xml"}},
      {"a target again further on",
       {"a.xml", "b.xml", "a.xml", "c.xml", "b.xml", "d.xml", "e.xml", "f.xml", "g.xml", "h.xml", "i.xml", "a.xml"},
       {"a.xml", "b.xml", "a.xml", "c.xml", "b.xml", "d.xml", "e.xml", "f.xml", "g.xml", "h.xml", "i.xml", "a.xml"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Rel> rels;
    for (size_t i = c.targets.size(); i-- > 0;)  // document order reversed: table order is by Id
      rels.push_back({"rId" + std::to_string(10 + i), kImage, c.targets[i], ""});
    ZipBuilder z;
    z.Add("_rels/.rels", Rels({{"rId1", kOfficeDocument, "word/document.xml", ""}}));
    z.Add("word/document.xml", "<document/>");
    z.Add("word/_rels/document.xml.rels", Rels(rels));
    std::vector<std::string> members = c.targets;
    members.push_back("unlisted.xml");
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    for (const std::string& m : members) z.Add("word/" + m, m);
    MemPackage pkg(z.Finish());
    ASSERT_EQ(pkg.status(), 0u);
    PKGFile* doc = OpenDocument(pkg.get());
    ASSERT_NE(doc, nullptr);
    PKGRelAttr a;
    ASSERT_EQ(PKGGetRelAttr(&a, u"rId10", doc), 0u);  // loads the table
    ASSERT_NE(doc->targetIndex, nullptr);
    for (size_t k = 0; k < c.asked.size(); ++k) {
      const std::string& name = c.asked[k];
      SCOPED_TRACE(std::to_string(k) + ": " + name);
      size_t first = 0;
      while (first < c.targets.size() && c.targets[first] != name) ++first;
      const std::string want = first < c.targets.size() ? "rId" + std::to_string(10 + first) : "";
      PKGFile* part = nullptr;
      ASSERT_EQ(PKGOpenFileByTarget(&part, U16(name).c_str(), doc), 0u);
      ASSERT_EQ(PKGGetRelAttrByHandle(&a, part), 0u);
      EXPECT_EQ(IdOf(a), want);
      EXPECT_EQ(ReadAll(PKGGetHIOFILE(part)), name);
      PKGCloseFile(part);
    }
    PKGCloseFile(doc);
  }
}

TEST(PkgOpen, HandleDescriptionsAndRanges) {
  Doc d;
  MemPackage pkg(d.bytes);
  ASSERT_EQ(pkg.status(), 0u);
  PKGRelAttr a;
  std::memset(&a, 0xAB, sizeof a);
  ASSERT_EQ(PKGGetRelAttrByHandle(&a, pkg.get()), 0u);
  PKGRelAttr zero{};
  EXPECT_EQ(std::memcmp(&a, &zero, sizeof a), 0);
  EXPECT_EQ(PKGGetRelAttrByHandle(nullptr, pkg.get()), 0xFFFEu);
  EXPECT_EQ(PKGGetHIOFILE(pkg.get()), PKGGetZipHIOFILE(pkg.get()));

  PKGFile* doc = OpenDocument(pkg.get());
  ASSERT_NE(doc, nullptr);
  IOByteRange r{};
  ASSERT_EQ(PKGGetFileRange(&r, u"rId10", doc), 0u);
  int64_t live = HeapTestLive();
  ASSERT_EQ(PKGGetFileRange(&r, u"rId10", doc), 0u);
  EXPECT_EQ(HeapTestLive(), live);  // the part it opened is closed again
  EXPECT_EQ(static_cast<int64_t>(r.first), d.zip.DataOffset("word/media/image1.png"));
  EXPECT_EQ(r.last - r.first + 1, 108u);
  EXPECT_EQ(r.compressed, 0u);
  // The range covers the stored bytes in the package file.
  EXPECT_EQ(d.bytes.substr(r.first, 4), "\x89PNG");
  IOByteRange r2{};
  EXPECT_EQ(PKGGetFileRange(&r2, u"rId2", doc), 0u);  // deflated: its compressed bytes
  EXPECT_NE(r2.compressed, 0u);
  EXPECT_EQ(PKGGetFileRange(&r2, u"rId7", doc), 0xFFFAu);
  EXPECT_EQ(PKGGetFileRange(&r2, u"rId3", doc), 0xFFF4u);
  EXPECT_EQ(HeapTestLive(), live);
  PKGCloseFile(doc);
  PKGDeinit(nullptr);
  PKGCloseFile(nullptr);
}

TEST(PkgOpen, PackageOpening) {
  // No package relationships: cannot be opened.
  {
    ZipBuilder z;
    z.Add("word/document.xml", "<document/>");
    MemPackage pkg(z.Finish());
    EXPECT_EQ(pkg.status(), 0xFFF9u);
    EXPECT_EQ(pkg.get(), nullptr);
  }
  // Not a ZIP at all.
  {
    MemPackage pkg("this is not a zip archive");
    EXPECT_EQ(pkg.status(), 0xFFF9u);
  }
  // Pre-standard relationships namespace.
  {
    ZipBuilder z;
    z.Add("_rels/.rels", Rels({{"rId1", kOfficeDocument, "doc.xml", ""}}, kRelsNs2005));
    z.Add("doc.xml", "<d/>");
    MemPackage pkg(z.Finish());
    ASSERT_EQ(pkg.status(), 0u);
    PKGFile* part = nullptr;
    EXPECT_EQ(PKGOpenFileByType(&part, nullptr, kOfficeDocument, pkg.get()), 0u);
    PKGCloseFile(part);
  }
  // An unknown namespace: no relationships at all.
  {
    ZipBuilder z;
    z.Add("_rels/.rels", Rels({{"rId1", kOfficeDocument, "doc.xml", ""}}, "urn:other"));
    MemPackage pkg(z.Finish());
    ASSERT_EQ(pkg.status(), 0u);
    EXPECT_EQ(pkg.get()->relCount, 0u);
  }
  // Truncated package relationships: the reader's failure.
  {
    ZipBuilder z;
    std::string rels = Rels({{"rId1", kOfficeDocument, "doc.xml", ""}});
    z.Add("_rels/.rels", rels.substr(0, rels.size() - 20));
    MemPackage pkg(z.Finish());
    EXPECT_EQ(pkg.status(), 0xFFF7u);
  }
  // Null arguments.
  PKGFile* out = reinterpret_cast<PKGFile*>(1);
  EXPECT_EQ(PKGInit(nullptr, &out), 0xFFF9u);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(PKGInitEx(nullptr, nullptr), 0xFFFEu);
}

TEST(PkgOpen, InitExOnCallersArchive) {
  Doc d;
  HIOFILE file = nullptr, view = nullptr;
  ASSERT_EQ(IOOpenMemory(&file, d.bytes.data(), d.bytes.size(), 0), 0u);
  view = file;
  ASSERT_EQ(file->Open(file, &view, kIOTypeZipView, nullptr, 0) & 0xFFFF, 0u);
  PKGFile* pkg = nullptr;
  ASSERT_EQ(PKGInitEx(view, &pkg), 0u);
  EXPECT_EQ(pkg->ownsStream, 0u);
  EXPECT_EQ(PKGGetZipHIOFILE(pkg), view);
  PKGDeinit(pkg);
  // The view is still the caller's and still works.
  ASSERT_EQ(PKGInitEx(view, &pkg), 0u);
  PKGDeinit(pkg);
  view->Close(view);
  file->Close(file);
}

TEST(PkgOpen, PartWithoutRelationshipsTriesAgain) {
  Doc d;
  MemPackage pkg(d.bytes);
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile* core = nullptr;
  ASSERT_EQ(PKGOpenFileByType(&core, nullptr, kCore, pkg.get()), 0u);
  PKGRelAttr a;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PKGGetRelAttr(&a, u"rId1", core), 0xFFFAu);
    EXPECT_EQ(core->relsLoaded, 0u);
  }
  PKGFile* part = nullptr;
  EXPECT_EQ(PKGOpenFileByRelId(&part, u"rId1", core), 0xFFFAu);
  PKGCloseFile(core);
}

TEST(PkgOpen, LongMemberPaths) {
  // A target of 511 units opens; 512 do not fit the member path.
  std::string dir = "d/";
  std::string name511 = dir + std::string(511 - dir.size(), 'a');
  std::string name512 = dir + std::string(512 - dir.size(), 'b');
  // A part whose path leaves exactly room for its relationships member
  // (path + "_rels/" + ".rels" + NUL = 512), and one a unit longer.
  std::string part500 = dir + std::string(500 - dir.size(), 'c');
  std::string part501 = dir + std::string(501 - dir.size(), 'e');
  ZipBuilder z;
  z.Add("_rels/.rels", Rels({{"r1", "urn:t", name511, ""},
                             {"r2", "urn:t", name512, ""},
                             {"r3", "urn:t", part500, ""},
                             {"r4", "urn:t", part501, ""}}));
  z.Add(name511, "511");
  z.Add(name512, "512");
  z.Add(part500, "500");
  z.Add(part501, "501");
  z.Add(dir + "_rels/" + part500.substr(dir.size()) + ".rels", Rels({{"x1", "urn:t", "tiny.xml", ""}}));
  MemPackage pkg(z.Finish());
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile* part = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&part, u"r1", pkg.get()), 0u);
  EXPECT_EQ(ReadAll(PKGGetHIOFILE(part)), "511");
  PKGCloseFile(part);
  EXPECT_EQ(PKGOpenFileByRelId(&part, u"r2", pkg.get()), 0xFFF6u);
  EXPECT_EQ(part, nullptr);
  PKGRelAttr a;
  ASSERT_EQ(PKGOpenFileByRelId(&part, u"r3", pkg.get()), 0u);
  EXPECT_EQ(PKGGetRelAttr(&a, u"x1", part), 0u);
  EXPECT_EQ(TargetOf(a), dir + "tiny.xml");
  PKGCloseFile(part);
  ASSERT_EQ(PKGOpenFileByRelId(&part, u"r4", pkg.get()), 0u);
  EXPECT_EQ(PKGGetRelAttr(&a, u"x1", part), 0xFFF6u);
  PKGCloseFile(part);
}

TEST(PkgOpen, InterleavedPieces) {
  ZipBuilder z;
  z.Add("_rels/.rels", Rels({{"rId1", kOfficeDocument, "word/document.xml", ""}}));
  z.Add("word/document.xml/[0].piece", "<doc>first ");
  z.Add("word/document.xml/[1].last.piece", "second</doc>");
  z.Add("word/_rels/document.xml.rels/[0].last.piece", Rels({{"rId1", kStyles, "styles.xml", ""}}));
  z.Add("word/styles.xml", "<styles/>");
  MemPackage pkg(z.Finish());
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile* doc = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&doc, u"rId1", pkg.get()), 0u);
  EXPECT_EQ(ReadAll(PKGGetHIOFILE(doc)), "<doc>first second</doc>");
  PKGFile* styles = nullptr;
  EXPECT_EQ(PKGOpenFileByType(&styles, nullptr, kStyles, doc), 0u);
  PKGCloseFile(styles);
  PKGCloseFile(doc);
}

// Relationships parts found however the archive spells them (case,
// backslashes, in pieces), and absent ones next to names that share their
// start, in a package with few relationships parts and in one with more than
// the package keeps names of: every part reads the same table in both. A
// part is found from its member's own name, however the relationship that
// opened it spells it.
TEST(PkgOpen, RelationshipsPartsFoundHoweverSpelled) {
  struct Part {
    const char* name;    // the part
    const char* rels;    // its relationships part's member (null: none)
    bool pieces;
    const char* target = nullptr;  // the relationship's target (null: the name)
  } parts[] = {
      {"word/a.xml", "word/_rels/a.xml.rels", false},
      {"word/b.xml", "Word/_RELS/B.XML.RELS", false},
      {"word/c.xml", "word\\_rels\\c.xml.rels", false},
      {"word/d.xml", "word/_rels/d.xml.rels", true},
      {"word/e.xml", nullptr, false},                     // beside a.xml.rels.bak below
      {"word/f.xml", nullptr, false},                     // beside f.xml.relsx below
      {"word/deeper/g.xml", "word/deeper/_rels/g.xml.rels", false},
      {"h.xml", nullptr, false},
      {"word/i.xml", "word/_rels/i.xml.rels", false, "./WORD/I.XML"},
      {"word/j.xml", nullptr, false, "Word/J.xml"},
  };
  for (int extra : {0, 80}) {
    SCOPED_TRACE(extra);
    ZipBuilder z;
    std::vector<Rel> top;
    for (const Part& p : parts)
      top.push_back({"r" + std::string(p.name), kStyles, p.target ? p.target : p.name, ""});
    z.Add("_rels/.rels", Rels(top));
    for (const Part& p : parts) {
      z.Add(p.name, "<part/>");
      if (!p.rels) continue;
      const std::string table = Rels({{"rId1", kStyles, std::string("x/") + p.name, ""}});
      if (p.pieces) {
        z.Add(std::string(p.rels) + "/[0].piece", table.substr(0, 10));
        z.Add(std::string(p.rels) + "/[1].last.piece", table.substr(10));
      } else {
        z.Add(p.rels, table);
      }
    }
    z.Add("word/_rels/e.xml.rels.bak", Rels({{"rId1", kStyles, "no.xml", ""}}));
    z.Add("word/_rels/f.xml.relsx", Rels({{"rId1", kStyles, "no.xml", ""}}));
    for (int k = 0; k < extra; ++k) z.Add("more/_rels/m" + std::to_string(k) + ".xml.rels", Rels({}));
    MemPackage pkg(z.Finish());
    ASSERT_EQ(pkg.status(), 0u);
    for (const Part& p : parts) {
      SCOPED_TRACE(p.name);
      PKGFile* part = nullptr;
      ASSERT_EQ(PKGOpenFileByRelId(&part, U16("r" + std::string(p.name)).c_str(), pkg.get()), 0u);
      PKGRelAttr a;
      const uint32_t s = PKGGetRelAttr(&a, u"rId1", part);
      if (p.rels) {
        ASSERT_EQ(s, 0u);
        const std::string folder = std::string(p.name).substr(0, std::string(p.name).rfind('/') + 1);
        EXPECT_EQ(std::u16string(a.target, a.targetLength), U16(folder + "x/" + p.name));
      } else {
        EXPECT_EQ(s, 0xFFFAu);
        HIOFILE rels = nullptr;
        EXPECT_EQ(PKGOpenRelsPart(part, &rels), 0xFFFAu);
        EXPECT_EQ(rels, nullptr);
      }
      PKGCloseFile(part);
    }
  }
}

TEST(PkgOpen, PieceFileDirect) {
  ZipBuilder z;
  z.Add("_rels/.rels", Rels({}));
  z.Add("a.xml/[0].piece", "one");
  z.Add("a.xml/[1].last.piece", "two");
  MemPackage pkg(z.Finish());
  ASSERT_EQ(pkg.status(), 0u);
  IOSPECZIPNODEtag spec{};
  spec.archive = PKGGetZipHIOFILE(pkg.get());
  spec.index = -1;
  std::strcpy(spec.path, "a.xml");
  HIOFILE s = reinterpret_cast<HIOFILE>(1);
  ASSERT_EQ(PKGOpenPieceFile(spec, &s), 0);
  EXPECT_EQ(ReadAll(s), "onetwo");
  s->Close(s);
  std::strcpy(spec.path, "b.xml");
  EXPECT_NE(PKGOpenPieceFile(spec, &s), 0);
  EXPECT_EQ(s, nullptr);
}

// A part opened again takes the table its first reading made, whatever
// strings its handle holds before it (each road below puts a different
// relationship in front), and a reading cut short by memory is never the one
// handed on: the next handle reads the part whole.
TEST(PkgOpen, PartOpenedAgainHasTheTableOfItsFirstReading) {
  Doc d;
  auto table = [](PKGFile* h) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < h->relCount; ++i) {
      const PKGRel& e = h->rels[i];
      out.push_back(U8(h->pool + e.idOffset, e.idLength) + "|" + U8(h->pool + e.typeOffset, e.typeLength) +
                    "|" + U8(h->pool + e.targetOffset, e.targetLength) + "|" + std::to_string(e.external));
      // Each lookup answers from the copy as from the reading.
      uint32_t at = 0;
      EXPECT_EQ(PKGFindRelById(&at, (U16(U8(h->pool + e.idOffset, e.idLength))).c_str(), h), 0u);
      EXPECT_EQ(at, i);
      EXPECT_EQ(PKGFindRelByTarget(&at, h->pool + e.targetOffset, e.targetLength, h), 0u);
    }
    return out;
  };
  using Open = uint32_t (*)(PKGFile**, PKGFile*);
  const Open roads[] = {
      [](PKGFile** out, PKGFile* pkg) { return PKGOpenFileByType(out, nullptr, kOfficeDocument, pkg); },
      [](PKGFile** out, PKGFile* pkg) { return PKGOpenFileByRelId(out, u"rId1", pkg); },
      [](PKGFile** out, PKGFile* pkg) { return PKGOpenFileByTarget(out, u"/word/document.xml", pkg); },
      [](PKGFile** out, PKGFile* pkg) { return PKGOpenFileByTarget(out, u"word/./x/../document.xml", pkg); },
  };
  std::vector<std::string> want;
  {
    MemPackage alone(d.bytes);
    ASSERT_EQ(alone.status(), 0u);
    PKGFile* doc = nullptr;
    ASSERT_EQ(roads[0](&doc, alone.get()), 0u);
    ASSERT_EQ(PKGLoadRels(doc), 0u);
    want = table(doc);
    PKGCloseFile(doc);
  }
  ASSERT_EQ(want.size(), 11u);
  for (uint64_t failAt = 0; failAt < 400; ++failAt) {
    MemPackage pkg(d.bytes);
    ASSERT_EQ(pkg.status(), 0u);
    PKGFile* first = nullptr;
    ASSERT_EQ(roads[failAt % 4](&first, pkg.get()), 0u);
    HeapTestFailAt(failAt);
    const uint32_t firstStatus = PKGLoadRels(first);
    const bool reached = failAt != 0 && HeapTestCount() >= failAt;
    HeapTestFailAt(0);
    if (firstStatus == 0) {
      EXPECT_EQ(table(first), want) << failAt;
    }
    // The others, open together with the first and after it.
    for (const Open& open : roads) {
      PKGFile* again = nullptr;
      ASSERT_EQ(open(&again, pkg.get()), 0u) << failAt;
      EXPECT_EQ(PKGLoadRels(again), 0u) << failAt;
      EXPECT_EQ(table(again), want) << failAt;
      PKGCloseFile(again);
    }
    PKGCloseFile(first);
    if (failAt && !reached) break;  // every allocation of the first reading has failed once
  }
}

// Handles opened from a package stay usable after the package handle is
// closed over the caller's archive: the second takes the table the first
// read, and the last one closed frees what the package kept.
TEST(PkgOpen, PartsOutliveTheirPackageHandle) {
  Doc d;
  auto table = [](PKGFile* h) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < h->relCount; ++i) {
      const PKGRel& e = h->rels[i];
      out.push_back(U8(h->pool + e.idOffset, e.idLength) + "|" + U8(h->pool + e.targetOffset, e.targetLength));
    }
    return out;
  };
  HIOFILE file = nullptr, view = nullptr;
  ASSERT_EQ(IOOpenMemory(&file, d.bytes.data(), d.bytes.size(), 0), 0u);
  view = file;
  ASSERT_EQ(file->Open(file, &view, kIOTypeZipView, nullptr, 0) & 0xFFFF, 0u);
  PKGFile* pkg = nullptr;
  ASSERT_EQ(PKGInitEx(view, &pkg), 0u);
  PKGFile *first = nullptr, *second = nullptr, *third = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&first, u"rId1", pkg), 0u);
  ASSERT_EQ(PKGOpenFileByRelId(&second, u"rId1", pkg), 0u);
  ASSERT_EQ(PKGLoadRels(first), 0u);
  PKGDeinit(pkg);
  ASSERT_EQ(PKGLoadRels(second), 0u);
  EXPECT_EQ(table(second), table(first));
  ASSERT_EQ(PKGOpenFileByRelId(&third, u"rId2", second), 0u);
  PKGDeinit(first);
  PKGDeinit(second);
  EXPECT_EQ(ReadAll(PKGGetHIOFILE(third)), "<styles/>");
  PKGDeinit(third);
  view->Close(view);
  file->Close(file);
}

// A handle record the caller made (zeroed, on the stack, no block of its
// own) has nothing behind it: loading its relationships reads only the
// record, and reads the part itself.
TEST(PkgOpen, CallerMadeHandleLoadsItsOwnTable) {
  Doc d;
  MemPackage pkg(d.bytes);
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile mine;
  std::memset(&mine, 0, sizeof mine);
  mine.archive = mine.partStream = pkg.get()->archive;  // the package root
  uint32_t at = 0;
  EXPECT_EQ(PKGFindRelById(&at, u"rId1", &mine), 0u);
  EXPECT_GT(mine.relCount, 0u);
  PKGFreeTables(&mine);
}

// A package whose only member is its relationships part, of rels.
std::string PackageRels(const std::vector<Rel>& rels) {
  ZipBuilder zip;
  zip.Add("_rels/.rels", Rels(rels));
  return zip.Finish();
}

}  // namespace

// A table large enough to be sorted by radix keeps the order a compare sort
// gives: Id unit by unit, equal Ids in document order; Ids that agree in
// their first eight units after the shared prefix, units above 0xFF and
// Ids of different lengths all take part.
TEST(PkgOpen, LargeTableOrder) {
  std::vector<Rel> rels;
  std::vector<std::pair<std::u16string, uint32_t>> expected;
  for (uint32_t k = 0; k < 700; ++k) {
    std::string id;
    switch (k % 7) {
      case 0: id = "rId" + std::to_string(k * 7919 % 1000); break;
      case 1: id = "rIdLongSharedPrefix" + std::to_string(k % 5); break;
      case 2: id = "x" + std::to_string(k); break;
      case 3: id = "rId\xe4\xb8\xad" + std::to_string(k % 3); break;
      case 4: id = "rId"; break;
      case 5: id = "rId" + std::to_string(100000000000ull + k * 13); break;
      default: id = "rId\xc3\xa9" + std::to_string(k % 11); break;
    }
    rels.push_back({id, "urn:t", "p" + std::to_string(k) + ".xml", ""});
    std::u16string u;
    for (size_t i = 0; i < id.size(); ++i) {
      unsigned char c = id[i];
      if (c < 0x80) {
        u += char16_t(c);
      } else if (c < 0xE0) {
        u += char16_t((c & 0x1F) << 6 | (id[i + 1] & 0x3F));
        i += 1;
      } else {
        u += char16_t((c & 0x0F) << 12 | (id[i + 1] & 0x3F) << 6 | (id[i + 2] & 0x3F));
        i += 2;
      }
    }
    expected.emplace_back(u, k);
  }
  std::stable_sort(expected.begin(), expected.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  const std::string bytes = PackageRels(rels);
  MemPackage pkg(bytes);
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile* h = pkg.get();
  ASSERT_EQ(h->relCount, expected.size());
  for (uint32_t i = 0; i < h->relCount; ++i) {
    const PKGRel& r = h->rels[i];
    ASSERT_EQ(std::u16string(h->pool + r.idOffset, r.idLength), expected[i].first) << i;
    ASSERT_EQ(U8(h->pool + r.targetOffset, r.targetLength), "p" + std::to_string(expected[i].second) + ".xml") << i;
  }
}

// Lookups by Id answer the first entry of that Id in table order, whatever
// order they are asked in: table order (as the walk asks, each entry's own
// Id, runs of equal Ids included), backwards, each twice, and shuffled.
TEST(PkgOpen, ByIdAnswersTheFirstOfItsIdInAnyOrder) {
  std::vector<Rel> rels;
  for (uint32_t k = 0; k < 60; ++k)
    rels.push_back({k % 4 == 0 ? "rId" : "rId" + std::to_string(k % 9 * 3 % 7), "urn:t",
                    "p" + std::to_string(k) + ".xml", ""});
  const std::string bytes = PackageRels(rels);
  MemPackage pkg(bytes);
  ASSERT_EQ(pkg.status(), 0u);
  PKGFile* h = pkg.get();
  ASSERT_EQ(h->relCount, rels.size());
  auto idOf = [h](uint32_t i) { return std::u16string(h->pool + h->rels[i].idOffset, h->rels[i].idLength); };
  auto first = [&](const std::u16string& id) {
    uint32_t i = 0;
    while (i < h->relCount && idOf(i) != id) ++i;
    return i;
  };
  std::vector<uint32_t> asks;
  for (uint32_t i = 0; i < h->relCount; ++i) asks.push_back(i);
  for (uint32_t i = h->relCount; i-- > 0;) asks.push_back(i);
  for (uint32_t i = 0; i < h->relCount; ++i) asks.insert(asks.end(), {i, i});
  for (uint32_t i = 0; i < h->relCount; ++i) asks.push_back(i * 37 % h->relCount);
  for (uint32_t i : asks) {
    const std::u16string id = idOf(i);
    uint32_t at = 12345;
    ASSERT_EQ(PKGFindRelById(&at, id.c_str(), h), 0u) << i;
    EXPECT_EQ(at, first(id)) << i;
  }
  uint32_t at = 0;
  EXPECT_EQ(PKGFindRelById(&at, u"rId9", h), static_cast<uint32_t>(kFutRelAbsent));
  EXPECT_EQ(PKGFindRelById(&at, u"", h), static_cast<uint32_t>(kFutRelAbsent));
}
