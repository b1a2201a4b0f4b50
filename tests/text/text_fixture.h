// text_fixture.h: an XML snippet read by one text reader, with the state,
// the recording host and heap accounting around it.
#ifndef ZAV_TESTS_TEXT_FIXTURE_H
#define ZAV_TESTS_TEXT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "drawingml/list_grow.h"
#include "heap.h"
#include "oa12.h"
#include "oa12textread.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace texttest {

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

constexpr const char* kNamespaces =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:x=\"urn:other\"";

// A filter's own vocabulary: p:txBody and p:titleStyle.
inline const UTXMLMAPENTRY kFilterMap[] = {{0x7001, "titleStyle"}, {0x100C3, "txBody"}};

// One snippet: <root ...>xml</root>, with the reader standing on the first
// element inside the root, pushed on the state's tag stack.
class Snippet {
 public:
  explicit Snippet(const std::string& xml) {
    text_ = std::string("<root") + kNamespaces + ">" + xml + "</root>";
    std::memset(&reader_, 0, sizeof reader_);
    state_ = std::make_unique<Oa12State>();
    std::memset(state_.get(), 0, sizeof(Oa12State));
    Oa12InitFunc(state_.get(), 1, host_.table(), host_.context1(), host_.context2());
    EXPECT_EQ(IOOpenMemory(&stream_, text_.data(), text_.size(), 0), 0u);
    EXPECT_EQ(UTXMLInit(&reader_, stream_), 0u);
    EXPECT_EQ(Oa12AddTagMaps(&reader_), 0);
    UTXMLAddTagMap(&reader_, "http://schemas.openxmlformats.org/presentationml/2006/main", 0x30000,
                   kOa12GroupFilter, kFilterMap, 2);
    O12TagRecord tag;
    EXPECT_EQ(UTXMLReadNextTag(&reader_, &tag, nullptr), 0u);  // root
    for (;;) {
      uint32_t s = UTXMLReadNextTag(&reader_, &tag, nullptr);
      if (s == kFutXmlText) continue;
      EXPECT_EQ(s, 0u);
      break;
    }
    O12TagStackPush(&tag, &state_->tagStack);
    tag_ = tag;
  }
  ~Snippet() {
    UTXMLDeInit(&reader_);
    if (stream_) stream_->Close(stream_);
    Oa12DeInit(state_.get());
  }

  UTXMLREADER* reader() { return &reader_; }
  Oa12State* state() { return state_.get(); }
  const O12TagRecord& tag() const { return tag_; }
  // True when the reader consumed its element exactly: the stack is empty
  // and the next tag is the root's end tag.
  bool Consumed() {
    if (state_->tagStack.top != -1) return false;
    O12TagRecord tag;
    for (;;) {
      uint32_t s = UTXMLReadNextTag(&reader_, &tag, nullptr);
      if (s == kFutXmlText) continue;
      return s == 0 && (tag.flags & kO12TagEnd) && tag.group == 0;
    }
  }

 private:
  std::string text_;
  zavhost::RecordingHost host_;
  std::unique_ptr<Oa12State> state_;
  HIOFILE stream_ = nullptr;
  UTXMLREADER reader_;
  O12TagRecord tag_;
};

// UTF-16 text of a run.
inline std::u16string RunText(const Oa12Run* run) {
  if (!run->text.block) return u"";
  return std::u16string(static_cast<const char16_t*>(run->text.items),
                        static_cast<size_t>(run->text.count));
}

inline Oa12Para* ParaAt(Oa12TextBody* body, int i) { return OA12_LIST_AT(&body->paras, Oa12Para, i); }
inline Oa12Run* RunAt(Oa12Para* para, int i) { return OA12_LIST_AT(&para->runs, Oa12Run, i); }

}  // namespace texttest

#endif
