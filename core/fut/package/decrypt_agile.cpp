// Agile encryption: the XML description of the parameters, their checks,
// the password verification through the password key encryptor and the
// decryption of the package in 4096-byte segments.
#include <nettle/memops.h>
#include <string.h>

#include <initializer_list>

#include "fut_base.h"
#include "o12decrypt.h"
#include "fut_io.h"
#include "o12tagstack.h"

using namespace o12decrypt;

namespace {

// Namespaces and tag groups of the description.
constexpr uint32_t kAgileNsId = 0x1E0000, kAgileGroup = 0x180000;
constexpr uint32_t kPasswordNsId = 0x1F0000, kPasswordGroup = 0x190000;
constexpr char kAgileUri[] = "http://schemas.microsoft.com/office/2006/encryption";
// Serves twice: as the namespace of the tag map that holds encryptedKey, and as the text the uri
// attribute of a keyEncryptor must equal to be taken as the password encryptor.
constexpr char kPasswordUri[] = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

enum { kTagDataIntegrity = 1, kTagEncryption = 2, kTagKeyData = 3, kTagKeyEncryptor = 4,
       kTagKeyEncryptors = 5 };
// The id 1 is also that of kTagDataIntegrity, so an id says nothing without its group; IsTag
// compares both.
enum { kTagEncryptedKey = 1 };

const UTXMLMAPENTRY kAgileTags[] = {
    {kTagDataIntegrity, "dataIntegrity"}, {kTagEncryption, "encryption"},
    {kTagKeyData, "keyData"},             {kTagKeyEncryptor, "keyEncryptor"},
    {kTagKeyEncryptors, "keyEncryptors"},
};
const UTXMLMAPENTRY kPasswordTags[] = {{kTagEncryptedKey, "encryptedKey"}};

const UTXMLMAPENTRY kCipherMap[] = {
    {1, "3DES"}, {2, "3DES_112"}, {3, "AES"}, {4, "DES"}, {5, "DESX"}, {6, "RC2"}, {7, "RC4"},
};
// A name outside these two rows leaves the chaining field 0, which O12CheckAgileParams refuses as
// malformed. An unknown cipher or hash name also becomes 0 but ends as kFutUnsupported.
const UTXMLMAPENTRY kChainingMap[] = {{1, "ChainingModeCBC"}, {3, "ChainingModeCFB"}};
// HashOf has functions for the ids 3 to 7. The other names are recognised here but are refused as
// unsupported by the checks.
const UTXMLMAPENTRY kHashMap[] = {
    {1, "MD2"},    {2, "MD4"},    {3, "MD5"},    {8, "RIPEMD-128"}, {9, "RIPEMD-160"},
    {4, "SHA1"},   {5, "SHA256"}, {6, "SHA384"}, {7, "SHA512"},     {10, "WHIRLPOOL"},
};

// The block keys of the three values of the password key encryptor.
const uint8_t kBlockVerifierInput[8] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
const uint8_t kBlockVerifierValue[8] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
const uint8_t kBlockKeyValue[8] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};

constexpr uint32_t kSegment = 4096;
// A whole number of segments (65536 bytes), so that a batch starts on a segment border and the
// running segment number stays in step with the data.
constexpr uint32_t kBatch = 16 * kSegment;
// The size of a SHA512 digest, the largest HashOf reports; the spin, derive, check and digest
// buffers are sized by it.
constexpr uint32_t kMaxHash = 64;
// The key bytes of AES-256. CipherCodeOf accepts no longer key, so a derived key fits its slot in
// AgileContext::keys.
constexpr uint32_t kMaxKey = 32;

template <size_t N>
constexpr uint16_t Rows(const UTXMLMAPENTRY (&)[N]) {
  return static_cast<uint16_t>(N);
}

bool IsTag(const O12TagRecord& t, uint32_t group, uint32_t id) {
  return t.group == group && t.id == id;
}

// Lowest byte first whatever the machine's byte order: 0x1234 is stored as 34 12 00 00. Both the
// spin counter and the segment number are hashed in this form.
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The hash of a hashAlgorithm id (3 to 7) and its size; null otherwise.
typedef uint32_t (*HashFn)(const void* in, uint32_t length, uint8_t* out);
// These three bind the digest size so that they share the HashFn signature with UTMD5 and UTSHA1;
// the bound number must agree with the *size that HashOf sets.
uint32_t Sha256(const void* in, uint32_t n, uint8_t* out) { return UTSHA2(32, in, n, out); }
uint32_t Sha384(const void* in, uint32_t n, uint8_t* out) { return UTSHA3(48, in, n, out); }
uint32_t Sha512(const void* in, uint32_t n, uint8_t* out) { return UTSHA3(64, in, n, out); }

