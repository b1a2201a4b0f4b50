// The record walk and the bounded field cursor of the legacy text parts.
#include "legacy_records.h"

#include <cstring>

namespace fut::legacy {

namespace {

// Reads little-endian headers and fields from a seekable stream within given limits. ReadHeader
// and Cursor both position the stream here and read through ReadSome, so they share one stream
// position. Cursor::Bytes does not seek again, so nothing else may move the stream while a cursor
// is in use. A stream call has failed when the low 16 bits of its status are not 0.
bool SeekTo(HIOFILE f, uint64_t pos) {
  return pos <= static_cast<uint64_t>(INT64_MAX) && (f->Seek(f, kIOSeekStart, static_cast<int64_t>(pos)) & 0xFFFF) == 0;
}

// Reads n bytes at the stream's position; answers how many arrived. A read
// that fails or delivers nothing ends it.
size_t ReadSome(HIOFILE f, uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    // Large requests are split so that each one fits the 32-bit count Read takes.
    const size_t ask = n - done > 0x10000000u ? 0x10000000u : n - done;
    uint32_t got = 0;
    const uint32_t s = f->Read(f, out + done, static_cast<uint32_t>(ask), &got);
    // A count above the request is cut back, so done cannot pass n.
    if (got > ask) got = static_cast<uint32_t>(ask);
    done += got;
    if ((s & 0xFFFF) != 0 || got == 0) break;
  }
  return done;
}

}  // namespace

uint32_t StreamSize(HIOFILE f, uint64_t* size) {
  *size = 0;
  if (!f) return kMalformed;
  uint64_t s = 0;
  if ((f->Seek(f, kIOSeekEnd, 0) & 0xFFFF) != 0 || (f->Tell(f, &s) & 0xFFFF) != 0 ||
      (f->Seek(f, kIOSeekStart, 0) & 0xFFFF) != 0)
    return kMalformed;
  *size = s;
  return 0;
}

uint32_t ReadHeader(HIOFILE f, uint64_t pos, uint64_t limit, RecordHeader* h) {
  // pos is compared with limit first, because the unsigned subtraction would wrap otherwise.
  if (pos > limit || limit - pos < kHeaderSize || !SeekTo(f, pos)) return kMalformed;
  uint8_t b[kHeaderSize];
  if (ReadSome(f, b, sizeof b) != sizeof b) return kMalformed;
  h->verInstance = static_cast<uint16_t>(b[0] | b[1] << 8);
  h->type = static_cast<uint16_t>(b[2] | b[3] << 8);
  h->length = static_cast<uint32_t>(b[4]) | static_cast<uint32_t>(b[5]) << 8 |
              static_cast<uint32_t>(b[6]) << 16 | static_cast<uint32_t>(b[7]) << 24;
  h->start = pos;
  if ((h->type == 0 && h->length == 0) || h->length >= 0x80000000u) return kMalformed;
  // A header at 100 with length 20 ends at 128.
  h->end = pos + kHeaderSize + h->length;
  if (h->end > limit) return kMalformed;
  return 0;
}

Cursor::Cursor(HIOFILE f, uint64_t pos, uint64_t limit) : f_(f), pos_(pos), limit_(limit) {
  if (pos_ > limit_ || !SeekTo(f_, pos_)) {
    // Parked at the limit, the cursor has no room left, so later reads give zeros.
    pos_ = limit_;
    short_ = true;
  }
}

size_t Cursor::Bytes(void* out, size_t n) {
  std::memset(out, 0, n);
  const uint64_t room = limit_ - pos_;
  const size_t ask = n > room ? static_cast<size_t>(room) : n;
  const size_t got = ask ? ReadSome(f_, static_cast<uint8_t*>(out), ask) : 0;
  pos_ += got;
  if (got < n) {
    short_ = true;
    pos_ = limit_;  // nothing more can be read from this record
  }
  return got;
}

uint16_t Cursor::U16() {
  uint8_t b[2];
  Bytes(b, 2);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t Cursor::U32() {
  uint8_t b[4];
  Bytes(b, 4);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void Cursor::Skip(uint64_t n) {
  if (n > limit_ - pos_) {
    pos_ = limit_;
    short_ = true;
    return;
  }
  // The stream is moved along with pos_, since the next Bytes reads wherever the stream stands.
  pos_ += n;
  if (!SeekTo(f_, pos_)) {
    pos_ = limit_;
    short_ = true;
  }
}

}  // namespace fut::legacy
