// mem_stream.h: a small read-only HIOFILE over bytes in memory for the XML
// reader's tests, benchmark and fuzz harness. It can hide its size (seek to
// the end fails) to drive the reader's unsized read path, and deliver reads
// in short pieces.
#ifndef ZAV_TESTS_XML_MEM_STREAM_H
#define ZAV_TESTS_XML_MEM_STREAM_H

#include <stdint.h>
#include <string.h>

#include <string>

#include "zavut_io.h"

namespace xmltest {

struct MemStream {
  IOObject ops;
  const uint8_t* data;
  uint64_t size;
  uint64_t pos;
  bool hideSize;
  uint32_t piece;  // most bytes one read delivers; 0 no limit

  static MemStream* Self(HIOFILE h) { return reinterpret_cast<MemStream*>(h); }
  static uint32_t Close(HIOFILE) { return 0; }
  static uint32_t Read(HIOFILE h, void* buf, uint32_t count, uint32_t* got) {
    MemStream* m = Self(h);
    uint64_t n = m->size - m->pos;
    if (n > count) n = count;
    if (m->piece && n > m->piece) n = m->piece;
    memcpy(buf, m->data + m->pos, static_cast<size_t>(n));
    m->pos += n;
    *got = static_cast<uint32_t>(n);
    return 0;
  }
  static uint32_t Write(HIOFILE, const void*, uint32_t, uint32_t* got) {
    *got = 0;
    return 0xFFF9;
  }
  static uint32_t Seek(HIOFILE h, uint16_t origin, int64_t off) {
    MemStream* m = Self(h);
    if (m->hideSize && origin == kIOSeekEnd) return 0xFFF9;
    int64_t base = origin == kIOSeekStart ? 0 : origin == kIOSeekCurrent ? int64_t(m->pos) : int64_t(m->size);
    int64_t p = base + off;
    if (p < 0 || uint64_t(p) > m->size) return 0xFFF9;
    m->pos = uint64_t(p);
    return 0;
  }
  static uint32_t Tell(HIOFILE h, uint64_t* p) {
    *p = Self(h)->pos;
    return 0;
  }
  static uint32_t Info(HIOFILE, uint32_t, void*) { return 0xFFF9; }
  static uint32_t Open(HIOFILE, HIOFILE*, uint32_t, void*, uint32_t) { return 0xFFF9; }

  MemStream(const void* d, uint64_t n, bool hide = false, uint32_t pieceBytes = 0)
      : ops{Close, Read, Write, Seek, Tell, Info, Open},
        data(static_cast<const uint8_t*>(d)),
        size(n),
        pos(0),
        hideSize(hide),
        piece(pieceBytes) {}
  explicit MemStream(const std::string& s, bool hide = false, uint32_t pieceBytes = 0)
      : MemStream(s.data(), s.size(), hide, pieceBytes) {}
  HIOFILE handle() { return reinterpret_cast<HIOFILE>(this); }
};

}  // namespace xmltest

#endif
