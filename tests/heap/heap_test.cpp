// The process heap stand-in: sizes, zero fill, reallocation, the failure
// seam and blocks that cross threads, around its per-thread lists of freed
// small blocks (a block handed out twice, a stale byte left in a reused or
// regrown block, or a thread's lists kept after it ends would show here).
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "heap.h"

namespace {

HANDLE Heap() { return GetProcessHeap(); }

// Sizes around every kind of class edge, and blocks past the largest class.
constexpr size_t kSizes[] = {0,    1,    15,   16,    17,    255,   256,   257,   320,  321,
                             552,  1000, 1024, 1025,  4096,  10000, 16383, 16384, 16385,
                             70000};

unsigned char PatternByte(size_t block, size_t i) { return static_cast<unsigned char>(block * 31 + i * 7 + 1); }

void Fill(void* mem, size_t n, size_t block) {
  auto* p = static_cast<unsigned char*>(mem);
  for (size_t i = 0; i < n; ++i) p[i] = PatternByte(block, i);
}

// The first byte that is not the pattern, or n.
size_t Mismatch(const void* mem, size_t n, size_t block) {
  const auto* p = static_cast<const unsigned char*>(mem);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != PatternByte(block, i)) return i;
  return n;
}

// The first byte in [from, to) that is not zero, or to.
size_t NonZero(const void* mem, size_t from, size_t to) {
  const auto* p = static_cast<const unsigned char*>(mem);
  for (size_t i = from; i < to; ++i)
    if (p[i]) return i;
  return to;
}

class HeapStandIn : public ::testing::Test {
 protected:
  void SetUp() override { live_ = HeapTestLive(); }
  void TearDown() override {
    HeapTestFailAt(0);
    HeapTestMoveReallocs(0);
    EXPECT_EQ(HeapTestLive(), live_) << "blocks leaked";
  }
  int64_t live_ = 0;
};

// More blocks of each size than a class keeps, live at once: each is its own
// room, aligned, of the size asked; after they are freed, the same number
// again with zero fill comes back all zero although every reused block was
// written over.
TEST_F(HeapStandIn, BlocksOfEachSizeAreDistinctAlignedAndZeroFilledOnReuse) {
  constexpr size_t kBlocks = 40;
  for (size_t size : kSizes) {
    SCOPED_TRACE(size);
    for (int round = 0; round < 3; ++round) {
      const uint32_t flags = round ? HEAP_ZERO_MEMORY : 0;
      std::vector<void*> blocks;
      for (size_t b = 0; b < kBlocks; ++b) {
        void* p = HeapAlloc(Heap(), flags, size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(HeapSize(Heap(), 0, p), size);
        if (flags) {
          EXPECT_EQ(NonZero(p, 0, size), size) << "round " << round << " block " << b;
        }
        Fill(p, size, b);
        blocks.push_back(p);
      }
      for (size_t b = 0; b < kBlocks; ++b) EXPECT_EQ(Mismatch(blocks[b], size, b), size) << "block " << b;
      for (void* p : blocks) EXPECT_NE(HeapFree(Heap(), 0, p), 0);
    }
  }
  EXPECT_NE(HeapFree(Heap(), 0, nullptr), 0);
  EXPECT_EQ(HeapSize(Heap(), 0, nullptr), static_cast<size_t>(-1));
}

// One block reallocated through shrinking and growing steps within its
// room, across classes and past the largest: the contents up to the smaller
// size stay, every byte a zero-filling step adds is zero (also bytes that
// held data before a shrink), and with moving reallocations on, every step
// moves the block.
TEST_F(HeapStandIn, ReallocationKeepsContentsAndZeroesEveryNewByte) {
  struct Step {
    size_t size;
    bool zero;
  };
  constexpr Step kSteps[] = {{20, false}, {10, false}, {30, true},   {200, false}, {100, false},
                             {300, true}, {5000, true}, {20000, true}, {100, false}, {40000, true},
                             {16384, false}, {16000, true}, {0, false}, {64, true}};
  for (int move = 0; move < 2; ++move) {
    SCOPED_TRACE(move ? "moving" : "in place allowed");
    HeapTestMoveReallocs(move);
    void* p = HeapAlloc(Heap(), 0, 20);
    ASSERT_NE(p, nullptr);
    Fill(p, 20, 0);
    size_t held = 20;  // bytes that carry the pattern
    size_t size = 20;
    for (const Step& s : kSteps) {
      SCOPED_TRACE(s.size);
      void* q = HeapReAlloc(Heap(), s.zero ? HEAP_ZERO_MEMORY : 0, p, s.size);
      ASSERT_NE(q, nullptr);
      if (move) {
        EXPECT_NE(q, p);
      }
      EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 16, 0u);
      EXPECT_EQ(HeapSize(Heap(), 0, q), s.size);
      if (s.size < held) held = s.size;
      EXPECT_EQ(Mismatch(q, held, 0), held);
      if (s.zero && s.size > size) {
        EXPECT_EQ(NonZero(q, size, s.size), s.size);
      }
      if (!s.zero && s.size > held) {
        Fill(q, s.size, 0);  // dirty the new bytes, so a later shrink and zero growth must clear them
        held = s.size;
      }
      p = q;
      size = s.size;
    }
    EXPECT_NE(HeapFree(Heap(), 0, p), 0);
  }
}

