// Base64 decoding of the utility library over nettle, in place when asked.
#include <nettle/base64.h>
#include <string.h>

#include "zavut_crypto.h"

extern "C" uint32_t UTBase64Decode(const char* in, uint32_t length, uint8_t* out,
                                   uint32_t capacity, uint32_t* outLength) {
  if (!outLength || (length && (!in || !out))) return kFutBadArgument;
  *outLength = 0;
  // The text goes through a small copy a chunk at a time: decoded bytes never
  // outrun the text consumed (3 bytes per 4 characters), so writing them to
  // out cannot overwrite text not yet read when out is in.
  constexpr uint32_t kChunk = 256;
  char text[kChunk];
  uint8_t bytes[BASE64_DECODE_LENGTH(kChunk)];
  base64_decode_ctx ctx;
  nettle_base64_decode_init(&ctx);
  uint32_t written = 0;
  for (uint32_t done = 0; done < length;) {
    uint32_t n = length - done < kChunk ? length - done : kChunk;
    memcpy(text, in + done, n);
    done += n;
    size_t got = sizeof bytes;
    if (!nettle_base64_decode_update(&ctx, &got, bytes, n, text)) return kFutMalformed;
    if (got > capacity - written) return kFutBadArgument;
    memcpy(out + written, bytes, got);
    written += static_cast<uint32_t>(got);
  }
  if (!nettle_base64_decode_final(&ctx)) return kFutMalformed;
  *outLength = written;
  return kFutOk;
}
