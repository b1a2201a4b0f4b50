// Decryption of encrypted packages built by the test-only encryptor: every
// scheme and parameter size, the password loop, the statuses, the checks of
// the agile parameters, truncated packages and allocation failures.
#include <gtest/gtest.h>

#include <functional>

#include "decrypt_util.h"
#include "heap.h"
#include "scripted.h"
#include "zavut_opt.h"

using namespace cryptofix;

namespace {

// The usual test builds an encrypted package in memory, alters or cuts it where the case calls for
// it, and compares what Decrypt returns: status, plain bytes and the number of password requests.
// Agile and AgileFile prepare agile fixtures, and kSchemes runs one case over agile, standard and
// RC4. ScriptedPasswords and LeakCheck act for the scope they stand in, so they are declared ahead
// of the call they watch. Agile and RC4 packages fail in the status, while a shortened standard
// package opens and fails later, in readStatus.
const std::u16string kPassword = u"Secret-1";
const std::u16string kWrong = u"wrong";

// Ten spins keep the key derivation short, which matters because some tests decrypt dozens of
// files.
AgileOptions Agile(int hash, uint32_t bits, bool cfb = false) {
  AgileOptions o;
  o.hash = hash;
  o.keyBits = bits;
  o.cfb = cfb;
  o.spinCount = 10;
  return o;
}

// The edit runs after the encryption and before the XML is built, so it changes the description
// only; the ciphertext still belongs to the original parameters. An empty function means no edit.
Bytes AgileFile(const Bytes& plain, const AgileOptions& o, std::function<void(AgileXml&)> edit = {}) {
  AgileResult r = AgileEncrypt(plain, kPassword, o);
  if (edit) edit(r.xml);
  return EncryptedFile(AgileInfo(r.xml.Build()), r.package);
}

// Compares the number of live heap blocks at construction and destruction. Locals are destroyed in
// reverse order, so one declared first in its scope does its check after the later ones have
// released what they hold.
class LeakCheck {
 public:
  LeakCheck() : live_(HeapTestLive()) {}
  ~LeakCheck() { EXPECT_EQ(HeapTestLive(), live_) << "heap blocks leaked"; }

 private:
  int64_t live_;
};

// Five hashes, three key sizes and two chainings make 30 files. The last segment's 904 bytes are
// not a multiple of 16, so the final block is a partial one in each of them.
TEST(CryptoAgile, EveryHashKeySizeAndChaining) {
  Bytes plain = Pseudo(5000, 3);  // a 4096-byte segment and one of 904
  for (int hash = 3; hash <= 7; ++hash)
    for (uint32_t bits : {128u, 192u, 256u})
      for (bool cfb : {false, true}) {
        SCOPED_TRACE(testing::Message() << "hash " << hash << " bits " << bits << " cfb " << cfb);
        LeakCheck leaks;
        // The empty list holds no right answer, so a decryption that asked in spite of the given
        // password would not get one, and the count would show it.
        ScriptedPasswords script({});
        DecryptResult r = Decrypt(AgileFile(plain, Agile(hash, bits, cfb)), &kPassword);
        ASSERT_EQ(r.status, 0u);
        EXPECT_FALSE(r.standard);
        EXPECT_EQ(r.plain, plain);
        EXPECT_EQ(script.calls(), 0) << "a right password given is not asked for";
      }
}

TEST(CryptoAgile, PackageSizesAroundSegments) {
  // Sizes on both sides of the places where the work changes: the 16-byte block, the 4096-byte
  // segment and 65536 bytes, which is 16 segments. 12289 is three segments and one byte; 70000 is
  // 17 segments and 368 bytes.
  for (size_t size : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(4095), size_t(4096),
                      size_t(4097), size_t(8192), size_t(12289), size_t(65536),
                      size_t(65537), size_t(70000)}) {
    Bytes plain = Pseudo(size, uint32_t(size));
    DecryptResult r = Decrypt(AgileFile(plain, Agile(4, 128)), &kPassword);
    ASSERT_EQ(r.status, 0u) << size;
    EXPECT_EQ(r.plain, plain) << size;
  }
}

TEST(CryptoAgile, EncryptorKeyLongerThanItsHash) {
  // SHA-1 gives 20 bytes; the 32-byte key of the key encryptor is padded
  // with 0x36.
  AgileOptions o = Agile(4, 128);
  // The data key stays at 128 bits, so only the key derived from the password is longer than the
  // hash.
  o.encryptorKeyBits = 256;
  Bytes plain = Pseudo(3000, 9);
  DecryptResult r = Decrypt(AgileFile(plain, o), &kPassword);
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(r.plain, plain);
}

