/* zavut_crypto.h: the cryptographic primitives of the utility library (over
 * nettle), the key record that carries a key to them, the parameters of the
 * decrypting view and the password request. */
#ifndef ZAVUT_CRYPTO_H
#define ZAVUT_CRYPTO_H

#include <stddef.h>
#include <stdint.h>

#include "fut_types.h"
#include "zavut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Cipher codes of UTAESDecrypt and of the decrypting view. */
enum { kUTCipherAES128 = 26, kUTCipherAES192 = 27, kUTCipherAES256 = 28 };

/* Chaining modes of the key record: ECB (standard encryption), CBC, and CFB
 * with an 8-bit feedback window (what the agile format calls
 * ChainingModeCFB). */
enum { kUTChainECB = 0, kUTChainCBC = 1, kUTChainCFB = 3 };

/* O12DecryptKey: a key and, for the chained modes, its initialisation
 * vector. Neither buffer is owned by the record. 40 bytes. */
typedef struct O12DecryptKey {
  uint32_t size;            /* always 40 */
  uint32_t chaining;        /* kUTChainECB, kUTChainCBC or kUTChainCFB */
  uint8_t* key;             /* key bytes */
  uint32_t keyLength;       /* 16, 24 or 32 for AES; 16 for the RC4 base key */
  uint8_t* iv;              /* initialisation vector (chained modes only) */
  uint32_t ivLength;        /* 16 for AES */
} O12DecryptKey;

/* Parameters of the decrypting view (open type 19): AES-ECB over the bytes of
 * source, delivering plainSize bytes. The view copies the key at open. */
typedef struct O12DecryptViewSpec {
  HIOFILE source;           /* the encrypted bytes (a range view) */
  uint32_t reserved;        /* 0 */
  uint32_t cipher;          /* kUTCipherAES128/192/256 */
  uint32_t plainSize;       /* bytes of the plain package */
  uint8_t zero[8];          /* 0 */
  const O12DecryptKey* key; /* the key record; chaining must be ECB */
} O12DecryptViewSpec;

#ifdef __cplusplus
static_assert(sizeof(O12DecryptKey) == 40, "key record is 40 bytes");
static_assert(sizeof(O12DecryptViewSpec) == 40, "decrypting view parameters are 40 bytes");
#endif

/* Hash sizes in bytes. */
enum { kUTMD5Size = 16, kUTSHA1Size = 20, kUTSHA256Size = 32, kUTSHA384Size = 48,
       kUTSHA512Size = 64 };

/* Each hashes length bytes of in into out (the digest size of the function).
 * in and out may overlap. 0, or kFutBadArgument for a null pointer or a size
 * other than the ones named. */
ZAVUT_API uint32_t UTMD5(const void* in, uint32_t length, uint8_t* out);
ZAVUT_API uint32_t UTSHA1(const void* in, uint32_t length, uint8_t* out);
/* size 32: SHA-256. */
ZAVUT_API uint32_t UTSHA2(uint32_t size, const void* in, uint32_t length, uint8_t* out);
/* size 48: SHA-384; size 64: SHA-512. */
ZAVUT_API uint32_t UTSHA3(uint32_t size, const void* in, uint32_t length, uint8_t* out);

/* RC4 of length bytes of in into out (may be the same buffer) under a fresh
 * key schedule from key (1 to 256 bytes). */
ZAVUT_API uint32_t UTRC4(const uint8_t* key, uint32_t keyLength, const void* in, void* out,
                         uint32_t length);

/* AES decryption of inLength bytes of in into out (outLength bytes of room;
 * in and out may be the same buffer) under the key record: cipher 26, 27 or
 * 28 with a key of 16, 24 or 32 bytes. ECB and CBC take whole 16-byte
 * blocks, CFB any length; CBC and CFB start from the record's 16-byte
 * vector, which is not changed. 0, or kFutBadArgument. */
ZAVUT_API uint32_t UTAESDecrypt(uint32_t cipher, const O12DecryptKey* key, const void* in,
                                uint32_t inLength, void* out, uint32_t outLength);

/* Decodes length bytes of Base64 text (RFC 4648, padding as written) into
 * out; out may be in, the decoding is done in place then. *outLength gets
 * the decoded length. 0; kFutMalformed for text that is not Base64 or does
 * not end properly; kFutBadArgument when out has not room. */
ZAVUT_API uint32_t UTBase64Decode(const char* in, uint32_t length, uint8_t* out,
                                  uint32_t capacity, uint32_t* outLength);

/* The password request. kind 1 asks for a document password: the answer is
 * written into buffer (bufferBytes bytes, UTF-16, NUL-terminated). The two
 * values are the caller's, passed through unchanged. Answers 0 with a
 * password, kUTFileAccessCancelled when the user declined, another non-zero
 * status for any other failure; with no callback installed the request
 * fails with kFutUnsupported. */
#define kUTFileAccessCancelled 20u
typedef uint32_t (*UTFileAccessCallback)(void* context, uint32_t kind, void* value1,
                                         char16_t* buffer, uint32_t bufferBytes, void* value2);
ZAVUT_API uint32_t UTGetFileAccess(uint32_t kind, void* value1, char16_t* buffer,
                                   uint32_t bufferBytes, void* value2);
/* Installs the callback that answers UTGetFileAccess (NULL removes it);
 * context is handed to it unchanged. Process-wide: a filter installs it once. */
ZAVUT_API void UTSetFileAccessCallback(UTFileAccessCallback callback, void* context);

#ifdef __cplusplus
}
#endif

#endif /* ZAVUT_CRYPTO_H */
