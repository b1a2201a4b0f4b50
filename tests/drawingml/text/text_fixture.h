// text_fixture.h: an XML snippet read by one text reader, with the state,
// the recording host and heap accounting around it (the shared DrawingML
// reader fixture).
#ifndef ZAV_TESTS_TEXT_FIXTURE_H
#define ZAV_TESTS_TEXT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "common/dml_reader_fixture.h"
#include "drawingml/shared/list_grow.h"
#include "oa12.h"
#include "oa12textread.h"

namespace texttest {

using dmlreader::HeapBalance;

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
  explicit Snippet(const std::string& xml)
      : reader_(std::string("<root") + kNamespaces + ">" + xml + "</root>", false) {
    reader_.AddTagMap("http://schemas.openxmlformats.org/presentationml/2006/main", 0x30000,
                      kOa12GroupFilter, kFilterMap, 2);
    EXPECT_TRUE(reader_.ok());
    O12TagRecord tag;
    EXPECT_EQ(UTXMLReadNextTag(reader_.get(), &tag, nullptr), 0u);  // root
    for (;;) {
      uint32_t s = UTXMLReadNextTag(reader_.get(), &tag, nullptr);
      if (s == kFutXmlText) continue;
      EXPECT_EQ(s, 0u);
      break;
    }
    O12TagStackPush(&tag, &state_->tagStack);
    tag_ = tag;
  }

  UTXMLREADER* reader() { return reader_.get(); }
  Oa12State* state() { return state_.get(); }
  const O12TagRecord& tag() const { return tag_; }
  // True when the reader consumed its element exactly: the stack is empty
  // and the next tag is the root's end tag.
  bool Consumed() {
    if (state_->tagStack.top != -1) return false;
    O12TagRecord tag;
    for (;;) {
      uint32_t s = UTXMLReadNextTag(reader_.get(), &tag, nullptr);
      if (s == kFutXmlText) continue;
      return s == 0 && (tag.flags & kO12TagEnd) && tag.group == 0;
    }
  }

 private:
  // The state is set up first and torn down last.
  dmlreader::State state_;
  dmlreader::Reader reader_;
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