TEST(CryptoStandard, EveryKeySizeAndVersion) {
  Bytes plain = Pseudo(5000, 4);
  // The low half is the major version, so these are 3.2 and 4.2.
  for (uint32_t version : {0x00020003u, 0x00020004u})
    for (uint32_t bits : {128u, 192u, 256u})
      for (uint32_t pad : {16u, 4096u}) {
        SCOPED_TRACE(testing::Message() << std::hex << version << std::dec << " bits " << bits << " pad " << pad);
        LeakCheck leaks;
        StandardOptions o;
        o.keyBits = bits;
        o.version = version;
        o.pad = pad;
        StandardResult s = StandardEncrypt(plain, kPassword, o);
        DecryptResult r = Decrypt(EncryptedFile(s.info, s.package), &kPassword);
        ASSERT_EQ(r.status, 0u);
        EXPECT_TRUE(r.standard);
        // Opening a standard package and reading it through are separate steps, each with its own
        // status, so both must be zero.
        EXPECT_EQ(r.readStatus, 0u);
        EXPECT_EQ(r.plain, plain);
      }
}

TEST(CryptoStandard, ViewSeeksAndReadsAnywhere) {
  Bytes plain = Pseudo(40000, 5);
  StandardResult s = StandardEncrypt(plain, kPassword, {});
  Bytes file = EncryptedFile(s.info, s.package);
  HIOFILE f = nullptr;
  ASSERT_EQ(IOOpenMemory(&f, file.data(), file.size(), 0), 0u);
  HIOFILE pkg, range, view;
  ASSERT_EQ(O12InitDecryption(f, kPassword.data(), uint32_t(kPassword.size()), nullptr, nullptr, &pkg,
                              &range, &view), 0u);
  // The reads cover one that crosses a 16-byte block (15, 2), one that crosses 16384 (16383, 3), a
  // long one from an unaligned start (17, 20000), one running over the end (39990, 100), one
  // exactly at the end and one of the last byte.
  const struct { int64_t at; uint32_t n; } reads[] = {{0, 1}, {15, 2}, {16383, 3}, {39990, 100}, {17, 20000}, {40000, 5}, {39999, 1}};
  for (auto rd : reads) {
    ASSERT_EQ(view->Seek(view, 0, rd.at), 0u);
    uint64_t pos = 0;
    ASSERT_EQ(view->Tell(view, &pos), 0u);
    EXPECT_EQ(pos, uint64_t(rd.at));
    Bytes buf(rd.n);
    uint32_t got = 0;
    ASSERT_EQ(view->Read(view, buf.data(), rd.n, &got), 0u);
    // A read over the end succeeds with fewer bytes: at 39990 a request for 100 gets 10, and at
    // 40000 a request for 5 gets 0.
    uint32_t expect = uint32_t(std::min<int64_t>(rd.n, int64_t(plain.size()) - rd.at));
    ASSERT_EQ(got, expect) << rd.at;
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + got, plain.begin() + rd.at)) << rd.at;
  }
  // Origin 2 counts from the end of the plain text, so -10 lands on 39990 and not on a position in
  // the padded ciphertext.
  ASSERT_EQ(view->Seek(view, 2, -10), 0u);
  uint64_t pos = 0;
  view->Tell(view, &pos);
  EXPECT_EQ(pos, plain.size() - 10);
  EXPECT_NE(view->Seek(view, 0, -1) & 0xFFFF, 0u);
  uint32_t put = 0;
  EXPECT_NE(view->Write(view, plain.data(), 1, &put) & 0xFFFF, 0u) << "the view is read-only";
  // Takes the addresses of the handles because it sets them to null. The source file is not among
  // them, so the test closes f itself.
  EXPECT_EQ(O12DeInitDecryption(&pkg, &range, &view), 0u);
  EXPECT_EQ(pkg, nullptr);
  EXPECT_EQ(range, nullptr);
  EXPECT_EQ(view, nullptr);
  f->Close(f);
}