// Every allocation and reallocation counts once and fails where armed, even
// when the thread keeps a freed block of that size; a failed reallocation
// leaves the block as it was.
TEST_F(HeapStandIn, SeamCountsAndFailsBeforeKeptBlocksAreHandedOut) {
  std::vector<void*> kept;
  for (int i = 0; i < 8; ++i) kept.push_back(HeapAlloc(Heap(), 0, 64));
  for (void* p : kept) HeapFree(Heap(), 0, p);

  HeapTestFailAt(3);
  void* a = HeapAlloc(Heap(), 0, 64);
  void* b = HeapAlloc(Heap(), HEAP_ZERO_MEMORY, 64);
  EXPECT_EQ(HeapAlloc(Heap(), 0, 64), nullptr) << "the third call fails";
  void* c = HeapAlloc(Heap(), 0, 64);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(HeapTestCount(), 4u);
  EXPECT_EQ(HeapTestLive(), live_ + 3);

  Fill(a, 64, 5);
  for (size_t size : {size_t{32}, size_t{64}, size_t{65}, size_t{5000}, size_t{70000}}) {
    SCOPED_TRACE(size);
    HeapTestFailAt(1);
    EXPECT_EQ(HeapReAlloc(Heap(), HEAP_ZERO_MEMORY, a, size), nullptr);
    EXPECT_EQ(HeapTestCount(), 1u);
    EXPECT_EQ(HeapSize(Heap(), 0, a), 64u);
    EXPECT_EQ(Mismatch(a, 64, 5), 64u);
  }
  HeapTestFailAt(0);
  void* big = HeapAlloc(Heap(), 0, 70000);
  ASSERT_NE(big, nullptr);
  HeapTestFailAt(1);
  EXPECT_EQ(HeapReAlloc(Heap(), 0, big, 100), nullptr);
  EXPECT_EQ(HeapSize(Heap(), 0, big), 70000u);

  HeapTestFailFrom(2);
  void* d = HeapAlloc(Heap(), 0, 16);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(HeapAlloc(Heap(), 0, 16), nullptr);
  EXPECT_EQ(HeapReAlloc(Heap(), 0, nullptr, 16), nullptr) << "a reallocation of NULL is an allocation";
  EXPECT_EQ(HeapReAlloc(Heap(), 0, d, 8), nullptr);
  EXPECT_EQ(HeapTestCount(), 4u);
  HeapTestFailAt(0);
  for (void* p : {a, b, c, d, big}) HeapFree(Heap(), 0, p);
}

// A block allocated on one thread and freed on another joins the freeing
// thread's lists and serves its next allocations; a block that outlives the
// thread that allocated it stays valid. Each thread's live count sees only
// its own calls.
TEST_F(HeapStandIn, BlocksCrossThreads) {
  constexpr size_t kBlocks = 100;
  std::vector<void*> blocks(kBlocks);
  int64_t madeLive = 0;
  std::thread maker([&] {
    for (size_t b = 0; b < kBlocks; ++b) {
      const size_t size = kSizes[b % std::size(kSizes)];
      blocks[b] = HeapAlloc(Heap(), 0, size);
      Fill(blocks[b], size, b);
    }
    madeLive = HeapTestLive();
  });
  maker.join();
  EXPECT_EQ(madeLive, static_cast<int64_t>(kBlocks));

  int64_t freerLive = 0;
  size_t bad = 0;
  std::thread freer([&] {
    for (size_t b = 0; b < kBlocks; ++b) {
      const size_t size = kSizes[b % std::size(kSizes)];
      if (Mismatch(blocks[b], size, b) != size) ++bad;
      if (b % 2) HeapFree(Heap(), 0, blocks[b]);  // the even ones go back to this thread
    }
    // Reuse what was freed here, zero-filled, and give it back.
    std::vector<void*> again;
    for (size_t b = 1; b < kBlocks; b += 2) {
      const size_t size = kSizes[b % std::size(kSizes)];
      void* p = HeapAlloc(Heap(), HEAP_ZERO_MEMORY, size);
      if (NonZero(p, 0, size) != size) ++bad;
      Fill(p, size, b + 1000);
      again.push_back(p);
    }
    for (void* p : again) HeapFree(Heap(), 0, p);
    freerLive = HeapTestLive();
  });
  freer.join();
  EXPECT_EQ(bad, 0u);
  EXPECT_EQ(freerLive, -static_cast<int64_t>(kBlocks / 2));

  for (size_t b = 0; b < kBlocks; b += 2) {
    const size_t size = kSizes[b % std::size(kSizes)];
    EXPECT_EQ(Mismatch(blocks[b], size, b), size) << "block " << b;
    HeapFree(Heap(), 0, blocks[b]);
  }
  live_ -= static_cast<int64_t>(kBlocks / 2);  // this thread freed blocks it did not allocate
}

// A thread keeps a bounded amount of freed blocks however many it frees, and
// gives them all back when it ends: sixteen threads in turn, each freeing
// 200 blocks of every size, leave the process's heap use where it was.
TEST_F(HeapStandIn, EndingThreadsGiveTheirBlocksBack) {
  constexpr size_t kSlack = 256 * 1024;  // malloc's own caches and the threads' bookkeeping
  constexpr size_t kKeptAtMost = 310 * 1024;
  const size_t before = mallinfo2().uordblks;
  for (int t = 0; t < 16; ++t) {
    size_t inThread = 0;
    std::thread worker([&] {
      std::vector<void*> blocks;
      for (size_t size = 8; size <= 20000; size += size / 4)
        for (int i = 0; i < 200; ++i) blocks.push_back(HeapAlloc(Heap(), 0, size));
      for (void* p : blocks) HeapFree(Heap(), 0, p);
      inThread = mallinfo2().uordblks;
    });
    worker.join();
    EXPECT_LT(inThread, before + kKeptAtMost + kSlack) << "thread " << t << " keeps too much";
  }
  EXPECT_LT(mallinfo2().uordblks, before + kSlack);
}

}  // namespace
