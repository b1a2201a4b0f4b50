// ZIP member streams: one stored or deflated member, and a member kept in
// interleaved pieces read as one. A deflated member read whole in one call
// (as the XML reader reads a part) inflates with libdeflate straight into the
// caller's buffer; any other read streams through zlib, and seeking back
// restarts from the nearest checkpoint (a block boundary with its 32 KB
// window, kept every so many output bytes of large members) or from the
// start. A member never delivers more than its declared size: data that
// would inflate past it is a status. Once every byte of a member has passed
// through the stream, its CRC-32 is compared with the directory's, and each
// read that reaches the end answers a mismatch.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include <libdeflate.h>
#include <sanitizer/asan_interface.h>
#include <zlib.h>

#include "io_internal.h"

namespace zavut {

// A block of slots for member streams.
struct ZipStreamBlock {
  ZipStreamBlock* prev;  // among the archive's blocks with a free slot
  ZipStreamBlock* next;
  void** free;           // free slots, chained through their first word
  uint32_t used;
};

namespace {

// Copies the n bytes of a member name to out (16 bytes a step, the last
// step ending at the name's end, so nothing past either is touched) and
// answers whether they hold a backslash.
bool CopyName(char* out, const char* name, size_t n) {
  const __m128i slash = _mm_set1_epi8('\\');
  if (n >= 16) {
    int seen = 0;
    for (size_t i = 0;; i += 16) {
      const size_t at = i + 16 <= n ? i : n - 16;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v);
      seen |= _mm_movemask_epi8(_mm_cmpeq_epi8(v, slash));
      if (at + 16 >= n) return seen != 0;
    }
  }
  bool seen = false;
  for (size_t i = 0; i < n; ++i) {
    out[i] = name[i];
    seen |= name[i] == '\\';
  }
  return seen;
}

constexpr uint32_t kInputChunk = 64 * 1024;
constexpr uint32_t kSkipChunk = 32 * 1024;
constexpr uint64_t kCheckpointSpacing = 1ull << 20;
constexpr uint32_t kMaxCheckpoints = 64;
constexpr uint32_t kWindowSize = 32 * 1024;
// Room for member streams: blocks of slots. The blocks with a free slot
// are chained to their archive; a block is freed once none of its slots is
// in use, so that closing every stream frees every block.
constexpr uint32_t kStreamsPerBlock = 8;
constexpr size_t kStreamBlockHead = (sizeof(ZipStreamBlock) + 15) & ~size_t(15);

void LinkBlock(ZipArchive* zip, ZipStreamBlock* b) {
  ZipStreamBlock** head = zip->streamBlocks();
  b->prev = nullptr;
  b->next = *head;
  if (*head) (*head)->prev = b;
  *head = b;
}

void UnlinkBlock(ZipArchive* zip, ZipStreamBlock* b) {
  ZipStreamBlock** head = zip->streamBlocks();
  if (b->prev) b->prev->next = b->next;
  else *head = b->next;
  if (b->next) b->next->prev = b->prev;
  b->prev = b->next = nullptr;
}

// A slot free again; under the address sanitizer it is poisoned past its
// chain word, so that a closed stream used again is still caught.
void PutFreeSlot(ZipStreamBlock* b, void** slot, size_t size) {
  *slot = b->free;
  b->free = slot;
  ASAN_POISON_MEMORY_REGION(slot + 1, size - sizeof(void*));
}

// Gives back a slot of block b: the block joins the blocks with a free slot,
// or is freed when none of its slots is left in use.
void GiveSlot(ZipArchive* zip, ZipStreamBlock* b, void** slot, size_t size) {
  const bool wasFull = !b->free;
  PutFreeSlot(b, slot, size);
  if (--b->used == 0) {
    if (!wasFull) UnlinkBlock(zip, b);
    HeapFree(GetProcessHeap(), 0, b);
    return;
  }
  if (wasFull) LinkBlock(zip, b);
}
// A whole-member inflate may hold the compressed data in memory. Deflate
// grows incompressible data by 5 bytes per 64 KB stored block, so a
// compressed size beyond the declared size plus this slack (and a 1/1024
// share of it) is left to the streamed reader, which never holds more than
// kInputChunk of it.
constexpr uint64_t kWholeSlack = 64 * 1024;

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
  uint32_t crc;   // CRC-32 of the bytes produced
  uint32_t windowLength;
  uint8_t* window;
};

// What is known of a member's CRC-32.
enum class Crc : uint8_t { kUnknown, kGood, kBad };

class ZipMemberStream final : public IoStream {
 public:
  ZipMemberStream(ZipArchive* zip, ZipStreamBlock* block, uint32_t index, uint64_t data)
      : zip_(zip), block_(block), index_(index), entry_(zip->entry(index)), data_(data) {
    zip_->AddRef();
    spacing_ = std::max<uint64_t>(kCheckpointSpacing, entry_.usize / kMaxCheckpoints + 1);
  }
  ~ZipMemberStream() override {
    if (zinit_) inflateEnd(&zs_);
    for (Checkpoint& c : points_) HeapFree(GetProcessHeap(), 0, c.window);
    HeapFree(GetProcessHeap(), 0, in_);
    zip_->Release();
  }