TEST(CryptoRC4, BlocksOf512) {
  // Around the 512-byte block: none, one byte short, exactly one and exactly two blocks, and 3000,
  // which is five blocks and 440 bytes. 66236 goes past 65536 and ends inside a block, 188 bytes
  // in.
  for (size_t size : {size_t(0), size_t(511), size_t(512), size_t(1000), size_t(1024), size_t(3000),
                      size_t(65536), size_t(66236)}) {
    LeakCheck leaks;
    Bytes plain = Pseudo(size, 6);
    RC4Result e = RC4Encrypt(plain, kPassword);
    DecryptResult r = Decrypt(EncryptedFile(e.info, e.package), &kPassword);
    ASSERT_EQ(r.status, 0u) << size;
    EXPECT_FALSE(r.standard);
    EXPECT_EQ(r.plain, plain) << size;
  }
}

// Each scheme's fixture, for the tests that run the same case over all.
struct Scheme {
  const char* name;
  // Returns the complete compound file, ready for Decrypt.
  std::function<Bytes(const Bytes& plain, const std::u16string& pw)> make;
};
// The agile scheme has to stay first: the test of the temporary stream option takes it as
// kSchemes[0].
const Scheme kSchemes[] = {
    {"agile", [](const Bytes& p, const std::u16string& pw) {
       AgileResult r = AgileEncrypt(p, pw, Agile(7, 256));
       return EncryptedFile(AgileInfo(r.xml.Build()), r.package);
     }},
    {"standard", [](const Bytes& p, const std::u16string& pw) {
       StandardResult r = StandardEncrypt(p, pw, {});
       return EncryptedFile(r.info, r.package);
     }},
    {"rc4", [](const Bytes& p, const std::u16string& pw) {
       RC4Result r = RC4Encrypt(p, pw);
       return EncryptedFile(r.info, r.package);
     }},
};

// Each case has its own braces so that its scripted request is gone before the next case begins.
// The last case depends on this, since it needs a state in which no callback is installed.
TEST(CryptoPasswordLoop, AsksUntilRightOrRefused) {
  Bytes plain = Pseudo(700, 7);
  int v1, v2;
  for (const Scheme& s : kSchemes) {
    SCOPED_TRACE(s.name);
    Bytes file = s.make(plain, kPassword);
    {
      LeakCheck leaks;
      // The password passed to Decrypt is wrong too, but it costs no request: "a", "b" and the
      // right one make three calls.
      ScriptedPasswords script({u"a", u"b", kPassword});
      DecryptResult r = Decrypt(file, &kWrong, &v1, &v2);
      ASSERT_EQ(r.status, 0u);
      EXPECT_EQ(r.plain, plain);
      EXPECT_EQ(script.calls(), 3) << "the given password, then a request per wrong answer";
      // The two pointers given to Decrypt must reach the callback unchanged, so their addresses
      // are compared.
      EXPECT_EQ(script.value1(), &v1);
      EXPECT_EQ(script.value2(), &v2);
    }
    {
      LeakCheck leaks;
      // Two wrong answers and then an exhausted list: the third call is the one that gives up.
      ScriptedPasswords script({u"a", u"b"});
      EXPECT_EQ(Decrypt(file, &kWrong).status, uint32_t(kFutPasswordCancelled));
      EXPECT_EQ(script.calls(), 3) << "asked until the request gives up";
    }
    {
      // A refusal with another code than the cancel code comes back as unsupported, not as
      // cancelled.
      ScriptedPasswords script({}, 5);
      EXPECT_EQ(Decrypt(file, &kWrong).status, uint32_t(kFutUnsupported)) << "another refusal";
    }
    {
      ScriptedPasswords script({kPassword});
      std::u16string empty;
      DecryptResult r = Decrypt(file, &empty);
      EXPECT_EQ(r.status, 0u);
      EXPECT_EQ(script.calls(), 1) << "an empty password counts as none";
      // The single answer was used up by the call above, so this request finds the list empty.
      DecryptResult none = Decrypt(file, nullptr);
      EXPECT_EQ(none.status, uint32_t(kFutPasswordCancelled)) << "list ran out";
    }
    {
      // No callback installed: the request fails.
      EXPECT_EQ(Decrypt(file, nullptr).status, uint32_t(kFutUnsupported));
    }
  }
}

TEST(CryptoPasswordLoop, NonAsciiAndLongPasswords) {
  Bytes plain = Pseudo(600, 8);
  // Each of these units is above 0xFF, so a conversion that kept only low bytes would derive
  // another key.
  std::u16string cyrillic = u"пароль";
  std::u16string longest(256, u'x');
  // 258 units. Cut to 256 it equals the password that the file was made with; with even one unit
  // more it would be a different one.
  std::u16string tooLong = longest + u"yz";
  for (const Scheme& s : kSchemes) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(Decrypt(s.make(plain, cyrillic), &cyrillic).plain, plain);
    // Passwords are cut to 256 units.
    DecryptResult r = Decrypt(s.make(plain, longest), &tooLong);
    EXPECT_EQ(r.status, 0u);
    EXPECT_EQ(r.plain, plain);
  }
}

