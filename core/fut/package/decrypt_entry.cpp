// O12InitDecryption and O12DeInitDecryption: the entry of encrypted
// packages, the password loop the three schemes share, and the helpers of
// their package readers.
#include <string.h>

#include "heap.h"
#include "o12decrypt.h"
#include "fut_io.h"
#include "zavut_opt.h"

namespace o12decrypt {

// Uses explicit_bzero because a compiler may drop a plain memset on memory that is not read again.
void Wipe(void* p, size_t n) {
  if (p && n) explicit_bzero(p, n);
}

// Each secret block carries its size in front of it so that it can be wiped
// whole when it is freed.
uint8_t* AllocSecret(uint32_t size) {
  // The 16 bytes in front hold the size in their first half; the second half keeps the distance at
  // 16, so the block is aligned as well as the heap's own. The size is widened before the
  // addition, so it can't wrap.
  auto* raw = static_cast<uint64_t*>(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, static_cast<size_t>(size) + 16));
  if (!raw) return nullptr;
  raw[0] = size;
  return reinterpret_cast<uint8_t*>(raw + 2);
}

// Takes null or a pointer from AllocSecret and nothing else, since it steps back 16 bytes to find
// the size and the start of the heap block.
void FreeSecret(void* block) {
  if (!block) return;
  uint64_t* raw = static_cast<uint64_t*>(block) - 2;
  Wipe(block, raw[0]);
  HeapFree(GetProcessHeap(), 0, raw);
}

// Repeats short reads until count bytes are there or the stream gives none. An early end is not an
// error: the status is kFutOk and *got tells the caller how much came.
uint32_t ReadFull(HIOFILE stream, void* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (*got < count) {
    uint32_t n = 0;
    uint32_t s = stream->Read(stream, p + *got, count - *got, &n);
    if (FutStatusWord(s) != 0) return s;
    if (n == 0) break;
    if (n > count - *got) n = count - *got;
    *got += n;
  }
  return kFutOk;
}

uint32_t ReadExact(HIOFILE stream, void* buffer, uint32_t count) {
  uint32_t got = 0;
  uint32_t s = ReadFull(stream, buffer, count, &got);
  if (FutStatusWord(s) != 0) return s;
  return got == count ? kFutOk : kFutMalformed;
}

// Reads the 64-bit size, lowest byte first, from the start of the stream and leaves the position
// at byte 8, behind it.
uint32_t ReadStreamSize(HIOFILE package, uint32_t* size) {
  *size = 0;
  uint32_t s = package->Seek(package, kIOSeekStart, 0);
  if (FutStatusWord(s) != 0) return s;
  uint8_t b[8];
  s = ReadExact(package, b, sizeof b);
  if (s != 0) return s;
  // The top byte is widened to unsigned before the shift, as an int shifted by 24 could reach the
  // sign bit.
  uint32_t low = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  uint32_t high = b[4] | b[5] << 8 | b[6] << 16 | static_cast<uint32_t>(b[7]) << 24;
  // Sizes of 4 GiB and more are refused, since the callers count in 32 bits.
  if (high != 0) return kFutNoMemoryStore;
  *size = low;
  return kFutOk;
}

uint32_t CreatePlainStream(HIOFILE* out) {
  *out = nullptr;
  uint32_t flags = 7;
  if (const UTOptionSet* set = UTGetGlobalOptionSet()) {
    uint32_t value = 0;
    uint32_t size = sizeof value;
    if (UTGetOption(set, kUTOptDecryption, &value, &size) == 0 && size == sizeof value &&
        (value & kUTOptDecryptTempFlag))
      flags = 3;
  }
  HIOFILE stream = nullptr;
  uint32_t s = IOCreate(&stream, kIOTypeTemp, "o12", flags);
  if (FutStatusWord(s) != 0 || !stream) {
    if (stream) stream->Close(stream);
    return kFutTempStream;
  }
  *out = stream;
  return kFutOk;
}

