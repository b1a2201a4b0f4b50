// The part cache over built packages: caching, re-caching, parts that cannot
// be read, non-ASCII names, and the lookups by id, spid, comment and control
// over shapes registered by the test-only scan.
#include <algorithm>

#include "vml_fixture.h"

namespace {

using vmltest::HeapBalance;
using vmltest::State;
using vmltest::VmlPackage;
using vmltest::Xml;

// Exercises the part cache and the shape lookups that work on its entries. Parts come in two ways:
// a built package goes through VMLFileCache, while AddInlinePart makes a bare part that
// RegisterShapes then fills from a string. A part has to be there before its shapes are
// registered, and the lookups name it by its index. The tests then read the entries, pool and
// flags in the shared state directly, and some set flags or lists by hand to reach one lookup
// without the parsing that would normally fill them.
std::string PartName(VMLState* s, uint16_t index) {
  const VMLFileEntry* e = static_cast<const VMLFileEntry*>(s->entries.pointer) + index;
  return vmltest::Narrow(VMLPoolString(e->name, s));
}

TEST(VmlCache, CachesAPartOnceAndKeepsItsFirstIndex) {
  // Locals are destroyed in reverse order, so this one goes last, after pkg and st have released
  // what they hold. Declared below them, it would end while they are still alive.
  HeapBalance balance;
  VmlPackage pkg(Xml("<v:shape id=\"a\"/>"));
  ASSERT_TRUE(pkg.ok());
  State st;
  // Neither 0 nor kVMLNoIndex, so the checks below can tell a written result from an untouched
  // one.
  uint16_t index = 7;
  ASSERT_EQ(VMLFileCache(&st.handle, &index, pkg.file(), pkg.vml()), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(st.get()->entryCount, 1);
  EXPECT_EQ(st.get()->ownsArchive, 1u);
  EXPECT_EQ(PartName(st.get(), 0), "xl/drawings/vmlDrawing1.vml");
  const VMLFileEntry* e = static_cast<const VMLFileEntry*>(st.get()->entries.pointer);
  EXPECT_NE(e->member, nullptr);
  EXPECT_NE(e->reader, nullptr);

  index = 7;
  EXPECT_EQ(VMLFileCache(&st.handle, &index, pkg.file(), pkg.vml()), 0);
  EXPECT_EQ(index, kVMLNoIndex);  // no new entry; the first index stays the part's
  EXPECT_EQ(st.get()->entryCount, 1);
  // The repeated call reports no new index, yet the part stays current, so a caller can still find
  // it through currentCache.
  EXPECT_EQ(st.get()->currentCache, 0);
}

TEST(VmlCache, NonAsciiPartNamesAreMemberPathsInUtf8) {
  HeapBalance balance;
  // The name is given as UTF-8 bytes, two for the first special letter and three for the second;
  // in the pool each of them is a single UTF-16 unit.
  VmlPackage pkg(Xml("<v:shape id=\"a\"/>"), "Zeichnung_\xC3\xA4\xE2\x82\xAC.vml");
  ASSERT_TRUE(pkg.ok());
  State st;
  uint16_t index = kVMLNoIndex;
  ASSERT_EQ(VMLFileCache(&st.handle, &index, pkg.file(), pkg.vml()), 0);
  const VMLFileEntry* e = static_cast<const VMLFileEntry*>(st.get()->entries.pointer);
  const std::u16string name = VMLPoolString(e->name, st.get());
  EXPECT_EQ(name, u"xl/drawings/Zeichnung_\u00E4\u20AC.vml");
}

TEST(VmlCache, APartThatCannotBeReadLeavesNoEntry) {
  HeapBalance balance;
  VmlPackage pkg(Xml("<v:shape id=\"a\"><v:fill").substr(0, 60));  // cut inside a tag
  ASSERT_TRUE(pkg.ok());
  State st;
  // Starts as a valid index, so the failing call has to overwrite it with kVMLNoIndex.
  uint16_t index = 0;
  // Kept to show that the second attempt fails with the same status as the first.
  const uint16_t first = VMLFileCache(&st.handle, &index, pkg.file(), pkg.vml());
  EXPECT_NE(first, 0);
  EXPECT_EQ(index, kVMLNoIndex);
  EXPECT_EQ(st.get()->entryCount, 0);
  // A second call meets no dead entry: it reads again and fails again.
  EXPECT_EQ(VMLFileCache(&st.handle, &index, pkg.file(), pkg.vml()), first);
  EXPECT_EQ(st.get()->entryCount, 0);
  uint32_t n = 0;
  // With no entries even index 0 is out of range.
  EXPECT_EQ(VMLGetShapeCnt(&st.handle, 0, &n), kFutBadArgument);
}

// Pool strings are named by offset, not by pointer, so an offset must stay good when the pool
// grows. Lengths run from 0 to 12 units; with their terminators the 600 strings come to 4188
// units.
TEST(VmlCache, PoolOffsetsSurviveGrowth) {
  State st;
  std::vector<std::pair<uint32_t, std::u16string>> added;
  for (int i = 0; i < 600; ++i) {
    std::u16string text(static_cast<size_t>(i % 13), static_cast<char16_t>(u'a' + i % 26));
    uint32_t offset = 0;
    // The length passed counts the terminator, so an empty text is added with length 1.
    ASSERT_EQ(VMLAddPoolString(&offset, text.c_str(), static_cast<uint32_t>(text.size() + 1),
                               st.get()),
              0);
    added.emplace_back(offset, text);
  }
  // Read back only after the last addition, so the earliest offsets are tried against the fully
  // grown pool.
  for (const auto& [offset, text] : added) EXPECT_EQ(std::u16string(VMLPoolString(offset, st.get())), text);
  EXPECT_EQ(VMLAddPoolString(nullptr, u"x", 2, st.get()), kFutNullArgument);
  EXPECT_EQ(st.get()->poolCapacity % 256, 0u);
  EXPECT_GT(st.get()->poolCapacity, st.get()->poolUsed);
}

// Stands r on the n-th v:shape start tag.
bool ToShape(vmltest::Reader& r, int n) {
  O12TagRecord tag;
  while (UTXMLReadNextTag(r.get(), &tag, nullptr) == 0) {
    // The countdown stands last in the condition, so only shape start tags use it up: with n = 2
    // two shapes are passed and the third stops the loop, leaving the reader on its tag.
    if (!(tag.flags & kO12TagEnd) && tag.group == kVMLGroupVml && tag.id == kVMLTagShape &&
        n-- == 0) {
      return true;
    }
  }
  return false;
}

// The tests rely on these positions: shapes 0 and 3 share an id and are the only ones with a
// style, shape 1 has just a spid, and shape 2 has both names.
const std::string kShapes = Xml(
    "<v:shape id=\"a\" style=\"width:10pt\"/>"
    "<v:shape o:spid=\"_x0000_s1025\"/>"
    "<v:shape id=\"b\" o:spid=\"_x0000_s1026\"/>"
    "<v:shape id=\"a\" style=\"width:20pt\"/>");

TEST(VmlLookups, ByIdThenSpidLaterShapeWins) {
  HeapBalance balance;
  State st;
  const uint16_t part = vmltest::AddInlinePart(st.get(), u"xl/drawings/vmlDrawing1.vml");
  EXPECT_EQ(vmltest::RegisterShapes(st.get(), kShapes), (std::vector<uint16_t>{0, 0, 0, 0}));
  struct Case {
    const char16_t* id;
    uint16_t status;
    uint32_t index;
  };
  const Case cases[] = {
      {u"a", 0, 3},             // two shapes with id a: the later one
      {u"_x0000_s1025", 0, 1},  // by o:spid when the id map has no such key
      {u"b", 0, 2},
      {u"_x0000_s1026", 0, 2},
      {u"A", kFutNotFound, 0xFFFFFFFFu},  // exact text
      {u"", kFutNotFound, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    // Starts as a valid shape index, so a miss has to write 0xFFFFFFFF itself.
    uint32_t index = 0;
    VMLShapeEntry* entry = nullptr;
    EXPECT_EQ(VMLFileGetDrawingInfo(&st.handle, &index, &entry, part, c.id), c.status)
        << vmltest::Narrow(c.id);
    EXPECT_EQ(index, c.index) << vmltest::Narrow(c.id);
    if (c.status == 0) {
      EXPECT_EQ(entry, VMLShapeAt(c.index, st.get()));
      // A hit also makes the found shape the current one.
      EXPECT_EQ(st.get()->currentShape, static_cast<int32_t>(c.index));
    } else {
      EXPECT_EQ(entry, nullptr);
    }
  }
  // Serial numbers from 1, shapetype none, style hash only with a style.
  for (uint32_t i = 0; i < 4; ++i) {
    const VMLShapeEntry* e = VMLShapeAt(i, st.get());
    EXPECT_EQ(e->serial, i + 1);
    EXPECT_EQ(e->shapeType, kVMLNoIndex);
    EXPECT_EQ(e->styleHash != 0, i == 0 || i == 3) << i;
  }
  // Serials run on across parts.
  vmltest::AddInlinePart(st.get(), u"xl/drawings/vmlDrawing2.vml");
  vmltest::RegisterShapes(st.get(), Xml("<v:shape id=\"a\"/>"));
  // Index 0 now means the first shape of the second part, because VMLShapeAt looks in the part
  // added last. The first part used serials 1 to 4.
  EXPECT_EQ(VMLShapeAt(0, st.get())->serial, 5u);
}

TEST(VmlLookups, StyleHashAndStyleKeys) {
  HeapBalance balance;
  State st;
  vmltest::AddInlinePart(st.get(), u"p");
  vmltest::RegisterShapes(st.get(), Xml("<v:shape id=\"a\" style=\"width:10pt\"/>"));
  // The last argument registers this shape under id and style together. The plain key "a"
  // therefore still leads to shape 0, and "a" with 10pt finds nothing, since shape 0 has only the
  // plain key.
  vmltest::RegisterShapes(st.get(), Xml("<v:shape id=\"a\" style=\"width:20pt\"/>"), 1);
  EXPECT_EQ(VMLFindShapeById(u"a", nullptr, st.get()), 0);
  EXPECT_EQ(VMLFindShapeById(u"a", u"width:20pt", st.get()), 1);  // keyed by id and style
  EXPECT_EQ(VMLFindShapeById(u"a", u"width:10pt", st.get()), -1);
  EXPECT_EQ(VMLFindShapeBySpid(u"a", nullptr, st.get()), -1);
  EXPECT_EQ(VMLFindShape(u"nothing", st.get()), -1);

  const std::string doc = Xml(
      "<v:shape id=\"a\" style=\"width:10pt\"/><v:shape id=\"a\" style=\"width:30pt\"/>"
      "<v:shape id=\"a\"/><v:shape id=\"a\" style=\"width:20pt\"/>");
  // Without the style key, "a" leads to shape 0, but a style on the tag must agree with that
  // shape's 10pt: 10pt gives 0, 30pt and 20pt give -1, and a tag without a style gives 0. With the
  // style key, only 20pt reaches shape 1, and the tag without a style falls back to shape 0.
  const int32_t expected[][2] = {{0, -1}, {-1, -1}, {0, 0}, {-1, 1}};  // without, with style
  for (int n = 0; n < 4; ++n) {
    for (uint32_t withStyle = 0; withStyle < 2; ++withStyle) {
      // ToShape counts from where the reader stands, so each check needs a fresh one.
      vmltest::Reader r(doc);
      ASSERT_TRUE(ToShape(r, n));
      EXPECT_EQ(VMLFindShapeByIdAndStyle(r.get(), withStyle, st.get()), expected[n][withStyle])
          << n << " " << withStyle;
    }
  }
}

TEST(VmlLookups, CommentsAndShapeIds) {
  HeapBalance balance;
  State st;
  const uint16_t part = vmltest::AddInlinePart(st.get(), u"xl/drawings/vmlDrawing1.vml");
  vmltest::RegisterShapes(st.get(), kShapes);
  VMLShapeAt(1, st.get())->flags |= kVMLShapeComment;
  VMLShapeAt(3, st.get())->flags |= kVMLShapeComment;
  // The number counts comment shapes only: with shapes 1 and 3 flagged, comment 0 is shape 1 and
  // comment 1 is shape 3. A negative number is answered as not found.
  const std::pair<int16_t, uint32_t> cases[] = {{0, 1}, {1, 3}, {2, 0xFFFFFFFFu}, {-1, 0xFFFFFFFFu}};
  for (const auto& [n, index] : cases) {
    uint32_t got = 0;
    VMLShapeEntry* entry = nullptr;
    EXPECT_EQ(VMLFileGetCommentInfo(&st.handle, &got, &entry, part, n),
              index == 0xFFFFFFFFu ? kFutNotFound : 0)
        << n;
    EXPECT_EQ(got, index) << n;
  }

  const VMLWString** ids = nullptr;
  ASSERT_EQ(VMLGetShapeIds(&st.handle, part, &ids), 0);
  ASSERT_NE(ids, nullptr);
  // Two keys (a, b) for four shapes: the array has five slots, the last
  // three null, so a loop by the shape count stays inside it.
  std::vector<std::u16string> keys;
  for (uint32_t i = 0; i < 2; ++i) {
    ASSERT_NE(ids[i], nullptr);
    keys.emplace_back(ids[i]->Data(), ids[i]->Length());
  }
  // Sorted so that the check does not depend on the order in which the keys are listed.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::u16string>{u"a", u"b"}));
  for (uint32_t i = 2; i < 5; ++i) EXPECT_EQ(ids[i], nullptr);
  // The caller frees the array alone, not the strings it points to.
  delete[] ids;
}

TEST(VmlLookups, ControlLocationsNeedTheShapesOwnAnchor) {
  HeapBalance balance;
  State st;
  const uint16_t part = vmltest::AddInlinePart(st.get(), u"xl/drawings/vmlDrawing1.vml");
  vmltest::RegisterShapes(st.get(), kShapes);
  VMLFileEntry* e = st.get()->currentEntry;
  ASSERT_EQ(VMLGrowBlock(&e->controls, &e->controlCapacity, 0, 4, 4, 0xFFFFFFFFu), 0);
  // Control 0 stands for shape 2 and control 1 for shape 3; only shape 3 gets the anchor flag
  // below.
  static_cast<uint32_t*>(e->controls.pointer)[0] = 2;
  static_cast<uint32_t*>(e->controls.pointer)[1] = 3;
  e->controlCount = 2;
  VMLShapeAt(3, st.get())->flags |= kVMLShapeCellAnchor;
  st.info.drawingFlags |= kVMLDrawCellAnchors;  // left by another shape: not enough

  uint32_t count = 0;
  EXPECT_EQ(VMLGetControlCnt(&st.handle, part, &count), 0);
  EXPECT_EQ(count, 2u);
  uint32_t* from = nullptr;
  uint32_t* to = nullptr;
  EXPECT_EQ(VMLGetControlLocation(&st.handle, part, 0, &from, &to), kFutNotFound);
  EXPECT_EQ(VMLGetControlLocation(&st.handle, part, 1, &from, &to), 0);
  // Addresses are compared, not values: the results point into the shape's own entry, so they are
  // good only as long as that entry stays in place.
  EXPECT_EQ(from, &VMLShapeAt(3, st.get())->anchor[1]);
  EXPECT_EQ(to, &VMLShapeAt(3, st.get())->anchor[9]);
  // Two controls exist, so 2 is out of range and a bad argument, whereas control 0 exists but has
  // no anchor and is not found.
  EXPECT_EQ(VMLGetControlLocation(&st.handle, part, 2, &from, &to), kFutBadArgument);
}

TEST(VmlLookups, RelationshipsOfImagesAndOleObjects) {
  HeapBalance balance;
  VmlPackage pkg(Xml("<v:shape id=\"a\"/>"));
  ASSERT_TRUE(pkg.ok());
  State st;
  uint16_t part = kVMLNoIndex;
  ASSERT_EQ(VMLFileCache(&st.handle, &part, pkg.file(), pkg.vml()), 0);
  vmltest::RegisterShapes(st.get(), Xml("<v:shape id=\"b\"/>"));  // after the part's own "a"
  VMLState* s = st.get();

  uint16_t index = 9;
  EXPECT_EQ(VMLAddImageRel(pkg.vml(), u"rId2", 5, &index, s), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(VMLAddImageRel(pkg.vml(), u"rId3", 5, &index, s), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(VMLAddImageRel(pkg.vml(), u"rId2", 5, &index, s), 0);  // the same entry again
  EXPECT_EQ(index, 0);
  EXPECT_EQ(s->currentEntry->imageRelCount, 2);
  EXPECT_EQ(VMLAddImageRel(pkg.vml(), u"rId9", 5, &index, s), kFutRelAbsent);
  EXPECT_EQ(VMLAddImageRel(nullptr, u"rId2", 5, &index, s), 18);
  const VMLImageRel* rels = static_cast<const VMLImageRel*>(s->currentEntry->imageRels.pointer);
  EXPECT_EQ(std::u16string(VMLPoolString(rels[0].target, s)), u"xl/media/image1.png");
  EXPECT_EQ(rels[0].external, 0);
  // The external flag tells the two apart: rId2 resolves to a member path of the package, rId3
  // leads outside it.
  EXPECT_EQ(rels[1].external, 1);

  EXPECT_EQ(VMLFileSetDrawingOLE(&st.handle, 1, part, u"rId2", 5, pkg.vml()), 0);
  EXPECT_EQ(VMLFileSetDrawingOLE(&st.handle, 1, part, u"rId3", 5, pkg.vml()), 0);
  const VMLShapeEntry* e = VMLShapeAt(1, s);
  EXPECT_TRUE(e->flags & kVMLShapeOle);
  EXPECT_EQ(std::u16string(VMLPoolString(e->oleId, s)), u"rId2");  // the first stays
  EXPECT_EQ(e->oleImageId, -1);
  EXPECT_EQ(e->oleEffectsId, -1);
  // The part holds shapes 0 and 1, so 2 is the first index past the end. The next call passes the
  // index a failed lookup gives, which is refused too.
  EXPECT_EQ(VMLFileSetDrawingOLE(&st.handle, 2, part, u"rId2", 5, pkg.vml()), kFutBadArgument);
  EXPECT_EQ(VMLFileSetDrawingOLE(&st.handle, 0xFFFFFFFFu, part, u"rId2", 5, pkg.vml()),
            kFutBadArgument);
}

}  // namespace