TEST(CryptoEntry, VersionsAndStatuses) {
  Bytes plain = Pseudo(100, 9);
  AgileResult a = AgileEncrypt(plain, kPassword, Agile(4, 128));
  StandardResult st = StandardEncrypt(plain, kPassword, {});
  struct Case {
    const char* name;
    Bytes info;
    Bytes package;
    uint32_t status;
  };
  Bytes v33 = st.info;
  // The version is the first field, major number in the low half: 0x00030004 is 4.3.
  Put32(v33, 0, 0x00030003);
  Bytes v43 = st.info;
  Put32(v43, 0, 0x00030004);
  Bytes v22 = st.info;
  Put32(v22, 0, 0x00020002);
  Bytes big = st.package;
  // StreamSize is 64 bits wide at the start of the package. Setting its high half to 1 adds 4 GB
  // to the stated size while the data stays small.
  Put32(big, 4, 1);  // StreamSize of 4 GB and more
  // Five bytes are fewer than the eight of StreamSize itself.
  Bytes shortPkg(st.package.begin(), st.package.begin() + 5);
  const Case cases[] = {
      {"extensible 3.3", v33, st.package, kFutUnsupported},
      {"extensible 4.3", v43, st.package, kFutUnsupported},
      {"standard 2.2", v22, st.package, kFutUnsupported},
      {"agile reserved 0x41", AgileInfo(a.xml.Build(), 0x41), a.package, kFutMalformed},
      {"standard 4 GB", st.info, big, kFutNoMemoryStore},
      {"StreamSize cut short", st.info, shortPkg, kFutMalformed},
      {"empty EncryptionInfo", {}, st.package, kFutUnsupported},
  };
  for (const Case& c : cases) {
    LeakCheck leaks;
    ScriptedPasswords script({});
    DecryptResult r = Decrypt(EncryptedFile(c.info, c.package), &kPassword);
    EXPECT_EQ(r.status, c.status) << c.name;
    if (c.status == kFutUnsupported) { EXPECT_EQ(script.calls(), 0) << c.name << ": nothing asked"; }
  }
  // Missing streams and a file that is no compound file.
  LeakCheck leaks;
  // Each of these two files lacks one of the two required streams, and the third input is 100 raw
  // bytes. Only failure is required here, not a particular status.
  EXPECT_NE(Decrypt(BuildCompoundFile({{"EncryptionInfo", st.info}}), &kPassword).status, 0u);
  EXPECT_NE(Decrypt(BuildCompoundFile({{"EncryptedPackage", st.package}}), &kPassword).status, 0u);
  EXPECT_NE(Decrypt(plain, &kPassword).status, 0u);
}