// Tries the given password once and from then on asks through UTGetFileAccess, until an attempt is
// right, the request is refused or an attempt fails. Longer passwords are cut to
// kO12PasswordUnits.
uint32_t PasswordLoop(const char16_t* password, uint32_t passwordLength, void* request1,
                      void* request2, AttemptFn attempt, void* context) {
  char16_t units[kO12PasswordUnits];
  uint8_t bytes[kO12PasswordUnits * 2];
  bool first = true;
  for (;;) {
    Wipe(units, sizeof units);
    if (first && password && passwordLength) {
      uint32_t n = passwordLength < kO12PasswordUnits ? passwordLength : kO12PasswordUnits;
      memcpy(units, password, n * sizeof(char16_t));
    } else {
      uint32_t s = UTGetFileAccess(kO12PasswordRequestKind, request1, units, sizeof units,
                                   request2);
      if (FutStatusWord(s) != 0) {
        Wipe(units, sizeof units);
        // A cancelled request has its own status, so the caller can tell it from a request that
        // could not be answered.
        return FutStatusWord(s) == kUTFileAccessCancelled ? kFutPasswordCancelled
                                                          : kFutUnsupported;
      }
    }
    first = false;
    uint32_t n = 0;
    // The count limits the loop because a password that fills the buffer has no terminator.
    while (n < kO12PasswordUnits && units[n] != 0) {
      // Low byte first, so 'A' becomes 41 00 on a machine of either byte order.
      bytes[2 * n] = static_cast<uint8_t>(units[n] & 0xFF);
      bytes[2 * n + 1] = static_cast<uint8_t>(units[n] >> 8);
      ++n;
    }
    bool right = false;
    uint32_t s = attempt(context, bytes, 2 * n, &right);
    // Wiped before the result is looked at, so that all ways out of the loop are covered.
    Wipe(units, sizeof units);
    Wipe(bytes, sizeof bytes);
    if (s != 0) return s;
    if (right) return kFutOk;
  }
}

}  // namespace o12decrypt

using namespace o12decrypt;

namespace {

void CloseStream(HIOFILE* h) {
  if (*h) {
    (*h)->Close(*h);
    *h = nullptr;
  }
}

uint32_t OpenCompoundStream(HIOFILE storage, const char* name, HIOFILE* out) {
  *out = nullptr;
  IOCompoundSpec spec{};
  spec.storage = storage;
  // The spec was zeroed and at most size - 1 characters are copied, so the name stays terminated.
  strncpy(spec.name, name, sizeof spec.name - 1);
  HIOFILE stream = nullptr;
  uint32_t s = storage->Open(storage, &stream, kIOTypeCompound, &spec, 1);
  if (FutStatusWord(s) != 0) {
    if (stream) stream->Close(stream);
    return s;
  }
  if (!stream) return kFutPkgOpenFailed;
  *out = stream;
  return kFutOk;
}

// Standard encryption: the plain stream is a decrypting view on a range view
// that starts behind StreamSize.
uint32_t OpenStandardView(HIOFILE package, uint32_t cipher, const O12DecryptKey* key,
                          HIOFILE* range, HIOFILE* plain) {
  uint32_t plainSize = 0;
  uint32_t s = ReadStreamSize(package, &plainSize);
  if (s != 0) return s;
  s = package->Seek(package, kIOSeekEnd, 0);
  if (FutStatusWord(s) != 0) return s;
  uint64_t total = 0;
  s = package->Tell(package, &total);
  if (FutStatusWord(s) != 0) return s;
  IORangeSpec rs{package, 8, total};
  // If a later step fails, the range stays open in *range, and O12InitDecryption closes it with
  // the rest.
  s = package->Open(package, range, kIOTypeRange, &rs, 1);
  if (FutStatusWord(s) != 0 || !*range) {
    if (*range) CloseStream(range);
    return FutStatusWord(s) != 0 ? s : static_cast<uint32_t>(kFutPkgOpenFailed);
  }
  O12DecryptViewSpec vs{};
  vs.source = *range;
  vs.cipher = cipher;
  vs.plainSize = plainSize;
  vs.key = key;
  s = (*range)->Open(*range, plain, kIOTypeDecrypt, &vs, 1);
  if (FutStatusWord(s) != 0 || !*plain) {
    if (*plain) CloseStream(plain);
    return FutStatusWord(s) != 0 ? s : static_cast<uint32_t>(kFutPkgOpenFailed);
  }
  return kFutOk;
}

}  // namespace

