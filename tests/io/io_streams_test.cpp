// File, memory, temporary and range streams: the read contract (every byte
// asked unless the stream ends), seeking, ownership and the move of a
// temporary stream from memory to an unlinked file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "heap.h"
#include "io_internal.h"
#include "io_util.h"

using iotest::Handle;
using iotest::Low;
using iotest::ReadAll;

namespace {

std::string Pattern(size_t n, uint32_t seed = 1) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = (char)(rng() & 0xFF);
  return s;
}

int OpenFdCount() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  if (!d) return -1;
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

// Checks reads, seeks and tell of a read-only stream holding `want`.
void CheckReadable(HIOFILE h, const std::string& want) {
  std::string all;
  ASSERT_EQ(0, Low(h->Seek(h, kIOSeekStart, 0)));
  ASSERT_EQ(0, Low(ReadAll(h, &all, 1000)));
  EXPECT_EQ(want, all);
  uint64_t pos = 0;
  ASSERT_EQ(0, Low(h->Tell(h, &pos)));
  EXPECT_EQ(want.size(), pos);
  // At the end: 0 with no bytes.
  char c;
  uint32_t got = 7;
  EXPECT_EQ(0, Low(h->Read(h, &c, 1, &got)));
  EXPECT_EQ(0u, got);
  // Relative and end seeks; a read across the end delivers the rest.
  if (want.size() >= 10) {
    ASSERT_EQ(0, Low(h->Seek(h, kIOSeekEnd, -10)));
    char buf[32];
    ASSERT_EQ(0, Low(h->Read(h, buf, sizeof buf, &got)));
    EXPECT_EQ(10u, got);
    EXPECT_EQ(want.substr(want.size() - 10), std::string(buf, got));
    ASSERT_EQ(0, Low(h->Seek(h, kIOSeekStart, 3)));
    ASSERT_EQ(0, Low(h->Seek(h, kIOSeekCurrent, 2)));
    ASSERT_EQ(0, Low(h->Read(h, buf, 4, &got)));
    EXPECT_EQ(want.substr(5, 4), std::string(buf, got));
  }
  EXPECT_EQ(kIOErrSeek, Low(h->Seek(h, kIOSeekStart, -1)));
  EXPECT_EQ(kIOErrSeek, Low(h->Seek(h, kIOSeekCurrent, INT64_MIN)));
  EXPECT_EQ(kIOErrArgument, Low(h->Seek(h, 3, 0)));
  // Past the end is a valid position that reads nothing.
  ASSERT_EQ(0, Low(h->Seek(h, kIOSeekEnd, 100)));
  EXPECT_EQ(0, Low(h->Read(h, &c, 1, &got)));
  EXPECT_EQ(0u, got);
}

TEST(IoStream, MemoryBorrowedAndCopied) {
  int64_t live = HeapTestLive();
  std::string data = Pattern(5000);
  for (int copy : {0, 1}) {
    SCOPED_TRACE(copy);
    std::string src = data;
    Handle h;
    ASSERT_EQ(0, Low(IOOpenMemory(h.out(), src.data(), src.size(), copy)));
    if (copy) src.assign(src.size(), 'x');  // the copy no longer depends on it
    CheckReadable(h.get(), copy ? data : src);
    uint32_t got = 5;
    EXPECT_EQ(kIOErrReadOnly, Low(h->Write(h.get(), "a", 1, &got)));
    EXPECT_EQ(0u, got);
  }
  Handle empty;
  ASSERT_EQ(0, Low(IOOpenMemory(empty.out(), nullptr, 0, 1)));
  CheckReadable(empty.get(), "");
  empty.reset();
  EXPECT_EQ(live, HeapTestLive());
  HIOFILE out = reinterpret_cast<HIOFILE>(1);
  EXPECT_EQ(kIOErrArgument, Low(IOOpenMemory(&out, nullptr, 5, 0)));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(kIOErrArgument, Low(IOOpenMemory(nullptr, "a", 1, 0)));
}

TEST(IoStream, FileByPath) {
  std::string data = Pattern(200000, 7);
  char path[] = "/tmp/zavut-io-test-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ((ssize_t)data.size(), write(fd, data.data(), data.size()));
  close(fd);
  {
    Handle h;
    ASSERT_EQ(0, Low(IOOpenFilePath(h.out(), path)));
    CheckReadable(h.get(), data);
    uint32_t got;
    EXPECT_EQ(kIOErrReadOnly, Low(h->Write(h.get(), "a", 1, &got)));
  }
  unlink(path);
  Handle h;
  EXPECT_EQ(kIOErrSystem, Low(IOOpenFilePath(h.out(), path)));
  EXPECT_EQ(kIOErrSystem, Low(IOOpenFilePath(h.out(), "/tmp")));  // not a regular file
  EXPECT_EQ(kIOErrArgument, Low(IOOpenFilePath(h.out(), "")));
  EXPECT_FALSE(h);
}

