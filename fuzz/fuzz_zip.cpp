// ZIP reader harness: open the view over the input, list every entry, read
// every member (by index and by name; whole and in chunks, which must
// agree), seek back inside it, and open the folder of each member as
// interleaved pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zavut_io.h"

namespace {

constexpr uint64_t kReadBudget = 64u << 20;  // bytes read per input, so a bomb stays quick

uint64_t Drain(HIOFILE m, uint64_t budget) {
  static uint8_t buf[16384];
  uint64_t total = 0;
  while (total < budget) {
    uint32_t got = 0;
    uint32_t st = m->Read(m, buf, sizeof buf, &got);
    total += got;
    if ((st & 0xFFFF) || got < sizeof buf) break;
  }
  return total;
}

// A member of up to 1 MB read whole in one read (libdeflate) and again in
// chunks (zlib): the two must agree on the bytes and the status.
void CompareWholeAndChunks(HIOFILE m, uint64_t* budget) {
  static uint8_t whole[1 << 20], chunks[1 << 20];
  uint64_t size = 0;
  const bool sized = (m->Seek(m, kIOSeekEnd, 0) & 0xFFFF) == 0 && (m->Tell(m, &size) & 0xFFFF) == 0;
  if (!sized || size == 0 || size > sizeof whole || size > *budget) {
    m->Seek(m, kIOSeekStart, 0);  // a larger member is drained from its start
    return;
  }
  *budget -= size;
  uint32_t got = 0, total = 0;
  m->Seek(m, kIOSeekStart, 0);
  uint32_t a = m->Read(m, whole, (uint32_t)size, &got) & 0xFFFF;
  m->Seek(m, kIOSeekStart, 0);
  uint32_t b = 0;
  while (total < size && !b) {
    uint32_t n = 0;
    b = m->Read(m, chunks + total, (uint32_t)std::min<uint64_t>(4096, size - total), &n) & 0xFFFF;
    total += n;
    if (n == 0) break;
  }
  if (a != b || (a == 0 && (got != total || memcmp(whole, chunks, got) != 0))) __builtin_trap();
  m->Seek(m, kIOSeekStart, 0);
}

void Exercise(HIOFILE m, uint64_t* budget) {
  CompareWholeAndChunks(m, budget);
  uint64_t n = Drain(m, *budget);
  *budget -= n < *budget ? n : *budget;
  if (n > 1) {
    m->Seek(m, kIOSeekStart, (int64_t)(n / 2));
    uint8_t b[64];
    uint32_t got;
    m->Read(m, b, sizeof b, &got);
    m->Seek(m, kIOSeekStart, 1);
    m->Read(m, b, sizeof b, &got);
  }
  char path[kIOMaxPath];
  m->GetInfo(m, kIOInfoMemberPath, path);
  IOByteRange r;
  m->GetInfo(m, kIOInfoByteRange, &r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HIOFILE src = nullptr;
  if (IOOpenMemory(&src, data, size, 0)) return 0;
  HIOFILE view = src;
  if (src->Open(src, &view, kIOTypeZipView, nullptr, 0) == 0) {
    uint32_t zero = 0;
    IOSetInfo(view, 39, 2, &zero);
    uint32_t count = 0;
    IOZipGetEntryCount(view, &count);
    uint64_t budget = kReadBudget;
    for (uint32_t i = 0; i < count && i < 2000; ++i) {
      IOSPECZIPNODEtag spec;
      memset(&spec, 0, sizeof spec);
      spec.archive = view;
      spec.index = i;
      HIOFILE m = nullptr;
      if (view->Open(view, &m, kIOTypeZipMember, &spec, 0) == 0) {
        Exercise(m, &budget);
        m->Close(m);
      }
      uint32_t length = 0;
      spec.index = kIOZipIndexByPath;
      if (IOZipGetEntryName(view, i, spec.path, sizeof spec.path, &length) != 0) continue;
      if (view->Open(view, &m, kIOTypeZipMember, &spec, 0) == 0) {
        Exercise(m, &budget);
        m->Close(m);
      }
      char* slash = strrchr(spec.path, '/');
      if (slash) {
        *slash = 0;
        if (IOOpen(&m, kIOTypeZipNode, &spec, 0) == 0) {
          Exercise(m, &budget);
          m->Close(m);
        }
      }
    }
    view->Close(view);
  }
  src->Close(src);
  return 0;
}
