// Fuzzes the compound-file reader: the bytes as a storage, every stream
// listed and read whole, the two streams of an encrypted package opened by
// name and read in small pieces with seeks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../platform/zavut/io_hooks.h"
#include "zavut_cfb.h"
#include "zavut_io.h"

namespace {

void Drain(HIOFILE s, uint32_t chunk) {
  std::vector<uint8_t> buf(chunk);
  for (int i = 0; i < 1 << 16; ++i) {
    uint32_t got = 0;
    if ((s->Read(s, buf.data(), chunk, &got) & 0xFFFF) != 0 || got == 0) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HIOFILE storage = nullptr;
  if ((IOOpenMemory(&storage, data, size, 0) & 0xFFFF) != 0) return 0;
  struct Ctx {
    HIOFILE storage;
    int streams;
  } ctx{storage, 0};
  IOCfbListStreams(
      storage,
      [](void* c, const IOCfbStreamInfo* info) -> uint32_t {
        Ctx* x = static_cast<Ctx*>(c);
        if (++x->streams > 2000) return 1;
        HIOFILE s = nullptr;
        if ((IOCfbOpenEntry(x->storage, info->entry, &s) & 0xFFFF) == 0) {
          Drain(s, 65536);
          s->Close(s);
        }
        return 0;
      },
      &ctx);
  for (const char* name : {"EncryptionInfo", "EncryptedPackage"}) {
    HIOFILE s = nullptr;
    if ((ZavCfbOpenStream(storage, name, 1, &s) & 0xFFFF) != 0) continue;
    s->Seek(s, kIOSeekEnd, -100);
    Drain(s, 7);
    s->Seek(s, kIOSeekStart, 3);
    Drain(s, 4093);
    s->Close(s);
  }
  storage->Close(storage);
  return 0;
}
