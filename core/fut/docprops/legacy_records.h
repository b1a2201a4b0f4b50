// legacy_records.h: the record walk of the legacy binary text parts. Every
// record is an 8-byte header (version and instance, type, body length) and a
// body; a version of 0xF marks a container whose body is more records. Every
// length comes from the file, so a record is taken only when it lies wholly
// inside its container and the stream, and fields are read through a cursor
// that never passes the end of the record it belongs to.
#ifndef FUT_DOCPROPS_LEGACY_RECORDS_H
#define FUT_DOCPROPS_LEGACY_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "zavut_io.h"

namespace fut::legacy {

// Record types read by this family.
inline constexpr uint16_t kRecEnvironment = 1010;
inline constexpr uint16_t kRecFontCollection = 2005;
inline constexpr uint16_t kRecTextChars = 4000;     // UTF-16 text
inline constexpr uint16_t kRecStyleText = 4001;     // paragraph and character runs
inline constexpr uint16_t kRecMasterText = 4002;    // paragraph runs of a master: count and level
inline constexpr uint16_t kRecTextBytes = 4008;     // 8-bit text
inline constexpr uint16_t kRecFontEntity = 4023;
inline constexpr uint16_t kRecTextContainer = 4130;
inline constexpr uint16_t kRecTextInfoContainer = 4131;

inline constexpr uint32_t kHeaderSize = 8;
// Containers nested deeper than this are passed over as plain records.
inline constexpr int kMaxDepth = 32;
inline constexpr uint32_t kMalformed = 9;

struct RecordHeader {
  uint16_t verInstance;  // low 4 bits version, high 12 instance
  uint16_t type;
  uint32_t length;       // body length
  uint64_t start;        // stream offset of the header
  uint64_t end;          // start + 8 + length
  bool container() const { return (verInstance & 0xF) == 0xF; }
  uint64_t body() const { return start + kHeaderSize; }
};

// The stream's size (seek to the end, tell, seek to 0); 9 when one fails.
uint32_t StreamSize(HIOFILE f, uint64_t* size);

// Reads the header at pos; 9 when the stream cannot be read there, when type
// and length are both 0, when length is 0x80000000 or more, or when the
// record ends past limit.
uint32_t ReadHeader(HIOFILE f, uint64_t pos, uint64_t limit, RecordHeader* h);

// What a visitor asks of the walk after seeing a header.
enum class Visit { kNext, kEnter, kStop };

// Walks the records from begin to end: each header goes to visit(header),
// which answers kEnter to go into a container's body, kNext to go on after
// the record, kStop to end the walk. The walk ends at the first header that
// is refused. Each step moves forward by at least the header size.
template <class F>
void WalkRecords(HIOFILE f, uint64_t begin, uint64_t end, F&& visit) {
  uint64_t ends[kMaxDepth];
  int depth = 0;
  uint64_t pos = begin;
  for (;;) {
    while (depth > 0 && pos >= ends[depth - 1]) --depth;
    const uint64_t limit = depth > 0 ? ends[depth - 1] : end;
    if (pos > limit || limit - pos < kHeaderSize) return;
    RecordHeader h;
    if (ReadHeader(f, pos, limit, &h) != 0) return;
    const Visit v = visit(h);
    if (v == Visit::kStop) return;
    if (v == Visit::kEnter && h.container() && depth < kMaxDepth) {
      ends[depth++] = h.end;
      pos = h.body();
    } else {
      pos = h.end;
    }
  }
}

// Reads fields one after another from pos, never past limit. A field that is
// not wholly delivered has its missing bytes 0 and marks the cursor short.
class Cursor {
 public:
  Cursor(HIOFILE f, uint64_t pos, uint64_t limit);
  size_t Bytes(void* out, size_t n);
  uint16_t U16();
  uint32_t U32();
  // Passes over n bytes (at most to the limit).
  void Skip(uint64_t n);
  uint64_t pos() const { return pos_; }
  bool shortRead() const { return short_; }

 private:
  HIOFILE f_;
  uint64_t pos_;
  uint64_t limit_;
  bool short_ = false;
};

}  // namespace fut::legacy

#endif