// Doubles as the test for a supported hash: O12CheckAgileParams calls it for the null answer, and
// later callers rely on that check having passed.
HashFn HashOf(uint32_t algorithm, uint32_t* size) {
  switch (algorithm) {
    case kO12AgileHashMD5: *size = 16; return UTMD5;
    case kO12AgileHashSHA1: *size = 20; return UTSHA1;
    case kO12AgileHashSHA256: *size = 32; return Sha256;
    case kO12AgileHashSHA384: *size = 48; return Sha384;
    case kO12AgileHashSHA512: *size = 64; return Sha512;
    default: *size = 0; return nullptr;
  }
}

// Takes bytes, so it may be called only after O12CheckAgileParams has divided keyBits by 8. The
// answer 0 marks a key length without a cipher code.
uint32_t CipherCodeOf(uint32_t keyBytes) {
  switch (keyBytes) {
    case 16: return kUTCipherAES128;
    case 24: return kUTCipherAES192;
    case 32: return kUTCipherAES256;
    default: return 0;
  }
}

// out = the first n bytes of in (length inLength), padded with 0x36.
void CutOrPad(uint8_t* out, uint32_t n, const uint8_t* in, uint32_t inLength) {
  // A 20-byte SHA1 digest for a 32-byte key is copied whole and followed by 12 bytes of 0x36; a
  // 64-byte SHA512 digest is cut to its first 32 bytes. The two buffers must not overlap.
  uint32_t k = inLength < n ? inLength : n;
  memcpy(out, in, k);
  memset(out + k, 0x36, n - k);
}

// An attribute with a non-empty value: its text and units (NUL not counted).
bool Attribute(UTXMLREADER* reader, uint32_t group, const char* name, const char16_t** value,
               uint32_t* units) {
  const char16_t* v = nullptr;
  uint32_t length = 0;
  // The length counts the terminator, so a length of 1 is an empty value and is treated like a
  // missing attribute.
  if (UTXMLGetAttribute(reader, group, name, &v, &length) != 0 || !v || length < 2 || v[0] == 0)
    return false;
  *value = v;
  *units = length - 1;
  return true;
}

// An exact, case-sensitive match. The cast to unsigned char keeps a byte above 0x7F from being
// sign-extended before it is compared with a UTF-16 unit.
bool TextEquals(const char16_t* a, uint32_t units, const char* b) {
  size_t n = strlen(b);
  if (units != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != static_cast<unsigned char>(b[i])) return false;
  return true;
}

// Copies the attribute's text as 8-bit (units that are not ASCII become
// '?', which no Base64 decoder accepts).
uint32_t CopyText(UTXMLREADER* reader, uint32_t group, const char* name, uint8_t** text,
                  uint32_t* length) {
  const char16_t* v;
  uint32_t units;
  // A missing attribute is no error here: the field stays as it was, null after the caller's
  // memset, and O12CheckAgileParams refuses it later.
  if (!Attribute(reader, group, name, &v, &units)) return kFutOk;
  // The field must hold null or a block from AllocSecret, since a value it already has is released
  // before the new one is stored.
  FreeSecret(*text);
  *text = nullptr;
  *length = 0;
  uint8_t* copy = AllocSecret(units);
  if (!copy) return kFutNoMemoryStore;
  // Cutting a unit to 8 bits instead could turn it into a valid letter: U+0141 would become 0x41,
  // which is 'A'.
  for (uint32_t i = 0; i < units; ++i) copy[i] = v[i] < 0x80 ? static_cast<uint8_t>(v[i]) : '?';
  *text = copy;
  *length = units;
  return kFutOk;
}