extern "C" {

uint32_t O12InitDecryption(HIOFILE storage, const char16_t* password, uint32_t passwordLength,
                           void* request1, void* request2, HIOFILE* package, HIOFILE* range,
                           HIOFILE* plain) {
  // Cleared ahead of the argument test, so the caller finds null in the outputs after a failure
  // too.
  if (package) *package = nullptr;
  if (range) *range = nullptr;
  if (plain) *plain = nullptr;
  if (!storage || !package || !range || !plain) return kFutNullArgument;

  HIOFILE info = nullptr;
  uint32_t s = OpenCompoundStream(storage, "EncryptionInfo", &info);
  if (s != 0) return s;

  O12DecryptKey key{};
  O12AgileParams agile{};
  uint32_t cipher = 0;
  HIOFILE pkg = nullptr, rng = nullptr, out = nullptr;
  uint32_t version = 0;
  s = info->Seek(info, kIOSeekStart, 0);
  if (FutStatusWord(s) == 0) {
    // The test above looks at the status word alone; s itself may still be non-zero and would stop
    // the steps below.
    s = 0;
    O12GetDword(&version, info);
    if (version == kO12VersionRC4) {
      s = O12RC4VerifyPassword(info, password, passwordLength, request1, request2, &key);
    } else if (version == kO12VersionStandard32 || version == kO12VersionStandard42) {
      s = O12StdVerifyPassword(info, password, passwordLength, request1, request2, &cipher,
                               &key);
    } else if (version == kO12VersionAgile) {
      uint32_t reserved = 0;
      O12GetDword(&reserved, info);
      s = reserved != kO12AgileReserved
              ? static_cast<uint32_t>(kFutMalformed)
              : O12AgileVerifyPassword(info, password, passwordLength, request1, request2,
                                       &agile, &key);
    } else {
      s = kFutUnsupported;
    }
  }

  if (s == 0) s = OpenCompoundStream(storage, "EncryptedPackage", &pkg);
  if (s == 0) {
    // RC4 and agile packages are decrypted completely into out, so the encrypted stream is closed
    // here and *package and *range come back null. The standard scheme reads on demand and keeps
    // all three open.
    if (version == kO12VersionRC4 || version == kO12VersionAgile) {
      s = version == kO12VersionRC4 ? O12RC4DecryptPackage(pkg, &key, &out)
                                    : O12AgileDecryptPackage(pkg, &agile.keyData, &key, &out);
      CloseStream(&pkg);
    } else {
      s = OpenStandardView(pkg, cipher, &key, &rng, &out);
    }
  }
  if (s != 0) {
    // The plain view reads through the range and the range through the package, so they are closed
    // in that order.
    CloseStream(&out);
    CloseStream(&rng);
    CloseStream(&pkg);
  }

  // The keys are released after success as well; agile has to last until here because keyData is
  // used to decrypt the package.
  FreeSecret(key.key);
  FreeSecret(key.iv);
  Wipe(&key, sizeof key);
  O12FreeAgileParams(&agile);
  CloseStream(&info);
  if (s != 0) return s;
  *package = pkg;
  *range = rng;
  *plain = out;
  return kFutOk;
}

// Closes the dependent streams first and sets the handles to null, so a second call does nothing.
// The answer is the status of closing the package, or 0 if there was none.
uint32_t O12DeInitDecryption(HIOFILE* package, HIOFILE* range, HIOFILE* plain) {
  if (plain) CloseStream(plain);
  if (range) CloseStream(range);
  uint32_t s = 0;
  if (package && *package) {
    s = (*package)->Close(*package);
    *package = nullptr;
  }
  return s;
}

}  // extern "C"