  // The stream's slot goes back to its archive (held until then: the
  // stream's reference may be its last).
  uint32_t Close() override {
    ZipArchive* zip = zip_;
    ZipStreamBlock* block = block_;
    zip->AddRef();
    this->~ZipMemberStream();
    GiveSlot(zip, block, reinterpret_cast<void**>(this), SlotSize());
    zip->Release();
    return 0;
  }

  // Bytes of a slot in an archive's room for streams.
  static constexpr size_t SlotSize() { return (sizeof(ZipMemberStream) + 15) & ~size_t(15); }

  uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
    // No byte of an empty member ever passes, so its CRC-32 is checked
    // here: the CRC-32 of no data is 0.
    if (entry_.usize == 0 && entry_.crc != 0) return kIOErrZipCrc;
    if (pos_ >= entry_.usize || count == 0) return 0;
    uint64_t want = std::min<uint64_t>(count, entry_.usize - pos_);
    uint32_t st;
    if (entry_.method == 0) {
      st = IoReadAt(zip_->source(), data_ + pos_, buffer, (uint32_t)want, got);
      if (FutStatusWord(st) == 0 && *got != want) st = kIOErrZipData;
      CheckStored(static_cast<const uint8_t*>(buffer), *got);
      pos_ += *got;
    } else if (pos_ == 0 && want == entry_.usize && entry_.csize <= UINT32_MAX &&
               entry_.csize <= entry_.usize + entry_.usize / 1024 + kWholeSlack) {
      st = InflateWhole(buffer, got);
    } else {
      st = ReadStreamed(static_cast<uint8_t*>(buffer), (uint32_t)want, got);
    }
    if (FutStatusWord(st) == 0 && *got && pos_ == entry_.usize && crc_ == Crc::kBad) st = kIOErrZipCrc;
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
      // The part's name: a member stored as "xl\workbook.xml" is the part
      // "xl/workbook.xml", whose folder and relationships are found from it.
      char* out = static_cast<char*>(buffer);
      size_t n = std::min<size_t>(entry_.nameLength, kIOMaxPath - 1);
      if (CopyName(out, zip_->name(index_), n)) std::replace(out, out + n, '\\', '/');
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
  // Stored data: the CRC runs over the bytes read in order from the start;
  // a read past a gap leaves the member unchecked.
  void CheckStored(const uint8_t* p, uint32_t n) {
    if (crc_ != Crc::kUnknown || pos_ > crcTo_ || pos_ + n <= crcTo_) return;
    uint64_t skip = crcTo_ - pos_;
    running_ = libdeflate_crc32(running_, p + skip, n - skip);
    crcTo_ = pos_ + n;
    if (crcTo_ == entry_.usize) crc_ = running_ == entry_.crc ? Crc::kGood : Crc::kBad;
  }

  // The whole member at once, from the source's memory when it holds the
  // archive, else from a copy. Data that does not inflate cleanly to exactly
  // the declared size, or whose CRC-32 fails, is read again by the streamed
  // reader, which gives it its status (and accepts what it accepts, such as
  // a stream that stops without its final block at the declared size).
  uint32_t InflateWhole(void* buffer, uint32_t* got) {
    IoStream* source = IoFromHandle(zip_->source());
    const uint8_t* in = source ? source->InPlace(data_, entry_.csize) : nullptr;
    bool clean = false;
    uint32_t st;
    if (in) {
      st = Decompress(in, buffer, &clean);
    } else {
      HeapBytes copy((size_t)entry_.csize);
      if (!copy.ok()) return kIOErrNoMemory;
      uint32_t n = 0;
      st = IoReadAt(zip_->source(), data_, copy.data(), (uint32_t)entry_.csize, &n);
      if (FutStatusWord(st) != 0) return st;
      if (n != entry_.csize) return kIOErrZipData;
      st = Decompress(copy.data(), buffer, &clean);
    }
    if (st) return st;
    // libdeflate accepts some streams zlib refuses (a run of code lengths
    // past the end of a block's table): output that fails the CRC-32 is
    // read again by the streamed reader too, so that a damaged member has
    // the same status however it is read.
    if (!clean || libdeflate_crc32(0, buffer, (size_t)entry_.usize) != entry_.crc)
      return ReadStreamed(static_cast<uint8_t*>(buffer), (uint32_t)entry_.usize, got);
    crc_ = Crc::kGood;
    *got = (uint32_t)entry_.usize;
    pos_ = entry_.usize;
    return 0;
  }

  // libdeflate over the compressed bytes; *clean when they inflate to
  // exactly the declared size.
  uint32_t Decompress(const uint8_t* in, void* out, bool* clean) {
    libdeflate_decompressor* d = zip_->Inflater();
    if (!d) return kIOErrNoMemory;
    size_t produced = 0;
    libdeflate_result r =
        libdeflate_deflate_decompress(d, in, (size_t)entry_.csize, out, (size_t)entry_.usize, &produced);
    *clean = r == LIBDEFLATE_SUCCESS && produced == entry_.usize;
    return 0;
  }

