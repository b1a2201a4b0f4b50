// Little-endian reads through an IO object, one byte per read.
#include <gtest/gtest.h>

#include <vector>

#include "fake_stream.h"
#include "fut_io.h"

using dyntest::FakeStream;

namespace {

// Bytes missing at the end count as zero and do not move the position: with 01 02 left, the dword
// is 0x00000201 and the position ends at 2, not 4.
TEST(LeRead, ValuesFromWholeAndShortStreams) {
  struct Case {
    const char* name;
    std::string bytes;
    uint32_t dword;   // O12GetDword from the start
    uint16_t word;    // O12GetWord from the start
    uint64_t dwordEnd;  // position after O12GetDword
  } cases[] = {
      {"four bytes", std::string("\x01\x02\x03\x04", 4), 0x04030201u, 0x0201, 4},
      {"more bytes", std::string("\xFF\xFE\xFD\xFC\xFB", 5), 0xFCFDFEFFu, 0xFEFF, 4},
      {"two bytes left", std::string("\x01\x02", 2), 0x00000201u, 0x0201, 2},
      {"one byte left", std::string("\xAB", 1), 0x000000ABu, 0x00AB, 1},
      {"empty", std::string(), 0, 0, 0},
  };
  for (const Case& c : cases) {
    HIOFILE f = nullptr;
    ASSERT_EQ(IOOpenMemory(&f, c.bytes.data(), c.bytes.size(), 0), 0u);
    // A non-zero start value shows that the call stores its result even when the stream is empty
    // and the answer is 0.
    uint32_t dword = 0xDEADBEEF;
    EXPECT_EQ(O12GetDword(&dword, f), 0u) << c.name;  // the last read's status: the end is not an error
    EXPECT_EQ(dword, c.dword) << c.name;
    uint64_t at = 0;
    f->Tell(f, &at);
    EXPECT_EQ(at, c.dwordEnd) << c.name;
    // The dword read moved the position, while the expected word comes from the first two bytes,
    // so the stream is rewound.
    f->Seek(f, kIOSeekStart, 0);
    uint16_t word = 0xBEEF;
    EXPECT_EQ(O12GetWord(&word, f), 0u) << c.name;
    EXPECT_EQ(word, c.word) << c.name;
    f->Close(f);
  }
}

// A dropped read leaves zero in its own byte without shifting the later ones: 11, failure, 33, 44
// gives 0x44330011. Whether a byte counts depends on the reported count being 1, not on the
// status, so the step with status 0x77 still supplies 04.
TEST(LeRead, EachReadStandsAloneAndTheLastStatusIsAnswered) {
  using Step = FakeStream::Step;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    uint32_t status;
    uint32_t value;
  } cases[] = {
      {"a failed read in the middle is not reported",
       {{0, 0x11, 1}, {0xFE04, -1, 0}, {0, 0x33, 1}, {0, 0x44, 1}}, 0, 0x44330011u},
      {"the last read's failure is", {{0, 0x11, 1}, {0, 0x22, 1}, {0, 0x33, 1}, {0xFE04, -1, 0}}, 0xFE04, 0x00332211u},
      {"a byte counts only when exactly one is reported",
       {{0, 0x11, 2}, {0, 0x22, 1}, {0, 0x33, 0}, {0, 0x44, 1}}, 0, 0x44002200u},
      {"a failing read that still delivers its byte", {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0x77, 4, 1}}, 0x77, 0x04030201u},
  };
  for (const Case& c : cases) {
    FakeStream f;
    f.script = c.steps;
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(O12GetDword(&v, f.h()), c.status) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
    EXPECT_EQ(f.scriptAt, 4u) << c.name;  // always four reads
    FakeStream g;
    // The word read replays the last two steps, so it must give the upper half of the dword and
    // the same final status: 0x44002200 becomes 0x4400.
    g.script = {c.steps[2], c.steps[3]};
    uint16_t w = 0xBEEF;
    EXPECT_EQ(O12GetWord(&w, g.h()), c.status) << c.name;
    EXPECT_EQ(w, (uint16_t)(c.value >> 16)) << c.name;
  }
}

TEST(LeRead, NullArgumentsWriteNothing) {
  FakeStream f;
  f.data = "\x01\x02\x03\x04";
  uint32_t dword = 7;
  uint16_t word = 7;
  EXPECT_EQ(O12GetDword(nullptr, f.h()), 0xFFFFFFFFu);
  EXPECT_EQ(O12GetDword(&dword, nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(O12GetWord(nullptr, f.h()), 0xFFFFFFFFu);
  EXPECT_EQ(O12GetWord(&word, nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(dword, 7u);
  EXPECT_EQ(word, 7u);
  // The calls refused for a null destination must not consume input either.
  EXPECT_EQ(f.pos, 0u);
}

}  // namespace
