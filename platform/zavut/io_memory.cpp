// Memory stream: read-only bytes of the caller (borrowed) or an owned copy.
#include <cstring>

#include "io_internal.h"

namespace zavut {
namespace {

// Serves reads, seeks and in-place access over one fixed block of bytes, either the caller's
// memory or a heap copy. IOOpenMemory checks its arguments, makes the copy if asked and hands out
// the handle of a stream that frees only that copy. A borrowed block must outlive the stream,
// since just its address is kept.
class MemoryStream final : public IoStream {
 public:
  MemoryStream(const uint8_t* data, uint64_t size, uint8_t* owned)
      : data_(data), size_(size), owned_(owned) {}
  ~MemoryStream() override { HeapFree(GetProcessHeap(), 0, owned_); }

  uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
    // At or past the end this succeeds and leaves *got as it was; the test also keeps the
    // subtraction below from wrapping.
    if (pos_ >= size_) return 0;
    uint64_t n = size_ - pos_;
    if (n > count) n = count;
    std::memcpy(buffer, data_ + pos_, (size_t)n);
    pos_ += n;
    *got = (uint32_t)n;
    return 0;
  }
  uint32_t Seek(uint16_t origin, int64_t offset) override {
    return IoResolveSeek(origin, offset, pos_, size_, &pos_);
  }
  uint32_t Tell(uint64_t* position) override {
    *position = pos_;
    return 0;
  }
  const uint8_t* InPlace(uint64_t offset, uint64_t size) override {
    // Subtracting instead of adding avoids overflow: with size_ 10, offset 8 and size 3, the test
    // 3 <= 2 fails and the answer is null.
    return offset <= size_ && size <= size_ - offset ? data_ + offset : nullptr;
  }

 private:
  const uint8_t* data_;
  uint64_t size_;
  uint8_t* owned_;
  uint64_t pos_ = 0;
};

}  // namespace
}  // namespace zavut

using namespace zavut;

FUT_EXTERN_C ZAVUT_API uint32_t IOOpenMemory(HIOFILE* out, const void* data, uint64_t size,
                                             int copy) {
  if (!out) return kIOErrArgument;
  *out = nullptr;
  if (!data && size) return kIOErrArgument;
  // The SIZE_MAX bound makes the size_t casts below lossless.
  if (size > (uint64_t)INT64_MAX || size > SIZE_MAX) return kIOErrArgument;
  uint8_t* owned = nullptr;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (copy) {
    // An empty copy still asks for one byte, so the null test does not depend on what a zero-byte
    // request returns.
    owned = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, size ? (size_t)size : 1));
    if (!owned) return kIOErrNoMemory;
    if (size) std::memcpy(owned, data, (size_t)size);
    bytes = owned;
  }
  MemoryStream* s = IoNew<MemoryStream>(bytes, size, owned);
  if (!s) {
    HeapFree(GetProcessHeap(), 0, owned);
    return kIOErrNoMemory;
  }
  *out = s->handle();
  return 0;
}
