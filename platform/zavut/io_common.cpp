// The operation table shared by every IO object, the open types every stream
// offers, and the free functions IOCreate, IOOpen and IOSetInfo.
#include <exception>

#include "io_hooks.h"
#include "io_internal.h"

namespace zavut {
namespace {

// Every operation runs inside this guard: no exception crosses the C ABI.
template <class F>
uint32_t Guard(HIOFILE h, F&& f) {
  if (!h) return kIOErrArgument;
  try {
    // The cast holds because ops is the first member of IoHandle, so both have the same address. h
    // must come from an IoStream: another object's table has no impl behind it.
    return f(reinterpret_cast<IoHandle*>(h)->impl);
  } catch (const std::bad_alloc&) {
    return kIOErrNoMemory;
  } catch (...) {
    return kIOErrInternal;
  }
}

uint32_t OpClose(HIOFILE h) {
  return Guard(h, [](IoStream* s) { return s->Close(); });
}
uint32_t OpRead(HIOFILE h, void* buffer, uint32_t count, uint32_t* got) {
  // Cleared before any check, so a refused call still reports 0 bytes. Streams also rely on it:
  // FileStream::Read adds to *got and loops while it is below count.
  if (got) *got = 0;
  uint32_t local = 0;
  if (!got) got = &local;
  // A null buffer is accepted when count is 0.
  if (count && !buffer) return kIOErrArgument;
  return Guard(h, [&](IoStream* s) { return s->Read(buffer, count, got); });
}
uint32_t OpWrite(HIOFILE h, const void* buffer, uint32_t count, uint32_t* got) {
  if (got) *got = 0;
  uint32_t local = 0;
  if (!got) got = &local;
  if (count && !buffer) return kIOErrArgument;
  return Guard(h, [&](IoStream* s) { return s->Write(buffer, count, got); });
}
uint32_t OpSeek(HIOFILE h, uint16_t origin, int64_t offset) {
  return Guard(h, [&](IoStream* s) { return s->Seek(origin, offset); });
}
uint32_t OpTell(HIOFILE h, uint64_t* position) {
  if (!position) return kIOErrArgument;
  return Guard(h, [&](IoStream* s) { return s->Tell(position); });
}
uint32_t OpGetInfo(HIOFILE h, uint32_t id, void* buffer) {
  if (!buffer) return kIOErrArgument;
  return Guard(h, [&](IoStream* s) { return s->GetInfo(id, buffer); });
}
uint32_t OpOpen(HIOFILE h, HIOFILE* inout, uint32_t type, void* params, uint32_t flags) {
  if (!inout) return kIOErrArgument;
  uint32_t st = Guard(h, [&](IoStream* s) { return s->Open(inout, type, params, flags); });
  // IoOpenChild leaves *inout alone when it fails, so the handle is cleared here, which also
  // covers a null h and an exception caught by Guard.
  if (FutStatusWord(st) != 0) *inout = nullptr;
  return st;
}

}  // namespace

IoStream::IoStream() {
  handle_.ops.Close = OpClose;
  handle_.ops.Read = OpRead;
  handle_.ops.Write = OpWrite;
  handle_.ops.Seek = OpSeek;
  handle_.ops.Tell = OpTell;
  handle_.ops.GetInfo = OpGetInfo;
  handle_.ops.Open = OpOpen;
  handle_.impl = this;
}

uint32_t IoStream::Close() {
  // The object is gone after this call; nothing may use it or its handle again.
  IoDelete(this);
  return 0;
}

uint32_t IoStream::Write(const void*, uint32_t, uint32_t* got) {
  *got = 0;
  return kIOErrReadOnly;
}

uint32_t IoStream::GetInfo(uint32_t, void*) { return kIOErrOpenType; }

uint32_t IoStream::Open(HIOFILE* inout, uint32_t type, void* params, uint32_t flags) {
  return IoOpenChild(handle(), inout, type, params, flags);
}

IoStream* IoFromHandle(HIOFILE h) {
  // The constructor puts OpClose in every IoStream's table, so that pointer serves as the mark of
  // an own object. h must still point at a readable operation table.
  if (!h || h->Close != OpClose) return nullptr;
  return reinterpret_cast<IoHandle*>(h)->impl;
}

void IoDelete(IoStream* s) {
  if (!s) return;
  // IoNew built the object with placement new on heap memory, so destruction and freeing are
  // separate steps. s must be the very address HeapAlloc returned.
  s->~IoStream();
  HeapFree(GetProcessHeap(), 0, s);
}

uint32_t IoOpenChild(HIOFILE self, HIOFILE* inout, uint32_t type, void* params, uint32_t flags) {
  HIOFILE out = nullptr;
  uint32_t st = kIOErrOpenType;
  switch (type) {
    case kIOTypeRange: {
      auto* spec = static_cast<const IORangeSpec*>(params);
      if (!spec) return kIOErrArgument;
      // IoOpenRange takes an exclusive end here, so spec->size acts as an end offset, not a
      // length: start 100 with size 150 covers 50 bytes.
      st = IoOpenRange(spec->source ? spec->source : self, spec->start, spec->size, &out);
      break;
    }
    case kIOTypeCompound: {
      auto* spec = static_cast<const IOCompoundSpec*>(params);
      if (!spec) return kIOErrArgument;
      // spec->name may fill its array without a terminator; the extra byte guarantees one.
      char name[sizeof(spec->name) + 1];
      for (size_t i = 0; i < sizeof(spec->name); ++i) name[i] = spec->name[i];
      name[sizeof(spec->name)] = 0;
      st = ZavCfbOpenStream(spec->storage ? spec->storage : self, name, flags, &out);
      break;
    }
    case kIOTypeDecrypt:
      st = ZavDecryptViewOpen(self, params, flags, &out);
      break;
    case kIOTypeZipView:
      st = ZipOpenView(self, &out);
      break;
    case kIOTypeZipMember:
    case kIOTypeZipNode:
      if (!params) return kIOErrArgument;
      st = ZipOpenMember(static_cast<const IOSPECZIPNODEtag*>(params), type == kIOTypeZipNode, &out);
      break;
    default:
      break;
  }
  // The new handle stays in out until success is known, so *inout is not written on failure.
  if (FutStatusWord(st) != 0) return st;
  *inout = out;
  return 0;
}

// On failure *result is untouched, so FileStream, which passes &pos_, keeps its position. A result
// past size is allowed.
uint32_t IoResolveSeek(uint16_t origin, int64_t offset, uint64_t current, uint64_t size,
                       uint64_t* result) {
  uint64_t base;
  switch (origin) {
    case kIOSeekStart: base = 0; break;
    case kIOSeekCurrent: base = current; break;
    case kIOSeekEnd: base = size; break;
    default: return kIOErrArgument;
  }
  // With base capped here, the subtraction from INT64_MAX below cannot wrap.
  if (base > (uint64_t)INT64_MAX) return kIOErrSeek;
  if (offset < 0) {
    // Offset -4 from the end of 10 bytes gives back 4 and position 6. INT64_MIN gives 2^63, which
    // exceeds every permitted base and is refused.
    uint64_t back = (uint64_t)(-(offset + 1)) + 1;  // |offset| without overflow
    if (back > base) return kIOErrSeek;
    *result = base - back;
  } else {
    if ((uint64_t)offset > (uint64_t)INT64_MAX - base) return kIOErrSeek;
    *result = base + (uint64_t)offset;
  }
  return 0;
}

// Moves the source's position and does not restore it. A stream that ends early still returns 0,
// so callers must compare *got with count.
uint32_t IoReadAt(HIOFILE source, uint64_t offset, void* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  if (offset > (uint64_t)INT64_MAX) return kIOErrSeek;
  uint32_t st = source->Seek(source, kIOSeekStart, (int64_t)offset);
  if (FutStatusWord(st) != 0) return st;
  uint8_t* p = static_cast<uint8_t*>(buffer);
  while (*got < count) {
    uint32_t n = 0;
    st = source->Read(source, p + *got, count - *got, &n);
    // Keeps *got from passing count, whatever the source reports; otherwise count - *got would
    // wrap.
    if (n > count - *got) n = count - *got;
    *got += n;
    // Tested after the addition, so bytes delivered along with an error are still counted.
    if (FutStatusWord(st) != 0) return st;
    // Without this, a source at its end would keep the loop running forever.
    if (n == 0) break;
  }
  return 0;
}

// Leaves the source positioned at its end.
uint32_t IoSizeOf(HIOFILE source, uint64_t* size) {
  uint32_t st = source->Seek(source, kIOSeekEnd, 0);
  if (FutStatusWord(st) != 0) return st;
  return source->Tell(source, size);
}

}  // namespace zavut

