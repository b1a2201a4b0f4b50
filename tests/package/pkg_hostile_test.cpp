// Hostile relationship parts: overlong targets, very many relationships,
// duplicate Ids, targets above the package root, external targets asked for
// as parts, broken XML, and allocation failures at every step.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "heap.h"
#include "pkg.h"
#include "pkg_fixture.h"

namespace {

using namespace pkgtest;
using zavtest::ZipBuilder;

// A package whose document part carries the given relationships part.
std::string WithDocumentRels(const std::string& rels, ZipBuilder* z) {
  z->Add("_rels/.rels", Rels({{"rId1", kOfficeDocument, "word/document.xml", ""}}));
  z->Add("word/document.xml", "<document/>");
  z->Add("word/_rels/document.xml.rels", rels);
  z->Add("word/a.xml", "a");
  z->Add("word/b.xml", "b");
  return z->Finish();
}

struct Opened {
  std::unique_ptr<MemPackage> pkg;
  PKGFile* doc = nullptr;
  explicit Opened(const std::string& zip) : pkg(new MemPackage(zip)) {
    if (pkg->status() == 0) PKGOpenFileByType(&doc, nullptr, kOfficeDocument, pkg->get());
  }
  ~Opened() { PKGCloseFile(doc); }
};

TEST(PkgHostile, OverlongTargetKeptWhole) {
  std::string longTarget(70000, 'x');
  longTarget += ".xml";
  ZipBuilder z;
  Opened o(WithDocumentRels(Rels({{"rId1", kImage, longTarget, ""},
                                  {"rId2", kPKGHyperlinkType, "http://h/" + longTarget, "External"},
                                  {"rId3", kImage, "a.xml", ""}}),
                            &z));
  ASSERT_NE(o.doc, nullptr);
  PKGRelAttr a;
  ASSERT_EQ(PKGGetRelAttr(&a, u"rId1", o.doc), 0u);
  // "word/" + 70004 units: the caller's 16-bit length saturates, the string
  // is whole up to its NUL.
  EXPECT_EQ(a.targetLength, 0xFFFFu);
  EXPECT_EQ(TargetOf(a), "word/" + longTarget);
  EXPECT_EQ(TargetOf(a).size(), 70009u);
  ASSERT_EQ(PKGGetRelAttr(&a, u"rId2", o.doc), 0u);
  EXPECT_EQ(a.targetLength, 0xFFFFu);
  EXPECT_EQ(TargetOf(a), "http://h/" + longTarget);
  ASSERT_EQ(PKGGetRelAttr(&a, u"rId3", o.doc), 0u);
  EXPECT_EQ(a.targetLength, 10u);  // "word/a.xml"
  PKGFile* part = nullptr;
  EXPECT_EQ(PKGOpenFileByRelId(&part, u"rId1", o.doc), 0xFFF6u);
  EXPECT_EQ(part, nullptr);
  EXPECT_EQ(PKGOpenFileByType(&part, nullptr, kImage, o.doc), 0xFFF6u);
  std::u16string t = U16(longTarget);
  EXPECT_EQ(PKGOpenFileByTarget(&part, t.c_str(), o.doc), 0xFFF6u);
  // The relationships after it are intact.
  ASSERT_EQ(PKGOpenFileByRelId(&part, u"rId3", o.doc), 0u);
  EXPECT_EQ(ReadAll(PKGGetHIOFILE(part)), "a");
  PKGCloseFile(part);
}

TEST(PkgHostile, TwoHundredThousandRelationships) {
  const int n = 200000;
  std::vector<Rel> rels;
  rels.reserve(n);
  for (int i = n; i >= 1; --i) {
    std::string id = "rId" + std::to_string(i);
    if (i % 1000 == 0)
      rels.push_back({id, kImage, i % 2000 == 0 ? "a.xml" : "b.xml", ""});
    else
      rels.push_back({id, kPKGHyperlinkType, "http://example.com/" + std::to_string(i), "External"});
  }
  ZipBuilder z;
  Opened o(WithDocumentRels(Rels(rels), &z));
  ASSERT_NE(o.doc, nullptr);
  PKGRelAttr a;
  ASSERT_EQ(PKGGetRelAttr(&a, u"rId1", o.doc), 0u);
  EXPECT_EQ(o.doc->relCount, static_cast<uint32_t>(n));
  for (int i : {1, 2, 999, 1000, 123456, 199999, 200000}) {
    std::u16string id = U16("rId" + std::to_string(i));
    ASSERT_EQ(PKGGetRelAttr(&a, id.c_str(), o.doc), 0u) << i;
    if (i % 1000) {
      EXPECT_EQ(TargetOf(a), "http://example.com/" + std::to_string(i));
    }
  }
  EXPECT_EQ(PKGGetRelAttr(&a, u"rId0", o.doc), 1u);
  EXPECT_EQ(PKGGetRelAttr(&a, u"rId200001", o.doc), 1u);
  // Table order is Id order throughout.
  for (uint32_t i = 1; i < o.doc->relCount; ++i) {
    const PKGRel& x = o.doc->rels[i - 1];
    const PKGRel& y = o.doc->rels[i];
    ASSERT_LT(U8(o.doc->pool + x.idOffset, x.idLength), U8(o.doc->pool + y.idOffset, y.idLength));
  }
  // By Type: the first image in Id order is rId1000 ("rId1" < "rId10" < ... < "rId1000").
  uint32_t index = 0;
  ASSERT_EQ(PKGGetRelAttrByType(&a, &index, kImage, o.doc), 0u);
  EXPECT_EQ(IdOf(a), "rId1000");
  PKGFile* part = nullptr;
  ASSERT_EQ(PKGOpenFileByType(&part, nullptr, kImage, o.doc), 0u);
  EXPECT_EQ(ReadAll(PKGGetHIOFILE(part)), "b");
  PKGCloseFile(part);
}

TEST(PkgHostile, DuplicateIdsAnswerTheFirstInDocumentOrder) {
  ZipBuilder z;
  Opened o(WithDocumentRels(Rels({{"rIdB", kImage, "b.xml", ""},
                                  {"rIdX", kImage, "a.xml", ""},
                                  {"rIdX", kStyles, "b.xml", ""},
                                  {"rIdA", kImage, "a.xml", ""},
                                  {"rIdX", kImage, "missing.xml", ""}}),
                            &z));
  ASSERT_NE(o.doc, nullptr);
  PKGRelAttr a;
  ASSERT_EQ(PKGGetRelAttr(&a, u"rIdX", o.doc), 0u);
  EXPECT_EQ(o.doc->relCount, 5u);
  EXPECT_EQ(TargetOf(a), "word/a.xml");
  EXPECT_EQ(TypeOf(a), kImage);
  PKGFile* part = nullptr;
  ASSERT_EQ(PKGOpenFileByRelId(&part, u"rIdX", o.doc), 0u);
  EXPECT_EQ(ReadAll(PKGGetHIOFILE(part)), "a");
  PKGCloseFile(part);
  // The duplicates keep their document order inside the Id order.
  std::vector<std::string> order;
  for (uint32_t i = 0; i < o.doc->relCount; ++i)
    order.push_back(U8(o.doc->pool + o.doc->rels[i].targetOffset, o.doc->rels[i].targetLength));
  EXPECT_EQ(order, (std::vector<std::string>{"word/a.xml", "word/b.xml", "word/a.xml", "word/b.xml",
                                             "word/missing.xml"}));
}

TEST(PkgHostile, TargetsAboveThePackageRoot) {
  ZipBuilder z;
  Opened o(WithDocumentRels(Rels({{"r1", kImage, "../../a.xml", ""},
                                  {"r2", kImage, "../../../../../../etc/passwd", ""},
                                  {"r3", kImage, "..\\..\\b.xml", ""},
                                  {"r4", kImage, "../word/a.xml", ""}}),
                            &z));
  ASSERT_NE(o.doc, nullptr);
  struct {
    const char16_t* id;
    const char* stored;
    uint32_t status;
  } cases[] = {
      {u"r1", "../a.xml", 0xFFFA},
      {u"r2", "../../../../../etc/passwd", 0xFFFA},
      {u"r3", "../b.xml", 0xFFFA},
      {u"r4", "word/a.xml", 0},  // up and back down stays inside
  };
  for (const auto& c : cases) {
    PKGRelAttr a;
    ASSERT_EQ(PKGGetRelAttr(&a, c.id, o.doc), 0u);
    EXPECT_EQ(TargetOf(a), c.stored);
    PKGFile* part = nullptr;
    EXPECT_EQ(PKGOpenFileByRelId(&part, c.id, o.doc), c.status) << c.stored;
    PKGCloseFile(part);
  }
  PKGFile* part = nullptr;
  EXPECT_EQ(PKGOpenFileByTarget(&part, u"../../../a.xml", o.doc), 0xFFFAu);
  EXPECT_EQ(part, nullptr);
}

TEST(PkgHostile, ExternalTargetsAskedForAsParts) {
  ZipBuilder z;
  Opened o(WithDocumentRels(Rels({{"r1", kImage, "a.xml", "External"},
                                  {"r2", kImage, "file:///etc/passwd", "External"}}),
                            &z));
  ASSERT_NE(o.doc, nullptr);
  PKGFile* part = nullptr;
  EXPECT_EQ(PKGOpenFileByRelId(&part, u"r1", o.doc), 0xFFF4u);
  EXPECT_EQ(PKGOpenFileByRelId(&part, u"r2", o.doc), 0xFFF4u);
  EXPECT_EQ(PKGOpenFileByType(&part, nullptr, kImage, o.doc), 0xFFF4u);
  EXPECT_EQ(part, nullptr);
  IOByteRange r{};
  EXPECT_EQ(PKGGetFileRange(&r, u"r1", o.doc), 0xFFF4u);
  // Its target text, as written, is kept unresolved.
  PKGRelAttr a;
  ASSERT_EQ(PKGGetRelAttr(&a, u"r1", o.doc), 0u);
  EXPECT_EQ(TargetOf(a), "a.xml");
  EXPECT_EQ(a.external, 1);
}

TEST(PkgHostile, BrokenRelationshipsPart) {
  // Relationships in reverse order, then the XML breaks off.
  std::string rels = Rels({{"rId3", kImage, "a.xml", ""}, {"rId2", kImage, "b.xml", ""}, {"rId1", kImage, "a.xml", ""}});
  rels = rels.substr(0, rels.find("<Relationship Id=\"rId1\"")) + "<Relationship Id=\"rId1\" Type=";
  ZipBuilder z;
  Opened o(WithDocumentRels(rels, &z));
  ASSERT_NE(o.doc, nullptr);
  PKGRelAttr a;
  EXPECT_EQ(PKGGetRelAttr(&a, u"rId2", o.doc), 0xFFF7u);
  EXPECT_EQ(o.doc->relsLoaded, 1u);
  EXPECT_EQ(o.doc->relCount, 2u);
  // Read once; the part read is sorted, so Id lookups find every entry.
  EXPECT_EQ(PKGGetRelAttr(&a, u"rId2", o.doc), 0u);
  EXPECT_EQ(PKGGetRelAttr(&a, u"rId3", o.doc), 0u);
  EXPECT_EQ(PKGGetRelAttr(&a, u"rId1", o.doc), 1u);
}

// A relationship's four attributes are found by local name in the
// relationships' namespace (unprefixed or through any prefix bound to it),
// the first of each in document order, whatever else the element holds:
// other attributes, the same names in another namespace, names that only
// start like them, any order.
TEST(PkgHostile, RelationshipAttributesByNameAndNamespace) {
  using namespace std::string_literals;
  struct Case {
    std::string attrs;
    std::string id, type, target;
    uint16_t external;
  };
  const std::vector<Case> cases = {
      {R"(Target="a.xml" TargetMode="External" Type="t" Id="r1")", "r1", "t", "a.xml", 1},
      {R"(o:Id="x" o:Type="y" o:Target="z.xml" o:TargetMode="External" Id="r2" Type="t" Target="b.xml")", "r2",
       "t", "word/b.xml", 0},
      {R"(r:Id="r3" r:Type="t" r:Target="c.xml" r:TargetMode="Internal")", "r3", "t", "word/c.xml", 0},
      {R"(Ids="x" Typed="x" Targets="x" TargetModes="External" TargetMod="External" I="x" T="x" Id="r4" Type="t" Target="d.xml")",
       "r4", "t", "word/d.xml", 0},
      {R"(foo="&amp;&lt;" Id="r5" Type="t&amp;u" bar="" Target="e&#46;xml")", "r5", "t&u", "word/e.xml", 0},
      {R"(id="x" ID="x" TYPE="x" target="x" Id="r6" Type="t" Target="f.xml")", "r6", "t", "word/f.xml", 0},
      {R"(r:Id="r7" Id="r7b" Type="t" r:Type="t2" Target="g.xml" r:Target="h.xml")", "r7", "t", "word/g.xml", 0},
      {R"(Type="t" Target="i.xml")", "", "t", "word/i.xml", 0},
      // A name may hold a NUL byte: the four names only match as a whole.
      {"Id\0x=\"x\" Type\0=\"x\" Target\0x=\"x.xml\" TargetMode\0=\"External\" Id=\"r8\" Type=\"t\" Target=\"j.xml\""s,
       "r8", "t", "word/j.xml", 0},
      // Names of the four's lengths in other units; values taken up to a NUL.
      {"\xC3\x89" "d=\"x\" T\xC3\xBFpe=\"x\" Id=\"r9\0z\" Type=\"t\0u\" Target=\"k.xml\0junk\""s, "r9", "t",
       "word/k.xml", 0},
  };
  std::string xml = std::string("<Relationships xmlns=\"") + kRelsNs + "\" xmlns:o=\"urn:o\" xmlns:r=\"" + kRelsNs +
                    "\">";
  for (const Case& c : cases) xml += "<Relationship " + c.attrs + "/>";
  xml += "</Relationships>";
  ZipBuilder z;
  Opened o(WithDocumentRels(xml, &z));
  ASSERT_NE(o.doc, nullptr);
  ASSERT_EQ(PKGLoadRels(o.doc), 0u);
  ASSERT_EQ(o.doc->relCount, cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    PKGRelAttr a;
    ASSERT_EQ(PKGGetRelAttr(&a, U16(c.id).c_str(), o.doc), 0u);
    EXPECT_EQ(IdOf(a), c.id);
    EXPECT_EQ(TypeOf(a), c.type);
    EXPECT_EQ(TargetOf(a), c.target);
    EXPECT_EQ(a.external, c.external);
  }
}

// A value holding a NUL is taken up to it, wherever it falls in values of
// every length up to a few blocks of eight units; and every Type is kept as
// written among Types of one length that differ in a single unit (first,
// middle, last), met again in any order and alongside their cut forms.
TEST(PkgHostile, ValuesUpToTheirFirstNulAndTypesOfOneLength) {
  using namespace std::string_literals;
  struct Want {
    std::string id, type;
  };
  std::vector<Want> wants;
  std::string xml = std::string("<Relationships xmlns=\"") + kRelsNs + "\">";
  const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH";
  for (uint32_t length = 1; length <= 40; ++length) {
    for (uint32_t nul = 0; nul <= length; ++nul) {
      std::string type = letters.substr(0, length);
      if (nul < length) type[nul] = '\0';
      std::string id = "r" + std::to_string(length) + "_" + std::to_string(nul);
      // Ids of two to nine units with a NUL after them.
      std::string idValue = id + ((length + nul) % 2 ? "\0x"s : ""s);
      xml += "<Relationship Id=\"" + idValue + "\" Type=\"" + type + "\" Target=\"t.xml\"/>";
      wants.push_back({id, type.substr(0, nul)});
    }
  }
  const std::string base(60, 'q');
  std::vector<std::string> types;
  for (uint32_t at : {0u, 30u, 59u})
    for (char c : {'a', 'b', 'c', 'd', 'e'}) types.push_back(base.substr(0, at) + c + base.substr(at + 1));
  for (uint32_t k = 0; k < 4 * types.size(); ++k) {
    const std::string& type = types[(k * 7) % types.size()];
    std::string id = "s" + std::to_string(k);
    xml += "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"t.xml\"/>";
    wants.push_back({id, type});
  }
  xml += "</Relationships>";
  ZipBuilder z;
  Opened o(WithDocumentRels(xml, &z));
  ASSERT_NE(o.doc, nullptr);
  ASSERT_EQ(PKGLoadRels(o.doc), 0u);
  ASSERT_EQ(o.doc->relCount, wants.size());
  for (const Want& w : wants) {
    SCOPED_TRACE(w.id);
    PKGRelAttr a;
    ASSERT_EQ(PKGGetRelAttr(&a, U16(w.id).c_str(), o.doc), 0u);
    EXPECT_EQ(IdOf(a), w.id);
    EXPECT_EQ(TypeOf(a), w.type);
  }
}

TEST(PkgHostile, OddElements) {
  // No attributes at all, nesting, unknown elements, elements of another
  // namespace with the same name.
  std::string rels = std::string("<Relationships xmlns=\"") + kRelsNs + "\" xmlns:o=\"urn:o\">" +
                     "<Relationship/>" + "<o:Relationship Id=\"rIdO\" Type=\"t\" Target=\"a.xml\"/>" +
                     "<x><Relationship Id=\"rIdN\" Type=\"t\" Target=\"a.xml\"><Relationship Id=\"rIdM\" Target=\"b.xml\"/></Relationship></x>" +
                     "<Relationship Id=\"rIdE\" Type=\"t\" Target=\"\"/>" + "</Relationships>";
  ZipBuilder z;
  Opened o(WithDocumentRels(rels, &z));
  ASSERT_NE(o.doc, nullptr);
  PKGRelAttr a;
  ASSERT_EQ(PKGGetRelAttr(&a, u"", o.doc), 0u);  // the attribute-less one
  EXPECT_EQ(a.targetLength + a.typeLength + a.idLength, 0u);
  EXPECT_EQ(o.doc->relCount, 4u);
  EXPECT_EQ(PKGGetRelAttr(&a, u"rIdO", o.doc), 1u);
  EXPECT_EQ(PKGGetRelAttr(&a, u"rIdN", o.doc), 0u);
  ASSERT_EQ(PKGGetRelAttr(&a, u"rIdM", o.doc), 0u);
  EXPECT_EQ(a.typeLength, 0u);
  EXPECT_EQ(TargetOf(a), "word/b.xml");
  PKGFile* part = nullptr;
  EXPECT_EQ(PKGOpenFileByRelId(&part, u"rIdE", o.doc), 0xFFFAu);
  // Id order: "", rIdE, rIdM, rIdN.
  uint32_t index = 0;
  EXPECT_EQ(PKGOpenFileByType(&part, &index, "t", o.doc), 0xFFFAu);  // rIdE: empty target
  EXPECT_EQ(index, 1u);
  ++index;
  EXPECT_EQ(PKGOpenFileByType(&part, &index, "t", o.doc), 0u);  // rIdN: a.xml
  EXPECT_EQ(index, 3u);
  PKGCloseFile(part);
}

// The table is ordered by Id unit by unit (a shorter Id before its
// extensions, units above 0x7FFF after the others), equal Ids in document
// order: Ids with long shared prefixes, ties past the eighth unit after
// them, units outside ASCII and duplicates, against a reference sort.
TEST(PkgHostile, TableOrderIsUnitOrderWithDocumentOrderTies) {
  const std::vector<std::string> pieces = {"1", "2", "10", "a", "\xC3\xA9", "\xEF\xBF\xAE", "zzzzzzzz", ""};
  uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (const std::string prefix : {"rId", "", "rIdLongSharedPrefix"}) {
    std::vector<Rel> rels;
    for (int i = 0; i < 600; ++i) {
      std::string id = prefix;
      for (uint32_t k = next() % 6; k > 0; --k) id += pieces[next() % pieces.size()];
      rels.push_back({id, kImage, "t" + std::to_string(i), ""});
    }
    std::string xml = Rels(rels);
    HIOFILE m = nullptr;
    ASSERT_EQ(IOOpenMemory(&m, xml.data(), xml.size(), 0) & 0xFFFF, 0u);
    PKGFile h;
    std::memset(&h, 0, sizeof h);
    h.partStream = h.archive = m;
    ASSERT_EQ(PKGReadRels(m, &h), 0u) << prefix;
    // Reference: document order, stably sorted by the Ids' UTF-16 units.
    std::vector<std::pair<std::u16string, int>> want;
    for (int i = 0; i < 600; ++i) want.push_back({U16(rels[i].id), i});
    std::stable_sort(want.begin(), want.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(h.relCount, 600u);
    for (uint32_t i = 0; i < h.relCount; ++i) {
      const PKGRel& e = h.rels[i];
      EXPECT_EQ(U8(h.pool + e.targetOffset, e.targetLength), "t" + std::to_string(want[i].second))
          << prefix << " position " << i;
    }
    PKGFreeTables(&h);
    m->Close(m);
  }
}

// A handle's relationship table, one "id|type|target|external" line per
// entry in table order.
std::vector<std::string> Table(const PKGFile* h) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < h->relCount; ++i) {
    const PKGRel& e = h->rels[i];
    out.push_back(U8(h->pool + e.idOffset, e.idLength) + "|" + U8(h->pool + e.typeOffset, e.typeLength) + "|" +
                  U8(h->pool + e.targetOffset, e.targetLength) + "|" + std::to_string(e.external));
  }
  return out;
}

// Every allocation of opening a package and a part fails once in turn: each
// step answers a status or succeeds, nothing leaks, no out-pointer is left
// dangling, and a relationships part whose read answered 0 holds exactly
// what the clean read holds (memory lost on the way is never taken for an
// absent attribute).
TEST(PkgHostile, AllocationFailures) {
  ZipBuilder z;
  z.Add("_rels/.rels", Rels({{"rId1", kOfficeDocument, "word/document.xml", ""},
                             {"rId2", kPKGHyperlinkType, "http://example.com/a?b=1&c=2", "External"},
                             {"rId3", kCore, "docProps/core.xml", ""}}));
  z.Add("word/document.xml", "<document/>");
  z.Add("word/_rels/document.xml.rels",
        Rels({{"rId1", kImage, "a.xml", ""},
              {"rId2", kStyles, "b.xml", ""},
              {"rId3", kPKGHyperlinkType, "http://example.com/x", "External"}}));
  z.Add("word/a.xml", "a");
  z.Add("word/b.xml", "b");
  std::string zip = z.Finish();

  std::vector<std::string> cleanPackage, cleanDocument;
  {
    Opened clean(zip);
    ASSERT_NE(clean.doc, nullptr);
    PKGFile* part = nullptr;
    ASSERT_EQ(PKGOpenFileByRelId(&part, u"rId2", clean.doc), 0u);
    PKGCloseFile(part);
    cleanPackage = Table(clean.pkg->get());
    cleanDocument = Table(clean.doc);
    ASSERT_EQ(cleanPackage.size(), 3u);
    ASSERT_EQ(cleanDocument.size(), 3u);
  }

  int64_t baseline = HeapTestLive();
  bool completed = false;
  int packagesCompared = 0, documentsCompared = 0;
  for (uint64_t n = 1; n < 600 && !completed; ++n) {
    HIOFILE file = nullptr;
    uint64_t before = HeapTestCount();
    bool allDone = false;
    HeapTestFailAt(n);
    if ((IOOpenMemory(&file, zip.data(), zip.size(), 0) & 0xFFFF) == 0) {
      PKGFile* pkg = nullptr;
      uint32_t s = PKGInit(file, &pkg);
      if (s != 0) { EXPECT_EQ(pkg, nullptr); }
      if (s == 0) {
        EXPECT_EQ(Table(pkg), cleanPackage) << "allocation " << n;
        ++packagesCompared;
        PKGFile* ext = nullptr;
        uint32_t e = PKGOpenFileByRelId(&ext, u"rId2", pkg);
        EXPECT_TRUE(e == 0xFFF4u || e == 0xFFFDu) << "allocation " << n << ": " << e;
        PKGFile* doc = nullptr;
        s = PKGOpenFileByType(&doc, nullptr, kOfficeDocument, pkg);
        if (s != 0) { EXPECT_EQ(doc, nullptr); }
        if (s == 0) {
          PKGFile* part = nullptr;
          s = PKGOpenFileByRelId(&part, u"rId2", doc);
          if (s != 0) { EXPECT_EQ(part, nullptr); }
          if (s == 0) {
            // This first lookup loaded the document's relationships.
            EXPECT_EQ(Table(doc), cleanDocument) << "allocation " << n;
            ++documentsCompared;
            ReadAll(PKGGetHIOFILE(part));
            PKGCloseFile(part);
            PKGFile* t = nullptr;
            s = PKGOpenFileByTarget(&t, u"a.xml", doc);
            if (s != 0) { EXPECT_EQ(t, nullptr); }
            PKGCloseFile(t);
            allDone = s == 0;
          }
          PKGCloseFile(doc);
        }
        PKGDeinit(pkg);
      }
      file->Close(file);
    }
    // Done once the whole sequence ran without reaching the failing one.
    completed = allDone && HeapTestCount() - before < n;
    HeapTestFailAt(0);
    ASSERT_EQ(HeapTestLive(), baseline) << "allocation " << n;
  }
  EXPECT_TRUE(completed);
  // The sweep reached the comparisons after failures inside later steps.
  EXPECT_GT(packagesCompared, 10);
  EXPECT_GT(documentsCompared, 5);
}

// Relationships that memory failures leave out are reported: the read goes
// on to the end and answers 0xFFF7, never 0. Each allocation of reading a
// part's relationships fails once in turn; whenever the read answers 0, the
// table equals the clean one.
TEST(PkgHostile, RelationshipsLostToMemoryAreReported) {
  ZipBuilder z;
  std::vector<Rel> rels;
  for (int i = 0; i < 40; ++i)
    rels.push_back({"rId" + std::to_string(i), kImage, "media/image" + std::to_string(i) + ".png",
                    i % 3 == 0 ? "External" : ""});
  Opened o(WithDocumentRels(Rels(rels), &z));
  ASSERT_NE(o.doc, nullptr);
  HIOFILE relsPart = nullptr;
  ASSERT_EQ(PKGOpenRelsPart(o.doc, &relsPart), 0u);
  std::string relsBytes = ReadAll(relsPart);
  relsPart->Close(relsPart);

  auto readOnce = [&](uint64_t failAt, std::vector<std::string>* table, bool* reached) {
    HIOFILE m = nullptr;
    EXPECT_EQ(IOOpenMemory(&m, relsBytes.data(), relsBytes.size(), 0) & 0xFFFF, 0u);
    PKGFile h;
    std::memset(&h, 0, sizeof h);
    h.partStream = h.archive = m;  // resolves against the package root
    HeapTestFailAt(failAt);  // also restarts the count
    uint32_t s = PKGReadRels(m, &h);
    *reached = failAt != 0 && HeapTestCount() >= failAt;
    HeapTestFailAt(0);
    *table = Table(&h);
    PKGFreeTables(&h);
    m->Close(m);
    return s;
  };
  std::vector<std::string> clean;
  bool reached = false;
  ASSERT_EQ(readOnce(0, &clean, &reached), 0u);
  ASSERT_EQ(clean.size(), 40u);
  int partly = 0;
  for (uint64_t n = 1;; ++n) {
    std::vector<std::string> table;
    uint32_t s = readOnce(n, &table, &reached);
    if (!reached) break;
    if (s == 0) EXPECT_EQ(table, clean) << "allocation " << n;
    else EXPECT_TRUE(s == 0xFFF7u || s == 0xFFF8u) << "allocation " << n << ": " << s;
    if (s == 0xFFF7u) ++partly;
    ASSERT_LT(n, 5000u);
  }
  EXPECT_GT(partly, 0);
}

}  // namespace
