// libFuzzer harness over O12InitDecryption: the input is an EncryptionInfo
// stream and an EncryptedPackage stream (a 16-bit little-endian length of
// the first, then both), put into a compound file. The password "pw" is
// given; the password request refuses, so each input makes one attempt.
#include <cstdint>
#include <cstring>
#include <string>

#include "crypto/cfb_writer.cpp"
#include "o12decrypt.h"
#include "zavut_crypto.h"

namespace {

uint32_t Refuse(void*, uint32_t, void*, char16_t*, uint32_t, void*) { return 20; }

// Spin counts of the agile description cost time, not coverage: inputs
// asking for more than this many rounds are passed over.
constexpr uint64_t kMaxSpin = 20000;

bool SpinTooHigh(const uint8_t* p, size_t n) {
  static const char kKey[] = "spinCount=\"";
  const size_t k = sizeof kKey - 1;
  for (size_t i = 0; i + k <= n; ++i) {
    if (memcmp(p + i, kKey, k) != 0) continue;
    uint64_t v = 0;
    size_t j = i + k;
    if (j < n && p[j] == '-') return true;
    for (; j < n && p[j] >= '0' && p[j] <= '9'; ++j) {
      v = v * 10 + (p[j] - '0');
      if (v > kMaxSpin) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t infoLength = data[0] | data[1] << 8;
  if (infoLength > size - 2) infoLength = size - 2;
  const uint8_t* info = data + 2;
  if (SpinTooHigh(info, infoLength)) return 0;
  cryptofix::Bytes file = cryptofix::BuildCompoundFile(
      {{"EncryptionInfo", cryptofix::Bytes(info, info + infoLength)},
       {"EncryptedPackage", cryptofix::Bytes(info + infoLength, data + size)}});
  UTSetFileAccessCallback(Refuse, nullptr);
  HIOFILE f = nullptr;
  if (IOOpenMemory(&f, file.data(), file.size(), 0) != 0) return 0;
  static const char16_t kPw[] = u"pw";
  HIOFILE pkg, range, plain;
  if (O12InitDecryption(f, kPw, 2, nullptr, nullptr, &pkg, &range, &plain) == 0) {
    uint8_t buf[4096];
    uint32_t got = 0;
    while (plain->Read(plain, buf, sizeof buf, &got) == 0 && got > 0) {
    }
    plain->Seek(plain, 0, 1000);
    plain->Read(plain, buf, 100, &got);
    O12DeInitDecryption(&pkg, &range, &plain);
  }
  f->Close(f);
  return 0;
}