using namespace zavut;

// Default threshold above which a temporary stream moves to a file.
static constexpr uint64_t kTempSpillThreshold = 32ull << 20;

FUT_EXTERN_C ZAVUT_API uint32_t IOCreate(HIOFILE* out, uint32_t type, const char* name,
                                         uint32_t flags) {
  if (!out) return kIOErrArgument;
  *out = nullptr;
  if (type != kIOTypeTemp) return kIOErrOpenType;
  (void)name;  // a label only: temporary files are never named after it
  return IoCreateTemp(out, flags, kTempSpillThreshold);
}

FUT_EXTERN_C ZAVUT_API uint32_t IOOpen(HIOFILE* out, uint32_t type, void* params, uint32_t flags) {
  if (!out) return kIOErrArgument;
  *out = nullptr;
  if (type != kIOTypeZipNode && type != kIOTypeZipMember) return kIOErrOpenType;
  if (!params) return kIOErrArgument;
  // No handle exists yet, so this call cannot go through Guard and repeats its mapping of
  // exceptions to status codes.
  try {
    return ZipOpenMember(static_cast<const IOSPECZIPNODEtag*>(params), type == kIOTypeZipNode, out);
  } catch (const std::bad_alloc&) {
    return kIOErrNoMemory;
  } catch (...) {
    return kIOErrInternal;
  }
}

// Id 39 (value 2 is what the package layer sends to a fresh ZIP view) is an
// archive option this reader needs no setting for; it is accepted and
// ignored. Other ids are not offered.
FUT_EXTERN_C ZAVUT_API uint32_t IOSetInfo(HIOFILE object, uint32_t id, uint32_t value, void* data) {
  (void)value;
  (void)data;
  // object is only tested for null, never dereferenced.
  if (!object) return kIOErrArgument;
  if (id == kIOTypeZipView) return 0;
  return kIOErrOpenType;
}
