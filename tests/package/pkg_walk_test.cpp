// The package walk over a package built here: every relationship of every
// part reached, sources breadth-first in the order they are first reached,
// each source's relationships in table order, parts reached again marked,
// and a walk stopped by its visitor leaving nothing open.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "heap.h"
#include "pkg.h"
#include "pkg_fixture.h"
#include "walk.h"

namespace {

using namespace pkgtest;
using zavtest::ZipBuilder;

std::string Num(int k) {
  char b[8];
  std::snprintf(b, sizeof b, "%03d", k);
  return b;
}

// A document part with kParts targets p000.xml...: every seventh one has a
// relationships part of its own (to q<k>.xml, and to a part reached before),
// every fifth is named twice, and one is absent. More targets than the walk
// keeps handles for at once, so that the later ones are reached either way.
constexpr int kParts = 300;

std::string Package() {
  ZipBuilder z;
  z.Add("_rels/.rels", Rels({{"rId1", kOfficeDocument, "doc/a.xml", ""}}));
  z.Add("doc/a.xml", "a");
  std::vector<Rel> rels;
  for (int k = 0; k < kParts; ++k) {
    rels.push_back({"rId" + Num(k), kImage, "p" + Num(k) + ".xml", ""});
    if (k % 5 == 0) rels.push_back({"rIe" + Num(k), kImage, "p" + Num(k) + ".xml", ""});
    if (k == 150) continue;  // absent
    z.Add("doc/p" + Num(k) + ".xml", "p");
    if (k % 7 == 0) {
      z.Add("doc/_rels/p" + Num(k) + ".xml.rels",
            Rels({{"rId1", kImage, "q" + Num(k) + ".xml", ""}, {"rId2", kImage, "p001.xml", ""}}));
      z.Add("doc/q" + Num(k) + ".xml", "q");
    }
  }
  z.Add("doc/_rels/a.xml.rels", Rels(rels));
  return z.Finish();
}

// The walk's lines as WalkPackage is built to give them: source, Id, part
// (or the status), and whether the part is reached for the first time.
std::vector<std::string> Expected() {
  std::vector<std::string> out = {"\trId1\tdoc/a.xml\tfirst"};
  // doc/a.xml's table in Id order: every rId before every rIe.
  for (int k = 0; k < kParts; ++k)
    out.push_back("doc/a.xml\trId" + Num(k) + (k == 150 ? "\tstatus FFFA" : "\tdoc/p" + Num(k) + ".xml\tfirst"));
  for (int k = 0; k < kParts; k += 5)
    out.push_back("doc/a.xml\trIe" + Num(k) + (k == 150 ? "\tstatus FFFA" : "\tdoc/p" + Num(k) + ".xml\tagain"));
  for (int k = 0; k < kParts; k += 7) {
    const std::string source = "doc/p" + Num(k) + ".xml";
    out.push_back(source + "\trId1\tdoc/q" + Num(k) + ".xml\tfirst");
    out.push_back(source + "\trId2\tdoc/p001.xml\tagain");
  }
  return out;
}

TEST(PkgWalk, EveryRelationshipBreadthFirstInTableOrder) {
  const std::string zip = Package();
  for (bool sizes : {false, true}) {
    SCOPED_TRACE(sizes ? "with sizes" : "without sizes");
    MemPackage pkg(zip);
    ASSERT_EQ(pkg.status(), 0u);
    std::vector<std::string> got;
    const uint32_t s = WalkPackage(pkg.get(), [&](const WalkEntry& w, PKGFile* part) {
      EXPECT_EQ(part != nullptr, w.status == 0);
      std::string line = w.source + "\t" + WalkUtf8(w.id);
      char status[24];
      std::snprintf(status, sizeof status, "\tstatus %X", w.status);
      line += w.status ? std::string(status) : "\t" + w.part + (w.firstVisit ? "\tfirst" : "\tagain");
      if (part && sizes) {
        EXPECT_EQ(w.size, 1u) << line;
      }
      got.push_back(line);
      return 0;
    }, sizes);
    EXPECT_EQ(s, 0u);
    EXPECT_EQ(got, Expected());
  }
}

TEST(PkgWalk, AStoppedWalkAnswersTheVisitorAndLeavesNothingOpen) {
  const std::string zip = Package();
  // Stops at the first relationship, inside the document's table (before
  // and after the parts with relationships of their own), at the last one.
  const size_t total = Expected().size();
  for (size_t stopAt : {size_t{0}, size_t{1}, size_t{8}, size_t{200}, total - 1}) {
    const int64_t live = HeapTestLive();
    {
      MemPackage pkg(zip);
      ASSERT_EQ(pkg.status(), 0u);
      size_t seen = 0;
      const uint32_t s = WalkPackage(pkg.get(), [&](const WalkEntry&, PKGFile*) { return seen++ == stopAt ? 7 : 0; });
      EXPECT_EQ(s, 7u) << stopAt;
      EXPECT_EQ(seen, stopAt + 1);
    }
    EXPECT_EQ(HeapTestLive(), live) << stopAt;
  }
}

}  // namespace