// Writes data in uneven chunks, then checks the content and the operations.
void FillAndCheck(HIOFILE t, const std::string& data) {
  size_t at = 0, step = 1;
  while (at < data.size()) {
    uint32_t n = (uint32_t)std::min(step, data.size() - at);
    uint32_t got = 0;
    ASSERT_EQ(0, Low(t->Write(t, data.data() + at, n, &got)));
    ASSERT_EQ(n, got);
    at += n;
    step = step * 3 + 1;
  }
  std::string want = data;
  CheckReadable(t, want);
  // Overwrite in the middle, and write past the end: the gap reads as zeros.
  uint32_t got;
  ASSERT_EQ(0, Low(t->Seek(t, kIOSeekStart, 10)));
  ASSERT_EQ(0, Low(t->Write(t, "HELLO", 5, &got)));
  want.replace(10, 5, "HELLO");
  ASSERT_EQ(0, Low(t->Seek(t, kIOSeekEnd, 3)));
  ASSERT_EQ(0, Low(t->Write(t, "Z", 1, &got)));
  want += std::string(3, '\0') + "Z";
  CheckReadable(t, want);
}

TEST(IoStream, TemporaryInMemoryAndMovedToFile) {
  int64_t live = HeapTestLive();
  std::string data = Pattern(300000, 3);
  struct Case {
    const char* name;
    uint32_t flags;
    uint64_t threshold;
    int extraFds;  // file descriptors the stream holds once filled
  } cases[] = {
      {"small, spill allowed", 7, 1 << 20, 0},
      {"crosses the threshold", 7, 4096, 1},
      {"crosses at once", 7, 0, 1},
      {"kept in memory (flags 3)", 3, 4096, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int before = OpenFdCount();
    HIOFILE t = nullptr;
    ASSERT_EQ(0, Low(zavut::IoCreateTemp(&t, c.flags, c.threshold)));
    FillAndCheck(t, data);
    EXPECT_EQ(before + c.extraFds, OpenFdCount());
    EXPECT_EQ(0, Low(t->Close(t)));
    EXPECT_EQ(before, OpenFdCount());
  }
  // Decryption's pattern: 512-byte blocks appended, with reads of earlier
  // blocks in between, across the move to a file.
  {
    HIOFILE t = nullptr;
    ASSERT_EQ(0, Low(zavut::IoCreateTemp(&t, 7, 100000)));
    Handle owner(t);
    std::string written;
    for (int b = 0; b < 1000; ++b) {
      std::string block = Pattern(512, (uint32_t)b);
      uint32_t got = 0;
      ASSERT_EQ(0, Low(t->Write(t, block.data(), 512, &got)));
      written += block;
      if (b % 97 == 0) {
        uint64_t at = (uint64_t)b * 131 % written.size();
        char buf[700];
        ASSERT_EQ(0, Low(t->Seek(t, kIOSeekStart, (int64_t)at)));
        ASSERT_EQ(0, Low(t->Read(t, buf, sizeof buf, &got)));
        ASSERT_EQ(written.substr(at, sizeof buf), std::string(buf, got));
        ASSERT_EQ(0, Low(t->Seek(t, kIOSeekEnd, 0)));
      }
    }
    CheckReadable(t, written);
  }
  // IOCreate type 7 with what its callers pass.
  for (uint32_t flags : {7u, 3u}) {
    Handle t;
    ASSERT_EQ(0, Low(IOCreate(t.out(), kIOTypeTemp, "IOC", flags)));
    FillAndCheck(t.get(), data);
  }
  Handle t;
  EXPECT_EQ(kIOErrOpenType, Low(IOCreate(t.out(), 6, "x", 7)));
  EXPECT_FALSE(t);
  EXPECT_EQ(live, HeapTestLive());
}

TEST(IoStream, TemporaryOutOfMemory) {
  // Every allocation failure gives a status and leaks nothing.
  int64_t live = HeapTestLive();
  std::string data = Pattern(20000, 9);
  for (uint64_t n = 1; n < 50; ++n) {
    HeapTestFailAt(n);
    HIOFILE t = nullptr;
    uint32_t st = zavut::IoCreateTemp(&t, 3, 1 << 20);
    uint32_t got = 0;
    if (Low(st) == 0) {
      st = t->Write(t, data.data(), (uint32_t)data.size(), &got);
      t->Close(t);
    }
    HeapTestFailAt(0);
    EXPECT_TRUE(Low(st) == 0 || Low(st) == kIOErrNoMemory) << st;
    EXPECT_EQ(live, HeapTestLive());
  }
}

TEST(IoStream, RangeView) {
  std::string data = Pattern(10000, 5);
  Handle src;
  ASSERT_EQ(0, Low(iotest::OpenMemory(data.data(), data.size(), &src)));
  struct Case {
    uint64_t start, end;
    std::string want;
  } cases[] = {
      {8, data.size(), data.substr(8)},
      {0, data.size(), data},
      {100, 200, data.substr(100, 100)},
      {data.size(), data.size(), ""},
      {500, 100, ""},  // start beyond the end: empty
      {9990, 20000, data.substr(9990)},  // an end beyond the source reads to its end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    IORangeSpec spec{src.get(), c.start, c.end};
    HIOFILE r = src.get();
    ASSERT_EQ(0, Low(src->Open(src.get(), &r, kIOTypeRange, &spec, 1)));
    Handle view(r);
    std::string got;
    ASSERT_EQ(0, Low(ReadAll(view.get(), &got, 333)));
    EXPECT_EQ(c.want, got);
    uint64_t size = 0;
    ASSERT_EQ(0, Low(view->Seek(view.get(), kIOSeekEnd, 0)));
    ASSERT_EQ(0, Low(view->Tell(view.get(), &size)));
    EXPECT_EQ(c.start < c.end ? c.end - c.start : 0, size);
  }
  // Moving the source between reads of the view does not disturb it.
  IORangeSpec spec{src.get(), 8, data.size()};
  HIOFILE r = nullptr;
  ASSERT_EQ(0, Low(src->Open(src.get(), &r, kIOTypeRange, &spec, 1)));
  Handle view(r);
  char a[4], b[4];
  uint32_t got;
  ASSERT_EQ(0, Low(view->Read(view.get(), a, 4, &got)));
  ASSERT_EQ(0, Low(src->Seek(src.get(), kIOSeekStart, 0)));
  ASSERT_EQ(0, Low(src->Read(src.get(), b, 4, &got)));
  ASSERT_EQ(0, Low(view->Read(view.get(), a, 4, &got)));
  EXPECT_EQ(data.substr(12, 4), std::string(a, 4));
  // A range view over a range view.
  IORangeSpec inner{view.get(), 2, 10};
  HIOFILE r2 = nullptr;
  ASSERT_EQ(0, Low(view->Open(view.get(), &r2, kIOTypeRange, &inner, 1)));
  Handle view2(r2);
  std::string all;
  ASSERT_EQ(0, Low(ReadAll(view2.get(), &all)));
  EXPECT_EQ(data.substr(10, 8), all);
}

TEST(IoStream, OpenDispatch) {
  std::string data = "not an archive at all, just text";
  Handle src;
  ASSERT_EQ(0, Low(iotest::OpenMemory(data.data(), data.size(), &src)));
  HIOFILE inout = src.get();
  EXPECT_EQ(kIOErrOpenType, Low(src->Open(src.get(), &inout, 99, nullptr, 0)));
  EXPECT_EQ(nullptr, inout);
  inout = src.get();
  EXPECT_EQ(kIOErrNotZip, Low(src->Open(src.get(), &inout, kIOTypeZipView, nullptr, 0)));
  EXPECT_EQ(nullptr, inout);
  inout = src.get();
  EXPECT_EQ(kIOErrArgument, Low(src->Open(src.get(), &inout, kIOTypeRange, nullptr, 0)));
  // A member open needs a ZIP view in its parameter block.
  IOSPECZIPNODEtag spec = iotest::Spec(src.get(), "a");
  inout = nullptr;
  EXPECT_EQ(kIOErrArgument, Low(src->Open(src.get(), &inout, kIOTypeZipMember, &spec, 0)));
  Handle m;
  EXPECT_EQ(kIOErrArgument, Low(IOOpen(m.out(), kIOTypeZipNode, &spec, 0)));
  EXPECT_EQ(kIOErrOpenType, Low(IOOpen(m.out(), kIOTypeRange, &spec, 0)));
  // Information ids a plain stream does not have.
  char path[kIOMaxPath];
  EXPECT_EQ(kIOErrOpenType, Low(src->GetInfo(src.get(), kIOInfoMemberPath, path)));
  // IOSetInfo: id 39 is accepted, others are not offered.
  uint32_t zero = 0;
  EXPECT_EQ(0, Low(IOSetInfo(src.get(), 39, 2, &zero)));
  EXPECT_EQ(kIOErrOpenType, Low(IOSetInfo(src.get(), 5, 0, nullptr)));
  EXPECT_EQ(kIOErrArgument, Low(IOSetInfo(nullptr, 39, 2, &zero)));
}

}  // namespace
