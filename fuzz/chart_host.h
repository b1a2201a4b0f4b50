// chart_host.h: the recording host of the chart harnesses made cheap. A
// series may number up to a million points, each sent in a few calls: the
// positions that only write a line in the recording host answer 0 at once,
// and the recorder's other lines are dropped as they come. Brackets, ids and
// break answers stay the recorder's, and the brackets are still checked as
// the calls come.
#ifndef ZAV_FUZZ_CHART_HOST_H
#define ZAV_FUZZ_CHART_HOST_H

#include <string>

#include "host.h"
#include "recording_host.h"

namespace chartfuzz {

inline uint32_t Record(uint32_t, uint32_t, const void*, void*, void*) { return 0; }
inline uint32_t Chars(const char16_t*, uint32_t, uint32_t, void*, void*) { return 0; }
inline uint32_t Word(uint32_t, void*, void*) { return 0; }
inline void DropLine(void*, const std::string&) {}

inline void Cheapen(zavhost::RecordingHost* host) {
  HostFunctionTable* t = host->table();
  t->HostPutGraphicsRecord = Record;
  t->HostPutGraphicsAttribute = Record;
  t->HostPutValue = Record;
  t->HostPutChars = Chars;
  t->HostPutSpecialChar = Word;
  t->HostSetCharset = Word;
  host->SetLineSink(DropLine, nullptr);
}

}  // namespace chartfuzz

#endif
