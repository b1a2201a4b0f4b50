// File stream: a read-only file opened by path (the one place a filesystem
// path is used), read with positional reads so that members of one archive
// can be read in any order without moving a shared file offset.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io_internal.h"

namespace zavut {
namespace {

class FileStream final : public IoStream {
 public:
  FileStream(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileStream() override { ::close(fd_); }

  uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (*got < count && pos_ < size_) {
      uint64_t want = count - *got;
      if (want > size_ - pos_) want = size_ - pos_;
      ssize_t n = ::pread(fd_, p + *got, (size_t)want, (off_t)pos_);
      if (n < 0) {
        if (errno == EINTR) continue;
        return kIOErrSystem;
      }
      if (n == 0) break;  // the file shrank under us: end of stream
      *got += (uint32_t)n;
      pos_ += (uint64_t)n;
    }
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
  int fd_;
  uint64_t size_;
  uint64_t pos_ = 0;
};

}  // namespace
}  // namespace zavut

using namespace zavut;

FUT_EXTERN_C ZAVUT_API uint32_t IOOpenFilePath(HIOFILE* out, const char* path) {
  if (!out) return kIOErrArgument;
  *out = nullptr;
  if (!path || !*path) return kIOErrArgument;
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return kIOErrSystem;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kIOErrSystem;
  }
  FileStream* s = IoNew<FileStream>(fd, (uint64_t)st.st_size);
  if (!s) {
    ::close(fd);
    return kIOErrNoMemory;
  }
  *out = s->handle();
  return 0;
}