// The attributes that keyData and encryptedKey share.
uint32_t ReadHalf(UTXMLREADER* reader, uint32_t group, O12AgileHalf* h) {
  struct Number {
    const char* name;
    uint32_t* field;
  } numbers[] = {{"saltSize", &h->saltSize},
                 {"blockSize", &h->blockSize},
                 {"keyBits", &h->keyBits},
                 {"hashSize", &h->hashSize},
                 {"spinCount", &h->spinCount}};
  const char16_t* v;
  uint32_t units;
  // An absent number keeps its zero, which the later range checks refuse for all of these but
  // spinCount. Negative text wraps: "-8" as keyBits becomes 0xFFFFFFF8, is divisible by 8, and is
  // then refused because CipherCodeOf has no such key length.
  for (const Number& n : numbers)
    if (Attribute(reader, group, n.name, &v, &units))
      *n.field = static_cast<uint32_t>(O12wstrtol(v, units));
  struct Named {
    const char* name;
    const UTXMLMAPENTRY* map;
    uint32_t rows;
    uint32_t* field;
  } named[] = {{"cipherAlgorithm", kCipherMap, Rows(kCipherMap), &h->cipher},
               {"cipherChaining", kChainingMap, Rows(kChainingMap), &h->chaining},
               {"hashAlgorithm", kHashMap, Rows(kHashMap), &h->hashAlgorithm}};
  // An absent name leaves the field alone, while a name that is present but not in the map sets it
  // to 0.
  for (const Named& n : named) {
    if (!Attribute(reader, group, n.name, &v, &units)) continue;
    uint64_t id = 0;
    *n.field = UTXMLFindStringInMap(v, n.map, n.rows, &id) == 0 ? static_cast<uint32_t>(id) : 0;
  }
  return CopyText(reader, group, "saltValue", &h->salt, &h->saltLength);
}

// Reads one tag, passing over text; answers 0 with a tag or the reader's
// status.
uint32_t NextTag(UTXMLREADER* reader, O12TagRecord* tag) {
  // A status other than text or tag goes back through the parse loops to O12ParseEncryptionXml,
  // which turns it into kFutMalformed unless it reports lack of memory.
  for (;;) {
    uint32_t s = UTXMLReadNextTag(reader, tag, nullptr);
    if (s == kFutXmlText) continue;
    if (s == 0 || s == kFutXmlTag) return kFutOk;
    return s;
  }
}

// The children of keyEncryptors, entered on its pushed start tag.
uint32_t ParseKeyEncryptors(UTXMLREADER* reader, O12AgileHalf* encryptor, O12TagStack* stack,
                            bool* havePassword) {
  O12TagRecord t;
  for (;;) {
    uint32_t s = NextTag(reader, &t);
    if (s != 0) return s;
    if (t.flags & kO12TagEnd) {
      if ((s = O12TagStackPop(&t, stack)) != 0) return s;
      if (IsTag(t, kAgileGroup, kTagKeyEncryptors)) return kFutOk;
      continue;
    }
    // A start tag is pushed before it is looked at, because O12SkipTag and O12ParseKeyEncryptor go
    // on from the element on top of the stack.
    if ((s = O12TagStackPush(&t, stack)) != 0) return s;
    // The loop returns at the first end tag of keyEncryptors, so a nested element of that name
    // would end it too early.
    if (IsTag(t, kAgileGroup, kTagKeyEncryptors)) return kFutMalformed;
    if (IsTag(t, kAgileGroup, kTagKeyEncryptor)) {
      const char16_t* uri;
      uint32_t units;
      // Encryptors with another uri are skipped rather than refused, so a package that can also be
      // opened by other means still opens with its password.
      if (Attribute(reader, kAgileGroup, "uri", &uri, &units) &&
          TextEquals(uri, units, kPasswordUri)) {
        // A second password encryptor would write its attributes over those of the first. The flag
        // belongs to ParseDocument, so the rule holds across several keyEncryptors elements too.
        if (*havePassword) return kFutMalformed;
        *havePassword = true;
        // This call reads up to and including the end tag of keyEncryptor, so no O12SkipTag
        // follows it.
        s = O12ParseKeyEncryptor(reader, encryptor, stack);
      } else {
        s = O12SkipTag(reader, stack);
      }
    } else {
      s = O12SkipTag(reader, stack);
    }
    if (s != 0) return s;
  }
}

// Returns at the end tag of encryption without asking whether keyData or a password encryptor was
// seen; their absence shows up as null or zero fields in O12CheckAgileParams.
uint32_t ParseDocument(UTXMLREADER* reader, O12AgileParams* params, O12TagStack* stack) {
  bool haveRoot = false, haveKeyData = false, havePassword = false;
  O12TagRecord t;
  for (;;) {
    uint32_t s = NextTag(reader, &t);
    if (s != 0) return s;
    if (t.flags & kO12TagEnd) {
      if ((s = O12TagStackPop(&t, stack)) != 0) return s;
      if (IsTag(t, kAgileGroup, kTagEncryption)) return kFutOk;
      continue;
    }
    if ((s = O12TagStackPush(&t, stack)) != 0) return s;
    if (IsTag(t, kAgileGroup, kTagEncryption)) {
      if (haveRoot) return kFutMalformed;
      haveRoot = true;
      // The root is entered, not skipped, so its children arrive as the next tags of this same
      // loop.
      continue;
    }
    if (IsTag(t, kAgileGroup, kTagKeyData)) {
      if (haveKeyData) return kFutMalformed;
      haveKeyData = true;
      // The attributes belong to the tag the reader stands on, so they are read before O12SkipTag
      // moves it on.
      if ((s = ReadHalf(reader, kAgileGroup, &params->keyData)) != 0) return s;
      s = O12SkipTag(reader, stack);
    } else if (IsTag(t, kAgileGroup, kTagKeyEncryptors)) {
      s = ParseKeyEncryptors(reader, &params->encryptor, stack, &havePassword);
    } else {
      s = O12SkipTag(reader, stack);
    }
    if (s != 0) return s;
  }
}

