// dml_reader_fixture.h: what the DrawingML test suites share: heap
// accounting around a test body, a DrawingML state over the recording host,
// and an XML reader over text in memory with the DrawingML maps registered
// that walks to an element and stands on its start tag, pushed, as the
// element readers expect.
#ifndef ZAV_TESTS_COMMON_DML_READER_FIXTURE_H
#define ZAV_TESTS_COMMON_DML_READER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "heap.h"
#include "o12tagstack.h"
#include "oa12.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace dmlreader {

// Fails the test when blocks of the process heap stand-in are left over.
class HeapBalance {
 public:
  HeapBalance() : live_(HeapTestLive()) { HeapTestFailAt(0); }
  ~HeapBalance() {
    HeapTestFailAt(0);
    EXPECT_EQ(HeapTestLive(), live_) << "process-heap blocks leaked";
  }

 private:
  int64_t live_;
};

constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A zero-filled state set up over a recording host; torn down at the end.
class State {
 public:
  State() : state_(new Oa12State) {
    std::memset(static_cast<void*>(state_.get()), 0, sizeof(Oa12State));
    Oa12InitFunc(state_.get(), 1, host.table(), host.context1(), host.context2());
  }
  ~State() { Oa12DeInit(state_.get()); }
  Oa12State* get() { return state_.get(); }
  Oa12State* operator->() { return state_.get(); }
  zavhost::RecordingHost host;

 private:
  std::unique_ptr<Oa12State> state_;
};

// Equality of a reader's local name (NULL reads as empty) with ASCII.
inline bool LocalIs(const char16_t* local, const char* name) {
  if (!local) local = u"";
  for (; *name; ++name, ++local)
    if (*local != static_cast<unsigned char>(*name)) return false;
  return *local == 0;
}

// An XML reader over text with the DrawingML maps registered and, unless
// told otherwise, the relationships namespace (for r:embed, r:link, r:id).
// ok() is false when any of the set-up failed.
class Reader {
 public:
  explicit Reader(std::string xml, bool relationships = true) : xml_(std::move(xml)) {
    std::memset(&reader_, 0, sizeof reader_);
    ok_ = IOOpenMemory(&stream_, xml_.data(), xml_.size(), 0) == 0 && stream_ &&
          UTXMLInit(&reader_, stream_) == 0 && Oa12AddTagMaps(&reader_) == 0;
    if (relationships)
      AddTagMap(kNsR, kOa12NsRelationships, kOa12GroupRelationships, kRelRow, 1);
  }
  ~Reader() {
    UTXMLDeInit(&reader_);
    if (stream_) stream_->Close(stream_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  bool ok() const { return ok_; }
  UTXMLREADER* get() { return &reader_; }

  // Registers one more vocabulary (after a failed set-up, nothing).
  void AddTagMap(const char* uri, uint32_t ns, uint32_t group, const UTXMLMAPENTRY* map,
                 uint32_t rows) {
    ok_ = ok_ && UTXMLAddTagMap(&reader_, uri, ns, group, map, rows) == 0;
  }

  // Reads up to the first start tag whose local name is name, pushing it on
  // the state's tag stack (after resetting the stack). Answers its tag
  // record (all zero when not found).
  O12TagRecord Enter(const char* name, Oa12State* state) {
    O12TagStackReset(&state->tagStack);
    O12TagRecord tag{};
    const char16_t* local = nullptr;
    for (;;) {
      const uint16_t s = FutStatusWord(UTXMLReadNextTag(&reader_, &tag, &local));
      if (s == kFutXmlText) continue;
      if (s != 0 && s != kFutXmlTag) return O12TagRecord{};
      if (tag.flags & kO12TagEnd) continue;
      if (LocalIs(local, name)) {
        O12TagStackPush(&tag, &state->tagStack);
        return tag;
      }
    }
  }

 private:
  static constexpr UTXMLMAPENTRY kRelRow[1] = {{0xFFFFFFFF, "dummy_tag_string"}};
  std::string xml_;
  HIOFILE stream_ = nullptr;
  UTXMLREADER reader_;
  bool ok_ = false;
};

// Reads element `name` of xml with read (over a ReaderT), failing each
// allocation the clean read made in turn. A read that succeeds must have
// read everything the clean one did (equal digests); one that fails answers
// one of the out-of-memory statuses in `accepted`, and the XML reader's own
// (0xFFFD) at least `reported` times over the sweep. Nothing is left on the
// heap either way.
template <typename Rec, typename ReaderT, typename Read, typename Digest, typename Destroy>
void ExpectLossReported(const std::string& xml, const char* name, Read read, Digest digest,
                        Destroy destroy, int reported, std::initializer_list<uint16_t> accepted) {
  std::string clean;
  uint64_t allocations = 0;
  {
    HeapBalance balance;
    State state;
    ReaderT reader(xml);
    ASSERT_TRUE(reader.ok());
    ASSERT_NE(reader.Enter(name, state.get()).identity, 0u) << name;
    Rec record{};
    const uint64_t before = HeapTestCount();
    ASSERT_EQ(read(reader.get(), &record, state.get()), 0) << xml;
    allocations = HeapTestCount() - before;
    clean = digest(record);
    destroy(&record);
  }
  int noMemory = 0;
  for (uint64_t n = 1; n <= allocations; ++n) {
    HeapBalance balance;
    State state;
    ReaderT reader(xml);
    reader.Enter(name, state.get());
    Rec record{};
    HeapTestFailAt(n);
    const uint16_t s = read(reader.get(), &record, state.get());
    HeapTestFailAt(0);
    if (s == 0) {
      EXPECT_EQ(digest(record), clean) << name << ": allocation " << n << " lost a value";
    } else {
      bool known = false;
      for (uint16_t a : accepted) known = known || s == a;
      EXPECT_TRUE(known) << name << ": " << n << ": " << s;
      if (s == kFutNoMemory) ++noMemory;
    }
    destroy(&record);
  }
  EXPECT_GE(noMemory, reported) << name;
}

}  // namespace dmlreader

#endif
