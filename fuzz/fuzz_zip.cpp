// ZIP reader harness: open the view over the input, list every entry, read
// every member (by index and by name), seek back inside it, and open the
// folder of each member as interleaved pieces.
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

void Exercise(HIOFILE m, uint64_t* budget) {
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
