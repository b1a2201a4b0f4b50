// io_util.h: small helpers of the IO tests: owning handles, whole-stream
// reads, member opens by name or index.
#ifndef ZAV_TESTS_IO_IO_UTIL_H
#define ZAV_TESTS_IO_IO_UTIL_H

#include <cstring>
#include <string>
#include <vector>

#include "zavut_io.h"

namespace iotest {

// Closes the object when it goes out of scope.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HIOFILE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(Handle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  HIOFILE get() const { return h_; }
  HIOFILE* out() {
    reset();
    return &h_;
  }
  HIOFILE operator->() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  void reset() {
    if (h_) h_->Close(h_);
    h_ = nullptr;
  }

 private:
  HIOFILE h_ = nullptr;
};

inline uint16_t Low(uint32_t s) { return (uint16_t)(s & 0xFFFF); }

// Reads from the current position to the end in chunks of `chunk` bytes.
inline uint32_t ReadAll(HIOFILE h, std::string* out, uint32_t chunk = 65536) {
  out->clear();
  std::vector<char> buf(chunk);
  for (;;) {
    uint32_t got = 0;
    uint32_t st = h->Read(h, buf.data(), chunk, &got);
    out->append(buf.data(), got);
    if (Low(st) != 0) return st;
    if (got < chunk) return 0;
  }
}

inline uint32_t OpenMemory(const void* data, size_t size, Handle* h) {
  return IOOpenMemory(h->out(), data, size, 0);
}

// The ZIP view over stream (type 39 through its open operation).
inline uint32_t OpenView(HIOFILE stream, Handle* view) {
  HIOFILE inout = stream;
  uint32_t st = stream->Open(stream, &inout, kIOTypeZipView, nullptr, 0);
  *view->out() = Low(st) == 0 ? inout : nullptr;
  return st;
}

inline IOSPECZIPNODEtag Spec(HIOFILE view, const std::string& path, int64_t index = -1) {
  IOSPECZIPNODEtag s;
  std::memset(&s, 0, sizeof s);
  s.archive = view;
  std::strncpy(s.path, path.c_str(), sizeof s.path - 1);
  s.index = index;
  return s;
}

// Open type 40 through the view's open operation.
inline uint32_t OpenMember(HIOFILE view, const std::string& path, Handle* m) {
  IOSPECZIPNODEtag s = Spec(view, path);
  HIOFILE inout = nullptr;
  uint32_t st = view->Open(view, &inout, kIOTypeZipMember, &s, 0);
  *m->out() = inout;
  return st;
}

inline uint32_t OpenIndex(HIOFILE view, int64_t index, Handle* m) {
  IOSPECZIPNODEtag s = Spec(view, "", index);
  HIOFILE inout = nullptr;
  uint32_t st = view->Open(view, &inout, kIOTypeZipMember, &s, 0);
  *m->out() = inout;
  return st;
}

// IOOpen type 47: a member in interleaved pieces (or a plain member).
inline uint32_t OpenPieces(HIOFILE view, const std::string& path, Handle* m) {
  IOSPECZIPNODEtag s = Spec(view, path);
  return IOOpen(m->out(), kIOTypeZipNode, &s, 0);
}

// Reads the whole member; the status of the first failing step.
inline uint32_t ReadMember(HIOFILE view, const std::string& path, std::string* data) {
  Handle m;
  uint32_t st = OpenMember(view, path, &m);
  if (Low(st) != 0) return st;
  return ReadAll(m.get(), data);
}

}  // namespace iotest

#endif
