// Heap blocks, including the out-of-memory paths through the heap seam.
#include <gtest/gtest.h>

#include <cstring>

#include "fut_base.h"
#include "heap.h"

extern "C" int FUTEntryHook(void* module, uint32_t reason, void* reserved);
extern void* g_futModule;

namespace {

// The two refusal statuses FUTAllocImp answers, written out in full. The tests below also pass
// each through FutStatusWord to check which status word it carries.
constexpr uint32_t kNullArg = 0xFFFFFFFEu;
constexpr uint32_t kNoMemory = 0xFFFFFFFDu;

// SetUp notes the live block count, and TearDown frees whatever b_ still holds before comparing
// the count again. A test may therefore end with its block allocated, as long as b_ describes it.
class BaseBlocks : public ::testing::Test {
 protected:
  void SetUp() override { live_ = HeapTestLive(); }
  void TearDown() override {
    // A test that armed a failure must not pass it on to the next one, so the fail point goes back
    // to 0 first.
    HeapTestFailAt(0);
    FUTFreeImp(&b_.handle, &b_.pointer);
    EXPECT_EQ(HeapTestLive(), live_) << "blocks leaked";
  }
  FUTBlock b_{};
  int64_t live_ = 0;
};

TEST_F(BaseBlocks, AllocatesZeroFilledAndGrowsKeepingContents) {
  ASSERT_EQ(FUTAllocImp(&b_.handle, &b_.pointer, 8), 0u);
  ASSERT_NE(b_.handle, nullptr);
  EXPECT_EQ(b_.handle, b_.pointer);
  unsigned char zero[8] = {};
  EXPECT_EQ(std::memcmp(b_.pointer, zero, 8), 0);
  std::memcpy(b_.pointer, "abcdefgh", 8);
  // Both words still describe the 8-byte block, so this call grows it instead of starting afresh.
  // The first 8 bytes must survive and the other 4096 - 8 = 4088 must read as zero.
  ASSERT_EQ(FUTAllocImp(&b_.handle, &b_.pointer, 4096), 0u);
  EXPECT_EQ(b_.handle, b_.pointer);
  EXPECT_EQ(std::memcmp(b_.pointer, "abcdefgh", 8), 0);
  unsigned char tail[4088] = {};
  EXPECT_EQ(std::memcmp(static_cast<char*>(b_.pointer) + 8, tail, sizeof tail), 0) << "grown bytes are zero";
}

TEST_F(BaseBlocks, RefusedGrowthKeepsTheOldBlock) {
  ASSERT_EQ(FUTAllocImp(&b_.handle, &b_.pointer, 16), 0u);
  // Five bytes take the NUL along, which EXPECT_STREQ needs after the refused growth.
  std::memcpy(b_.pointer, "keep", 5);
  void* old = b_.handle;
  // Armed only after the first allocation succeeded, so the refusal hits the growth.
  HeapTestFailAt(1);
  EXPECT_EQ(FUTAllocImp(&b_.handle, &b_.pointer, 1 << 20), kNoMemory);
  EXPECT_EQ(FutStatusWord(kNoMemory), kFutNoMemory);
  EXPECT_EQ(b_.handle, old);
  EXPECT_EQ(b_.pointer, old);
  EXPECT_STREQ(static_cast<char*>(b_.pointer), "keep");
}

TEST_F(BaseBlocks, RefusedFirstAllocationLeavesPointerUntouched) {
  int marker;
  // A non-null value that is no block shows whether a refused first allocation writes to the
  // pointer word.
  b_.pointer = &marker;
  HeapTestFailAt(1);
  EXPECT_EQ(FUTAllocImp(&b_.handle, &b_.pointer, 32), kNoMemory);
  EXPECT_EQ(b_.handle, nullptr);
  EXPECT_EQ(b_.pointer, &marker);
  // TearDown hands b_ to FUTFreeImp, which must not be given the address of a stack variable.
  b_.pointer = nullptr;
}

TEST_F(BaseBlocks, NullWordsAreRefused) {
  void* w = nullptr;
  EXPECT_EQ(FUTAllocImp(nullptr, &w, 8), kNullArg);
  EXPECT_EQ(FUTAllocImp(&w, nullptr, 8), kNullArg);
  // w served once as the pointer word and once as the handle word, so one check covers both
  // refusals.
  EXPECT_EQ(w, nullptr);
  EXPECT_EQ(FutStatusWord(kNullArg), kFutNullArgument);
}

// A reallocation to 0 bytes must leave a live block behind, never free the
// old one while answering failure.
TEST_F(BaseBlocks, SizeZeroGivesALiveBlockOnBothPaths) {
  ASSERT_EQ(FUTAllocImp(&b_.handle, &b_.pointer, 0), 0u);
  EXPECT_NE(b_.handle, nullptr);
  ASSERT_EQ(FUTAllocImp(&b_.handle, &b_.pointer, 64), 0u);
  ASSERT_EQ(FUTAllocImp(&b_.handle, &b_.pointer, 0), 0u);
  EXPECT_NE(b_.handle, nullptr);
  EXPECT_EQ(b_.handle, b_.pointer);
  ASSERT_EQ(FUTAllocImp(&b_.handle, &b_.pointer, 8), 0u);  // and grows again
}

TEST_F(BaseBlocks, FreeClearsBothWordsAndIsHarmlessTwice) {
  ASSERT_EQ(FUTAllocImp(&b_.handle, &b_.pointer, 8), 0u);
  FUTFreeImp(&b_.handle, &b_.pointer);
  EXPECT_EQ(b_.handle, nullptr);
  EXPECT_EQ(b_.pointer, nullptr);
  // The words are null by now, and the next call passes no words at all. TearDown relies on the
  // first case, since it frees b_ again.
  FUTFreeImp(&b_.handle, &b_.pointer);
  FUTFreeImp(nullptr, nullptr);
  EXPECT_EQ(b_.handle, nullptr);
}

TEST(BaseEntry, KeepsTheModuleAtAttachAndAnswersOneForEveryReason) {
  void* before = g_futModule;
  int module;
  // The other reasons run before reason 1, while the global still has its earlier value to compare
  // with.
  for (uint32_t reason : {0u, 2u, 3u}) {
    EXPECT_EQ(FUTEntryHook(&module, reason, nullptr), 1);
    EXPECT_EQ(g_futModule, before) << "reason " << reason;
  }
  EXPECT_EQ(FUTEntryHook(&module, 1, nullptr), 1);
  EXPECT_EQ(g_futModule, &module);
  // Without this the global would keep the address of a local variable after the test ends.
  g_futModule = before;
}

}  // namespace