TEST(CryptoStandard, HeaderChecks) {
  Bytes plain = Pseudo(100, 10);
  StandardResult st = StandardEncrypt(plain, kPassword, {});
  struct Case {
    const char* name;
    std::function<void(Bytes&)> edit;
    uint32_t status;
  };
  // The edits write at offsets that the encryptor recorded, AlgIDHash following AlgID by 4 bytes.
  // The three flag values each differ from 0x24 in one bit: 0x10 added, 0x20 removed, 0x08 added.
  // A HeaderSize of 0xFFFFFFF0 wraps to 0 in 32 bits once 16 is added to it. In the last row,
  // zeros for both algorithms are accepted and the file must decrypt.
  const Case cases[] = {
      {"fExternal set", [&](Bytes& b) { Put32(b, st.headerFlagsAt, 0x34); }, kFutUnsupported},
      {"fAES clear", [&](Bytes& b) { Put32(b, st.headerFlagsAt, 0x04); }, kFutUnsupported},
      {"fDocProps set", [&](Bytes& b) { Put32(b, st.headerFlagsAt, 0x2C); }, kFutUnsupported},
      {"AES-192 with KeySize 128", [&](Bytes& b) { Put32(b, st.algIdAt, 0x660F); }, kFutMalformed},
      {"AlgID RC4", [&](Bytes& b) { Put32(b, st.algIdAt, 0x6801); }, kFutMalformed},
      {"AlgIDHash MD5", [&](Bytes& b) { Put32(b, st.algIdAt + 4, 0x8003); }, kFutMalformed},
      {"KeySize 0", [&](Bytes& b) { Put32(b, st.keySizeAt, 0); }, kFutMalformed},
      {"SaltSize 15", [&](Bytes& b) { Put32(b, st.saltSizeAt, 15); }, kFutMalformed},
      {"VerifierHashSize 32", [&](Bytes& b) { Put32(b, st.verifierHashSizeAt, 32); }, kFutMalformed},
      {"HeaderSize overflows", [&](Bytes& b) { Put32(b, 8, 0xFFFFFFF0u); }, kFutMalformed},
      {"verifier cut short", [&](Bytes& b) { b.resize(b.size() - 1); }, kFutMalformed},
      {"AlgID 0 and AlgIDHash 0", [&](Bytes& b) { Put32(b, st.algIdAt, 0); Put32(b, st.algIdAt + 4, 0); }, 0},
  };
  for (const Case& c : cases) {
    LeakCheck leaks;
    ScriptedPasswords script({});
    // A fresh copy for each case, so that edits do not add up.
    Bytes info = st.info;
    c.edit(info);
    DecryptResult r = Decrypt(EncryptedFile(info, st.package), &kPassword);
    EXPECT_EQ(r.status, c.status) << c.name;
    if (c.status != 0) EXPECT_EQ(script.calls(), 0) << c.name;
    else EXPECT_EQ(r.plain, plain) << c.name;
  }
}

TEST(CryptoRC4, InfoCutShortFailsBeforeAsking) {
  RC4Result e = RC4Encrypt(Pseudo(10, 1), kPassword);
  // 4 bytes hold the version alone and 20 the version and the salt; 51 is one short of version,
  // salt, verifier and verifier hash, 4 + 3 * 16. No password is given, so a count of zero shows
  // that the length was checked before asking.
  for (size_t keep : {size_t(4), size_t(20), size_t(51)}) {
    ScriptedPasswords script({});
    Bytes info(e.info.begin(), e.info.begin() + keep);
    EXPECT_EQ(Decrypt(EncryptedFile(info, e.package), nullptr).status, uint32_t(kFutMalformed)) << keep;
    EXPECT_EQ(script.calls(), 0);
  }
}

