// tagstack_test.cpp: the element stack and the element skip.
#include <gtest/gtest.h>

#include <string>

#include "heap.h"
#include "mem_stream.h"
#include "o12tagstack.h"

using xmltest::MemStream;

namespace {

// Checks the element stack alone and then driven by the XML reader when a whole element is
// skipped. Stack gives a test an empty stack and frees it at the end; Skip ties a memory stream, a
// reader and a Stack together. A skip test pushes the enclosing start tags itself, runs the skip,
// then reads one more tag to see where the reader was left. In the stack, top indexes the last
// entry and is -1 when there is none.
O12TagRecord Tag(uint32_t identity, uint32_t id, uint32_t group = 7) {
  return O12TagRecord{identity, id, 0, group};
}

struct Stack {
  O12TagStack s{};
  Stack() { O12TagStackReset(&s); }
  ~Stack() { O12DestroyTagStack(&s); }
};

TEST(XmlTagStack, GrowsByTenKeepingEntries) {
  Stack st;
  EXPECT_EQ(st.s.top, -1);
  O12TagRecord t = Tag(1, 0);
  for (uint32_t i = 0; i < 10; ++i) {
    t.id = i;
    ASSERT_EQ(O12TagStackPush(&t, &st.s), 0u);
    EXPECT_EQ(st.s.capacity, 10);
  }
  void* first = st.s.block;
  EXPECT_EQ(st.s.entries, first);
  // Index 10 is the first that does not fit in ten entries: capacity goes from 10 to 20, and
  // entries has to follow block to the grown array.
  t.id = 10;
  ASSERT_EQ(O12TagStackPush(&t, &st.s), 0u);
  EXPECT_EQ(st.s.capacity, 20);
  EXPECT_EQ(st.s.top, 10);
  EXPECT_EQ(st.s.entries, st.s.block);
  for (uint32_t i = 0; i <= 10; ++i) EXPECT_EQ(st.s.entries[i].id, i);
  // Reset keeps the array: ten more pushes allocate nothing.
  O12TagStackReset(&st.s);
  uint64_t before = HeapTestCount();
  for (int i = 0; i < 20; ++i) ASSERT_EQ(O12TagStackPush(&t, &st.s), 0u);
  EXPECT_EQ(HeapTestCount(), before);
}

TEST(XmlTagStack, FailedGrowthLeavesTheStack) {
  Stack st;
  O12TagRecord t = Tag(1, 1);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(O12TagStackPush(&t, &st.s), 0u);
  // A shallow copy that shares the block. It is a plain O12TagStack, not a Stack, so it frees
  // nothing and the block is not freed twice.
  O12TagStack copy = st.s;
  HeapTestFailAt(1);
  t.id = 99;
  EXPECT_EQ(O12TagStackPush(&t, &st.s), 0xFF9Au);
  HeapTestFailAt(0);
  EXPECT_EQ(st.s.top, copy.top);
  EXPECT_EQ(st.s.capacity, copy.capacity);
  EXPECT_EQ(st.s.block, copy.block);
  EXPECT_EQ(st.s.entries[9].id, 1u);
}

TEST(XmlTagStack, PopTable) {
  // A pop compares identity and id but not group or flags, since an end tag carries kO12TagEnd
  // where its start tag did not. A mismatch gives 9 and leaves the entry in place (top stays 0);
  // an empty stack gives 15.
  struct Case {
    const char* name;
    O12TagRecord pushed;
    O12TagRecord popped;
    bool empty;
    uint32_t status;
    int32_t topAfter;
  } cases[] = {
      {"match", Tag(5, 6), Tag(5, 6), false, 0, -1},
      {"group and flags differ", Tag(5, 6, 1), O12TagRecord{5, 6, kO12TagEnd, 2}, false, 0, -1},
      {"id differs", Tag(5, 6), Tag(5, 7), false, 9, 0},
      {"identity differs", Tag(5, 6), Tag(4, 6), false, 9, 0},
      {"empty", Tag(5, 6), Tag(5, 6), true, 15, -1},
  };
  for (const Case& c : cases) {
    Stack st;
    if (!c.empty) { ASSERT_EQ(O12TagStackPush(&c.pushed, &st.s), 0u); }
    EXPECT_EQ(O12TagStackPop(&c.popped, &st.s), c.status) << c.name;
    EXPECT_EQ(st.s.top, c.topAfter) << c.name;
  }
}

const UTXMLMAPENTRY kRows[] = {{1, "a"}, {2, "b"}, {3, "c"}};

struct Skip {
  MemStream ms;
  UTXMLREADER rd{};
  Stack st;
  explicit Skip(const std::string& xml) : ms(xml) {
    EXPECT_EQ(UTXMLInit(&rd, ms.handle()), 0u);
    UTXMLAddTagMap(&rd, "u", 1, 1, kRows, 3);
  }
  ~Skip() { UTXMLDeInit(&rd); }
  // Reads up to the first start tag and pushes it.
  void PushFirst() {
    O12TagRecord t;
    while (UTXMLReadNextTag(&rd, &t, nullptr) == kFutXmlText) {
    }
    ASSERT_EQ(O12TagStackPush(&t, &st.s), 0u);
  }
  std::string Next() {
    O12TagRecord t;
    const char16_t* l;
    uint32_t s;
    while ((s = UTXMLReadNextTag(&rd, &t, &l)) == kFutXmlText) {
    }
    if (s) return "status";
    return std::string(t.flags & kO12TagEnd ? "/" : "") + static_cast<char>(l[0]);
  }
};

TEST(XmlTagStack, SkipTable) {
  struct Case {
    const char* name;
    const char* xml;
    bool pushFirst;
    uint32_t status;
    // Elements opened during a failed skip stay on the stack: at the end of the part x, a, b and c
    // leave top at 3; in the mismatch </c> meets b, so x, a and b leave it at 2.
    int32_t topAfter;
    const char* next;  // what the reader gives after the skip
  } cases[] = {
      {"nested children and text", "<x xmlns='u'><a>t<b><c/>u</b><a/></a><c/></x>", true, 0, 0, "c"},
      {"empty element", "<x xmlns='u'><a/><b/></x>", true, 0, 0, "b"},
      {"end of part", "<x xmlns='u'><a><b><c>", true, kFutXmlEnd, 3, "status"},
      {"mismatch", "<x xmlns='u'><a><b></c></a></x>", true, kFutMalformed, 2, "/a"},
      {"empty stack", "<x xmlns='u'></x><a/>", false, kFutBadArgument, -1, "a"},
  };
  for (const Case& c : cases) {
    Skip s(c.xml);
    if (c.pushFirst) {
      s.PushFirst();  // x
      s.PushFirst();  // the element to skip
    } else {
      // Reads x without pushing it, so the stack is empty when the skip meets </x>. The next tag
      // is then a, which shows that </x> was consumed.
      s.Next();
    }
    uint32_t before = 1, after = 1;
    uint32_t pos0 = UTXMLGetPosition(&s.rd);
    EXPECT_EQ(O12SkipTagReturningExtents(&s.rd, &s.st.s, &before, &after), c.status) << c.name;
    EXPECT_EQ(before, pos0) << c.name;
    EXPECT_EQ(after, UTXMLGetPosition(&s.rd)) << c.name;
    EXPECT_EQ(s.st.s.top, c.topAfter) << c.name;
    EXPECT_EQ(s.Next(), c.next) << c.name;
  }
  // Null out pointers: the same as O12SkipTag.
  Skip a("<x xmlns='u'><a><b/></a><c/></x>"), b("<x xmlns='u'><a><b/></a><c/></x>");
  a.PushFirst(), a.PushFirst(), b.PushFirst(), b.PushFirst();
  EXPECT_EQ(O12SkipTagReturningExtents(&a.rd, &a.st.s, nullptr, nullptr), O12SkipTag(&b.rd, &b.st.s));
  EXPECT_EQ(a.Next(), b.Next());
  // The root tag takes 13 characters, <a> 3, <b/> 4 and </a> 4, so <c/> starts at 24: after a read
  // the position is the start of that tag, not its end (28).
  EXPECT_EQ(UTXMLGetPosition(&a.rd), 24u);
}

}  // namespace
