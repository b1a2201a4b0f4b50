// fake_stream.h: an HIOFILE over a byte string whose reads and writes can be
// limited, fail, or make no progress, for the dynamic store and the
// little-endian reads.
#ifndef ZAV_TESTS_DYNSTORE_FAKE_STREAM_H
#define ZAV_TESTS_DYNSTORE_FAKE_STREAM_H

#include <cstring>
#include <string>
#include <vector>

#include "zavut_io.h"

namespace dyntest {

struct FakeStream {
  IOObject ops;
  std::string data;
  uint64_t pos = 0;
  uint32_t maxPerCall = UINT32_MAX;  // bytes moved per read or write at most; 0: none
  uint32_t readStatus = 0, writeStatus = 0, seekStatus = 0, tellStatus = 0;
  uint64_t tellBias = 0;  // added to what tell reports
  int closes = 0;
  // Scripted one-byte reads: each entry answers one read call (status, and
  // the byte delivered, or -1 for none); once used up, reads come from data.
  struct Step {
    uint32_t status;
    int byte;
    uint32_t reported;  // what *got says
  };
  std::vector<Step> script;
  size_t scriptAt = 0;

  FakeStream() : ops{Close, Read, Write, Seek, Tell, GetInfo, Open} {}
  HIOFILE h() { return reinterpret_cast<HIOFILE>(this); }

  static FakeStream* Of(HIOFILE f) { return reinterpret_cast<FakeStream*>(f); }
  static uint32_t Close(HIOFILE f) {
    ++Of(f)->closes;
    return 0;
  }
  static uint32_t Read(HIOFILE f, void* buffer, uint32_t count, uint32_t* got) {
    FakeStream* s = Of(f);
    *got = 0;
    if (s->scriptAt < s->script.size()) {
      const Step& st = s->script[s->scriptAt++];
      if (st.byte >= 0 && count) *static_cast<uint8_t*>(buffer) = (uint8_t)st.byte;
      *got = st.reported;
      return st.status;
    }
    if (s->readStatus) return s->readStatus;
    uint64_t left = s->pos < s->data.size() ? s->data.size() - s->pos : 0;
    uint64_t n = std::min<uint64_t>({left, count, s->maxPerCall});
    memcpy(buffer, s->data.data() + s->pos, (size_t)n);
    s->pos += n;
    *got = (uint32_t)n;
    return 0;
  }
  static uint32_t Write(HIOFILE f, const void* buffer, uint32_t count, uint32_t* got) {
    FakeStream* s = Of(f);
    *got = 0;
    if (s->writeStatus) return s->writeStatus;
    uint32_t n = std::min(count, s->maxPerCall);
    if (s->data.size() < s->pos + n) s->data.resize(s->pos + n);
    memcpy(&s->data[s->pos], buffer, n);
    s->pos += n;
    *got = n;
    return 0;
  }
  static uint32_t Seek(HIOFILE f, uint16_t origin, int64_t offset) {
    FakeStream* s = Of(f);
    if (s->seekStatus) return s->seekStatus;
    uint64_t base = origin == kIOSeekEnd ? s->data.size() : origin == kIOSeekCurrent ? s->pos : 0;
    s->pos = base + offset;
    return 0;
  }
  static uint32_t Tell(HIOFILE f, uint64_t* position) {
    FakeStream* s = Of(f);
    if (s->tellStatus) return s->tellStatus;
    *position = s->pos + s->tellBias;
    return 0;
  }
  static uint32_t GetInfo(HIOFILE, uint32_t, void*) { return kIOErrOpenType; }
  static uint32_t Open(HIOFILE, HIOFILE* inout, uint32_t, void*, uint32_t) {
    *inout = nullptr;
    return kIOErrOpenType;
  }
};

}  // namespace dyntest

#endif
