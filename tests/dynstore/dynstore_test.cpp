// Dynamic variable store: keys, exact-key restores, array growth and its
// 16-bit limits, out-of-memory at each allocation, and streams that fail or
// make no progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fake_stream.h"
#include "fut_dynstore.h"
#include "heap.h"

using dyntest::FakeStream;

namespace {

// A store with one variable, deinitialised at the end.
struct Store {
  FUTDynamicStore s{};
  uint16_t var = 0xFFFF;
  FakeStream* fake = nullptr;
  Store() {
    EXPECT_EQ(FUTInitDynamicStore(&s), 0u);
    EXPECT_EQ(FUTCreateDynamicVar(&s, &var), 0u);
  }
  ~Store() { FUTDeinitDynamicStore(&s); }
  // Puts a fake stream in place of the variable's temporary stream.
  void UseFake(FakeStream* f) {
    HIOFILE real = s.variables[var].stream;
    real->Close(real);
    s.variables[var].stream = f->h();
    fake = f;
  }
  uint32_t Save(uint16_t key, const std::string& data) {
    return FUTSaveDynamicVar(&s, var, key, data.data(), (uint32_t)data.size());
  }
  // The snapshot under key, or "<null>".
  std::string Restore(uint16_t key, uint32_t* status = nullptr) {
    void* copy = nullptr;
    uint32_t st = FUTRestoreDynamicVar(&s, var, key, &copy);
    if (status) *status = st;
    std::string out = "<null>";
    if (copy) {
      const FUTDynamicVar& v = s.variables[var];
      for (uint32_t i = 0; i < v.count; ++i)
        if (v.snapshots[i].key == key) out.assign(static_cast<char*>(copy), v.snapshots[i].size);
      HeapFree(GetProcessHeap(), 0, copy);
    }
    return out;
  }
  const FUTDynamicVar& V() const { return s.variables[var]; }
};

TEST(DynStore, KeysMustIncreaseAndRestoreFindsTheExactKey) {
  Store st;
  struct SaveCase {
    uint16_t key;
    const char* data;
  } saves[] = {{3, "three"}, {5, "five"}, {5, "five again"}, {4, "four"}, {7, "seven"}};
  for (const SaveCase& c : saves) EXPECT_EQ(st.Save(c.key, c.data), 0u) << c.key;
  EXPECT_EQ(st.V().count, 3);
  EXPECT_EQ(st.V().lastKey, 7);
  struct RestoreCase {
    uint16_t key;
    const char* expect;
  } restores[] = {{0, "<null>"}, {1, "<null>"}, {3, "three"}, {4, "<null>"}, {5, "five"},
                  {6, "<null>"}, {7, "seven"}, {8, "<null>"}, {0xFFFF, "<null>"}};
  for (const RestoreCase& c : restores) {
    uint32_t status = 99;
    EXPECT_EQ(st.Restore(c.key, &status), c.expect) << c.key;
    EXPECT_EQ(status, 0u) << c.key;
  }
  // Snapshots lie back to back in the stream.
  EXPECT_EQ(st.V().snapshots[0].offset, 0u);
  EXPECT_EQ(st.V().snapshots[1].offset, 5u);
  EXPECT_EQ(st.V().snapshots[2].offset, 9u);
}

TEST(DynStore, SizeZeroAndKeyZeroSaveNothing) {
  Store st;
  EXPECT_EQ(FUTSaveDynamicVar(nullptr, 9, 1, nullptr, 0), 0u);  // size 0 comes before any check
  EXPECT_EQ(FUTSaveDynamicVar(&st.s, st.var, 2, "x", 0), 0u);
  EXPECT_EQ(st.Save(0, "zero"), 0u);
  EXPECT_EQ(st.V().count, 0);
  EXPECT_EQ(st.V().lastKey, 0);
  EXPECT_EQ(st.Restore(0), "<null>");
  EXPECT_EQ(st.Restore(2), "<null>");
}

TEST(DynStore, RestoreFreesTheCopyItIsGivenEvenWhenNothingIsFound) {
  Store st;
  ASSERT_EQ(st.Save(3, "three"), 0u);
  void* copy = nullptr;
  ASSERT_EQ(FUTRestoreDynamicVar(&st.s, st.var, 3, &copy), 0u);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(memcmp(copy, "three", 5), 0);
  int64_t live = HeapTestLive();
  // Key 4 finds nothing; key 9 is above the last key: both free the copy.
  for (uint16_t key : {4, 9}) {
    if (!copy) copy = HeapAlloc(GetProcessHeap(), 0, 16), ++live;
    ASSERT_EQ(FUTRestoreDynamicVar(&st.s, st.var, key, &copy), 0u);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(HeapTestLive(), live - 1);
    --live;
  }
}

TEST(DynStore, VariableArrayGrowsByFour) {
  int64_t live = HeapTestLive();
  FUTDynamicStore s;
  ASSERT_EQ(FUTInitDynamicStore(&s), 0u);
  for (uint16_t i = 0; i < 5; ++i) {
    uint16_t index = 1234;
    ASSERT_EQ(FUTCreateDynamicVar(&s, &index), 0u);
    EXPECT_EQ(index, i);
    EXPECT_EQ(s.capacity, i < 4 ? 4 : 8);
  }
  EXPECT_EQ(s.count, 5);
  for (uint16_t i = 0; i < 5; ++i) {
    EXPECT_NE(s.variables[i].stream, nullptr);
    EXPECT_EQ(s.variables[i].count, 0);
    EXPECT_EQ(s.variables[i].snapshots, nullptr);
  }
  // Each variable keeps its own snapshots.
  ASSERT_EQ(FUTSaveDynamicVar(&s, 1, 10, "one", 3), 0u);
  ASSERT_EQ(FUTSaveDynamicVar(&s, 4, 10, "four", 4), 0u);
  void* copy = nullptr;
  ASSERT_EQ(FUTRestoreDynamicVar(&s, 4, 10, &copy), 0u);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(memcmp(copy, "four", 4), 0);
  ASSERT_EQ(FUTRestoreDynamicVar(&s, 0, 10, &copy), 0u);
  EXPECT_EQ(copy, nullptr);
  FUTDeinitDynamicStore(&s);
  // The fields stay as they were; every block and stream is gone.
  EXPECT_EQ(s.count, 5);
  EXPECT_EQ(HeapTestLive(), live);
}

TEST(DynStore, BadArguments) {
  Store st;
  ASSERT_EQ(st.Save(2, "two"), 0u);
  EXPECT_EQ(FUTInitDynamicStore(nullptr), 15u);
  uint16_t index = 0;
  EXPECT_EQ(FUTCreateDynamicVar(nullptr, &index), 15u);
  EXPECT_EQ(index, 0xFFFF);
  EXPECT_EQ(FUTCreateDynamicVar(&st.s, nullptr), 15u);
  struct SaveCase {
    FUTDynamicStore* store;
    uint16_t index;
    const void* data;
  } saves[] = {{nullptr, 0, "x"}, {&st.s, 0, nullptr}, {&st.s, 1, "x"}, {&st.s, 0xFFFF, "x"}};
  for (const SaveCase& c : saves) EXPECT_EQ(FUTSaveDynamicVar(c.store, c.index, 9, c.data, 1), 15u);
  // An index not below the count leaves the caller's copy untouched.
  void* copy = HeapAlloc(GetProcessHeap(), 0, 8);
  EXPECT_EQ(FUTRestoreDynamicVar(&st.s, 1, 2, &copy), 15u);
  EXPECT_EQ(FUTRestoreDynamicVar(nullptr, 0, 2, &copy), 15u);
  EXPECT_NE(copy, nullptr);
  HeapFree(GetProcessHeap(), 0, copy);
  EXPECT_EQ(FUTRestoreDynamicVar(&st.s, 0, 2, nullptr), 15u);
  // A count without its array: the variable table is missing.
  FUTDynamicStore broken{nullptr, 1, 0};
  copy = nullptr;
  EXPECT_EQ(FUTRestoreDynamicVar(&broken, 0, 2, &copy), 0x101u);
  EXPECT_EQ(FUTSaveDynamicVar(&broken, 0, 2, "x", 1), 15u);
  FUTDeinitDynamicStore(nullptr);
  FUTDynamicStore empty;
  FUTInitDynamicStore(&empty);
  FUTDeinitDynamicStore(&empty);
}

TEST(DynStore, OutOfMemoryLeavesTheStoreAsItWas) {
  int64_t live = HeapTestLive();
  {
    // The variable array.
    FUTDynamicStore s;
    FUTInitDynamicStore(&s);
    uint16_t index = 0;
    HeapTestFailAt(1);
    EXPECT_EQ(FUTCreateDynamicVar(&s, &index), 13u);
    HeapTestFailAt(0);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.capacity, 0);
    EXPECT_EQ(s.variables, nullptr);
    // The temporary stream: its status, and the variable does not count.
    HeapTestFailAt(2);
    EXPECT_EQ(FUTCreateDynamicVar(&s, &index), kIOErrNoMemory);
    HeapTestFailAt(0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(s.count, 0);
    ASSERT_EQ(FUTCreateDynamicVar(&s, &index), 0u);
    EXPECT_EQ(index, 0);
    FUTDeinitDynamicStore(&s);
  }
  EXPECT_EQ(HeapTestLive(), live);

  Store st;
  // The first snapshot array.
  HeapTestFailAt(1);
  EXPECT_EQ(st.Save(1, "one"), 13u);
  HeapTestFailAt(0);
  EXPECT_EQ(st.V().snapshots, nullptr);
  EXPECT_EQ(st.V().lastKey, 0);
  for (uint16_t k = 1; k <= 8; ++k) ASSERT_EQ(st.Save(k, "k" + std::to_string(k)), 0u);
  // Growing the full array from 8 to 16 entries.
  const FUTDynamicSnapshot* before = st.V().snapshots;
  HeapTestFailAt(1);
  EXPECT_EQ(st.Save(9, "nine"), 13u);
  HeapTestFailAt(0);
  EXPECT_EQ(st.V().snapshots, before);
  EXPECT_EQ(st.V().count, 8);
  EXPECT_EQ(st.V().capacity, 8);
  EXPECT_EQ(st.V().lastKey, 8);
  EXPECT_EQ(st.Restore(8), "k8");
  ASSERT_EQ(st.Save(9, "nine"), 0u);
  EXPECT_EQ(st.V().capacity, 16);
  // The stream cannot grow to take the data: its status, nothing counted,
  // and the key can be saved again.
  std::string big(10000, 'b');
  HeapTestFailAt(1);
  EXPECT_EQ(st.Save(10, big), kIOErrNoMemory);
  HeapTestFailAt(0);
  EXPECT_EQ(st.V().count, 9);
  EXPECT_EQ(st.V().lastKey, 9);
  EXPECT_EQ(st.Restore(10), "<null>");
  ASSERT_EQ(st.Save(10, big), 0u);
  EXPECT_EQ(st.Restore(10), big);
  EXPECT_EQ(st.Restore(9), "nine");
  // The restore's copy: none, and still status 0.
  HeapTestFailAt(1);
  uint32_t status = 99;
  EXPECT_EQ(st.Restore(10, &status), "<null>");
  HeapTestFailAt(0);
  EXPECT_EQ(status, 0u);
}

TEST(DynStore, StreamsThatFailOrMakeNoProgress) {
  struct Case {
    const char* name;
    uint32_t maxPerCall, writeStatus, seekStatus, tellStatus;
    uint32_t expect;
  } cases[] = {
      {"write takes nothing", 0, 0, 0, 0, 12},
      {"write fails", UINT32_MAX, 0x1234FE04u, 0, 0, 0xFE04},  // low 16 bits
      {"seek fails", UINT32_MAX, 0, 0xFE03, 0, 0xFE03},
      {"tell fails", UINT32_MAX, 0, 0, 0xFE04, 0xFE04},
      {"write takes one byte a call", 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Store st;
    FakeStream f;
    st.UseFake(&f);
    ASSERT_EQ(st.Save(1, "first"), 0u);
    f.maxPerCall = c.maxPerCall;
    f.writeStatus = c.writeStatus;
    f.seekStatus = c.seekStatus;
    f.tellStatus = c.tellStatus;
    EXPECT_EQ(st.Save(2, "second"), c.expect) << c.name;
    EXPECT_EQ(st.V().count, c.expect ? 1 : 2) << c.name;
    EXPECT_EQ(st.V().lastKey, c.expect ? 1 : 2) << c.name;
    f.maxPerCall = UINT32_MAX;
    f.writeStatus = f.seekStatus = f.tellStatus = 0;
    EXPECT_EQ(st.Restore(2), c.expect ? "<null>" : "second") << c.name;
  }
  // Reads: one byte a call still restores; no progress or a failure gives
  // no copy, and the restore answers 0.
  struct ReadCase {
    const char* name;
    uint32_t maxPerCall, readStatus;
    const char* expect;
  } reads[] = {{"one byte a call", 1, 0, "snapshot"},
               {"no progress", 0, 0, "<null>"},
               {"read fails", UINT32_MAX, 0xFE04, "<null>"}};
  for (const ReadCase& c : reads) {
    Store st;
    FakeStream f;
    st.UseFake(&f);
    ASSERT_EQ(st.Save(1, "snapshot"), 0u);
    f.maxPerCall = c.maxPerCall;
    f.readStatus = c.readStatus;
    int64_t live = HeapTestLive();
    uint32_t status = 99;
    EXPECT_EQ(st.Restore(1, &status), c.expect) << c.name;
    EXPECT_EQ(status, 0u) << c.name;
    EXPECT_EQ(HeapTestLive(), live) << c.name;
  }
  // A snapshot that would end past 4 GB cannot be addressed: 13.
  Store st;
  FakeStream f;
  st.UseFake(&f);
  f.tellBias = 0xFFFFFFF0u;
  EXPECT_EQ(st.Save(1, std::string(100, 'x')), 13u);
  EXPECT_EQ(st.V().count, 0);
}

TEST(DynStore, DeinitClosesEveryStream) {
  FakeStream a, b;
  {
    Store st;
    uint16_t second = 0;
    ASSERT_EQ(FUTCreateDynamicVar(&st.s, &second), 0u);
    st.UseFake(&a);
    HIOFILE real = st.s.variables[second].stream;
    real->Close(real);
    st.s.variables[second].stream = b.h();
  }
  EXPECT_EQ(a.closes, 1);
  EXPECT_EQ(b.closes, 1);
}

TEST(DynStore, SnapshotArrayStopsGrowingAt65535Entries) {
  // Every key from 1 to 65535 fits: the 16-bit capacity stops at 0xFFFF
  // instead of wrapping to 0 past 65528.
  Store st;
  for (uint32_t k = 1; k <= 0xFFFF; ++k) {
    char b = (char)(k * 7);
    ASSERT_EQ(FUTSaveDynamicVar(&st.s, st.var, (uint16_t)k, &b, 1), 0u) << k;
  }
  EXPECT_EQ(st.V().count, 0xFFFF);
  EXPECT_EQ(st.V().capacity, 0xFFFF);
  for (uint32_t k : {1u, 65528u, 65529u, 65535u}) EXPECT_EQ(st.Restore((uint16_t)k), std::string(1, (char)(k * 7))) << k;
}

TEST(DynStore, VariableArrayStopsGrowingAt65535Entries) {
  int64_t live = HeapTestLive();
  FUTDynamicStore s;
  FUTInitDynamicStore(&s);
  uint16_t index = 0;
  for (uint32_t i = 0; i < 0xFFFF; ++i) ASSERT_EQ(FUTCreateDynamicVar(&s, &index), 0u) << i;
  EXPECT_EQ(s.count, 0xFFFF);
  EXPECT_EQ(s.capacity, 0xFFFF);
  EXPECT_EQ(FUTCreateDynamicVar(&s, &index), 13u);
  EXPECT_EQ(s.count, 0xFFFF);
  ASSERT_EQ(FUTSaveDynamicVar(&s, 0xFFFE, 1, "last", 4), 0u);
  void* copy = nullptr;
  ASSERT_EQ(FUTRestoreDynamicVar(&s, 0xFFFE, 1, &copy), 0u);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(memcmp(copy, "last", 4), 0);
  HeapFree(GetProcessHeap(), 0, copy);
  FUTDeinitDynamicStore(&s);
  EXPECT_EQ(HeapTestLive(), live);
}

}  // namespace