  uint32_t StartZlib() {
    if (zinit_) return 0;
    if (!in_) {
      in_ = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, kInputChunk));
      if (!in_) return kIOErrNoMemory;
    }
    // The inflate state is set up on first use: most members are read
    // whole, or not at all.
    std::memset(&zs_, 0, sizeof zs_);
    zs_.zalloc = ZAlloc;
    zs_.zfree = ZFree;
    int r = inflateInit2(&zs_, -MAX_WBITS);
    if (r != Z_OK) return r == Z_MEM_ERROR ? kIOErrNoMemory : kIOErrInternal;
    zinit_ = true;
    return 0;
  }

  uint32_t ReadStreamed(uint8_t* buffer, uint32_t want, uint32_t* got) {
    uint32_t st = StartZlib();
    if (st) return st;
    if (pos_ != out_) {
      st = Reposition(pos_);
      if (st) return st;
    }
    if (fail_) return fail_;
    uint32_t produced = 0;
    st = Inflate(buffer, want, &produced);
    pos_ += produced;
    *got = produced;
    return st;
  }

  // Inflates up to n bytes into dst; *produced receives how many arrived.
  uint32_t Inflate(uint8_t* dst, uint32_t n, uint32_t* produced) {
    zs_.next_out = dst;
    zs_.avail_out = n;
    uint32_t st = 0;
    while (zs_.avail_out > 0) {
      // With every compressed byte taken, inflate may still hold output
      // (bits it has read, the rest of a match); once it has none it
      // answers Z_BUF_ERROR, the data then ending before the declared size.
      if (zs_.avail_in == 0 && (st = Refill())) break;
      uint64_t outNow = out_ + (n - zs_.avail_out);
      bool due = points_.size() < kMaxCheckpoints && outNow >= nextPoint_ && entry_.usize > spacing_;
      uint8_t* from = zs_.next_out;
      int r = inflate(&zs_, due ? Z_BLOCK : Z_NO_FLUSH);
      running_ = libdeflate_crc32(running_, from, (size_t)(zs_.next_out - from));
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
    if (!st && out_ == entry_.usize) {
      st = CheckEnd();
      if (!st && crc_ == Crc::kUnknown) crc_ = running_ == entry_.crc ? Crc::kGood : Crc::kBad;
    }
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
      }
      const bool taken = zs_.avail_in == 0;  // inflate may still hold output
      zs_.next_out = &extra;
      zs_.avail_out = 1;
      int r = inflate(&zs_, Z_NO_FLUSH);
      if (zs_.avail_out == 0) return kIOErrZipOversize;
      if (r == Z_STREAM_END) {
        ended_ = true;
      } else if (r == Z_MEM_ERROR) {
        return kIOErrNoMemory;
      } else if (r == Z_BUF_ERROR && taken) {
        return 0;  // nothing more to come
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
    c.crc = running_;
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
        running_ = 0;
      } else {
        in_read_ = best->in - (best->bits ? 1 : 0);
        out_ = best->out;
        running_ = best->crc;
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
  ZipStreamBlock* block_;  // the block of the archive's room that holds this stream
  uint32_t index_;
  ZipEntry entry_;
  uint64_t data_;  // offset of the member data in the archive
  uint64_t pos_ = 0;
  Crc crc_ = Crc::kUnknown;
  uint32_t running_ = 0;  // CRC-32 of the bytes from the start to out_ (stored: to crcTo_)
  uint64_t crcTo_ = 0;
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
    if (current_) current_->Close();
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
        if (current_) current_->Close();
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
  constexpr size_t kSlot = ZipMemberStream::SlotSize();
  ZipStreamBlock* b = *zip->streamBlocks();
  if (!b) {
    void* mem = HeapAlloc(GetProcessHeap(), 0, kStreamBlockHead + kStreamsPerBlock * kSlot);
    if (!mem) return kIOErrNoMemory;
    b = static_cast<ZipStreamBlock*>(mem);
    b->free = nullptr;
    b->used = 0;
    for (uint32_t k = kStreamsPerBlock; k-- > 0;)
      PutFreeSlot(b, reinterpret_cast<void**>(static_cast<uint8_t*>(mem) + kStreamBlockHead + k * kSlot), kSlot);
    LinkBlock(zip, b);
  }
  void** slot = b->free;
  b->free = static_cast<void**>(*slot);
  ++b->used;
  if (!b->free) UnlinkBlock(zip, b);
  ASAN_UNPOISON_MEMORY_REGION(slot, kSlot);
  *out = new (slot) ZipMemberStream(zip, b, index, data);
  return 0;
}

void ZipFreeStreamBlocks(ZipStreamBlock* blocks) {
  // Every stream holds its archive: when the archive goes, no slot is in
  // use and every block has been freed. Any left (none expected) go too.
  for (ZipStreamBlock* b = blocks; b;) {
    ZipStreamBlock* next = b->next;
    HeapFree(GetProcessHeap(), 0, b);
    b = next;
  }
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
