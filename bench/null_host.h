// null_host.h: a host for benchmarks that does nothing: every position of a
// recording host's table answers 0, but for the character buffer and the
// ids (strings, brushes, gradients, references) that a host hands back, and
// the recording host's own lines go nowhere.
#ifndef ZAV_BENCH_NULL_HOST_H
#define ZAV_BENCH_NULL_HOST_H

#include <cstring>
#include <string>
#include <vector>

#include "host.h"
#include "recording_host.h"

namespace zavbench {

class NullHost {
 public:
  NullHost() {
    HostFunctionTable* t = host_.table();
    void* slots[kHostPositionCount];
    for (void*& s : slots) s = reinterpret_cast<void*>(&Nothing);
    std::memcpy(t, slots, sizeof slots);
    t->HostGetCharBuffer = GiveCharBuffer;
    t->HostRegisterString = GiveStringId;
    t->HostDefineBrush = GiveBrushId;
    t->HostPutGradient = GiveGradientId;
    t->HostBeginReference = GiveReferenceId;
    host_.SetLineSink(DropLine, nullptr);
  }
  zavhost::RecordingHost& get() { return host_; }

 private:
  // What the null host hands back: a character buffer and ids counting up.
  struct Answers {
    std::vector<char16_t> buffer;
    uint32_t nextId = 0;
  };
  static Answers& answers() {
    static Answers a;
    return a;
  }
  static uint64_t Nothing() { return 0; }
  static uint32_t GiveCharBuffer(char16_t** buffer, uint32_t count, void*, void*) {
    Answers& a = answers();
    if (a.buffer.size() < static_cast<size_t>(count) + 1) a.buffer.resize(count + 1);
    if (buffer) *buffer = a.buffer.data();
    return 0;
  }
  static uint32_t GiveStringId(const char16_t*, uint32_t, uint32_t, uint32_t* outId, void*, void*) {
    if (outId) *outId = ++answers().nextId;
    return 0;
  }
  static uint32_t GiveBrushId(uint32_t, uint32_t, uint32_t, const void*, uint32_t* outId, void*, void*) {
    if (outId) *outId = ++answers().nextId;
    return 0;
  }
  static uint32_t GiveGradientId(uint32_t, const void*, uint32_t* outId, void*, void*) {
    if (outId) *outId = ++answers().nextId;
    return 0;
  }
  static uint32_t GiveReferenceId(void* rec, void*, void*) {
    if (rec) {
      const uint32_t id = ++answers().nextId;
      std::memcpy(rec, &id, 4);
    }
    return 0;
  }
  static void DropLine(void*, const std::string&) {}

  zavhost::RecordingHost host_;
};

}  // namespace zavbench

#endif
