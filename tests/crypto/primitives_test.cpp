// Known-answer tests of the crypto primitives, Base64, the password request
// and option sets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zavut_crypto.h"
#include "zavut_opt.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the hash, AES, RC4 and Base64 functions against published vectors, then the password
// callback and the option lookup. Expected values are written as hex text, turned into bytes by
// Hex and compared with what a call left in its buffer; other checks pin the status code returned
// for bad arguments. The callback and the option set are process-wide state, so the tests that
// install them also remove them before their locals go out of scope.
Bytes Hex(const std::string& h) {
  Bytes b;
  // Takes two digits at a time; an odd last digit is dropped and empty text gives no bytes.
  // std::stoul throws if a pair does not start with a hex digit.
  for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(uint8_t(std::stoul(h.substr(i, 2), nullptr, 16)));
  return b;
}

// The kinds 32, 48 and 64 are digest sizes in bytes, which RunHash hands on as the size argument;
// 1 and 2 are mere selectors.
struct HashCase {
  const char* name;
  int kind;  // 1 MD5, 2 SHA-1, 32, 48, 64
  std::string input;
  const char* digest;
};

// The caller must supply room for the whole digest. UTSHA3 is the entry for the 48- and 64-byte
// members of SHA-2, as the expected SHA-384 and SHA-512 digests show, not for the later SHA-3
// functions.
uint32_t RunHash(int kind, const std::string& in, uint8_t* out) {
  switch (kind) {
    case 1: return UTMD5(in.data(), uint32_t(in.size()), out);
    case 2: return UTSHA1(in.data(), uint32_t(in.size()), out);
    case 32: return UTSHA2(32, in.data(), uint32_t(in.size()), out);
    default: return UTSHA3(uint32_t(kind), in.data(), uint32_t(in.size()), out);
  }
}

// At 56 characters, the text plus the mandatory padding byte and 8-byte length exceeds one 64-byte
// block, so SHA-1 and SHA-256 must process a second one.
const std::string kTwoBlock = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

