// ZIP member streams: one stored or deflated member, and a member kept in
// interleaved pieces read as one. A deflated member inflates straight into
// the caller's buffer; seeking back restarts from the nearest checkpoint (a
// block boundary with its 32 KB window, kept every so many output bytes of
// large members) or from the start. A member never delivers more than its
// declared size: data that would inflate past it is a status.
#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "io_internal.h"

namespace zavut {
namespace {

constexpr uint32_t kInputChunk = 64 * 1024;
constexpr uint32_t kSkipChunk = 32 * 1024;
constexpr uint64_t kCheckpointSpacing = 1ull << 20;
constexpr uint32_t kMaxCheckpoints = 64;
constexpr uint32_t kWindowSize = 32 * 1024;

voidpf ZAlloc(voidpf, uInt items, uInt size) {
  if (size && items > SIZE_MAX / size) return Z_NULL;
  return HeapAlloc(GetProcessHeap(), 0, (size_t)items * size);
}
void ZFree(voidpf, voidpf p) { HeapFree(GetProcessHeap(), 0, p); }

// A point where inflation can resume: a deflate block boundary.
struct Checkpoint {
  uint64_t in;    // compressed bytes consumed, the partial byte included
  uint64_t out;   // bytes produced
  uint32_t bits;  // unused bits of the byte at in - 1
  uint32_t windowLength;
  uint8_t* window;
};

class ZipMemberStream final : public IoStream {
 public:
  ZipMemberStream(ZipArchive* zip, uint32_t index, uint64_t data)
      : zip_(zip), index_(index), entry_(zip->entry(index)), data_(data) {
    zip_->AddRef();
    std::memset(&zs_, 0, sizeof zs_);
    zs_.zalloc = ZAlloc;
    zs_.zfree = ZFree;
    spacing_ = std::max<uint64_t>(kCheckpointSpacing, entry_.usize / kMaxCheckpoints + 1);
  }
  ~ZipMemberStream() override {
    if (zinit_) inflateEnd(&zs_);
    for (Checkpoint& c : points_) HeapFree(GetProcessHeap(), 0, c.window);
    HeapFree(GetProcessHeap(), 0, in_);
    zip_->Release();
  }

  uint32_t Init() {
    if (entry_.method == 0) return 0;
    in_ = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, kInputChunk));
    if (!in_) return kIOErrNoMemory;
    int r = inflateInit2(&zs_, -MAX_WBITS);
    if (r != Z_OK) return r == Z_MEM_ERROR ? kIOErrNoMemory : kIOErrInternal;
    zinit_ = true;
    return 0;
  }

  uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
    if (pos_ >= entry_.usize || count == 0) return 0;
    uint64_t want = std::min<uint64_t>(count, entry_.usize - pos_);
    if (entry_.method == 0) {
      uint32_t st = IoReadAt(zip_->source(), data_ + pos_, buffer, (uint32_t)want, got);
      pos_ += *got;
      if (FutStatusWord(st) != 0) return st;
      return *got == want ? 0 : kIOErrZipData;
    }
    if (pos_ != out_) {
      uint32_t st = Reposition(pos_);
      if (st) return st;
    }
    if (fail_) return fail_;
    uint32_t produced = 0;
    uint32_t st = Inflate(static_cast<uint8_t*>(buffer), (uint32_t)want, &produced);
    pos_ += produced;
    *got = produced;
    return st;
  }

  uint32_t Seek(uint16_t origin, int64_t offset) override {
    return IoResolveSeek(origin, offset, pos_, entry_.usize, &pos_);
  }
  uint32_t Tell(uint64_t* position) override {
    *position = pos_;
    return 0;
  }

  uint32_t GetInfo(uint32_t id, void* buffer) override {
    if (id == kIOInfoMemberPath) {
      char* out = static_cast<char*>(buffer);
      size_t n = std::min<size_t>(entry_.nameLength, kIOMaxPath - 1);
      std::memcpy(out, zip_->name(index_), n);
      out[n] = 0;
      return 0;
    }
    if (id == kIOInfoByteRange) {
      IOByteRange r{};
      r.first = data_;
      r.last = data_ + entry_.csize - 1;  // below first for an empty member
      r.compressed = entry_.method != 0;
      std::memcpy(buffer, &r, sizeof r);
      return 0;
    }
    return kIOErrOpenType;
  }

 private:
  // Inflates up to n bytes into dst; *produced receives how many arrived.
  uint32_t Inflate(uint8_t* dst, uint32_t n, uint32_t* produced) {
    zs_.next_out = dst;
    zs_.avail_out = n;
    uint32_t st = 0;
    while (zs_.avail_out > 0) {
      if (zs_.avail_in == 0) {
        if ((st = Refill())) break;
        if (zs_.avail_in == 0) {  // input exhausted before the declared size
          st = kIOErrZipData;
          break;
        }
      }
      uint64_t outNow = out_ + (n - zs_.avail_out);
      bool due = points_.size() < kMaxCheckpoints && outNow >= nextPoint_ && entry_.usize > spacing_;
      int r = inflate(&zs_, due ? Z_BLOCK : Z_NO_FLUSH);
      if (r == Z_STREAM_END) {
        ended_ = true;
        if (zs_.avail_out > 0) st = kIOErrZipData;  // ends before the declared size
        break;
      }
      if (r == Z_MEM_ERROR) {
        st = kIOErrNoMemory;
        break;
      }
      if (r != Z_OK) {
        st = kIOErrZipData;
        break;
      }
      if (due && (zs_.data_type & 128) && !(zs_.data_type & 64)) {
        if ((st = AddCheckpoint(out_ + (n - zs_.avail_out)))) break;
      }
    }
    *produced = n - zs_.avail_out;
    out_ += *produced;
    if (!st && out_ == entry_.usize) st = CheckEnd();
    if (st) fail_ = st;
    return st;
  }

  // At the declared size: the data must end here. A stream without its final
  // block marker is accepted; one byte more of output is not.
  uint32_t CheckEnd() {
    uint8_t extra;
    while (!ended_) {
      if (zs_.avail_in == 0) {
        uint32_t st = Refill();
        if (st) return st;
        if (zs_.avail_in == 0) return 0;
      }
      zs_.next_out = &extra;
      zs_.avail_out = 1;
      int r = inflate(&zs_, Z_NO_FLUSH);
      if (zs_.avail_out == 0) return kIOErrZipOversize;
      if (r == Z_STREAM_END) {
        ended_ = true;
      } else if (r == Z_MEM_ERROR) {
        return kIOErrNoMemory;
      } else if (r != Z_OK) {
        return kIOErrZipData;
      }
    }
    return 0;
  }

  uint32_t Refill() {
    uint64_t left = entry_.csize - in_read_;
    uint32_t n = (uint32_t)std::min<uint64_t>(left, kInputChunk);
    zs_.next_in = in_;
    zs_.avail_in = 0;
    if (n == 0) return 0;
    uint32_t got = 0;
    uint32_t st = IoReadAt(zip_->source(), data_ + in_read_, in_, n, &got);
    if (FutStatusWord(st) != 0) return st;
    if (got != n) return kIOErrZipData;
    zs_.avail_in = got;
    in_read_ += got;
    return 0;
  }

  uint32_t AddCheckpoint(uint64_t out) {
    Checkpoint c{};
    c.in = in_read_ - zs_.avail_in;
    c.out = out;
    c.bits = (uint32_t)(zs_.data_type & 7);
    c.window = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, kWindowSize));
    if (!c.window) return kIOErrNoMemory;
    uInt len = kWindowSize;
    if (inflateGetDictionary(&zs_, c.window, &len) != Z_OK) {
      HeapFree(GetProcessHeap(), 0, c.window);
      return kIOErrInternal;
    }
    c.windowLength = len;
    try {
      points_.push_back(c);
    } catch (...) {
      HeapFree(GetProcessHeap(), 0, c.window);
      throw;
    }
    nextPoint_ = out + spacing_;
    return 0;
  }

  // Brings the inflate state to output position target.
  uint32_t Reposition(uint64_t target) {
    if (target < out_ || fail_) {
      const Checkpoint* best = nullptr;
      for (const Checkpoint& c : points_)
        if (c.out <= target && (!best || c.out > best->out)) best = &c;
      if (inflateReset(&zs_) != Z_OK) return fail_ = kIOErrInternal;
      zs_.avail_in = 0;
      ended_ = false;
      fail_ = 0;
      if (!best) {
        in_read_ = 0;
        out_ = 0;
      } else {
        in_read_ = best->in - (best->bits ? 1 : 0);
        out_ = best->out;
        uint32_t st = Refill();
        if (st) return fail_ = st;
        if (best->bits) {
          if (zs_.avail_in == 0) return fail_ = kIOErrZipData;
          int byte = *zs_.next_in;
          ++zs_.next_in;
          --zs_.avail_in;
          inflatePrime(&zs_, (int)best->bits, byte >> (8 - best->bits));
        }
        if (inflateSetDictionary(&zs_, best->window, best->windowLength) != Z_OK)
          return fail_ = kIOErrInternal;
      }
      nextPoint_ = points_.empty() ? spacing_ : points_.back().out + spacing_;
    }
    if (out_ < target) {
      HeapBytes scratch(kSkipChunk);
      if (!scratch.ok()) return kIOErrNoMemory;
      while (out_ < target) {
        uint32_t n = (uint32_t)std::min<uint64_t>(target - out_, kSkipChunk);
        uint32_t produced = 0;
        uint32_t st = Inflate(scratch.data(), n, &produced);
        if (st) return st;
      }
    }
    return 0;
  }

  ZipArchive* zip_;
  uint32_t index_;
  ZipEntry entry_;
  uint64_t data_;  // offset of the member data in the archive
  uint64_t pos_ = 0;
  // Inflate state: output produced so far, compressed bytes fetched.
  z_stream zs_;
  bool zinit_ = false;
  bool ended_ = false;
  uint32_t fail_ = 0;  // sticky until a seek back restarts inflation
  uint8_t* in_ = nullptr;  // compressed input buffer, kInputChunk bytes
  uint64_t in_read_ = 0;
  uint64_t out_ = 0;
  uint64_t spacing_;
  uint64_t nextPoint_ = kCheckpointSpacing;
  std::vector<Checkpoint, HeapAllocator<Checkpoint>> points_;
};

