// The test-only encryptor: the inverse of each scheme, over nettle.
#include "encryptor.h"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/cfb.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <cstring>
#include <stdexcept>

namespace cryptofix {
namespace {

// Builds password-encrypted packages from plain bytes in three schemes, returning a description
// stream and a package stream that EncryptedFile wraps into one compound file. Each scheme hashes
// salt and password into keys, encrypts a verifier with its hash so a password can be checked, and
// prefixes the package with the plain length. The agile scheme encrypts the package under a
// separate key, itself wrapped by a password-derived key; the standard and RC4 schemes derive the
// package key from the password. Salts, verifiers and the agile package key come from Pseudo, so
// equal arguments give equal output.
Bytes HashBytes(int alg, const Bytes& in) {
  Bytes out;
  switch (alg) {
    case 3: { md5_ctx c; md5_init(&c); md5_update(&c, in.size(), in.data()); out.resize(16); md5_digest(&c, 16, out.data()); break; }
    case 4: { sha1_ctx c; sha1_init(&c); sha1_update(&c, in.size(), in.data()); out.resize(20); sha1_digest(&c, 20, out.data()); break; }
    case 5: { sha256_ctx c; sha256_init(&c); sha256_update(&c, in.size(), in.data()); out.resize(32); sha256_digest(&c, 32, out.data()); break; }
    // SHA-384 runs on the SHA-512 context; only the initial state and the digest length differ.
    case 6: { sha512_ctx c; sha384_init(&c); sha384_update(&c, in.size(), in.data()); out.resize(48); sha384_digest(&c, 48, out.data()); break; }
    case 7: { sha512_ctx c; sha512_init(&c); sha512_update(&c, in.size(), in.data()); out.resize(64); sha512_digest(&c, 64, out.data()); break; }
    default: throw std::runtime_error("hash");
  }
  return out;
}

// The index is not checked, so alg must be at most 7. AgileEncrypt calls HashBytes with the same
// number first, which throws for ids outside 3 to 7.
const char* HashName(int alg) {
  static const char* names[] = {"", "", "", "MD5", "SHA1", "SHA256", "SHA384", "SHA512"};
  return names[alg];
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Writes UTF-16 code units low byte first whatever the host's byte order, and adds no terminator;
// u"p" becomes 70 00.
Bytes PasswordBytes(const std::u16string& p) {
  Bytes b;
  for (char16_t c : p) {
    b.push_back(c & 0xFF);
    b.push_back(c >> 8);
  }
  return b;
}

// A 20-byte SHA-1 digest cut to a 16-byte key loses 4 bytes; stretched to a 32-byte key it gains
// 12 bytes of 0x36.
Bytes CutOrPad(Bytes b, size_t n) {
  b.resize(n, 0x36);
  return b;
}

// Rounds up to a multiple of m, which must not be zero: with m 16, 20 bytes become 32, while 16
// and 0 stay as they are.
Bytes PadTo(Bytes b, size_t m, uint8_t fill = 0) {
  b.resize((b.size() + m - 1) / m * m, fill);
  return b;
}

// AES encryption: ECB (no iv), CBC, or CFB-8.
Bytes AesEncrypt(const Bytes& key, const Bytes& iv, bool cfb, const Bytes& in) {
  Bytes out(in.size());
  aes256_ctx c256;
  aes192_ctx c192;
  aes128_ctx c128;
  void* ctx;
  nettle_cipher_func* f;
  // The key length alone picks the cipher. Anything other than 32 or 24 bytes is taken as AES-128,
  // so the key must then hold at least 16 bytes.
  if (key.size() == 32) { aes256_set_encrypt_key(&c256, key.data()); ctx = &c256; f = (nettle_cipher_func*)aes256_encrypt; }
  else if (key.size() == 24) { aes192_set_encrypt_key(&c192, key.data()); ctx = &c192; f = (nettle_cipher_func*)aes192_encrypt; }
  else { aes128_set_encrypt_key(&c128, key.data()); ctx = &c128; f = (nettle_cipher_func*)aes128_encrypt; }
  if (in.empty()) return out;
  if (iv.empty()) {
    // ECB and CBC need whole 16-byte blocks, so callers pad first; CFB-8 takes any length.
    f(ctx, in.size(), out.data(), in.data());
  } else {
    // nettle advances the vector as it encrypts, so a copy is used and one iv can serve several
    // calls.
    Bytes v = iv;
    if (cfb)
      cfb8_encrypt(ctx, f, 16, v.data(), in.size(), out.data(), in.data());
    else
      cbc_encrypt(ctx, f, 16, v.data(), in.size(), out.data(), in.data());
  }
  return out;
}

Bytes StreamSize(uint64_t n) { return Cat(U32(uint32_t(n)), U32(uint32_t(n >> 32))); }

}  // namespace

// Overwrites four bytes in place, low byte first, without growing b; at + 4 must not exceed its
// size.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

Bytes Pseudo(size_t n, uint32_t seed) {
  Bytes b(n);
  // A 32-bit xorshift generator with wrapping arithmetic. The callers multiply their seed and add
  // a small offset (agile seed 1 gives 8 to 11, seed 2 gives 15 to 18), so salts and keys of
  // neighbouring seeds use different streams.
  uint32_t x = seed * 2654435761u + 12345;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b[i] = uint8_t(x);
  }
  return b;
}

std::string Base64(const Bytes& b) {
  std::string s(BASE64_ENCODE_RAW_LENGTH(b.size()), '\0');
  base64_encode_raw(reinterpret_cast<char*>(s.data()), b.size(), b.data());
  return s;
}

void Attrs::Set(const std::string& name, const std::string& value) {
  for (auto& [n, v] : items)
    if (n == name) {
      v = value;
      return;
    }
  items.push_back({name, value});
}
void Attrs::Erase(const std::string& name) {
  // The index steps back after an erase so that the element moved into the gap is examined too; at
  // index 0 it wraps and the loop's increment brings it back to 0.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].first == name) items.erase(items.begin() + i--);
}
// An absent attribute and one with an empty value both give an empty string.
std::string Attrs::Get(const std::string& name) const {
  for (auto& [n, v] : items)
    if (n == name) return v;
  return {};
}
// Each attribute starts with a space, so the result can follow an element name directly. Values
// are written unescaped.
std::string Attrs::Xml() const {
  std::string s;
  for (auto& [n, v] : items) s += " " + n + "=\"" + v + "\"";
  return s;
}

std::string AgileXml::Build() const {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
         "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\" "
         "xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">" +
         beforeKeyData + "<keyData" + keyData.Xml() +
         "/><dataIntegrity encryptedHmacKey=\"AAAA\" encryptedHmacValue=\"AAAA\"/>"
         "<keyEncryptors>" +
         beforePassword +
         "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
         "<p:encryptedKey" + encryptedKey.Xml() + "/>" + insidePassword + "</keyEncryptor>" +
         afterPassword + "</keyEncryptors></encryption>";
}

AgileResult AgileEncrypt(const Bytes& plain, const std::u16string& password,
                         const AgileOptions& o) {
  const uint32_t kb = o.keyBits / 8;
  // The two sizes may differ: with keyBits 256 and encryptorKeyBits 128, a 32-byte package key is
  // wrapped under 16-byte password keys.
  const uint32_t eb = (o.encryptorKeyBits ? o.encryptorKeyBits : o.keyBits) / 8;
  Bytes keySalt = Pseudo(16, o.seed * 7 + 1);
  Bytes encSalt = Pseudo(16, o.seed * 7 + 2);
  Bytes packageKey = Pseudo(kb, o.seed * 7 + 3);
  Bytes verifier = Pseudo(16, o.seed * 7 + 4);
  int hs = int(HashBytes(o.hash, {}).size());

  Bytes h = HashBytes(o.hash, Cat(encSalt, PasswordBytes(password)));
  // The round number goes in front of the previous hash as four little-endian bytes, so the rounds
  // cannot be reordered. A spinCount of 0 leaves the salted password hash as it is.
  for (uint32_t i = 0; i < o.spinCount; ++i) h = HashBytes(o.hash, Cat(U32(i), h));
  // One spun hash yields three keys, told apart by the block constant appended: k1 for the
  // verifier, k2 for its hash, k3 for the package key.
  auto derive = [&](const Bytes& block) { return CutOrPad(HashBytes(o.hash, Cat(h, block)), eb); };
  Bytes k1 = derive({0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79});
  Bytes k2 = derive({0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e});
  Bytes k3 = derive({0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6});
  Bytes iv = CutOrPad(encSalt, 16);

  AgileResult r;
  auto common = [&](Attrs& a, uint32_t bits) {
    a.Set("saltSize", "16");
    a.Set("blockSize", "16");
    a.Set("keyBits", std::to_string(bits));
    a.Set("hashSize", std::to_string(hs));
    a.Set("cipherAlgorithm", "AES");
    a.Set("cipherChaining", o.cfb ? "ChainingModeCFB" : "ChainingModeCBC");
    a.Set("hashAlgorithm", HashName(o.hash));
  };
  common(r.xml.keyData, o.keyBits);
  r.xml.keyData.Set("saltValue", Base64(keySalt));
  common(r.xml.encryptedKey, eb * 8);
  r.xml.encryptedKey.Set("spinCount", std::to_string(o.spinCount));
  r.xml.encryptedKey.Set("saltValue", Base64(encSalt));
  r.xml.encryptedKey.Set("encryptedVerifierHashInput",
                         Base64(AesEncrypt(k1, iv, o.cfb, PadTo(verifier, 16))));
  // The filler is not zero, so only the first hashSize bytes of the decrypted value match the
  // hash: SHA-1 has 20 of 32. The package key below is filled likewise, a 24-byte key by 8 bytes.
  r.xml.encryptedKey.Set(
      "encryptedVerifierHashValue",
      Base64(AesEncrypt(k2, iv, o.cfb, PadTo(HashBytes(o.hash, verifier), 16, 0xA5))));
  r.xml.encryptedKey.Set("encryptedKeyValue",
                         Base64(AesEncrypt(k3, iv, o.cfb, PadTo(packageKey, 16, 0x5A))));
  if (o.certificateEncryptor)
    r.xml.beforePassword =
        "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">"
        "<c:encryptedKey encryptedKeyValue=\"AAAA\" x509Certificate=\"AAAA\" certVerifier=\"AAAA\"/>"
        "</keyEncryptor>";

  r.package = StreamSize(plain.size());
  // Each 4096-byte segment is encrypted on its own, with a vector hashed from keySalt and the
  // segment number. For 5000 plain bytes the second segment has 904, padded to 912 in CBC, so the
  // package is 8 + 4096 + 912 = 5016 bytes; CFB leaves 904.
  for (size_t at = 0, s = 0; at < plain.size(); at += 4096, ++s) {
    Bytes seg(plain.begin() + at, plain.begin() + std::min(plain.size(), at + 4096));
    Bytes v = CutOrPad(HashBytes(o.hash, Cat(keySalt, U32(uint32_t(s)))), 16);
    Bytes c = AesEncrypt(packageKey, v, o.cfb, o.cfb ? seg : PadTo(seg, 16));
    r.package.insert(r.package.end(), c.begin(), c.end());
  }
  return r;
}

// The XML follows the two 32-bit words with no length or terminator, so it runs to the end of the
// stream.
Bytes AgileInfo(const std::string& xml, uint32_t reserved) {
  Bytes b = Cat(U32(0x00040004), U32(reserved));
  b.insert(b.end(), xml.begin(), xml.end());
  return b;
}

StandardResult StandardEncrypt(const Bytes& plain, const std::u16string& password,
                               const StandardOptions& o) {
  Bytes salt = Pseudo(16, o.seed * 5 + 1);
  Bytes verifier = Pseudo(16, o.seed * 5 + 2);
  Bytes h = HashBytes(4, Cat(salt, PasswordBytes(password)));
  // This round count is fixed and, unlike the agile spinCount, is not written into the
  // description.
  for (uint32_t i = 0; i < 50000; ++i) h = HashBytes(4, Cat(U32(i), h));
  h = HashBytes(4, Cat(h, U32(0)));
  Bytes x1(64, 0x36), x2(64, 0x5C);
  for (int i = 0; i < 20; ++i) {
    x1[i] ^= h[i];
    x2[i] ^= h[i];
  }
  // The two digests give 40 bytes of key material. A 128-bit key uses only the first digest; a
  // 256-bit key takes all 20 bytes of it and 12 of the second.
  Bytes key = Cat(HashBytes(4, x1), HashBytes(4, x2));
  key.resize(o.keyBits / 8);

  StandardResult r;
  Bytes header;
  uint32_t algId = o.keyBits == 128 ? 0x660E : o.keyBits == 192 ? 0x660F : 0x6610;
  std::u16string csp = u"Microsoft Enhanced RSA and AES Cryptographic Provider";
  Bytes cspBytes = PasswordBytes(csp);
  cspBytes.push_back(0);
  cspBytes.push_back(0);
  header = Cat(U32(0x24), U32(0));
  header = Cat(header, U32(algId));
  header = Cat(header, U32(0x8004));
  header = Cat(header, U32(o.keyBits));
  header = Cat(header, U32(0x18));
  header = Cat(Cat(header, U32(0)), U32(0));
  header = Cat(header, cspBytes);
  r.info = Cat(U32(o.version), U32(0x24));
  r.info = Cat(r.info, U32(uint32_t(header.size())));
  // Offsets are taken while info holds only its 12 leading bytes, so the header fields land at 12,
  // 20 and 28. The header is 32 bytes plus a 108-byte provider name, which puts the salt size at
  // 152 and the verifier hash size at 188.
  r.headerFlagsAt = r.info.size();
  r.algIdAt = r.info.size() + 8;
  r.keySizeAt = r.info.size() + 16;
  r.info = Cat(r.info, header);
  r.saltSizeAt = r.info.size();
  r.info = Cat(r.info, U32(16));
  r.info = Cat(r.info, salt);
  r.info = Cat(r.info, AesEncrypt(key, {}, false, verifier));
  r.verifierHashSizeAt = r.info.size();
  r.info = Cat(r.info, U32(20));
  r.info = Cat(r.info, AesEncrypt(key, {}, false, PadTo(HashBytes(4, verifier), 32)));

  // Extra padding lengthens only the ciphertext; the size in front stays that of plain. With pad
  // 4096, 100 bytes become 112, then 4096. The pad must be a nonzero multiple of 16.
  r.package = Cat(StreamSize(plain.size()), AesEncrypt(key, {}, false, PadTo(PadTo(plain, 16), o.pad)));
  return r;
}

RC4Result RC4Encrypt(const Bytes& plain, const std::u16string& password, uint32_t seed) {
  Bytes salt = Pseudo(16, seed * 3 + 1);
  Bytes verifier = Pseudo(16, seed * 3 + 2);
  Bytes h0 = HashBytes(3, PasswordBytes(password));
  Bytes mix;
  // Sixteen rounds of 5 hash bytes and the 16-byte salt make a 336-byte input.
  for (int i = 0; i < 16; ++i) {
    mix.insert(mix.end(), h0.begin(), h0.begin() + 5);
    mix = Cat(mix, salt);
  }
  Bytes h1 = HashBytes(3, mix);
  auto blockKey = [&](uint32_t b) {
    Bytes k(h1.begin(), h1.begin() + 5);
    return HashBytes(3, Cat(k, U32(b)));
  };
  auto rc4 = [](const Bytes& key, const Bytes& in) {
    arcfour_ctx c;
    arcfour_set_key(&c, key.size(), key.data());
    Bytes out(in.size());
    if (!in.empty()) arcfour_crypt(&c, in.size(), out.data(), in.data());
    return out;
  };
  RC4Result r;
  // Verifier and hash are encrypted in one call because the hash continues the keystream that the
  // verifier began.
  Bytes v = rc4(blockKey(0), Cat(verifier, HashBytes(3, verifier)));
  r.info = Cat(Cat(U32(0x00010001), salt), v);
  r.package = StreamSize(plain.size());
  // The cipher is rekeyed with the block number every 512 bytes, so a block can be decrypted
  // without those before it. RC4 needs no padding: 600 bytes give blocks of 512 and 88.
  for (size_t at = 0, b = 0; at < plain.size(); at += 512, ++b) {
    Bytes block(plain.begin() + at, plain.begin() + std::min(plain.size(), at + 512));
    Bytes c = rc4(blockKey(uint32_t(b)), block);
    r.package.insert(r.package.end(), c.begin(), c.end());
  }
  return r;
}

Bytes EncryptedFile(const Bytes& info, const Bytes& package, int sectorShift) {
  return BuildCompoundFile({{"EncryptionInfo", info}, {"EncryptedPackage", package}}, sectorShift);
}

}  // namespace cryptofix