// Decodes a value in place; its length becomes the decoded length.
bool Decode(uint8_t* text, uint32_t* length) {
  // Base64 shrinks its text, so the text's own length is room enough for the result: 24 characters
  // ending in two pad signs give 16 bytes. On failure *length keeps the text length.
  uint32_t n = 0;
  if (UTBase64Decode(reinterpret_cast<const char*>(text), *length, text, *length, &n) != 0)
    return false;
  *length = n;
  return true;
}

// The state of one O12AgileVerifyPassword call. The buffers are allocated once there, reused by
// AgileAttempt for each password tried, and freed when the loop ends; k and e are borrowed from
// the params.
struct AgileContext {
  const O12AgileHalf* k;
  const O12AgileHalf* e;
  // The encryptor's hash, which may differ from that of keyData; O12AgileDecryptPackage looks up
  // the latter itself.
  HashFn hash;
  uint32_t hashSize;
  uint8_t* input;    // salt ‖ password
  uint8_t* spin;     // i ‖ H (4 + kMaxHash)
  uint8_t* derive;   // H ‖ block key (kMaxHash + 8), then the hash
  uint8_t* keys;     // three derived keys of kMaxKey
  uint8_t* iv;       // the encryptor's vector (its block size)
  uint8_t* plain1;   // decrypted verifier hash input
  uint8_t* plain2;   // decrypted verifier hash value
  uint8_t* plain3;   // decrypted key value
  uint8_t* check;    // hash of the decrypted verifier hash input
  O12DecryptKey* key;
};

