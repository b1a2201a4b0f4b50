// A failing standard allocator inside the VML id maps and VMLGetShapeIds:
// the exports answer 13 and no exception leaves them. This program replaces
// the global operator new, so it is built apart from the other VML tests.
#include <cstdlib>
#include <new>

#include "../common/failing_new.h"
#include "vml_fixture.h"

namespace {

// Registers the top-level v:shape elements of xml with the allocator armed
// only around the library's calls.
std::vector<uint16_t> RegisterArmed(VMLState* state, const std::string& xml, long* budget) {
  std::vector<uint16_t> statuses;
  vmltest::ForEachTopShape(xml, [&](UTXMLREADER* reader) {
    uint32_t index = 0;
    g_failAfter = *budget;
    const uint16_t s = VMLAddShapeEntry(&index, reader, 0, state);
    *budget = g_failAfter;
    g_failAfter = -1;
    statuses.push_back(s);
  });
  return statuses;
}

TEST(VmlOutOfMemory, ExportsAnswer13AndKeepTheStateUsable) {
  vmltest::VmlPackage pkg(vmltest::Xml("<v:shape id=\"a\"/>"));
  ASSERT_TRUE(pkg.ok());
  const std::string shapes = vmltest::Xml(
      "<v:shape id=\"a_long_identifier_beyond_small_strings\" "
      "o:spid=\"_x0000_s1025_long_enough_to_allocate\"/><v:shape id=\"b\"/>");
  int failures = 0;
  for (long n = 0;; ++n) {
    vmltest::HeapBalance balance;
    vmltest::State st;
    ASSERT_EQ(st.status, 0);
    g_failed = false;
    long budget = n;
    g_failAfter = budget;
    uint16_t index = kVMLNoIndex;
    const uint16_t cached = VMLFileCache(&st.handle, &index, pkg.file(), pkg.vml());
    budget = g_failAfter;
    g_failAfter = -1;
    std::vector<uint16_t> added;
    const VMLWString** ids = nullptr;
    uint16_t listed = 0xEEEE;
    if (cached == 0) {
      added = RegisterArmed(st.get(), shapes, &budget);
      g_failAfter = budget;
      listed = VMLGetShapeIds(&st.handle, index, &ids);
      g_failAfter = -1;
    }
    EXPECT_TRUE(cached == 0 || cached == kFutNoMemoryStore) << n << " " << cached;
    for (uint16_t s : added) EXPECT_TRUE(s == 0 || s == kFutNoMemoryStore) << n;
    EXPECT_TRUE(listed == 0 || listed == kFutNoMemoryStore || listed == 0xEEEE) << n;
    if (listed == 0) {
      ASSERT_NE(ids, nullptr);
      delete[] ids;
    } else {
      EXPECT_EQ(ids, nullptr);
    }
    if (cached == kFutNoMemoryStore) {
      EXPECT_EQ(index, kVMLNoIndex);
      EXPECT_EQ(st.get()->entryCount, 0);  // the failed part left no entry
    }
    if (!g_failed) {
      EXPECT_EQ(cached, 0);
      EXPECT_EQ(listed, 0);
      break;
    }
    ++failures;
    ASSERT_LT(n, 200);
  }
  EXPECT_GT(failures, 3);
}

}  // namespace