// The parameter checks of the agile description, in their order: a
// document that passes them asks for a password (the scripted request
// refuses at once: 0xD00); one that fails answers its status unasked.
TEST(CryptoAgile, ParameterChecks) {
  // Encrypted once; the cases change only copies of its XML. The package bytes need not fit the
  // changed values, since no case gets as far as decrypting them.
  AgileResult base = AgileEncrypt(Pseudo(100, 11), kPassword, Agile(7, 256));
  const uint32_t kPasses = kFutPasswordCancelled;
  const std::string pw = "<keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\"><p:encryptedKey/></keyEncryptor>";
  struct Case {
    const char* name;
    std::function<void(AgileXml&)> edit;
    uint32_t status;
  };
  // K sets an attribute of keyData and E one of encryptedKey. The lambdas keep the bare pointers,
  // so the arguments have to outlive them, as string literals do. Both applies its two edits in
  // order.
  auto K = [](const char* n, const char* v) { return [=](AgileXml& x) { x.keyData.Set(n, v); }; };
  auto E = [](const char* n, const char* v) { return [=](AgileXml& x) { x.encryptedKey.Set(n, v); }; };
  auto Both = [](std::function<void(AgileXml&)> a, std::function<void(AgileXml&)> b) {
    return [=](AgileXml& x) { a(x); b(x); };
  };
  // Limits are tested on both sides where that tells something: 10,000,000 spins pass and one more
  // fails. Base64 turns four letters into three bytes, so the salt of 20 letters is 15 bytes, one
  // below the block size. The rows under precedence combine two wrong values whose statuses mostly
  // differ, so the result tells which check decided: DES with too many spins is malformed, where
  // DES alone is unsupported. Reordering the checks in the decrypter breaks these rows.
  const Case cases[] = {
      {"as written", [](AgileXml&) {}, kPasses},
      {"DES in keyData", K("cipherAlgorithm", "DES"), kFutUnsupported},
      {"unknown cipher name", K("cipherAlgorithm", "Serpent"), kFutUnsupported},
      {"RC4 in the encryptor", E("cipherAlgorithm", "RC4"), kFutUnsupported},
      {"MD2 in keyData", K("hashAlgorithm", "MD2"), kFutUnsupported},
      {"WHIRLPOOL in the encryptor", E("hashAlgorithm", "WHIRLPOOL"), kFutUnsupported},
      {"keyData block size 32", K("blockSize", "32"), kFutMalformed},
      {"encryptor block size 8", E("blockSize", "8"), kFutMalformed},
      {"odd block size", K("blockSize", "15"), kFutMalformed},
      {"block size 4098", E("blockSize", "4098"), kFutMalformed},
      {"spin count 10,000,001", E("spinCount", "10000001"), kFutMalformed},
      {"spin count 10,000,000", E("spinCount", "10000000"), kPasses},
      {"negative spin count", E("spinCount", "-1"), kFutMalformed},
      {"SHA512 with hashSize 48 in keyData", K("hashSize", "48"), kFutMalformed},
      {"SHA512 with hashSize 48 in the encryptor", E("hashSize", "48"), kFutMalformed},
      {"hash size 0", E("hashSize", "0"), kFutMalformed},
      {"salt size 0", K("saltSize", "0"), kFutMalformed},
      {"salt size 65537", E("saltSize", "65537"), kFutMalformed},
      {"key bits 12", K("keyBits", "12"), kFutMalformed},
      {"key bits 64", K("keyBits", "64"), kFutUnsupported},
      {"encryptor key bits 64", E("keyBits", "64"), kFutUnsupported},
      {"keyData salt of 15 bytes", K("saltValue", "AAAAAAAAAAAAAAAAAAAA"), kFutMalformed},
      {"encryptor salt not Base64", E("saltValue", "!!!!"), kFutMalformed},
      {"key value shorter than the key", E("encryptedKeyValue", "AAAAAAAAAAAAAAAAAAAAAA=="), kFutMalformed},
      {"verifier input not whole blocks", E("encryptedVerifierHashInput", "AAAAAAAAAAAAAAAAAAAAAAAA"), kFutMalformed},
      {"verifier value shorter than the hash", E("encryptedVerifierHashValue", "AAAAAAAAAAAAAAAAAAAAAA=="), kFutMalformed},
      {"no chaining in keyData", [](AgileXml& x) { x.keyData.Erase("cipherChaining"); }, kFutMalformed},
      {"unknown chaining", E("cipherChaining", "ChainingModeECB"), kFutMalformed},
      {"no key value", [](AgileXml& x) { x.encryptedKey.Erase("encryptedKeyValue"); }, kFutMalformed},
      {"empty salt value", K("saltValue", ""), kFutMalformed},
      // Precedence.
      {"DES and spin count too high: sizes first", Both(K("cipherAlgorithm", "DES"), E("spinCount", "10000001")), kFutMalformed},
      {"encryptor hash size wrong and key bits 64: 11 replaces 9", Both(E("hashSize", "20"), K("keyBits", "64")), kFutUnsupported},
      {"key bits 64 and keyData block 32: the block size first", Both(K("keyBits", "64"), K("blockSize", "32")), kFutMalformed},
      {"encryptor key bits 64 and its block 32", Both(E("keyBits", "64"), E("blockSize", "32")), kFutMalformed},
      {"encryptor hash size wrong and key bits 64 in it", Both(E("hashSize", "20"), E("keyBits", "64")), kFutMalformed},
      {"keyData hash size wrong before the encryptor's cipher", Both(K("hashSize", "20"), E("keyBits", "64")), kFutMalformed},
      {"MD2 and DES: the cipher first", Both(K("hashAlgorithm", "MD2"), E("cipherAlgorithm", "DES")), kFutUnsupported},
      // The document's structure.
      {"two password encryptors", [&](AgileXml& x) { x.afterPassword = pw; }, kFutMalformed},
      {"certificate encryptor first", [](AgileXml& x) { x.beforePassword = "<keyEncryptor uri=\"urn:other\"><x/></keyEncryptor>"; }, kPasses},
      {"no password encryptor", [](AgileXml& x) { x.encryptedKey.items.clear(); }, kFutMalformed},
      {"second encryption root", [](AgileXml& x) { x.beforeKeyData = "<encryption/>"; }, kFutMalformed},
      {"second keyData", [](AgileXml& x) { x.beforeKeyData = "<keyData/>"; }, kFutMalformed},
      {"keyEncryptors nested", [](AgileXml& x) { x.afterPassword = "<keyEncryptors/>"; }, kFutMalformed},
      {"keyEncryptor inside the password one", [](AgileXml& x) { x.insidePassword = "<keyEncryptor/>"; }, kFutMalformed},
      {"second encryptedKey", [](AgileXml& x) { x.insidePassword = "<p:encryptedKey/>"; }, kFutMalformed},
      {"unknown elements skipped", [](AgileXml& x) { x.beforeKeyData = "<other><keyData/><keyEncryptors/></other>"; }, kPasses},
  };
  for (const Case& c : cases) {
    LeakCheck leaks;
    ScriptedPasswords script({});
    AgileXml xml = base.xml;
    c.edit(xml);
    // With no password given, passing the checks leads straight to a request. One call therefore
    // means accepted, and none means refused by a check.
    DecryptResult r = Decrypt(EncryptedFile(AgileInfo(xml.Build()), base.package), nullptr);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(script.calls(), c.status == kPasses ? 1 : 0) << c.name;
  }
  // A description cut short anywhere is malformed.
  std::string doc = base.xml.Build();
  // Starts with an empty description and goes on in steps of 97 bytes; keep stays below the full
  // size, so the complete document is never among them.
  for (size_t keep = 0; keep < doc.size(); keep += 97) {
    ScriptedPasswords script({});
    DecryptResult r = Decrypt(EncryptedFile(AgileInfo(doc.substr(0, keep)), base.package), nullptr);
    EXPECT_EQ(r.status, uint32_t(kFutMalformed)) << keep;
  }
}

