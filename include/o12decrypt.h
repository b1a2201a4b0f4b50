/* o12decrypt.h: decryption of encrypted Office packages. An encrypted
 * package is a compound file whose "EncryptionInfo" stream describes the
 * encryption (RC4 1.1, standard 3.2/4.2 or agile 4.4) and whose
 * "EncryptedPackage" stream holds the encrypted ZIP package.
 * O12InitDecryption verifies the password and hands back a stream that
 * reads as the plain package. */
#ifndef O12DECRYPT_H
#define O12DECRYPT_H

#include <stdint.h>

#include "fut_types.h"
#include "o12tagstack.h"
#include "zavut_crypto.h"
#include "zavut_io.h"
#include "zavut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses beyond the common numbering: none. The decryption answers 0;
 * kFutMalformed; kFutUnsupported (version, algorithm, or a password request
 * that failed); kFutPasswordCancelled (the request answered 20);
 * kFutTempStream; kFutNoMemoryStore (also a package of 4 GB or more); the
 * statuses of the IO objects. */

/* EncryptionInfo versions: major version in the low half. */
#define kO12VersionRC4 0x00010001u
#define kO12VersionStandard32 0x00020003u
#define kO12VersionStandard42 0x00020004u
#define kO12VersionAgile 0x00040004u
#define kO12AgileReserved 0x40u

/* The password request: kind and buffer size (256 UTF-16 units). */
#define kO12PasswordRequestKind 1u
#define kO12PasswordUnits 256u

/* One half of the agile parameters: the keyData element, or the
 * encryptedKey element of the password key encryptor. 80 bytes. */
typedef struct O12AgileHalf {
  uint32_t saltSize;
  uint32_t blockSize;
  uint32_t keyBits;        /* key bytes once checked */
  uint32_t hashSize;
  uint32_t cipher;         /* cipherAlgorithm map id; the cipher code once checked */
  uint32_t chaining;       /* cipherChaining map id: 1 CBC, 3 CFB */
  uint32_t hashAlgorithm;  /* hashAlgorithm map id */
  uint32_t spinCount;
  /* Lengths of the four values: the attribute text, the decoded bytes once
   * checked. */
  uint32_t saltLength;
  uint32_t verifierInputLength;
  uint32_t verifierValueLength;
  uint32_t keyValueLength;
  /* The values: attribute text as 8-bit, decoded in place once checked. */
  uint8_t* salt;
  uint8_t* verifierInput;
  uint8_t* verifierValue;
  uint8_t* keyValue;
} O12AgileHalf;

/* O12AgileParams: keyData, then the password key encryptor's encryptedKey. */
typedef struct O12AgileParams {
  O12AgileHalf keyData;
  O12AgileHalf encryptor;
} O12AgileParams;

#ifdef __cplusplus
static_assert(sizeof(O12AgileHalf) == 80, "agile parameter half is 80 bytes");
static_assert(sizeof(O12AgileParams) == 160, "agile parameters are 160 bytes");
#endif

/* Map ids of the agile description. */
enum { kO12AgileCipherAES = 3 };
enum { kO12AgileChainCBC = 1, kO12AgileChainCFB = 3 };
enum { kO12AgileHashMD5 = 3, kO12AgileHashSHA1 = 4, kO12AgileHashSHA256 = 5,
       kO12AgileHashSHA384 = 6, kO12AgileHashSHA512 = 7 };
#define kO12AgileMaxSpinCount 10000000u

/* storage: the compound file. password: UTF-16, length units (NULL or 0:
 * none given, ask at once). request1/request2: handed unchanged to every
 * password request. On success *plain reads as the plain package from
 * offset 0; for standard encryption *package and *range are the
 * "EncryptedPackage" stream and the range view under *plain, otherwise both
 * are NULL. On failure all three are NULL. */
FUT_EXPORT uint32_t O12InitDecryption(HIOFILE storage, const char16_t* password,
                                      uint32_t passwordLength, void* request1, void* request2,
                                      HIOFILE* package, HIOFILE* range, HIOFILE* plain);
/* Closes plain, range and package (each when set) in that order and clears
 * them; answers the status of closing package, or 0 when it was not set. */
FUT_EXPORT uint32_t O12DeInitDecryption(HIOFILE* package, HIOFILE* range, HIOFILE* plain);

/* Library-internal operations of the three schemes, called by
 * O12InitDecryption; hidden (reachable from the static library's tests). */

/* The scheme verifiers, entered with info just after the version field; on
 * success the key record holds the key (heap bytes the caller frees). */
uint32_t O12StdVerifyPassword(HIOFILE info, const char16_t* password,
                              uint32_t passwordLength, void* request1,
                              void* request2, uint32_t* cipher, O12DecryptKey* key);
uint32_t O12RC4VerifyPassword(HIOFILE info, const char16_t* password,
                              uint32_t passwordLength, void* request1,
                              void* request2, O12DecryptKey* key);
uint32_t O12AgileVerifyPassword(HIOFILE info, const char16_t* password,
                                uint32_t passwordLength, void* request1,
                                void* request2, O12AgileParams* params,
                                O12DecryptKey* key);

/* The package decrypters: the whole package into a new temporary stream,
 * positioned at 0. */
uint32_t O12RC4DecryptPackage(HIOFILE package, O12DecryptKey* key, HIOFILE* plain);
uint32_t O12AgileDecryptPackage(HIOFILE package, const O12AgileHalf* keyData,
                                O12DecryptKey* key, HIOFILE* plain);

/* The agile description: read (0, 13, or 9), the password key encryptor
 * entered on its pushed start tag, and the parameter checks (0, 9 or 11). */
uint32_t O12ParseEncryptionXml(O12AgileParams* params, HIOFILE stream);
uint32_t O12ParseKeyEncryptor(UTXMLREADER* reader, O12AgileHalf* encryptor,
                              O12TagStack* stack);
uint32_t O12CheckAgileParams(O12AgileHalf* keyData, O12AgileHalf* encryptor);
/* Wipes and frees the four values of both halves and zeroes the record. */
void O12FreeAgileParams(O12AgileParams* params);

#ifdef __cplusplus
}

/* Shared by the scheme readers; not exported. */
namespace o12decrypt {

/* One attempt of the password loop: the password as little-endian UTF-16
 * bytes. Answers 0 and sets *right, or a status that ends the loop. */
typedef uint32_t (*AttemptFn)(void* context, const uint8_t* password, uint32_t bytes, bool* right);

/* The password loop: the caller's password first (when given), then the
 * password request until an attempt is right or the request fails. */
uint32_t PasswordLoop(const char16_t* password, uint32_t passwordLength, void* request1,
                      void* request2, AttemptFn attempt, void* context);

/* Reads until count bytes arrived or the stream ended. */
uint32_t ReadFull(HIOFILE stream, void* buffer, uint32_t count, uint32_t* got);
/* Reads exactly count bytes: kFutMalformed when fewer arrived. */
uint32_t ReadExact(HIOFILE stream, void* buffer, uint32_t count);
/* StreamSize of an "EncryptedPackage" stream (read from offset 0): its low
 * word, kFutNoMemoryStore when the high word is set. */
uint32_t ReadStreamSize(HIOFILE package, uint32_t* size);
/* The temporary stream that receives a decrypted package. */
uint32_t CreatePlainStream(HIOFILE* out);
/* Zero-filled heap blocks for secrets, wiped whole when freed (NULL
 * allowed). */
uint8_t* AllocSecret(uint32_t size);
void FreeSecret(void* block);
void Wipe(void* p, size_t n);

}  // namespace o12decrypt
#endif

#endif /* O12DECRYPT_H */
