// Standard encryption (AES, key derived by SHA-1) and RC4 encryption: the
// password verifiers and the RC4 decryption of the package.
#include <nettle/memops.h>
#include <string.h>

#include "o12decrypt.h"
#include "fut_io.h"

using namespace o12decrypt;

namespace {

// Both password verifiers read salt and verifier from the info stream into a context, then hand
// PasswordLoop an attempt function that derives a key from a password and tests it against the
// verifier. The key material of the password that fits stays in the caller's O12DecryptKey, and a
// failed loop frees it. O12RC4VerifyPassword has to succeed before O12RC4DecryptPackage, which
// derives one RC4 key per 512-byte block from what the verifier left.
constexpr uint32_t kStdSpin = 50000;
constexpr uint32_t kStdSaltSize = 16;
constexpr uint32_t kStdVerifierHashSize = 20;
// Room for two SHA-1 digests of 20 bytes side by side; a key uses at most the first 32 bytes.
constexpr uint32_t kStdKeyBuffer = 40;
constexpr uint32_t kRC4Block = 512;
// Has to stay a multiple of kRC4Block, so that a block never straddles two batches.
constexpr uint32_t kRC4Batch = 128 * kRC4Block;

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

struct StdContext {
  uint8_t salt[kStdSaltSize];
  uint8_t verifier[16];
  uint8_t verifierHash[32];
  uint32_t cipher;
  uint32_t keyBytes;
  O12DecryptKey* key;  // key->key is the 40-byte key buffer
};

// A wrong password is not an error: the result is kFutOk with *right false. The caller must have
// allocated the 40-byte buffer, and each attempt overwrites it. `bytes` may not exceed
// kO12PasswordUnits * 2, the space left behind the salt.
uint32_t StdAttempt(void* context, const uint8_t* password, uint32_t bytes, bool* right) {
  auto* c = static_cast<StdContext*>(context);
  uint8_t in[kStdSaltSize + kO12PasswordUnits * 2];
  // Four bytes of round counter, then the running digest. Each round hashes all 24 bytes and puts
  // the new digest back at h + 4, ready for the next counter.
  uint8_t h[4 + 20];
  uint8_t pad[64];
  uint8_t plain[16 + 32];
  uint8_t check[20];
  memcpy(in, c->salt, kStdSaltSize);
  memcpy(in + kStdSaltSize, password, bytes);
  UTSHA1(in, kStdSaltSize + bytes, h + 4);
  for (uint32_t i = 0; i < kStdSpin; ++i) {
    PutU32(h, i);
    UTSHA1(h, sizeof h, h + 4);
  }
  // H ‖ block 0
  memmove(h, h + 4, 20);
  // The order is now reversed: digest first, then the number, unlike in the rounds above.
  PutU32(h + 20, 0);
  UTSHA1(h, sizeof h, h);
  // The digest is XORed into the first 20 bytes of a 64-byte pad and the other 44 keep the fill.
  // The 0x36 pad gives key bytes 0 to 19, the 0x5C pad bytes 20 to 39. AES-128 takes 16 bytes from
  // the first digest alone; AES-256 takes 12 more from the second.
  memset(pad, 0x36, sizeof pad);
  for (int i = 0; i < 20; ++i) pad[i] ^= h[i];
  UTSHA1(pad, sizeof pad, c->key->key);
  memset(pad, 0x5C, sizeof pad);
  for (int i = 0; i < 20; ++i) pad[i] ^= h[i];
  UTSHA1(pad, sizeof pad, c->key->key + 20);

  c->key->size = sizeof(O12DecryptKey);
  c->key->chaining = kUTChainECB;
  c->key->keyLength = c->keyBytes;
  uint32_t s = UTAESDecrypt(c->cipher, c->key, c->verifier, 16, plain, 16);
  if (s == 0) s = UTAESDecrypt(c->cipher, c->key, c->verifierHash, 32, plain + 16, 32);
  if (s == 0) {
    // The decrypted hash fills 32 bytes because AES works in 16-byte blocks; the last 12 are
    // padding and stay out of the comparison.
    UTSHA1(plain, 16, check);
    *right = nettle_memeql_sec(check, plain + 16, kStdVerifierHashSize) != 0;
  }
  Wipe(in, sizeof in);
  Wipe(h, sizeof h);
  Wipe(pad, sizeof pad);
  Wipe(plain, sizeof plain);
  Wipe(check, sizeof check);
  return s == 0 ? kFutOk : kFutMalformed;
}

struct RC4Context {
  uint8_t salt[16];
  uint8_t verifier[32];  // EncryptedVerifier ‖ EncryptedVerifierHash
  O12DecryptKey* key;
};

// Allocates the key buffer only on a match, so wrong passwords leave key->key null.
uint32_t RC4Attempt(void* context, const uint8_t* password, uint32_t bytes, bool* right) {
  auto* c = static_cast<RC4Context*>(context);
  uint8_t h0[16];
  uint8_t mix[16 * 21];
  uint8_t h1[16];
  uint8_t block[9];
  uint8_t blockKey[16];
  uint8_t plain[32];
  uint8_t check[16];
  UTMD5(password, bytes, h0);
  // Sixteen repeats of 5 digest bytes and the 16-byte salt, 16 * 21 = 336 bytes in all.
  for (int i = 0; i < 16; ++i) {
    memcpy(mix + 21 * i, h0, 5);
    memcpy(mix + 21 * i + 5, c->salt, 16);
  }
  UTMD5(mix, sizeof mix, h1);
  memcpy(block, h1, 5);
  PutU32(block + 5, 0);
  UTMD5(block, sizeof block, blockKey);
  // Verifier and hash go through one call because the RC4 keystream runs on from the first into
  // the second.
  UTRC4(blockKey, sizeof blockKey, c->verifier, plain, sizeof plain);
  UTMD5(plain, 16, check);
  *right = nettle_memeql_sec(check, plain + 16, 16) != 0;
  uint32_t s = kFutOk;
  if (*right) {
    uint8_t* base = AllocSecret(16);
    if (!base) {
      s = kFutNoMemoryStore;
      *right = false;
    } else {
      // Keeps the digest from before the block number is mixed in, not blockKey, which is good for
      // block 0 only.
      memcpy(base, h1, 16);
      c->key->size = sizeof(O12DecryptKey);
      c->key->chaining = 0;
      c->key->key = base;
      c->key->keyLength = 16;
    }
  }
  Wipe(h0, sizeof h0);
  Wipe(mix, sizeof mix);
  Wipe(h1, sizeof h1);
  Wipe(block, sizeof block);
  Wipe(blockKey, sizeof blockKey);
  Wipe(plain, sizeof plain);
  Wipe(check, sizeof check);
  return s;
}

}  // namespace

