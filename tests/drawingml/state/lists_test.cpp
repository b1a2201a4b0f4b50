// Appending to record lists: growth, ownership moving with Oa12AddShape,
// and out-of-memory at every append leaving the list as it was.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/dml_fixture.h"
#include "oa12.h"

namespace {

using dmltest::HeapBalance;

struct AppendOp {
  const char* name;
  size_t entrySize;
  uint16_t failStatus;
  std::function<uint16_t(Oa12List*)> append;
};

const Oa12Shape kShape = [] {
  Oa12Shape s{};
  s.id = 12;
  s.filterWords[0] = 0xAABBCCDD;
  s.kind = 143;
  s.flags = kOa12ShapeXfrm;
  s.xfrm.cx = 914400;
  return s;
}();

const AppendOp kOps[] = {
    {"AddShape", sizeof(Oa12Shape), 30, [](Oa12List* l) { return Oa12AddShape(l, &kShape); }},
    {"AddGroup", sizeof(Oa12Group), 30, [](Oa12List* l) { return Oa12AddGroup(l); }},
    {"AddAdjust", sizeof(Oa12Adjust), 0xFF9A, [](Oa12List* l) { return Oa12AddAdjust(l); }},
    {"AddCommand", sizeof(Oa12PathCommand), 0xFF9A, [](Oa12List* l) { return Oa12AddCommand(l); }},
    {"AddPoint", sizeof(Oa12PathPoint), 0xFF9A, [](Oa12List* l) { return Oa12AddPoint(l); }},
};

// For every operation and list length 0..12: append with the next heap
// allocation failing (the list must be as it was, entries intact), then
// append for real (the new last entry is zeroed or the copy, the old ones
// kept). The count grows by one; the block grows to twice its entries when
// full (so only appends to 0, 1, 2, 4 and 8 entries allocate), a point list
// by ten points.
TEST(DmlLists, AppendsGrowDoublingOrByTenAndSurviveOutOfMemory) {
  for (const AppendOp& op : kOps) {
    SCOPED_TRACE(op.name);
    HeapBalance balance;
    Oa12List list{};
    for (int length = 0; length <= 12; ++length) {
      SCOPED_TRACE(length);
      const Oa12List before = list;
      std::string bytes(static_cast<const char*>(list.items ? list.items : ""),
                        list.items ? length * op.entrySize : 0);
      // A list allocates only when its capacity is reached.
      const bool allocates = std::string(op.name) != "AddPoint" ? (length & (length - 1)) == 0
                                                                 : length % 10 == 0;
      HeapTestFailAt(1);
      const uint16_t failed = op.append(&list);
      HeapTestFailAt(0);
      if (allocates) {
        EXPECT_EQ(failed, op.failStatus);
        EXPECT_EQ(list.count, before.count);
        EXPECT_EQ(list.block, before.block);
        EXPECT_EQ(list.items, before.items);
        EXPECT_EQ(list.word, before.word);
        if (length) {
          EXPECT_EQ(std::memcmp(list.items, bytes.data(), bytes.size()), 0);
        }
        ASSERT_EQ(op.append(&list), 0);
      } else {
        EXPECT_EQ(failed, 0);
      }
      ASSERT_EQ(list.count, length + 1);
      EXPECT_EQ(list.block, list.items);
      if (length) {
        EXPECT_EQ(std::memcmp(list.items, bytes.data(), bytes.size()), 0) << "old entries moved intact";
      }
      const char* last = static_cast<const char*>(list.items) + length * op.entrySize;
      if (std::string(op.name) == "AddShape") {
        EXPECT_EQ(std::memcmp(last, &kShape, sizeof kShape), 0);
      } else {
        EXPECT_EQ(std::string(last, op.entrySize), std::string(op.entrySize, '\0'));
      }
    }
    if (std::string(op.name) == "AddPoint") {
      EXPECT_EQ(list.word, 20u);  // the eleventh point grew the block from ten to twenty
    } else {
      EXPECT_EQ(list.word, 0u);
    }
    Oa12DestroyList(&list);
  }
}

// Past eight entries a list of large records (a shape, about 4 KB) grows
// four-fold while the grown block stays within a megabyte, then doubles
// again; small records keep doubling. The heap is asked only at the lengths listed, and
// every entry survives the moves.
TEST(DmlLists, LargeRecordListsGrowFourFoldPastEight) {
  struct Case {
    const AppendOp* op;
    std::vector<int> allocating;
  };
  const Case cases[] = {
      {&kOps[0], {0, 1, 2, 4, 8, 32, 128, 256, 512}},
      {&kOps[2], {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op->name);
    HeapBalance balance;
    Oa12List list{};
    std::vector<int> allocating;
    for (int length = 0; length <= 600; ++length) {
      HeapTestFailAt(1);
      const uint16_t failed = c.op->append(&list);
      HeapTestFailAt(0);
      if (failed) {
        ASSERT_EQ(failed, c.op->failStatus);
        ASSERT_EQ(list.count, length);
        allocating.push_back(length);
        ASSERT_EQ(c.op->append(&list), 0);
      }
      ASSERT_EQ(list.count, length + 1);
      if (c.op->entrySize == sizeof(Oa12Shape)) OA12_LIST_AT(&list, Oa12Shape, length)->id = length;
    }
    EXPECT_EQ(allocating, c.allocating);
    if (c.op->entrySize == sizeof(Oa12Shape)) {
      for (int i = 0; i <= 600; ++i) ASSERT_EQ(OA12_LIST_AT(&list, Oa12Shape, i)->id, i);
    }
    Oa12DestroyList(&list);  // the entries own no blocks
  }
}

// Lists whose words cannot be grown from: the size arithmetic is checked
// before anything is touched.
TEST(DmlLists, CountsThatCannotGrowAreRefusedUntouched) {
  HeapBalance balance;
  for (const AppendOp& op : kOps) {
    SCOPED_TRACE(op.name);
    void* block = dmltest::HeapBytes(op.entrySize);
    struct Case { int32_t count; uint32_t word; };
    const Case cases[] = {{INT32_MAX, 0}, {-1, 0}, {INT32_MIN, 0}, {INT32_MAX, UINT32_MAX}};
    for (const Case& c : cases) {
      Oa12List list{c.count, c.word, block, block};
      EXPECT_EQ(op.append(&list), op.failStatus);
      EXPECT_EQ(list.count, c.count);
      EXPECT_EQ(list.word, c.word);
      EXPECT_EQ(list.block, block);
    }
    dmltest::FreeBytes(block);
  }
}

// A point list without a block starts from nothing, whatever its words say:
// a list emptied by Oa12DestroyArray keeps its capacity word.
TEST(DmlLists, PointListWithoutABlockStartsAfresh) {
  HeapBalance balance;
  Oa12List points{};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Oa12AddPoint(&points), 0);
  EXPECT_EQ(points.word, 10u);
  Oa12DestroyArray(&points);
  EXPECT_EQ(points.word, 10u);
  EXPECT_EQ(points.count, 0);
  ASSERT_EQ(Oa12AddPoint(&points), 0);
  EXPECT_EQ(points.count, 1);
  EXPECT_EQ(points.word, 10u);
  ASSERT_NE(points.block, nullptr);
  for (int i = 1; i < 10; ++i) OA12_LIST_AT(&points, Oa12PathPoint, i - 1)->x = i;
  Oa12DestroyList(&points);
  EXPECT_EQ(points.word, 0u);
  Oa12List stale{5, 0, nullptr, nullptr};  // a count with no block: no entries
  ASSERT_EQ(Oa12AddCommand(&stale), 0);
  EXPECT_EQ(stale.count, 1);
  Oa12DestroyList(&stale);
}

// Oa12AddShape moves ownership: the list frees the blocks once; the caller's
// zeroed copies free nothing. A refused append leaves the record the caller's.
TEST(DmlLists, AddShapeMovesOwnershipIntoTheList) {
  HeapBalance balance;
  Oa12List shapes{};
  for (int i = 0; i < 3; ++i) {
    Oa12Shape shape{};
    dmltest::MakeFullShape(&shape);
    shape.id = i;
    if (i == 1) {
      HeapTestFailAt(1);
      EXPECT_EQ(Oa12AddShape(&shapes, &shape), 30);
      HeapTestFailAt(0);
      EXPECT_EQ(shapes.count, 1);
      EXPECT_NE(shape.name.text, nullptr);  // still the caller's, intact
    }
    ASSERT_EQ(Oa12AddShape(&shapes, &shape), 0);
    std::memset(&shape, 0, sizeof shape);
    Oa12DestroyShape(&shape);
  }
  ASSERT_EQ(shapes.count, 3);
  EXPECT_EQ(OA12_LIST_AT(&shapes, Oa12Shape, 2)->id, 2);
  Oa12DestroyShapeList(&shapes);
  EXPECT_EQ(shapes.count, 0);
  EXPECT_EQ(shapes.block, nullptr);
  EXPECT_EQ(shapes.items, nullptr);
}

// A group is appended empty and filled in place as the last entry.
TEST(DmlLists, GroupsAreFilledInPlaceAndTheirBlocksFreed) {
  HeapBalance balance;
  Oa12List groups{};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Oa12AddGroup(&groups), 0);
    Oa12Group* g = OA12_LIST_AT(&groups, Oa12Group, groups.count - 1);
    g->parent = i - 1;
    g->last = -1;
    ASSERT_EQ(FUTAllocImp(&g->blocks[0].handle, &g->blocks[0].pointer, 32), 0u);
    if (i) {
      ASSERT_EQ(FUTAllocImp(&g->blocks[1].handle, &g->blocks[1].pointer, 8), 0u);
    }
    dmltest::MakeGradientFill(&g->fill);
  }
  Oa12DestroyGroupList(&groups);
  EXPECT_EQ(groups.count, 0);
  EXPECT_EQ(groups.block, nullptr);
}

TEST(DmlLists, NullArgumentsAreRefused) {
  EXPECT_NE(Oa12AddShape(nullptr, &kShape), 0);
  Oa12List list{};
  EXPECT_NE(Oa12AddShape(&list, nullptr), 0);
  EXPECT_EQ(list.count, 0);
  for (const AppendOp& op : kOps) {
    EXPECT_NE(op.append(nullptr), 0) << op.name;
  }
}

}  // namespace
