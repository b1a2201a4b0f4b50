// AES decryption (ECB, CBC, CFB-8) and RC4 of the utility library over
// nettle.
#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/cfb.h>
#include <string.h>

#include "zavut_crypto.h"

namespace {

constexpr uint32_t kBlock = AES_BLOCK_SIZE;

// Only the member matching the cipher is set up. All members share one address, so a pointer to
// the union serves as the context of whichever block function is chosen.
union AesSchedule {
  aes128_ctx a128;
  aes192_ctx a192;
  aes256_ctx a256;
};

// Sets up the schedule for decryption (ECB, CBC) or encryption (CFB runs
// the block cipher forwards) and answers the block function, or null when
// the cipher code and key length do not agree.
nettle_cipher_func* Schedule(AesSchedule* s, uint32_t cipher, const uint8_t* key,
                             uint32_t keyLength, bool forward) {
  // The key length is checked before the key is read, because each set-key function takes a fixed
  // number of bytes and is given no length.
  switch (cipher) {
    case kUTCipherAES128:
      if (keyLength != AES128_KEY_SIZE) return nullptr;
      if (forward) {
        nettle_aes128_set_encrypt_key(&s->a128, key);
        // The cast drops the typed context pointer for nettle's generic one, so the function must
        // only be called with the schedule set up beside it.
        return reinterpret_cast<nettle_cipher_func*>(nettle_aes128_encrypt);
      }
      nettle_aes128_set_decrypt_key(&s->a128, key);
      return reinterpret_cast<nettle_cipher_func*>(nettle_aes128_decrypt);
    case kUTCipherAES192:
      if (keyLength != AES192_KEY_SIZE) return nullptr;
      if (forward) {
        nettle_aes192_set_encrypt_key(&s->a192, key);
        return reinterpret_cast<nettle_cipher_func*>(nettle_aes192_encrypt);
      }
      nettle_aes192_set_decrypt_key(&s->a192, key);
      return reinterpret_cast<nettle_cipher_func*>(nettle_aes192_decrypt);
    case kUTCipherAES256:
      if (keyLength != AES256_KEY_SIZE) return nullptr;
      if (forward) {
        nettle_aes256_set_encrypt_key(&s->a256, key);
        return reinterpret_cast<nettle_cipher_func*>(nettle_aes256_encrypt);
      }
      nettle_aes256_set_decrypt_key(&s->a256, key);
      return reinterpret_cast<nettle_cipher_func*>(nettle_aes256_decrypt);
    default:
      return nullptr;
  }
}

}  // namespace

extern "C" {

uint32_t UTAESDecrypt(uint32_t cipher, const O12DecryptKey* key, const void* in,
                      uint32_t inLength, void* out, uint32_t outLength) {
  if (!key || !key->key || (!in && inLength) || (!out && inLength) || outLength < inLength)
    return kFutBadArgument;
  const uint32_t mode = key->chaining;
  if (mode != kUTChainECB && mode != kUTChainCBC && mode != kUTChainCFB) return kFutBadArgument;
  // ECB and CBC need whole blocks: 32 bytes pass, 20 do not. CFB-8 works a byte at a time and
  // takes any length. Padding is not removed, so the output is as long as the input.
  if (mode != kUTChainCFB && inLength % kBlock != 0) return kFutBadArgument;
  if (mode != kUTChainECB && (!key->iv || key->ivLength != kBlock)) return kFutBadArgument;
  // Empty input succeeds before the cipher code and key length are looked at.
  if (inLength == 0) return kFutOk;

  AesSchedule s;
  nettle_cipher_func* f = Schedule(&s, cipher, key->key, key->keyLength, mode == kUTChainCFB);
  if (!f) return kFutBadArgument;
  const auto* src = static_cast<const uint8_t*>(in);
  auto* dst = static_cast<uint8_t*>(out);
  uint8_t iv[kBlock];
  if (mode == kUTChainECB) {
    f(&s, inLength, dst, src);
  } else {
    // nettle updates the IV as it runs, so a copy keeps the caller's unchanged. Each call
    // therefore starts a new chain rather than continuing the last one.
    memcpy(iv, key->iv, kBlock);
    if (mode == kUTChainCBC)
      nettle_cbc_decrypt(&s, f, kBlock, iv, inLength, dst, src);
    else
      nettle_cfb8_decrypt(&s, f, kBlock, iv, inLength, dst, src);
    explicit_bzero(iv, sizeof iv);
  }
  // A plain memset of a dying local may be optimised away; explicit_bzero is not.
  explicit_bzero(&s, sizeof s);
  return kFutOk;
}

uint32_t UTRC4(const uint8_t* key, uint32_t keyLength, const void* in, void* out,
               uint32_t length) {
  if (!key || keyLength < ARCFOUR_MIN_KEY_SIZE || keyLength > ARCFOUR_MAX_KEY_SIZE ||
      (length && (!in || !out)))
    return kFutBadArgument;
  arcfour_ctx ctx;
  // The keystream restarts with every call, so data encrypted as one run must be passed in one
  // call.
  nettle_arcfour_set_key(&ctx, keyLength, key);
  if (length)
    nettle_arcfour_crypt(&ctx, length, static_cast<uint8_t*>(out),
                         static_cast<const uint8_t*>(in));
  explicit_bzero(&ctx, sizeof ctx);
  return kFutOk;
}

}  // extern "C"
