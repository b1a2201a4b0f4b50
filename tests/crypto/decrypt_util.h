// decrypt_util.h: running O12InitDecryption over a compound file held in
// memory and reading back the plain package.
#ifndef ZAV_TESTS_CRYPTO_DECRYPT_UTIL_H
#define ZAV_TESTS_CRYPTO_DECRYPT_UTIL_H

#include <string>

#include "encryptor.h"
#include "o12decrypt.h"
#include "zavut_io.h"

namespace cryptofix {

inline uint32_t ReadAll(HIOFILE s, Bytes* out) {
  out->clear();
  uint8_t buf[8192];
  for (;;) {
    uint32_t got = 0;
    uint32_t st = s->Read(s, buf, sizeof buf, &got);
    if ((st & 0xFFFF) != 0) return st;
    if (got == 0) return 0;
    out->insert(out->end(), buf, buf + got);
  }
}

struct DecryptResult {
  uint32_t status = 0;
  uint32_t readStatus = 0;
  bool standard = false;  // package and range streams were handed out
  Bytes plain;
};

// Decrypts file with password (null: none given); request values passed on.
inline DecryptResult Decrypt(const Bytes& file, const std::u16string* password,
                             void* r1 = nullptr, void* r2 = nullptr) {
  DecryptResult r;
  HIOFILE f = nullptr;
  if (IOOpenMemory(&f, file.data(), file.size(), 0) != 0) {
    r.status = 0xFFFFFFFF;
    return r;
  }
  HIOFILE pkg = reinterpret_cast<HIOFILE>(1), range = pkg, plain = pkg;
  r.status = O12InitDecryption(f, password ? password->data() : nullptr,
                               password ? uint32_t(password->size()) : 0, r1, r2, &pkg, &range,
                               &plain);
  if (r.status == 0) {
    r.standard = pkg != nullptr && range != nullptr;
    r.readStatus = ReadAll(plain, &r.plain);
    O12DeInitDecryption(&pkg, &range, &plain);
  } else if (pkg || range || plain) {
    r.status = 0xEEEEEEEE;  // outputs must be null on failure
  }
  f->Close(f);
  return r;
}

}  // namespace cryptofix

#endif
