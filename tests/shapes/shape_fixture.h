// shape_fixture.h: helpers of the shape tests: heap accounting, a DrawingML
// state over the recording host, and an XML reader over a snippet that
// stands on an element's start tag, pushed, as the element readers expect.
#ifndef ZAV_TESTS_SHAPE_FIXTURE_H
#define ZAV_TESTS_SHAPE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "heap.h"
#include "oa12.h"
#include "oa12shaperead.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace shapetest {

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
constexpr const char* kNsP = "http://schemas.openxmlformats.org/presentationml/2006/main";
constexpr const char* kNsPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
constexpr const char* kNsMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// A zero-filled state over a recording host; torn down at the end.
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

// The filter's vocabulary of the tests (group 0x80000): p:sp and friends.
inline const UTXMLMAPENTRY* FilterMap() {
  static const UTXMLMAPENTRY map[] = {
      {0x10023, "cNvPr"}, {0x10082, "nvSpPr"}, {1, "oleObj"}, {2, "sp"}, {0x100A0, "spPr"},
  };
  return map;
}

// An XML reader over text with the DrawingML maps, the relationships
// namespace and the filter's p: vocabulary registered.
class Reader {
 public:
  explicit Reader(std::string xml) : xml_(std::move(xml)) {
    std::memset(&reader_, 0, sizeof reader_);
    ok_ = IOOpenMemory(&stream_, xml_.data(), xml_.size(), 0) == 0 && stream_ &&
          UTXMLInit(&reader_, stream_) == 0 && Oa12AddTagMaps(&reader_) == 0 &&
          UTXMLAddTagMap(&reader_, kNsR, kOa12NsRelationships, kOa12GroupRelationships, kRelRow,
                         1) == 0 &&
          UTXMLAddTagMap(&reader_, kNsP, 0x1E0000, kOa12GroupFilter, FilterMap(), 5) == 0;
  }
  ~Reader() {
    UTXMLDeInit(&reader_);
    if (stream_) stream_->Close(stream_);
  }
  bool ok() const { return ok_; }
  UTXMLREADER* get() { return &reader_; }

  // Reads up to the first start tag of that local name and pushes it (the
  // stack reset first); its tag record, id 0 when not found.
  O12TagRecord Enter(const char* name, Oa12State* state) {
    O12TagStackReset(&state->tagStack);
    O12TagRecord tag{};
    const char16_t* local = nullptr;
    for (;;) {
      const uint16_t s = FutStatusWord(UTXMLReadNextTag(&reader_, &tag, &local));
      if (s == kFutXmlText) continue;
      if (s != 0 && s != kFutXmlTag) return O12TagRecord{};
      if (tag.flags & kO12TagEnd) continue;
      std::u16string l(local ? local : u"");
      if (l == std::u16string(name, name + std::strlen(name))) {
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

// A snippet inside a root that declares a:, r:, p:, pic: and mc:.
inline std::string Doc(const std::string& body) {
  return std::string("<root xmlns:a=\"") + kNsA + "\" xmlns:r=\"" + kNsR + "\" xmlns:p=\"" + kNsP +
         "\" xmlns:pic=\"" + kNsPic + "\" xmlns:mc=\"" + kNsMc + "\">" + body + "</root>";
}

// Reads the first element called name of the snippet with fn(reader,
// record, state); answers its status, and on success checks that the
// element was consumed whole.
template <typename Rec, typename Fn>
uint16_t ReadElement(const std::string& body, const char* name, Rec* record, Oa12State* state,
                     Fn fn) {
  Reader reader(Doc(body));
  EXPECT_TRUE(reader.ok());
  const O12TagRecord tag = reader.Enter(name, state);
  EXPECT_NE(tag.identity, 0u) << name;
  const uint16_t s = fn(reader.get(), record, state);
  // Readers of attributes only leave their element to the caller.
  const bool attributesOnly = !std::strcmp(name, "cNvSpPr") || !std::strcmp(name, "hlinkClick") ||
                              !std::strcmp(name, "videoFile");
  if (s == 0) {
    EXPECT_EQ(state->tagStack.top, attributesOnly ? 0 : -1) << "element read wrongly: " << body;
  }
  return s;
}

}  // namespace shapetest

#endif