// Derives three keys from the password, decrypts the verifier pair with two of them, and on a
// match decrypts the package key with the third. A wrong password is no error: the answer is
// kFutOk with *right still false, and PasswordLoop then asks for another. A failure status ends
// that loop.
uint32_t AgileAttempt(void* context, const uint8_t* password, uint32_t bytes, bool* right) {
  auto* c = static_cast<AgileContext*>(context);
  const O12AgileHalf& e = *c->e;
  const uint32_t hs = c->hashSize;
  memcpy(c->input, e.salt, e.saltSize);
  // PasswordLoop passes at most kO12PasswordUnits * 2 bytes, which is the room reserved behind the
  // salt.
  memcpy(c->input + e.saltSize, password, bytes);
  // The digest lands 4 bytes into the buffer, so each round below needs just a new counter in
  // front of it and hashes counter and digest in one piece, writing the result over the old
  // digest.
  c->hash(c->input, e.saltSize + bytes, c->spin + 4);
  // With a spinCount of 0 the first digest is used as it is. The upper limit was checked against
  // kO12AgileMaxSpinCount, which bounds the work for one password.
  for (uint32_t i = 0; i < e.spinCount; ++i) {
    PutU32(c->spin, i);
    c->hash(c->spin, 4 + hs, c->spin + 4);
  }
  // The order fixes the slots in keys: verifier input at offset 0, verifier value at 32, key value
  // at 64. The decryption below picks them by these offsets.
  const uint8_t* blocks[3] = {kBlockVerifierInput, kBlockVerifierValue, kBlockKeyValue};
  for (int b = 0; b < 3; ++b) {
    // Copied afresh for each block key, because the hash below overwrites derive with its own
    // result.
    memcpy(c->derive, c->spin + 4, hs);
    memcpy(c->derive + hs, blocks[b], 8);
    c->hash(c->derive, hs + 8, c->derive);
    CutOrPad(c->keys + b * kMaxKey, e.keyBits, c->derive, hs);
  }
  // The three values share one vector, made from the salt itself and not from a hash. A salt of 8
  // bytes would be followed by 8 bytes of 0x36 to fill the 16-byte block.
  CutOrPad(c->iv, e.blockSize, e.salt, e.saltSize);

  O12DecryptKey k{};
  k.size = sizeof k;
  k.chaining = e.chaining;
  k.keyLength = e.keyBits;
  k.iv = c->iv;
  k.ivLength = e.blockSize;
  k.key = c->keys;
  uint32_t s = UTAESDecrypt(e.cipher, &k, e.verifierInput, e.verifierInputLength, c->plain1,
                            e.verifierInputLength);
  if (s == 0) {
    // Hashes saltSize bytes, not the whole decrypted value, which is filled up to whole blocks:
    // for a 20-byte salt the value has at least 32 bytes, and those past the first 20 do not
    // count.
    c->hash(c->plain1, e.saltSize, c->check);
    k.key = c->keys + kMaxKey;
    s = UTAESDecrypt(e.cipher, &k, e.verifierValue, e.verifierValueLength, c->plain2,
                     e.verifierValueLength);
  }
  // Compares in time that does not depend on where the bytes differ. Just hs bytes count: a
  // 20-byte SHA1 digest sits in a value of at least 32 bytes.
  if (s == 0) *right = nettle_memeql_sec(c->check, c->plain2, hs) != 0;
  if (s == 0 && *right) {
    k.key = c->keys + 2 * kMaxKey;
    s = UTAESDecrypt(e.cipher, &k, e.keyValue, e.keyValueLength, c->plain3, e.keyValueLength);
    if (s == 0) {
      // The length comes from keyData, not from the encryptor, since the two may use different key
      // sizes. The checks made sure that keyValue holds at least this many bytes.
      uint8_t* packageKey = AllocSecret(c->k->keyBits);
      if (!packageKey) {
        *right = false;
        s = kFutNoMemoryStore;
      } else {
        memcpy(packageKey, c->plain3, c->k->keyBits);
        c->key->size = sizeof(O12DecryptKey);
        // The block now belongs to *key. O12AgileVerifyPassword frees it if the loop fails;
        // otherwise O12InitDecryption frees it after the package has been opened.
        c->key->key = packageKey;
        c->key->keyLength = c->k->keyBits;
      }
    }
  }
  // Reached after a match, a mismatch and a failure alike, so no password, digest or derived key
  // stays in the shared buffers between two tries.
  Wipe(&k, sizeof k);
  Wipe(c->input, e.saltSize + bytes);
  Wipe(c->spin, 4 + kMaxHash);
  Wipe(c->derive, kMaxHash + 8);
  Wipe(c->keys, 3 * kMaxKey);
  Wipe(c->plain1, e.verifierInputLength);
  Wipe(c->plain2, e.verifierValueLength);
  Wipe(c->plain3, e.keyValueLength);
  Wipe(c->check, kMaxHash);
  // Lack of memory keeps its own status; a failed decryption of whatever kind is reported as
  // malformed.
  if (s == kFutNoMemoryStore) return s;
  return s == 0 ? kFutOk : kFutMalformed;
}

}  // namespace