TEST(CryptoHash, KnownAnswers) {
  const HashCase cases[] = {
      // RFC 1321 appendix A.5
      {"md5 empty", 1, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"md5 a", 1, "a", "0cc175b9c0f1b6a831c399e269772661"},
      {"md5 abc", 1, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"md5 message digest", 1, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"md5 alphabet", 1, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"md5 digits", 1, std::string(80, '0').replace(0, 80, "12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
       "57edf4a22be3c955ac49da2e2107b67a"},
      // FIPS 180-4 examples
      {"sha1 abc", 2, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"sha1 two blocks", 2, kTwoBlock, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"sha256 abc", 32, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"sha256 two blocks", 32, kTwoBlock, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"sha384 abc", 48, "abc",
       "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
      {"sha512 abc", 64, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
  };
  for (const HashCase& c : cases) {
    Bytes want = Hex(c.digest);
    // The expected digest sets the buffer size: 32 hex digits for MD5 give 16 bytes, 128 for
    // SHA-512 give 64.
    Bytes got(want.size());
    ASSERT_EQ(RunHash(c.kind, c.input, got.data()), 0u) << c.name;
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST(CryptoHash, OverlappingOutputAndBadSizes) {
  // The key derivations hash a buffer into itself.
  uint8_t buf[64] = {'a', 'b', 'c'};
  // Only the first 3 bytes are input, but all 64 are overwritten, so the input must be consumed
  // before the digest is stored.
  ASSERT_EQ(UTSHA3(64, buf, 3, buf), 0u);
  EXPECT_EQ(Bytes(buf, buf + 64),
            Hex("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"));
  // Each function accepts only its own sizes: 20 is refused by UTSHA2, and 32, valid there, is
  // refused by UTSHA3. A null input is refused when its length is not zero.
  EXPECT_EQ(UTSHA2(20, buf, 3, buf), uint32_t(kFutBadArgument));
  EXPECT_EQ(UTSHA3(32, buf, 3, buf), uint32_t(kFutBadArgument));
  EXPECT_EQ(UTMD5(nullptr, 3, buf), uint32_t(kFutBadArgument));
}

// Apart from the name, the strings are hex. The cipher codes 26, 27 and 28 go with keys of 16, 24
// and 32 bytes, and an empty iv means that no vector is passed.
struct AesCase {
  const char* name;
  uint32_t cipher;
  uint32_t chaining;
  const char* key;
  const char* iv;
  const char* cipherText;
  const char* plainText;
};

TEST(CryptoAes, KnownAnswers) {
  const AesCase cases[] = {
      // FIPS-197 appendix C
      {"fips197 c.1", 26, kUTChainECB, "000102030405060708090a0b0c0d0e0f", "",
       "69c4e0d86a7b0430d8cdb78070b4c55a", "00112233445566778899aabbccddeeff"},
      {"fips197 c.2", 27, kUTChainECB, "000102030405060708090a0b0c0d0e0f1011121314151617", "",
       "dda97ca4864cdfe06eaf70a0ec0d7191", "00112233445566778899aabbccddeeff"},
      {"fips197 c.3", 28, kUTChainECB,
       "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
       "8ea2b7ca516745bfeafc49904b496089", "00112233445566778899aabbccddeeff"},
      // SP 800-38A F.2.2, F.2.4, F.2.6
      {"cbc aes128", 26, kUTChainCBC, "2b7e151628aed2a6abf7158809cf4f3c",
       "000102030405060708090a0b0c0d0e0f",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"},
      {"cbc aes192", 27, kUTChainCBC, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
       "000102030405060708090a0b0c0d0e0f",
       "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"},
      {"cbc aes256", 28, kUTChainCBC,
       "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "000102030405060708090a0b0c0d0e0f",
       "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710"},
      // SP 800-38A F.3.8, F.3.10, F.3.12 (CFB8)
      {"cfb8 aes128", 26, kUTChainCFB, "2b7e151628aed2a6abf7158809cf4f3c",
       "000102030405060708090a0b0c0d0e0f", "3b79424c9c0dd436bace9e0ed4586a4f32b9",
       "6bc1bee22e409f96e93d7e117393172aae2d"},
      {"cfb8 aes192", 27, kUTChainCFB, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
       "000102030405060708090a0b0c0d0e0f", "cda2521ef0a905ca44cd057cbf0d47a0678a",
       "6bc1bee22e409f96e93d7e117393172aae2d"},
      {"cfb8 aes256", 28, kUTChainCFB,
       "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "000102030405060708090a0b0c0d0e0f", "dc1f1a8520a64db55fcc8ac554844e889700",
       "6bc1bee22e409f96e93d7e117393172aae2d"},
  };
  for (const AesCase& c : cases) {
    Bytes key = Hex(c.key), iv = Hex(c.iv), in = Hex(c.cipherText), want = Hex(c.plainText);
    Bytes ivBefore = iv;
    // The record points into key and iv rather than holding their bytes, so both vectors must
    // outlive the two decryptions below and must not be resized.
    O12DecryptKey k{40, c.chaining, key.data(), uint32_t(key.size()), iv.empty() ? nullptr : iv.data(),
                    uint32_t(iv.size())};
    // Ciphertext and plain text have equal length in all these cases; the CFB8 ones are 18 bytes,
    // which is not a whole number of blocks.
    Bytes out(in.size());
    ASSERT_EQ(UTAESDecrypt(c.cipher, &k, in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size())), 0u) << c.name;
    EXPECT_EQ(out, want) << c.name;
    // The in-place call below uses the same record. Had the first call advanced the vector, the
    // second would start from the wrong value.
    EXPECT_EQ(iv, ivBefore) << c.name << ": the record's vector is not changed";
    // In place.
    ASSERT_EQ(UTAESDecrypt(c.cipher, &k, in.data(), uint32_t(in.size()), in.data(), uint32_t(in.size())), 0u);
    // This check comes last because decrypting in place destroys the ciphertext.
    EXPECT_EQ(in, want) << c.name << " in place";
  }
}

// Each row departs from a valid call in one respect, so a refusal can be traced to it. The first
// asks for cipher 27, which takes a 24-byte key, with 16 bytes; the last offers 16 bytes of room
// for 32 of output.
TEST(CryptoAes, RefusesWhatItCannotDecrypt) {
  Bytes key(16, 1), iv(16, 2), data(32, 3), out(32);
  struct Case {
    const char* name;
    uint32_t cipher, chaining, keyLength, ivLength, length, room;
  } cases[] = {
      {"key length not the cipher's", 27, kUTChainECB, 16, 0, 32, 32},
      {"unknown cipher code", 25, kUTChainECB, 16, 0, 32, 32},
      {"partial block in ECB", 26, kUTChainECB, 16, 0, 20, 32},
      {"partial block in CBC", 26, kUTChainCBC, 16, 16, 17, 32},
      {"CBC without a 16-byte vector", 26, kUTChainCBC, 16, 8, 32, 32},
      {"unknown chaining", 26, 2, 16, 16, 32, 32},
      {"output too small", 26, kUTChainECB, 16, 0, 32, 16},
  };
  for (const Case& c : cases) {
    O12DecryptKey k{40, c.chaining, key.data(), c.keyLength, iv.data(), c.ivLength};
    EXPECT_EQ(UTAESDecrypt(c.cipher, &k, data.data(), c.length, out.data(), c.room),
              uint32_t(kFutBadArgument)) << c.name;
  }
  // The same 17 bytes that CBC refuses above are accepted here, since CFB-8 works byte by byte and
  // has no block to fill.
  O12DecryptKey k{40, kUTChainCFB, key.data(), 16, iv.data(), 16};
  EXPECT_EQ(UTAESDecrypt(26, &k, data.data(), 17, out.data(), 32), 0u) << "CFB takes any length";
}

TEST(CryptoRc4, Rfc6229) {
  struct Case {
    const char* key;
    size_t offset;
    const char* stream;
  } cases[] = {
      {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
      {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
      {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
  };
  for (const auto& c : cases) {
    Bytes key = Hex(c.key), want = Hex(c.stream);
    // Encrypting zeros exposes the keystream itself, as RC4 only XORs it with the input. For
    // offset 16 the buffer has 32 zeros, and the first 16 output bytes are skipped in the
    // comparison.
    Bytes zeros(c.offset + want.size(), 0), out(zeros.size());
    ASSERT_EQ(UTRC4(key.data(), uint32_t(key.size()), zeros.data(), out.data(), uint32_t(out.size())), 0u);
    EXPECT_EQ(Bytes(out.begin() + c.offset, out.end()), want) << c.key << " at " << c.offset;
  }
  uint8_t b[4] = {};
  // An empty key is refused, even though the buffers and the data length are usable.
  EXPECT_EQ(UTRC4(b, 0, b, b, 4), uint32_t(kFutBadArgument));
}

TEST(CryptoBase64, Rfc4648AndInPlace) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"},
  };
  for (auto [text, want] : cases) {
    std::string buf = text;
    // The count starts at a value no case expects, so the empty text passes only if the decoder
    // stores 0.
    uint32_t n = 99;
    // Input and output share one buffer. Decoding yields at most 3 bytes for 4 characters, so
    // writing need not overtake reading, and the text's length is room enough.
    ASSERT_EQ(UTBase64Decode(buf.data(), uint32_t(buf.size()), reinterpret_cast<uint8_t*>(buf.data()),
                             uint32_t(buf.size()), &n), 0u) << text;
    EXPECT_EQ(std::string(buf.data(), n), want) << text;
  }
  // A long text decoded in place across the decoder's chunks.
  std::string plain;
  // The cast wraps modulo 256, and because 7 is odd the first 256 characters take every byte value
  // once.
  for (int i = 0; i < 1000; ++i) plain += char(i * 7);
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Three bytes form a 24-bit number that is cut into four 6-bit indexes: "foo" is 0x666F6F, whose
  // top six bits are 25, or 'Z'. As 1000 is 3 * 333 + 1, the last group holds one byte and ends in
  // "==", giving 1336 characters.
  for (size_t i = 0; i < plain.size(); i += 3) {
    // The uint8_t casts keep bytes from 0x80 up from being sign-extended into the neighbouring
    // bits where char is signed.
    uint32_t v = uint8_t(plain[i]) << 16 | (i + 1 < plain.size() ? uint8_t(plain[i + 1]) << 8 : 0) |
                 (i + 2 < plain.size() ? uint8_t(plain[i + 2]) : 0);
    text += kAlphabet[v >> 18];
    text += kAlphabet[(v >> 12) & 63];
    text += i + 1 < plain.size() ? kAlphabet[(v >> 6) & 63] : '=';
    text += i + 2 < plain.size() ? kAlphabet[v & 63] : '=';
  }
  uint32_t n = 0;
  ASSERT_EQ(UTBase64Decode(text.data(), uint32_t(text.size()), reinterpret_cast<uint8_t*>(text.data()),
                           uint32_t(text.size()), &n), 0u);
  EXPECT_EQ(std::string(text.data(), n), plain);
}

TEST(CryptoBase64, RejectsMalformedAndOverlong) {
  uint8_t out[16];
  uint32_t n;
  // In order: one '=' too few, a lone character that cannot make a byte, a character outside the
  // alphabet, and data after the padding.
  for (const char* bad : {"Zg=", "Z", "Zm9v!", "Zg==Zg=="}) {
    EXPECT_EQ(UTBase64Decode(bad, uint32_t(strlen(bad)), out, sizeof out, &n), uint32_t(kFutMalformed)) << bad;
  }
  // The text is well formed but decodes to 6 bytes with room for 5, so the status is that of a bad
  // argument, not of malformed text.
  EXPECT_EQ(UTBase64Decode("Zm9vYmFy", 8, out, 5, &n), uint32_t(kFutBadArgument));
}

struct Recorded {
  int calls = 0;
  void* v1 = nullptr;
  void* v2 = nullptr;
  uint32_t kind = 0, bytes = 0;
};

// Has the callback signature that UTSetFileAccessCallback takes; ctx is the pointer registered
// with it. It records what it was asked, answers with the terminated password "p" and returns 0
// for success. The buffer needs room for two characters.
uint32_t Answer(void* ctx, uint32_t kind, void* v1, char16_t* buffer, uint32_t bytes, void* v2) {
  auto* r = static_cast<Recorded*>(ctx);
  ++r->calls;
  r->kind = kind;
  r->v1 = v1;
  r->v2 = v2;
  r->bytes = bytes;
  buffer[0] = u'p';
  buffer[1] = 0;
  return 0;
}

TEST(CryptoPasswordRequest, RefusesWithoutCallbackAndPassesValues) {
  char16_t buf[256];
  // Clearing first makes the refusal below independent of what ran before.
  UTSetFileAccessCallback(nullptr, nullptr);
  EXPECT_EQ(UTGetFileAccess(1, nullptr, buf, sizeof buf, nullptr), uint32_t(kFutUnsupported));
  Recorded r;
  int a, b;
  UTSetFileAccessCallback(Answer, &r);
  EXPECT_EQ(UTGetFileAccess(1, &a, buf, sizeof buf, &b), 0u);
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.kind, 1u);
  EXPECT_EQ(r.v1, &a);
  EXPECT_EQ(r.v2, &b);
  // The size is passed on in bytes, not characters: 256 units of 2 bytes each.
  EXPECT_EQ(r.bytes, 512u);
  EXPECT_EQ(buf[0], u'p');
  // The registered context is the local r, so leaving the callback installed would keep a pointer
  // to a dead object.
  UTSetFileAccessCallback(nullptr, nullptr);
}

TEST(CryptoOptions, GlobalSetAnswersOption) {
  // This holds only if nothing earlier in the process has left a set installed.
  EXPECT_EQ(UTGetGlobalOptionSet(), nullptr);
  uint32_t flags = 0x200;
  UTOptionEntry entries[] = {{kUTOptDecryption, 4, &flags}};
  UTOptionSet set{1, 0, entries};
  UTSetGlobalOptionSet(&set);
  // The same address must come back: the set is kept by pointer, so set, entries and flags have to
  // live until it is cleared.
  ASSERT_EQ(UTGetGlobalOptionSet(), &set);
  // On input, size is the room in v; on success it holds the value's size. Hence 2 is refused for
  // the 4-byte option.
  uint32_t v = 0, size = 4;
  EXPECT_EQ(UTGetOption(UTGetGlobalOptionSet(), 338482, &v, &size), 0u);
  EXPECT_EQ(v, 0x200u);
  EXPECT_EQ(size, 4u);
  size = 2;
  EXPECT_EQ(UTGetOption(&set, 338482, &v, &size), uint32_t(kFutBadArgument)) << "no room";
  // Room is restored so that the next lookup can fail only because option 1 is not in the set.
  size = 4;
  EXPECT_EQ(UTGetOption(&set, 1, &v, &size), uint32_t(kUTOptAbsent));
  UTSetGlobalOptionSet(nullptr);
  EXPECT_EQ(UTGetGlobalOptionSet(), nullptr);
}

}  // namespace