extern "C" {

uint32_t O12StdVerifyPassword(HIOFILE info, const char16_t* password, uint32_t passwordLength,
                              void* request1, void* request2, uint32_t* cipher,
                              O12DecryptKey* key) {
  if (!info || !cipher || !key) return kFutNullArgument;
  *cipher = 0;
  key->key = nullptr;
  uint32_t flagsCopy = 0, headerSize = 0;
  O12GetDword(&flagsCopy, info);
  O12GetDword(&headerSize, info);
  uint64_t position = 0;
  uint32_t s = info->Tell(info, &position);
  if (FutStatusWord(s) != 0) return s;
  // The size counts from the byte after its own field: with that byte at 12 and a size of 140, the
  // verifier data starts at 152.
  uint64_t headerEnd = position + headerSize;
  if (headerEnd > 0xFFFFFFFFu) return kFutMalformed;

  uint32_t flags = 0, sizeExtra = 0, algId = 0, algIdHash = 0, keySize = 0;
  O12GetDword(&flags, info);
  // Of bits 2 to 5, bits 2 and 5 must be set and bits 3 and 4 clear.
  if ((flags & 0x3C) != 0x24) return kFutUnsupported;
  O12GetDword(&sizeExtra, info);
  O12GetDword(&algId, info);
  uint32_t code;
  uint32_t bits;
  switch (algId) {
    case 0:
    case 0x660E: code = kUTCipherAES128; bits = 128; break;
    case 0x660F: code = kUTCipherAES192; bits = 192; break;
    case 0x6610: code = kUTCipherAES256; bits = 256; break;
    default: return kFutMalformed;
  }
  O12GetDword(&algIdHash, info);
  if (algIdHash != 0 && algIdHash != 0x8004) return kFutMalformed;
  O12GetDword(&keySize, info);
  // An algId of 0 counts as AES-128, so it passes only with a key size of 128.
  if (keySize != bits) return kFutMalformed;

  // Skips whatever header fields follow the key size.
  s = info->Seek(info, kIOSeekStart, static_cast<int64_t>(headerEnd));
  if (FutStatusWord(s) != 0) return s;
  StdContext c{};
  uint32_t saltSize = 0, verifierHashSize = 0;
  O12GetDword(&saltSize, info);
  if (saltSize != kStdSaltSize) return kFutMalformed;
  if ((s = ReadExact(info, c.salt, sizeof c.salt)) != 0) return s;
  if ((s = ReadExact(info, c.verifier, sizeof c.verifier)) != 0) return s;
  O12GetDword(&verifierHashSize, info);
  if (verifierHashSize != kStdVerifierHashSize) return kFutMalformed;
  if ((s = ReadExact(info, c.verifierHash, sizeof c.verifierHash)) != 0) return s;

  // Must precede the loop, since StdAttempt writes into this buffer. On success it passes to the
  // caller.
  key->key = AllocSecret(kStdKeyBuffer);
  if (!key->key) return kFutNoMemoryStore;
  c.cipher = code;
  c.keyBytes = keySize / 8;
  c.key = key;
  s = PasswordLoop(password, passwordLength, request1, request2, StdAttempt, &c);
  Wipe(&c, sizeof c);
  if (s != 0) {
    FreeSecret(key->key);
    key->key = nullptr;
    key->keyLength = 0;
    return s;
  }
  *cipher = code;
  return kFutOk;
}

uint32_t O12RC4VerifyPassword(HIOFILE info, const char16_t* password, uint32_t passwordLength,
                              void* request1, void* request2, O12DecryptKey* key) {
  if (!info || !key) return kFutNullArgument;
  key->key = nullptr;
  RC4Context c{};
  uint32_t s = ReadExact(info, c.salt, sizeof c.salt);
  if (s == 0) s = ReadExact(info, c.verifier, sizeof c.verifier);
  if (s != 0) return s;
  c.key = key;
  s = PasswordLoop(password, passwordLength, request1, request2, RC4Attempt, &c);
  Wipe(&c, sizeof c);
  if (s != 0) {
    FreeSecret(key->key);
    key->key = nullptr;
    key->keyLength = 0;
  }
  return s;
}

// Changes bytes 5 to 8 of key->key as it works, hence the minimum length of 9. A size of 0 yields
// an empty stream.
uint32_t O12RC4DecryptPackage(HIOFILE package, O12DecryptKey* key, HIOFILE* plain) {
  if (!plain) return kFutNullArgument;
  *plain = nullptr;
  if (!package || !key || !key->key || key->keyLength < 9) return kFutNullArgument;
  uint32_t size = 0;
  uint32_t s = ReadStreamSize(package, &size);
  if (s != 0) return s;
  uint8_t* in = AllocSecret(kRC4Batch);
  uint8_t* out = AllocSecret(kRC4Batch);
  HIOFILE stream = nullptr;
  if (!in || !out) s = kFutNoMemoryStore;
  if (s == 0) s = CreatePlainStream(&stream);
  // Blocks are read and written a batch at a time; each block has a fresh
  // RC4 key of its own.
  uint8_t blockKey[16];
  uint64_t written = 0;
  uint32_t block = 0;
  while (s == 0 && written < size) {
    uint32_t want = size - written < kRC4Batch ? static_cast<uint32_t>(size - written) : kRC4Batch;
    // For a size of 66536 the second batch wants 1000 bytes: 2 blocks, of 512 and 488 bytes.
    uint32_t blocks = (want + kRC4Block - 1) / kRC4Block;
    uint32_t got = 0;
    // Asks for whole blocks but accepts less if the wanted bytes arrived, so the last block's
    // padding may be absent.
    if (FutStatusWord(ReadFull(package, in, blocks * kRC4Block, &got)) != 0 || got < want) {
      s = kFutMalformed;
      break;
    }
    // `block` runs on across batches, since the keys depend on a block's position in the whole
    // package.
    for (uint32_t i = 0; i < blocks; ++i, ++block) {
      PutU32(key->key + 5, block);
      UTMD5(key->key, 9, blockKey);
      uint32_t n = i + 1 < blocks ? kRC4Block : want - i * kRC4Block;
      UTRC4(blockKey, sizeof blockKey, in + i * kRC4Block, out + i * kRC4Block, n);
    }
    uint32_t put = 0;
    uint32_t w = stream->Write(stream, out, want, &put);
    if (FutStatusWord(w) != 0 || put != want) s = kFutTempStream;
    written += want;
  }
  Wipe(blockKey, sizeof blockKey);
  // Rewinds, so that the caller reads the plain package from its start.
  if (s == 0 && FutStatusWord(stream->Seek(stream, kIOSeekStart, 0)) != 0) s = kFutTempStream;
  FreeSecret(in);
  FreeSecret(out);
  if (s != 0) {
    if (stream) stream->Close(stream);
    return s;
  }
  *plain = stream;
  return kFutOk;
}

}  // extern "C"