extern "C" {

// Works on half-filled params, because FreeSecret accepts null. The final wipe sets the pointers
// to null, so a second call does nothing.
void O12FreeAgileParams(O12AgileParams* params) {
  if (!params) return;
  for (O12AgileHalf* h : {&params->keyData, &params->encryptor}) {
    FreeSecret(h->salt);
    FreeSecret(h->verifierInput);
    FreeSecret(h->verifierValue);
    FreeSecret(h->keyValue);
  }
  Wipe(params, sizeof *params);
}

// Must be called with the start tag of keyEncryptor already pushed, and returns once its end tag
// is popped. An element without encryptedKey still gives kFutOk; the missing values are caught by
// O12CheckAgileParams.
uint32_t O12ParseKeyEncryptor(UTXMLREADER* reader, O12AgileHalf* encryptor,
                              O12TagStack* stack) {
  if (!reader || !encryptor || !stack) return kFutNullArgument;
  bool haveKey = false;
  O12TagRecord t;
  for (;;) {
    uint32_t s = NextTag(reader, &t);
    if (s != 0) return s;
    if (t.flags & kO12TagEnd) {
      if ((s = O12TagStackPop(&t, stack)) != 0) return s;
      if (IsTag(t, kAgileGroup, kTagKeyEncryptor)) return kFutOk;
      continue;
    }
    if ((s = O12TagStackPush(&t, stack)) != 0) return s;
    if (IsTag(t, kAgileGroup, kTagKeyEncryptor)) return kFutMalformed;
    if (IsTag(t, kPasswordGroup, kTagEncryptedKey)) {
      // Attributes of a second encryptedKey would mix with those of the first, since absent ones
      // leave the fields unchanged.
      if (haveKey) return kFutMalformed;
      haveKey = true;
      s = ReadHalf(reader, kPasswordGroup, encryptor);
      if (s == 0)
        s = CopyText(reader, kPasswordGroup, "encryptedVerifierHashInput",
                     &encryptor->verifierInput, &encryptor->verifierInputLength);
      if (s == 0)
        s = CopyText(reader, kPasswordGroup, "encryptedVerifierHashValue",
                     &encryptor->verifierValue, &encryptor->verifierValueLength);
      if (s == 0)
        s = CopyText(reader, kPasswordGroup, "encryptedKeyValue", &encryptor->keyValue,
                     &encryptor->keyValueLength);
      if (s != 0) return s;
    }
    // Reached for encryptedKey as well as for unknown elements; in both cases the rest of the
    // element is passed over.
    if ((s = O12SkipTag(reader, stack)) != 0) return s;
  }
}

// The params must be zeroed beforehand, as absent attributes leave their fields untouched. After a
// failure they may hold some values, which the caller releases with O12FreeAgileParams.
uint32_t O12ParseEncryptionXml(O12AgileParams* params, HIOFILE stream) {
  if (!params || !stream) return kFutMalformed;
  UTXMLREADER reader;
  memset(&reader, 0, sizeof reader);
  if (UTXMLInit(&reader, stream) != 0) return kFutMalformed;
  uint32_t s = UTXMLAddTagMap(&reader, kAgileUri, kAgileNsId, kAgileGroup, kAgileTags,
                              Rows(kAgileTags));
  if (s == 0)
    s = UTXMLAddTagMap(&reader, kPasswordUri, kPasswordNsId, kPasswordGroup, kPasswordTags,
                       Rows(kPasswordTags));
  O12TagStack stack;
  memset(&stack, 0, sizeof stack);
  O12TagStackReset(&stack);
  if (s == 0) s = ParseDocument(&reader, params, &stack);
  // The stack is set up even when adding a tag map failed, so this clean-up is the same on both
  // paths.
  O12DestroyTagStack(&stack);
  UTXMLDeInit(&reader);
  if (s == 0 || s == kFutNoMemoryStore) return s;
  return kFutMalformed;
}

// Checks both halves and converts them in place: keyBits from bits to bytes, cipher from a name id
// to a code for UTAESDecrypt, and the texts from Base64 to bytes. It must run exactly once, as a
// second pass would divide again (256, 32, 4). The order of the tests decides which status a
// description with several errors gets.
uint32_t O12CheckAgileParams(O12AgileHalf* k, O12AgileHalf* e) {
  if (!k || !e) return kFutMalformed;
  // 1. presence and the ranges of the sizes
  if (!k->chaining || !k->salt || !e->chaining || !e->salt || !e->verifierInput ||
      !e->verifierValue || !e->keyValue)
    return kFutMalformed;
  for (const O12AgileHalf* h : {k, e}) {
    if (h->saltSize < 1 || h->saltSize > 65536) return kFutMalformed;
    if (h->blockSize % 2 != 0 || h->blockSize < 2 || h->blockSize > 4096) return kFutMalformed;
    // Being a multiple of 8 makes the division below exact, so 256 bits become 32 bytes.
    if (h->keyBits < 8 || h->keyBits % 8 != 0) return kFutMalformed;
  }
  // 2. key bits become key bytes
  k->keyBits /= 8;
  e->keyBits /= 8;
  // 3.
  for (const O12AgileHalf* h : {k, e}) {
    if (h->hashSize < 1 || h->hashSize > 65536) return kFutMalformed;
    if (h->spinCount > kO12AgileMaxSpinCount) return kFutMalformed;
  }
  // 4. 5.
  if (k->cipher != kO12AgileCipherAES || e->cipher != kO12AgileCipherAES) return kFutUnsupported;
  uint32_t kHash = 0, eHash = 0;
  if (!HashOf(k->hashAlgorithm, &kHash) || !HashOf(e->hashAlgorithm, &eHash))
    return kFutUnsupported;
  // 6. - 10.
  if (k->hashSize != kHash) return kFutMalformed;
  // Noted rather than returned, so that the tests of keyData come first. If the key length of
  // keyData is bad as well, the note changes to kFutUnsupported, and a wrong block size there
  // still gives kFutMalformed ahead of either.
  uint32_t noted = e->hashSize != eHash ? kFutMalformed : 0;
  k->cipher = CipherCodeOf(k->keyBits);
  if (!k->cipher) noted = kFutUnsupported;
  if (k->blockSize != 16) return kFutMalformed;
  if (noted) return noted;
  // 11. - 13.
  e->cipher = CipherCodeOf(e->keyBits);
  if (e->blockSize != 16) return kFutMalformed;
  if (!e->cipher) return kFutUnsupported;
  // 14. the values
  if (!Decode(k->salt, &k->saltLength) || k->saltLength != k->saltSize) return kFutMalformed;
  if (!Decode(e->salt, &e->saltLength) || e->saltLength != e->saltSize) return kFutMalformed;
  // At least saltSize bytes, because AgileAttempt hashes that many of the decrypted value, and
  // whole blocks, as it decrypts the full length.
  if (!Decode(e->verifierInput, &e->verifierInputLength) ||
      e->verifierInputLength < e->saltSize || e->verifierInputLength % e->blockSize != 0)
    return kFutMalformed;
  if (!Decode(e->verifierValue, &e->verifierValueLength) ||
      e->verifierValueLength < e->hashSize || e->verifierValueLength % e->blockSize != 0)
    return kFutMalformed;
  // Measured against the key length of keyData, whose key is wrapped in this value, but against
  // the block size of the encryptor that wrapped it.
  if (!Decode(e->keyValue, &e->keyValueLength) || e->keyValueLength < k->keyBits ||
      e->keyValueLength % e->blockSize != 0)
    return kFutMalformed;
  return kFutOk;
}

uint32_t O12AgileVerifyPassword(HIOFILE info, const char16_t* password, uint32_t passwordLength,
                                void* request1, void* request2, O12AgileParams* params,
                                O12DecryptKey* key) {
  if (!info || !params || !key) return kFutNullArgument;
  memset(params, 0, sizeof *params);
  // Cleared before the first return that can follow, so that the clean-up at the end frees nothing
  // but a key stored by AgileAttempt.
  key->key = nullptr;
  uint32_t s = info->Seek(info, kIOSeekEnd, 0);
  uint64_t size = 0;
  if (FutStatusWord(s) == 0) s = info->Tell(info, &size);
  if (FutStatusWord(s) != 0) return s;
  // The XML starts at byte 8, behind the two 32-bit words that O12InitDecryption reads as version
  // and reserved.
  IORangeSpec rs{info, 8, size};
  HIOFILE range = nullptr;
  s = info->Open(info, &range, kIOTypeRange, &rs, 1);
  if (FutStatusWord(s) != 0 || !range) {
    if (range) range->Close(range);
    return FutStatusWord(s) != 0 ? s : static_cast<uint32_t>(kFutPkgOpenFailed);
  }
  s = O12ParseEncryptionXml(params, range);
  // The params hold their own copies of the texts, so the view is not needed past the parse.
  range->Close(range);
  if (s != 0) return kFutMalformed;
  s = O12CheckAgileParams(&params->keyData, &params->encryptor);
  if (s != 0) return s;

  const O12AgileHalf& e = params->encryptor;
  AgileContext c{};
  c.k = &params->keyData;
  c.e = &e;
  c.hash = HashOf(e.hashAlgorithm, &c.hashSize);
  c.key = key;
  // Room for the salt and the longest password. With saltSize limited to 65536 by the checks, the
  // sum stays far from wrapping.
  c.input = AllocSecret(e.saltSize + kO12PasswordUnits * 2);
  c.spin = AllocSecret(4 + kMaxHash);
  c.derive = AllocSecret(kMaxHash + 8);
  c.keys = AllocSecret(3 * kMaxKey);
  c.iv = AllocSecret(e.blockSize);
  c.plain1 = AllocSecret(e.verifierInputLength);
  c.plain2 = AllocSecret(e.verifierValueLength);
  c.plain3 = AllocSecret(e.keyValueLength);
  c.check = AllocSecret(kMaxHash);
  // One test after all the allocations is enough, since FreeSecret below accepts the null ones.
  if (!c.input || !c.spin || !c.derive || !c.keys || !c.iv || !c.plain1 || !c.plain2 ||
      !c.plain3 || !c.check)
    s = kFutNoMemoryStore;
  if (s == 0) s = PasswordLoop(password, passwordLength, request1, request2, AgileAttempt, &c);
  for (uint8_t* p : {c.input, c.spin, c.derive, c.keys, c.iv, c.plain1, c.plain2, c.plain3,
                     c.check})
    FreeSecret(p);
  // Frees the key alone; the params stay filled for the caller to release, after success as well
  // as after failure.
  if (s != 0) {
    FreeSecret(key->key);
    key->key = nullptr;
    key->keyLength = 0;
  }
  return s;
}

// Expects k as O12CheckAgileParams leaves it and the key that AgileAttempt stored. On success the
// caller owns the plain stream; on failure *plain is null.
uint32_t O12AgileDecryptPackage(HIOFILE package, const O12AgileHalf* k, O12DecryptKey* key,
                                HIOFILE* plain) {
  if (!plain) return kFutNullArgument;
  *plain = nullptr;
  if (!package || !k || !key || !key->key || !k->salt) return kFutNullArgument;
  uint32_t hashSize = 0;
  HashFn hash = HashOf(k->hashAlgorithm, &hashSize);
  if (!hash || k->blockSize == 0 || k->blockSize > kSegment) return kFutMalformed;
  uint32_t size = 0;
  // Also leaves the stream at byte 8, where segment 0 begins.
  uint32_t s = ReadStreamSize(package, &size);
  if (s != 0) return s;

  uint8_t* in = AllocSecret(kBatch);
  uint8_t* out = AllocSecret(kBatch);
  // Holds the salt with room for the 4-byte segment number behind it; the salt is copied once and
  // the number replaced for each segment.
  uint8_t* vectorInput = AllocSecret(k->saltSize + 4);
  uint8_t* digest = AllocSecret(kMaxHash);
  // The vector stays in *key after the return, and O12InitDecryption frees it together with the
  // key.
  FreeSecret(key->iv);
  key->iv = AllocSecret(k->blockSize);
  HIOFILE stream = nullptr;
  if (!in || !out || !vectorInput || !digest || !key->iv) s = kFutNoMemoryStore;
  if (s == 0) {
    key->size = sizeof(O12DecryptKey);
    key->keyLength = k->keyBits;
    key->chaining = k->chaining;
    key->ivLength = k->blockSize;
    memcpy(vectorInput, k->salt, k->saltSize);
    s = CreatePlainStream(&stream);
  }
  // Segments are read, decrypted and written a batch at a time, which keeps
  // the calls into the streams few; each segment has its own vector.
  const bool whole = k->chaining != kUTChainCFB;
  uint64_t written = 0;
  uint32_t segment = 0;
  while (s == 0 && written < size) {
    // For a size of 70001 the first round takes 65536 bytes in 16 segments. The second wants 4465
    // bytes in 2 segments: last is 369, which CBC rounds up to 384, so need is 4096 + 384 = 4480.
    uint32_t want = size - written < kBatch ? static_cast<uint32_t>(size - written) : kBatch;
    uint32_t segments = (want + kSegment - 1) / kSegment;
    uint32_t last = want - (segments - 1) * kSegment;
    // CBC needs the whole last block of what it writes.
    uint32_t lastNeed = whole ? (last + 15) / 16 * 16 : last;
    uint32_t need = (segments - 1) * kSegment + lastNeed;
    uint32_t got = 0;
    // Asks for whole segments but accepts a shorter read as long as the needed bytes came, because
    // the stream may end right after the last block.
    if (FutStatusWord(ReadFull(package, in, segments * kSegment, &got)) != 0 || got < need) {
      s = kFutMalformed;
      break;
    }
    // The segment number is not reset between batches: the second batch starts at 16.
    for (uint32_t i = 0; i < segments && s == 0; ++i, ++segment) {
      // The vector is the hash of salt and segment number, cut or padded to the block size, so a
      // segment can be decrypted without the one before it.
      PutU32(vectorInput + k->saltSize, segment);
      hash(vectorInput, k->saltSize + 4, digest);
      CutOrPad(key->iv, k->blockSize, digest, hashSize);
      uint32_t n = i + 1 < segments ? kSegment : lastNeed;
      if (UTAESDecrypt(k->cipher, key, in + i * kSegment, n, out + i * kSegment, n) != 0)
        s = kFutMalformed;
    }
    if (s != 0) break;
    uint32_t put = 0;
    // Writes want bytes, not need, which drops the filling of the last block: 4465 of the 4480
    // bytes in the example above.
    uint32_t w = stream->Write(stream, out, want, &put);
    if (FutStatusWord(w) != 0 || put != want) s = kFutTempStream;
    written += want;
  }
  // Rewinds, so that the caller reads the plain package from its start.
  if (s == 0 && FutStatusWord(stream->Seek(stream, kIOSeekStart, 0)) != 0) s = kFutTempStream;
  FreeSecret(in);
  FreeSecret(out);
  FreeSecret(vectorInput);
  FreeSecret(digest);
  if (s != 0) {
    if (stream) stream->Close(stream);
    return s;
  }
  *plain = stream;
  return kFutOk;
}

}  // extern "C"
