// Temporary stream (IOCreate type 7): a read-write stream that starts in
// memory and, when its flags allow (kIOCreateSpill), moves to an unlinked
// temporary file once it grows past a threshold, so that a large decrypted
// package never has to fit in memory. The file has no name from the moment
// it exists (O_TMPFILE, or mkstemp and unlink at once) and vanishes with the
// stream. Without kIOCreateSpill the data stays in memory whatever its size.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "io_internal.h"

namespace zavut {
namespace {

// A memory stream never grows past this (the largest package the library
// reads is below 4 GB).
constexpr uint64_t kTempMemoryCap = 1ull << 32;
// Small appends to a file-backed stream are collected up to this size.
constexpr uint32_t kWriteBuffer = 1u << 20;

const char* TempDir() {
  const char* d = getenv("TMPDIR");
  return d && *d ? d : "/tmp";
}

int OpenUnlinkedFile() {
  const char* dir = TempDir();
#ifdef O_TMPFILE
  int fd = ::open(dir, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  char tmpl[4096];
  int n = snprintf(tmpl, sizeof tmpl, "%s/zavut-XXXXXX", dir);
  if (n <= 0 || (size_t)n >= sizeof tmpl) return -1;
  int f = mkostemp(tmpl, O_CLOEXEC);
  if (f < 0) return -1;
  ::unlink(tmpl);
  return f;
}

class TempStream final : public IoStream {
 public:
  TempStream(uint32_t flags, uint64_t threshold) : flags_(flags), threshold_(threshold) {}
  ~TempStream() override {
    HeapFree(GetProcessHeap(), 0, mem_);
    HeapFree(GetProcessHeap(), 0, wbuf_);
    if (fd_ >= 0) ::close(fd_);
  }

  uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
    if (pos_ >= size_) return 0;
    uint64_t n = size_ - pos_;
    if (n > count) n = count;
    if (fd_ < 0) {
      memcpy(buffer, mem_ + pos_, (size_t)n);
      *got = (uint32_t)n;
      pos_ += n;
      return 0;
    }
    uint32_t st = Flush();
    if (st) return st;
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (*got < n) {
      ssize_t r = ::pread(fd_, p + *got, (size_t)(n - *got), (off_t)pos_);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return kIOErrSystem;
      *got += (uint32_t)r;
      pos_ += (uint64_t)r;
    }
    return 0;
  }

  uint32_t Write(const void* buffer, uint32_t count, uint32_t* got) override {
    if (count == 0) return 0;
    if (pos_ > (uint64_t)INT64_MAX - count) return kIOErrSeek;
    uint64_t end = pos_ + count;
    if (fd_ < 0 && end > cap_) {
      uint32_t st = Grow(end);
      if (st) return st;
    }
    if (fd_ < 0) {
      if (pos_ > size_) memset(mem_ + size_, 0, (size_t)(pos_ - size_));
      memcpy(mem_ + pos_, buffer, count);
    } else if (wlen_ && pos_ == wstart_ + wlen_ && wlen_ + (uint64_t)count <= kWriteBuffer) {
      memcpy(wbuf_ + wlen_, buffer, count);  // appends collect in the write buffer
      wlen_ += count;
    } else {
      uint32_t st = Flush();
      if (st) return st;
      if (count < kWriteBuffer && (wbuf_ || (wbuf_ = static_cast<uint8_t*>(
                                                  HeapAlloc(GetProcessHeap(), 0, kWriteBuffer))))) {
        memcpy(wbuf_, buffer, count);
        wstart_ = pos_;
        wlen_ = count;
      } else if ((st = WriteAt(static_cast<const uint8_t*>(buffer), count, pos_))) {
        return st;
      }
    }
    pos_ = end;
    if (end > size_) size_ = end;
    *got = count;
    return 0;
  }

  uint32_t Seek(uint16_t origin, int64_t offset) override {
    return IoResolveSeek(origin, offset, pos_, size_, &pos_);
  }
  uint32_t Tell(uint64_t* position) override {
    *position = pos_;
    return 0;
  }

 private:
  // Writes n bytes at offset of the file, whole or not at all.
  uint32_t WriteAt(const uint8_t* p, uint64_t n, uint64_t offset) {
    uint64_t done = 0;
    while (done < n) {
      ssize_t w = ::pwrite(fd_, p + done, (size_t)(n - done), (off_t)(offset + done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return kIOErrSystem;
      done += (uint64_t)w;
    }
    return 0;
  }

  // Puts the collected appends into the file. A failure loses them: the
  // stream answers kIOErrSystem from then on.
  uint32_t Flush() {
    if (broken_) return kIOErrSystem;
    if (!wlen_) return 0;
    uint32_t st = WriteAt(wbuf_, wlen_, wstart_);
    wlen_ = 0;
    if (st) broken_ = true;
    return st;
  }

  // Makes room for `end` bytes: a larger memory block, or the move to a file.
  uint32_t Grow(uint64_t end) {
    if ((flags_ & kIOCreateSpill) && end > threshold_) return MoveToFile();
    if (end > kTempMemoryCap) return kIOErrNoMemory;
    uint64_t cap = cap_ ? cap_ : 4096;
    while (cap < end) cap *= 2;
    if ((flags_ & kIOCreateSpill) && cap > threshold_) cap = threshold_ > end ? threshold_ : end;
    if (cap > kTempMemoryCap) cap = kTempMemoryCap;
    void* p = mem_ ? HeapReAlloc(GetProcessHeap(), 0, mem_, (size_t)cap)
                   : HeapAlloc(GetProcessHeap(), 0, (size_t)cap);
    if (!p) return kIOErrNoMemory;
    mem_ = static_cast<uint8_t*>(p);
    cap_ = cap;
    return 0;
  }

  uint32_t MoveToFile() {
    int fd = OpenUnlinkedFile();
    if (fd < 0) return kIOErrSystem;
    fd_ = fd;
    if (WriteAt(mem_, size_, 0)) {
      ::close(fd);
      fd_ = -1;
      return kIOErrSystem;
    }
    HeapFree(GetProcessHeap(), 0, mem_);
    mem_ = nullptr;
    cap_ = 0;
    return 0;
  }

  uint32_t flags_;
  uint64_t threshold_;
  uint8_t* mem_ = nullptr;
  uint64_t cap_ = 0;
  int fd_ = -1;
  uint8_t* wbuf_ = nullptr;  // appends to the file, kWriteBuffer bytes
  uint64_t wstart_ = 0;
  uint32_t wlen_ = 0;
  bool broken_ = false;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
};

}  // namespace

uint32_t IoCreateTemp(HIOFILE* out, uint32_t flags, uint64_t threshold) {
  *out = nullptr;
  TempStream* s = IoNew<TempStream>(flags, threshold);
  if (!s) return kIOErrNoMemory;
  *out = s->handle();
  return 0;
}

}  // namespace zavut
