// Hash functions of the utility library over nettle.
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <string.h>

#include "zavut_crypto.h"

namespace {

// One whole hash: init, update, digest. The input is consumed before the
// digest is written, so in and out may overlap.
template <typename Ctx, void (*Init)(Ctx*), void (*Update)(Ctx*, size_t, const uint8_t*),
          void (*Digest)(Ctx*, size_t, uint8_t*)>
uint32_t Hash(const void* in, uint32_t length, uint8_t* out, size_t size) {
  if ((!in && length) || !out) return kFutBadArgument;
  Ctx ctx;
  Init(&ctx);
  if (length) Update(&ctx, length, static_cast<const uint8_t*>(in));
  Digest(&ctx, size, out);
  // The digest has reset the state; the last input block is all that is left.
  explicit_bzero(ctx.block, sizeof ctx.block);
  return kFutOk;
}

}  // namespace

extern "C" {

uint32_t UTMD5(const void* in, uint32_t length, uint8_t* out) {
  return Hash<md5_ctx, md5_init, md5_update, md5_digest>(in, length, out,
                                                                              MD5_DIGEST_SIZE);
}

uint32_t UTSHA1(const void* in, uint32_t length, uint8_t* out) {
  return Hash<sha1_ctx, sha1_init, sha1_update, sha1_digest>(
      in, length, out, SHA1_DIGEST_SIZE);
}

uint32_t UTSHA2(uint32_t size, const void* in, uint32_t length, uint8_t* out) {
  if (size != kUTSHA256Size) return kFutBadArgument;
  return Hash<sha256_ctx, sha256_init, sha256_update, sha256_digest>(
      in, length, out, SHA256_DIGEST_SIZE);
}

uint32_t UTSHA3(uint32_t size, const void* in, uint32_t length, uint8_t* out) {
  if (size == kUTSHA384Size)
    return Hash<sha384_ctx, sha384_init, sha384_update, sha384_digest>(
        in, length, out, SHA384_DIGEST_SIZE);
  if (size == kUTSHA512Size)
    return Hash<sha512_ctx, sha512_init, sha512_update, sha512_digest>(
        in, length, out, SHA512_DIGEST_SIZE);
  return kFutBadArgument;
}

}  // extern "C"
