// Fuzzes the VML formula evaluator and path strings over the bytes as UTF-16
// text: adjust values, one formula per line into the results (past the
// 128th nothing is stored), then the text as a path: the rectangle test and
// the path output with records sent to the recording host, inside a frame
// with fuzzed coordinates. Each reader gets an exact-size copy.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "recording_host.h"
#include "vml.h"
#include "vml/vml_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zavhost::RecordingHost host;
  VMLHandle handle{};
  VMLDrawInfo info{};
  if (VMLInitImp(&handle, &info, 0, host.table(), host.context1(), host.context2()) != 0) return 0;
  VMLState* s = handle.state;
  std::vector<char16_t> text(size / 2);
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  const uint32_t n = static_cast<uint32_t>(text.size());
  VMLFrame frame = {};
  if (n >= 4) {
    frame.originX = static_cast<int16_t>(text[0]);
    frame.coordWidth = static_cast<int32_t>(text[1]) << 16 | text[2];
    frame.width = static_cast<int16_t>(text[3]);
  }
  s->topFrame = &frame;
  s->shape.strokeOn = 1;
  VMLParseAdjustValues(text.data(), n, s);
  s->formulaCount = 0;
  uint32_t start = 0;
  for (uint32_t i = 0; i <= n; ++i) {
    if (i == n || text[i] == '\n') {
      std::vector<char16_t> line(text.begin() + start, text.begin() + i);
      int32_t* slot = s->formulaCount < kVMLMaxFormulas ? &s->formulas[s->formulaCount] : nullptr;
      int32_t spare = 0;
      VMLEvalFormula(line.data(), static_cast<uint32_t>(line.size()), slot ? slot : &spare, s);
      start = i + 1;
    }
  }
  if (VMLSetPathText(text.data(), n, s) == 0) {
    VMLPathIsRectangle(s);
    VMLSetPathText(text.data(), n, s);
    VMLOutputPath(s);
  }
  std::vector<char16_t> exact(text);
  VMLParsePoint(exact.data(), n, nullptr, s);
  s->topFrame = nullptr;
  VMLDeinit(&handle);
  return 0;
}
