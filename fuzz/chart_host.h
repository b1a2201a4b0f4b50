// chart_host.h: the recording host of the chart harnesses made cheap, and
// the calls that send a chart frame to it. A
// series may number up to a million points, each sent in a few calls: the
// positions that only write a line in the recording host read what they are
// handed and answer 0 at once, and the recorder's other lines are dropped as
// they come. Brackets, ids and break answers stay the recorder's, and the
// brackets are still checked as the calls come.
#ifndef ZAV_FUZZ_CHART_HOST_H
#define ZAV_FUZZ_CHART_HOST_H

#include <cstddef>
#include <string>

#include "host.h"
#include "oa12shaperead.h"
#include "recording_host.h"

namespace chartfuzz {

// The bytes a call hands over are still read, as the recorder reads them,
// so that the sanitizers see a record, value or text passed in too short a
// block.
inline void Touch(const void* data, size_t bytes) {
  if (!data) return;
  const auto* p = static_cast<const unsigned char*>(data);
  unsigned char sum = 0;
  for (size_t i = 0; i < bytes; ++i) sum ^= p[i];
  volatile unsigned char sink = sum;
  (void)sink;
}

inline uint32_t Record(uint32_t, uint32_t size, const void* data, void*, void*) {
  Touch(data, size < 512 ? size : 512);  // the recorder shows 512 bytes at most
  return 0;
}
inline uint32_t Value(uint32_t kind, uint32_t, const void* value, void*, void*) {
  Touch(value, kind == 4 ? 8 : 4);
  return 0;
}
inline uint32_t Chars(const char16_t* chars, uint32_t count, uint32_t, void*, void*) {
  Touch(chars, static_cast<size_t>(count) * sizeof(char16_t));
  return 0;
}
inline uint32_t Word(uint32_t, void*, void*) { return 0; }
inline void DropLine(void*, const std::string&) {}

inline void Cheapen(zavhost::RecordingHost* host) {
  HostFunctionTable* t = host->table();
  t->HostPutGraphicsRecord = Record;
  t->HostPutGraphicsAttribute = Record;
  t->HostPutValue = Value;
  t->HostPutChars = Chars;
  t->HostPutSpecialChar = Word;
  t->HostSetCharset = Word;
  host->SetLineSink(DropLine, nullptr);
}

// Sends the chart frame in at most maxCalls calls and answers the done
// flag. With the flag, until it is set; without one, until a call leaves the
// output idle (the whole frame is sent), then once more: that call sends the
// finished frame again.
inline uint32_t SendFrame(bool withDone, Oa12Shape* shape, Oa12State* state, int maxCalls) {
  uint32_t done = 0;
  for (int calls = 0; calls < maxCalls && !done; ++calls) {
    Oa12OutputShape(withDone ? &done : nullptr, shape, state);
    if (!withDone && state->saved.outputFlag == kOa12OutputIdle) {
      Oa12OutputShape(nullptr, shape, state);
      break;
    }
  }
  return done;
}

}  // namespace chartfuzz

#endif
