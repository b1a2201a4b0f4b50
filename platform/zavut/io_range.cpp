// Range view (open type 8): bytes [start, end) of a source stream, read
// through the source's own operations. The source is not owned.
#include "io_internal.h"

namespace zavut {
namespace {

class RangeStream final : public IoStream {
 public:
  RangeStream(HIOFILE source, uint64_t start, uint64_t size)
      : source_(source), start_(start), size_(size) {}

  uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
    if (pos_ >= size_) return 0;
    uint64_t n = size_ - pos_;
    if (n > count) n = count;
    uint32_t st = IoReadAt(source_, start_ + pos_, buffer, (uint32_t)n, got);
    pos_ += *got;
    return st;
  }
  uint32_t Seek(uint16_t origin, int64_t offset) override {
    return IoResolveSeek(origin, offset, pos_, size_, &pos_);
  }
  uint32_t Tell(uint64_t* position) override {
    *position = pos_;
    return 0;
  }

 private:
  HIOFILE source_;
  uint64_t start_;
  uint64_t size_;
  uint64_t pos_ = 0;
};

}  // namespace

// The view's end is the source size the caller measured (seek to the end,
// tell); a start beyond it gives an empty view rather than a failure, since
// reading it would give no bytes either way.
uint32_t IoOpenRange(HIOFILE source, uint64_t start, uint64_t end, HIOFILE* out) {
  *out = nullptr;
  if (!source) return kIOErrArgument;
  if (end > (uint64_t)INT64_MAX) return kIOErrArgument;
  uint64_t size = start < end ? end - start : 0;
  RangeStream* s = IoNew<RangeStream>(source, start, size);
  if (!s) return kIOErrNoMemory;
  *out = s->handle();
  return 0;
}

}  // namespace zavut
