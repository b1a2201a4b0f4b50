// Every encrypted document of the shared corpus with a known password
// decrypts to exactly the package bytes that MANIFEST.tsv names, and the
// plain package then opens with PKGInit and lists its relationships.
#include <gtest/gtest.h>
#include <nettle/sha2.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "decrypt_util.h"
#include "pkg.h"
#include "scripted.h"

using namespace cryptofix;

namespace {

// Runs the decrypter and the zavdump program over the shared corpus. Rows reads the manifest and
// keeps the rows that have both a password and a hash; the tests pick from that list by position
// and compare the SHA-256 of the decrypted bytes with the manifest's. Where the corpus is absent
// the list is empty and the tests skip. The parameterised cases are fixed in number by
// kEncryptedRows, which a separate test compares with the manifest.
struct Row {
  std::string file, password, plainSha256;
};

// Decodes by lead byte and does not reject malformed input. Code points from 0x10000 up become a
// surrogate pair: U+1F600 leaves 0xF600 after the subtraction and gives D83D DE00.
std::u16string FromUtf8(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    uint32_t c = uint8_t(s[i]);
    int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    c &= n == 0 ? 0x7F : n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07;
    // The bound on i + k keeps a sequence cut off at the end of the string from reading past it.
    for (int k = 1; k <= n && i + k < s.size(); ++k) c = c << 6 | (uint8_t(s[i + k]) & 0x3F);
    i += n + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  std::ifstream in(std::string(ZAV_SHARED_DIR) + "/corpus/MANIFEST.tsv");
  std::string line;
  // Drops the heading line. If the file could not be opened, this and the loop's reads fail and
  // the result is empty.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) f.push_back(cell);
    if (f.size() >= 9 && !f[7].empty() && !f[8].empty()) rows.push_back({f[0], f[7], f[8]});
  }
  return rows;
}

std::string Sha256Hex(const Bytes& b) {
  sha256_ctx c;
  sha256_init(&c);
  sha256_update(&c, b.size(), b.data());
  uint8_t d[32];
  sha256_digest(&c, 32, d);
  // 64 digits and a terminator. Each snprintf writes two digits and a zero that the next one
  // overwrites.
  char hex[65];
  for (int i = 0; i < 32; ++i) snprintf(hex + 2 * i, 3, "%02x", d[i]);
  return hex;
}

// Rows of the manifest with a password: one case each.
constexpr int kEncryptedRows = 8;

// Without this comparison a row added to the manifest would simply have no case, because the range
// of cases is a constant.
TEST(CryptoCorpusManifest, OneCasePerEncryptedRow) {
  std::vector<Row> rows = Rows();
  if (rows.empty()) GTEST_SKIP() << "no shared corpus";
  EXPECT_EQ(rows.size(), size_t(kEncryptedRows)) << "the cases below must match the manifest";
}

class CryptoCorpus : public testing::TestWithParam<int> {};

TEST_P(CryptoCorpus, DecryptsToManifestBytesAndOpens) {
  std::vector<Row> rows = Rows();
  if (rows.empty()) GTEST_SKIP() << "no shared corpus";
  ASSERT_LT(size_t(GetParam()), rows.size()) << "the manifest has fewer encrypted rows";
  const Row& row = rows[GetParam()];
  SCOPED_TRACE(row.file);
  std::ifstream f(std::string(ZAV_SHARED_DIR) + "/corpus/" + row.file, std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(f)), {});
  ASSERT_FALSE(file.empty());
  std::u16string password = FromUtf8(row.password);

  // One wrong answer, then a refusal. The same object serves both decryptions below, and its count
  // runs on: 0 after the right password, then 2 for "not it" and the refusal.
  ScriptedPasswords script({u"not it"}, kUTFileAccessCancelled);
  DecryptResult r = Decrypt(file, &password);
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(script.calls(), 0);
  EXPECT_EQ(Sha256Hex(r.plain), row.plainSha256);

  // A wrong password first: asked again, then refused.
  std::u16string wrong = password + u"x";
  DecryptResult refused = Decrypt(file, &wrong);
  EXPECT_EQ(refused.status, uint32_t(kFutPasswordCancelled));
  EXPECT_EQ(script.calls(), 2);

  // The plain package opens and lists like a plain one.
  HIOFILE plain = nullptr;
  ASSERT_EQ(IOOpenMemory(&plain, r.plain.data(), r.plain.size(), 0), 0u);
  PKGFile* pkg = nullptr;
  ASSERT_EQ(PKGInit(plain, &pkg) & 0xFFFF, 0u);
  PKGRelAttr attr{};
  uint32_t index = 0;
  EXPECT_EQ(PKGGetRelAttrByType(&attr, &index,
                                "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
                                pkg),
            0u);
  EXPECT_GT(attr.targetLength, 0u);
  // Closed in the reverse order of opening: the package first, then the file it was opened on.
  PKGDeinit(pkg);
  plain->Close(plain);
}

INSTANTIATE_TEST_SUITE_P(Rows, CryptoCorpus, testing::Range(0, kEncryptedRows));

}  // namespace

namespace {

// Gives the command's output and, in rc, the wait status from pclose, or -1 if the command could
// not be started. Zero therefore means that it ran and exited with 0.
std::string RunCommand(const std::string& command, int* rc) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    *rc = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *rc = pclose(p);
  return out;
}

// zavdump --decrypt writes the plain package; without a password and
// without a terminal it refuses.
TEST(CryptoZavdump, DecryptsWithPasswordAndRefusesWithout) {
  std::vector<Row> rows = Rows();
  if (rows.empty()) GTEST_SKIP() << "no shared corpus";
  const Row& row = rows.back();
  std::string zavdump = std::string(ZAV_BINARY_DIR) + "/tools/zavdump/zavdump";
  std::string doc = std::string(ZAV_SHARED_DIR) + "/corpus/" + row.file;
  // The process id keeps test processes running at the same time from sharing an output file.
  std::string out = std::string(ZAV_BINARY_DIR) + "/crypto-zavdump-" + std::to_string(getpid());
  int rc = 0;
  // The values are put between single quotes for the shell, so none of them may contain one. Input
  // from /dev/null means that there is no terminal on it to ask at.
  RunCommand("ZAVDUMP_PASSWORD='" + row.password + "' '" + zavdump + "' --decrypt '" + out + "' '" + doc +
          "' </dev/null 2>&1",
      &rc);
  ASSERT_EQ(rc, 0);
  std::ifstream f(out, std::ios::binary);
  Bytes plain((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(Sha256Hex(plain), row.plainSha256);
  std::remove(out.c_str());

  // A password variable inherited from the environment of the test run would defeat this case, so
  // env removes it.
  std::string said = RunCommand("env -u ZAVDUMP_PASSWORD '" + zavdump + "' --decrypt '" + out + "' '" + doc +
                             "' </dev/null 2>&1",
                         &rc);
  EXPECT_NE(rc, 0);
  EXPECT_NE(said.find("password required"), std::string::npos) << said;
  // Errors are discarded here, so the text looked for below has to come from the listing itself.
  std::string listed = RunCommand("ZAVDUMP_PASSWORD='" + row.password + "' '" + zavdump + "' --list '" +
                               doc + "' </dev/null 2>/dev/null",
                           &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(listed.find("officeDocument"), std::string::npos) << listed;
}

}  // namespace
