// textout_fixture.h: a DrawingML state over the recording host, a current
// shape whose text body the tests fill record by record, and readers of
// what the host recorded.
#ifndef ZAV_TESTS_TEXTOUT_FIXTURE_H
#define ZAV_TESTS_TEXTOUT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/dml_fixture.h"
#include "oa12.h"
#include "oa12textout.h"
#include "recording_host.h"

namespace textout {

using zavhost::RecordingHost;

// A state whose host is the recorder, and one shape made current.
struct TextFixture {
  dmltest::HeapBalance balance;
  RecordingHost host;
  std::unique_ptr<Oa12State> state;
  Oa12Shape shape;

  explicit TextFixture(uint16_t formatId = 1) : state(std::make_unique<Oa12State>()) {
    std::memset(state.get(), 0, sizeof(Oa12State));
    std::memset(&shape, 0, sizeof shape);
    EXPECT_EQ(Oa12InitFunc(state.get(), formatId, host.table(), host.context1(), host.context2()), 0);
    state->currentShape = &shape;
    shape.flags = kOa12ShapeTextBody;
  }
  ~TextFixture() {
    Oa12DestroyShape(&shape);
    Oa12DeInit(state.get());
  }
  const HostFunctionTable* table() { return &state->host; }
  Oa12TextBody& body() { return shape.textBody; }

  // A new paragraph of the body, marked as having text.
  Oa12Para* AddPara() {
    body().flags |= kOa12BodyHasText;
    Oa12Para* para = dmltest::Grow<Oa12Para>(&body().paras);
    para->hasText = 1;
    return para;
  }
};

// Sets a run's text (the run owns the copy).
inline void SetText(Oa12Run* run, const std::u16string& text) {
  Oa12DestroyArray(&run->text);
  if (text.empty()) return;
  dmltest::Grow<char16_t>(&run->text, static_cast<int>(text.size()));
  std::memcpy(run->text.items, text.data(), text.size() * sizeof(char16_t));
}

inline Oa12Run* AddRun(Oa12Para* para, const std::u16string& text, uint32_t size = 360) {
  Oa12Run* run = dmltest::Grow<Oa12Run>(&para->runs);
  run->props.size = size;
  run->props.hyperlink.mode = kOa12LinkNone;
  SetText(run, text);
  return run;
}

// The recorded lines that begin with one of the prefixes, in order.
inline std::vector<std::string> Only(const RecordingHost& host, const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& line : host.lines())
    for (const std::string& p : prefixes)
      if (line.compare(0, p.size(), p) == 0) {
        out.push_back(line);
        break;
      }
  return out;
}

// The recorded lines without the line prefix up to the position name, e.g.
// "HostSetAttribute code=9 a=360 b=0 c=0".
inline std::vector<std::string> Calls(const RecordingHost& host) {
  std::vector<std::string> out;
  for (const std::string& line : host.lines()) {
    size_t sp = line.find(' ');
    out.push_back(sp == std::string::npos ? line : line.substr(sp + 1));
  }
  return out;
}

inline bool Has(const std::vector<std::string>& calls, const std::string& call) {
  for (const std::string& c : calls)
    if (c == call) return true;
  return false;
}

// The text frame record of the first record 804 the host received.
inline bool FrameOf(const RecordingHost& host, HostTextFrame* frame) {
  for (const std::string& line : host.lines()) {
    if (line.rfind("#51 HostPutGraphicsRecord code=804 size=56 data=", 0) != 0) continue;
    const std::string hex = line.substr(line.find("data=") + 5);
    if (hex.size() < 112) return false;
    unsigned char bytes[56];
    for (int i = 0; i < 56; ++i) {
      unsigned v = 0;
      std::sscanf(hex.c_str() + 2 * i, "%2x", &v);
      bytes[i] = static_cast<unsigned char>(v);
    }
    std::memcpy(frame, bytes, sizeof *frame);
    return true;
  }
  return false;
}

}  // namespace textout

#endif