class ZipPiecesStream final : public IoStream {
 public:
  ZipPiecesStream(ZipArchive* zip, const char* path) : zip_(zip) {
    zip_->AddRef();
    size_t n = strnlen(path, kIOMaxPath - 1);
    std::memcpy(path_, path, n);
    path_[n] = 0;
  }
  ~ZipPiecesStream() override {
    IoDelete(current_);
    zip_->Release();
  }

  uint32_t Setup(const uint32_t* pieces, uint32_t count) {
    pieces_.assign(pieces, pieces + count);
    starts_.resize(count + 1);
    uint64_t total = 0;
    for (uint32_t k = 0; k < count; ++k) {
      starts_[k] = total;
      total += zip_->entry(pieces[k]).usize;
      if (total > kZipMaxMemberSize) return kIOErrZipLimit;
    }
    starts_[count] = total;
    return 0;
  }

  uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    uint64_t total = starts_.back();
    while (*got < count && pos_ < total) {
      // The piece holding pos_ (empty pieces are passed over).
      uint32_t k = (uint32_t)(std::upper_bound(starts_.begin(), starts_.end(), pos_) - starts_.begin()) - 1;
      if (!current_ || k != currentIndex_) {
        IoDelete(current_);
        current_ = nullptr;
        IoStream* s = nullptr;
        uint32_t st = ZipNewMemberStream(zip_, pieces_[k], &s);
        if (FutStatusWord(st) != 0) return st;
        current_ = s;
        currentIndex_ = k;
      }
      uint32_t st = current_->Seek(kIOSeekStart, (int64_t)(pos_ - starts_[k]));
      if (FutStatusWord(st) != 0) return st;
      uint64_t want = std::min<uint64_t>(count - *got, starts_[k + 1] - pos_);
      uint32_t n = 0;
      st = current_->Read(p + *got, (uint32_t)want, &n);
      *got += n;
      pos_ += n;
      if (FutStatusWord(st) != 0) return st;
      if (n == 0) return kIOErrZipData;
    }
    return 0;
  }
  uint32_t Seek(uint16_t origin, int64_t offset) override {
    return IoResolveSeek(origin, offset, pos_, starts_.back(), &pos_);
  }
  uint32_t Tell(uint64_t* position) override {
    *position = pos_;
    return 0;
  }
  uint32_t GetInfo(uint32_t id, void* buffer) override {
    if (id == kIOInfoMemberPath) {
      std::memcpy(buffer, path_, strlen(path_) + 1);
      return 0;
    }
    // The pieces lie apart in the archive: no single byte range describes them.
    return kIOErrOpenType;
  }

 private:
  ZipArchive* zip_;
  char path_[kIOMaxPath];
  std::vector<uint32_t, HeapAllocator<uint32_t>> pieces_;
  std::vector<uint64_t, HeapAllocator<uint64_t>> starts_;
  IoStream* current_ = nullptr;
  uint32_t currentIndex_ = 0;
  uint64_t pos_ = 0;
};

}  // namespace

uint32_t ZipNewMemberStream(ZipArchive* zip, uint32_t index, IoStream** out) {
  *out = nullptr;
  const ZipEntry& e = zip->entry(index);
  if (e.flags & 1) return kIOErrZipEncrypted;
  if (e.method != 0 && e.method != 8) return kIOErrZipMethod;
  if (e.usize > kZipMaxMemberSize) return kIOErrZipLimit;
  if (e.method == 0 && e.csize != e.usize) return kIOErrZipData;
  uint64_t data = 0;
  uint32_t st = zip->DataStart(index, &data);
  if (FutStatusWord(st) != 0) return st;
  ZipMemberStream* s = IoNew<ZipMemberStream>(zip, index, data);
  if (!s) return kIOErrNoMemory;
  if ((st = s->Init())) {
    IoDelete(s);
    return st;
  }
  *out = s;
  return 0;
}

uint32_t ZipNewPiecesStream(ZipArchive* zip, const uint32_t* pieces, uint32_t count,
                            const char* path, IoStream** out) {
  *out = nullptr;
  ZipPiecesStream* s = IoNew<ZipPiecesStream>(zip, path);
  if (!s) return kIOErrNoMemory;
  uint32_t st;
  try {
    st = s->Setup(pieces, count);
  } catch (const std::bad_alloc&) {
    st = kIOErrNoMemory;
  }
  if (st) {
    IoDelete(s);
    return st;
  }
  *out = s;
  return 0;
}

}  // namespace zavut
