// encryptor.h: a test-only encryptor over nettle that makes encrypted
// packages (agile, standard and RC4 1.1) from plain bytes, so that every
// fixture of the decryption tests is built in code and can be varied.
#ifndef ZAV_TESTS_CRYPTO_ENCRYPTOR_H
#define ZAV_TESTS_CRYPTO_ENCRYPTOR_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cfb_writer.h"

namespace cryptofix {

// Attributes of an element in order; Set replaces or appends, Erase drops.
struct Attrs {
  std::vector<std::pair<std::string, std::string>> items;
  void Set(const std::string& name, const std::string& value);
  void Erase(const std::string& name);
  std::string Get(const std::string& name) const;
  std::string Xml() const;
};

// The agile description as elements with attributes: keyData and the
// password encryptor's encryptedKey carry the values, the texts around them
// can be changed to build malformed documents.
struct AgileXml {
  Attrs keyData;
  Attrs encryptedKey;
  std::string beforeKeyData;          // inside encryption, before keyData
  std::string beforePassword;         // inside keyEncryptors, before the password one
  std::string afterPassword;          // inside keyEncryptors, after it
  std::string insidePassword;         // inside keyEncryptor, after encryptedKey
  std::string Build() const;
};

struct AgileOptions {
  int hash = 7;                 // hashAlgorithm map id: 3 MD5 .. 7 SHA512
  uint32_t keyBits = 256;       // both key data and the encryptor
  uint32_t encryptorKeyBits = 0;  // 0: keyBits
  bool cfb = false;             // ChainingModeCFB instead of CBC
  uint32_t spinCount = 1000;
  uint32_t seed = 1;            // salts and the package key
  bool certificateEncryptor = true;  // a certificate encryptor before the password one
};

// Encrypts plain under password: the description (already filled, to be
// changed by callers) and the "EncryptedPackage" stream.
struct AgileResult {
  AgileXml xml;
  Bytes package;
};
AgileResult AgileEncrypt(const Bytes& plain, const std::u16string& password, const AgileOptions& o);
// The "EncryptionInfo" stream of an agile description (version 4.4,
// reserved 0x40).
Bytes AgileInfo(const std::string& xml, uint32_t reserved = 0x40);

struct StandardOptions {
  uint32_t keyBits = 128;
  uint32_t version = 0x00020003;  // 3.2; 0x00020004 for 4.2
  uint32_t seed = 1;
  uint32_t pad = 16;              // ciphertext padded to a multiple of this
};
struct StandardResult {
  Bytes info;
  Bytes package;
  size_t headerFlagsAt;  // offsets in info of fields tests change
  size_t algIdAt;
  size_t keySizeAt;
  size_t saltSizeAt;
  size_t verifierHashSizeAt;
};
StandardResult StandardEncrypt(const Bytes& plain, const std::u16string& password,
                               const StandardOptions& o);

struct RC4Result {
  Bytes info;
  Bytes package;
};
RC4Result RC4Encrypt(const Bytes& plain, const std::u16string& password, uint32_t seed = 1);

// The compound file of an encrypted package.
Bytes EncryptedFile(const Bytes& info, const Bytes& package, int sectorShift = 9);

// Deterministic filler bytes.
Bytes Pseudo(size_t n, uint32_t seed);
std::string Base64(const Bytes& b);
void Put32(Bytes& b, size_t at, uint32_t v);

}  // namespace cryptofix

#endif
