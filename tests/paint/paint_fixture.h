// paint_fixture.h: helpers of the paint tests: a DrawingML state over the
// recording host, and an XML reader over a snippet that is walked to an
// element and stands on its start tag, pushed, as the element readers
// expect.
#ifndef ZAV_TESTS_PAINT_FIXTURE_H
#define ZAV_TESTS_PAINT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "heap.h"
#include "oa12.h"
#include "oa12paint.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace painttest {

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
constexpr const char* kNsR =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A zero-filled state set up over a recording host; torn down at the end.
class State {
 public:
  State() : state_(new Oa12State) {
    std::memset(state_.get(), 0, sizeof(Oa12State));
    Oa12InitFunc(state_.get(), 1, host.table(), host.context1(), host.context2());
  }
  ~State() { Oa12DeInit(state_.get()); }
  Oa12State* get() { return state_.get(); }
  Oa12State* operator->() { return state_.get(); }
  zavhost::RecordingHost host;

 private:
  std::unique_ptr<Oa12State> state_;
};

// An XML reader over text with the DrawingML maps registered (and the
// relationships namespace, for r:embed and r:link).
class Reader {
 public:
  explicit Reader(std::string xml) : xml_(std::move(xml)) {
    std::memset(&reader_, 0, sizeof reader_);
    ok_ = IOOpenMemory(&stream_, xml_.data(), xml_.size(), 0) == 0 && stream_ &&
          UTXMLInit(&reader_, stream_) == 0 && Oa12AddTagMaps(&reader_) == 0 &&
          UTXMLAddTagMap(&reader_, kNsR, kOa12NsRelationships, kOa12GroupRelationships,
                         kRelRow, 1) == 0;
  }
  ~Reader() {
    UTXMLDeInit(&reader_);
    if (stream_) stream_->Close(stream_);
  }
  bool ok() const { return ok_; }
  UTXMLREADER* get() { return &reader_; }

  // Reads up to the first start tag whose local name is name, pushing it on
  // the state's tag stack (after resetting the stack). Answers its tag
  // record (tag id 0 when not found).
  O12TagRecord Enter(const char* name, Oa12State* state) {
    O12TagStackReset(&state->tagStack);
    O12TagRecord tag{};
    const char16_t* local = nullptr;
    for (;;) {
      const uint16_t s = FutStatusWord(UTXMLReadNextTag(&reader_, &tag, &local));
      if (s == kFutXmlText) continue;
      if (s != 0 && s != kFutXmlTag) return O12TagRecord{};
      if (tag.flags & kO12TagEnd) continue;
      if (Oa12PaintTextIs(local, name)) {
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

// A snippet inside a root element that declares a: and r:.
inline std::string Doc(const std::string& body) {
  return std::string("<root xmlns:a=\"") + kNsA + "\" xmlns:r=\"" + kNsR + "\">" + body +
         "</root>";
}

// Reads the first element named name of the snippet with the reader fn
// (a fill or line reader taking (reader, record, state)); answers its status
// and checks that the element was consumed whole (the stack is empty).
template <typename Rec, typename Fn>
uint16_t ReadElement(const std::string& body, const char* name, Rec* record, Oa12State* state,
                     Fn fn) {
  Reader reader(Doc(body));
  EXPECT_TRUE(reader.ok());
  const O12TagRecord tag = reader.Enter(name, state);
  EXPECT_NE(tag.id, 0u) << name;
  const uint16_t s = fn(reader.get(), record, state);
  if (s == 0) {
    EXPECT_EQ(state->tagStack.top, -1) << "element not consumed: " << body;
  }
  return s;
}

// A theme part text with the given colour scheme, format scheme and font
// scheme bodies.
inline std::string ThemeXml(const std::string& clr, const std::string& fmt,
                            const std::string& font) {
  return std::string("<?xml version=\"1.0\"?><a:theme xmlns:a=\"") + kNsA +
         "\" name=\"T\"><a:themeElements><a:clrScheme name=\"c\">" + clr +
         "</a:clrScheme><a:fontScheme name=\"f\">" + font + "</a:fontScheme><a:fmtScheme name=\"m\">" +
         fmt + "</a:fmtScheme></a:themeElements><a:objectDefaults/></a:theme>";
}

inline uint16_t LoadTheme(const std::string& xml, const char16_t* name, Oa12State* state) {
  Reader reader(xml);
  EXPECT_TRUE(reader.ok());
  O12TagStackReset(&state->tagStack);
  return Oa12ParseTheme(reader.get(), name, state);
}

}  // namespace painttest

#endif