// An EncryptedPackage cut at and around segment boundaries: either the
// package decrypts whole or the call fails; no byte comes out that was not
// decrypted.
TEST(CryptoTruncation, AtAndAroundSegments) {
  Bytes plain = Pseudo(9000, 12);  // agile: 4096 + 4096 + 808 (816 ciphertext)
  AgileResult a = AgileEncrypt(plain, kPassword, Agile(5, 128));
  Bytes info = AgileInfo(a.xml.Build());
  // The 808 bytes of the last segment are padded to 816, 51 blocks of 16. The cuts below rely on
  // this layout after the 8 bytes of StreamSize.
  ASSERT_EQ(a.package.size(), 8u + 4096 + 4096 + 816);
  // Cuts at 4096 and 8192 leave only whole segments, so nothing but StreamSize tells that data is
  // missing. The cut at 8192 + 808 has as many bytes as the plain text but ends inside the last
  // cipher block.
  for (size_t cut : {size_t(8), size_t(9), size_t(8 + 4095), size_t(8 + 4096), size_t(8 + 4097),
                     size_t(8 + 8192), size_t(8 + 8192 + 808), size_t(8 + 8192 + 815)}) {
    LeakCheck leaks;
    Bytes pkg(a.package.begin(), a.package.begin() + cut);
    DecryptResult r = Decrypt(EncryptedFile(info, pkg), &kPassword);
    EXPECT_EQ(r.status, uint32_t(kFutMalformed)) << "agile cut at " << cut;
  }
  // The uncut package has to decrypt, or the failures above would prove nothing about the cuts.
  EXPECT_EQ(Decrypt(EncryptedFile(info, a.package), &kPassword).plain, plain);
  // Around the 64 KiB that the decrypter reads at a time.
  Bytes large = Pseudo(70000, 15);
  AgileResult b = AgileEncrypt(large, kPassword, Agile(5, 128));
  Bytes largeInfo = AgileInfo(b.xml.Build());
  for (size_t cut : {size_t(8 + 65535), size_t(8 + 65536), size_t(8 + 65537)}) {
    Bytes pkg(b.package.begin(), b.package.begin() + cut);
    EXPECT_EQ(Decrypt(EncryptedFile(largeInfo, pkg), &kPassword).status, uint32_t(kFutMalformed))
        << "agile cut at " << cut;
  }

  RC4Result e = RC4Encrypt(plain, kPassword);
  // RC4 ciphertext is as long as the plain text, with no padding, so 8999 lacks just the last
  // byte.
  for (size_t cut : {size_t(8 + 511), size_t(8 + 512), size_t(8 + 513), size_t(8 + 8999)}) {
    Bytes pkg(e.package.begin(), e.package.begin() + cut);
    EXPECT_EQ(Decrypt(EncryptedFile(e.info, pkg), &kPassword).status, uint32_t(kFutMalformed)) << "rc4 cut at " << cut;
  }

  // Standard: the view hands out what it decrypted and fails where the
  // ciphertext ends.
  StandardResult st = StandardEncrypt(plain, kPassword, {});
  // The plain text is 562 whole blocks and 8 bytes. Even the cut at 8992, which leaves each
  // remaining block complete, has to end in a read error.
  for (size_t cut : {size_t(8), size_t(8 + 15), size_t(8 + 16), size_t(8 + 4096 + 7), size_t(8 + 8976), size_t(8 + 8991), size_t(8 + 8992)}) {
    LeakCheck leaks;
    Bytes pkg(st.package.begin(), st.package.begin() + cut);
    DecryptResult r = Decrypt(EncryptedFile(st.info, pkg), &kPassword);
    ASSERT_EQ(r.status, 0u) << cut;
    EXPECT_EQ(r.readStatus, uint32_t(kFutMalformed)) << "standard cut at " << cut;
    // Only complete blocks can be decrypted: 8991 bytes of ciphertext give at most 8976 bytes of
    // plain text. The reader may deliver fewer, but what it delivers must match the start of the
    // original.
    size_t whole = (cut - 8) / 16 * 16;
    EXPECT_LE(r.plain.size(), whole) << cut;
    EXPECT_TRUE(std::equal(r.plain.begin(), r.plain.end(), plain.begin())) << cut;
  }
}

// Every allocation of a decryption failing in turn: the call fails cleanly
// (or succeeds when the failure hits nothing essential) and frees all.
TEST(CryptoAllocation, EveryFailurePointIsClean) {
  Bytes plain = Pseudo(5000, 13);
  for (const Scheme& s : kSchemes) {
    Bytes file = s.make(plain, kPassword);
    bool reachedEnd = false;
    int failed = 0;
    // Lets allocation number n fail, for n from 1 upwards, and stops at the first run that makes
    // fewer than n allocations. The limit of 400 ends the loop if that never happens, and the
    // check of reachedEnd then fails.
    for (uint64_t n = 1; n < 400 && !reachedEnd; ++n) {
      LeakCheck leaks;
      HeapTestFailAt(n);
      DecryptResult r = Decrypt(file, &kPassword);
      uint64_t attempted = HeapTestCount();
      // Switched off before the comparisons, so that they and the next round's preparation are not
      // hit.
      HeapTestFailAt(0);
      if (r.status == 0) EXPECT_EQ(r.plain, plain) << s.name << " fail at " << n;
      else ++failed;
      // If an undisturbed decryption makes 40 allocations, the run with n = 41 counts 40: no
      // failure took place, and all earlier points have been tried.
      if (attempted < n) reachedEnd = true;
    }
    EXPECT_TRUE(reachedEnd) << s.name;
    // Guards against a sweep in which the injected failures have no effect and every run succeeds.
    EXPECT_GE(failed, 5) << s.name << ": allocations that the decryption cannot do without";
  }
}

TEST(CryptoEntry, TemporaryStreamKeptInMemoryByOption) {
  uint32_t flags = kUTOptDecryptTempFlag;
  // The entry points at the local flags and the set at the local entries, so both must live as
  // long as the set is installed.
  UTOptionEntry entries[] = {{kUTOptDecryption, 4, &flags}};
  UTOptionSet set{1, 0, entries};
  UTSetGlobalOptionSet(&set);
  Bytes plain = Pseudo(3000, 14);
  DecryptResult r = Decrypt(kSchemes[0].make(plain, kPassword), &kPassword);
  // Reset before the assertions: a failing ASSERT_EQ leaves the function, and the global pointer
  // would then refer to locals that no longer exist.
  UTSetGlobalOptionSet(nullptr);
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(r.plain, plain);
}

TEST(CryptoEntry, DeInitClosesWhatIsSet) {
  HIOFILE a = nullptr, b = nullptr, c = nullptr;
  // Handles that are null are skipped, and so are null pointers in place of the handles'
  // addresses; either way the answer is 0.
  EXPECT_EQ(O12DeInitDecryption(&a, &b, &c), 0u);
  EXPECT_EQ(O12DeInitDecryption(nullptr, nullptr, nullptr), 0u);
  HIOFILE f = nullptr;
  HIOFILE pkg = nullptr;
  Bytes data(10);
  ASSERT_EQ(IOOpenMemory(&f, data.data(), data.size(), 1), 0u);
  // The file is handed over as pkg and closed by the call below, so the test must not close f
  // again.
  pkg = f;
  EXPECT_EQ(O12DeInitDecryption(&pkg, &b, &c), 0u);
  EXPECT_EQ(pkg, nullptr);
}

}  // namespace
