// zavdump's messages and files: a wrong password is called wrong, a file
// that cannot be opened says why in words, and --decrypt leaves OUT as it
// was unless the whole package was written.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/zipbuild.h"
#include "encryptor.h"
#include "zavdump/zavdump_run.h"

namespace {

using zavdumptest::Deck;
using zavdumptest::RunZavdump;
using zavdumptest::TempFile;

// A package whose one slide adds no shapes of its own. It is the plaintext behind every encrypted
// fixture here.
std::string Plain() {
  Deck deck;
  deck.slides = {""};
  return zavtest::BuildZip(deck.Members());
}

// The password is fixed to "secret", so a case that passes "guess" has the wrong one. The cut
// keeps the first 8 bytes, which hold the declared size, and 4096 bytes of data; plain must
// encrypt to more than that, or resize would lengthen the package with zeros instead.
std::string Encrypted(const std::string& plain, bool truncate) {
  cryptofix::Bytes bytes(plain.begin(), plain.end());
  cryptofix::StandardResult s = cryptofix::StandardEncrypt(bytes, u"secret", {});
  // A stream that ends early: its declared size stays, its data is cut
  // after the first blocks, so decryption fails part way through.
  if (truncate) s.package.resize(8 + 4096);
  const cryptofix::Bytes file = cryptofix::EncryptedFile(s.info, s.package);
  return std::string(file.begin(), file.end());
}

// A file that cannot be opened reads as "", so a missing OUT also fails the comparison with
// "earlier".
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The names in dir that begin with prefix.
std::vector<std::string> Named(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> names;
  // A directory that cannot be opened gives an empty list, the same as no match; callers must know
  // that dir exists.
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind(prefix, 0) == 0) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

TEST(ZavdumpOptions, PasswordMessagesSayWhatHappened) {
  TempFile doc(Encrypted(Plain(), false));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    // An empty text is found at position 0 of anything, so the "right" case in effect checks only
    // the exit code.
    const char* says;
  } cases[] = {
      {"wrong", {"--password", "guess", doc.path()}, 1, ": the password is wrong (status 0xD00)"},
      {"none", {doc.path()}, 1, ": password required (status 0xD00)"},
      {"right", {"--password", "secret", doc.path()}, 0, ""},
  };
  for (const Case& c : cases) {
    const auto r = RunZavdump(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << "\n" << r.err;
  }
}

TEST(ZavdumpOptions, AFileThatCannotBeOpenedSaysWhy) {
  // The process id keeps test processes that run at the same time out of each other's directory.
  const std::string dir = "/tmp/zav_dump_dir" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {
      {dir + "/missing.pptx", "No such file or directory (status 0x"},
      {dir, "is a directory (status 0x"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"", "--xmp"}) {
      std::vector<std::string> args;
      // The empty mode stands for a run without an option and must not reach zavdump as an empty
      // argument.
      if (*mode) args.push_back(mode);
      args.push_back(c.path);
      const auto r = RunZavdump(args);
      EXPECT_EQ(r.exitCode, 1) << c.path << " " << mode;
      EXPECT_NE(r.err.find("zavdump: cannot open " + c.path + ": " + c.says), std::string::npos)
          << c.path << " " << mode << "\n" << r.err;
    }
  }
  rmdir(dir.c_str());
}

TEST(ZavdumpOptions, DecryptWritesOutOnlyWhenWhole) {
  // The zeros follow the zip's end, and push the package well past the 4096 bytes that truncation
  // keeps.
  const std::string plain = Plain() + std::string(20000, '\0');  // several blocks of package
  const std::string dir = "/tmp/zav_dump_out" + std::to_string(getpid());
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string out = dir + "/plain.pptx";
  struct Case {
    const char* name;
    bool truncate;
    const char* password;
    int exitCode;
    std::string says;
  } cases[] = {
      {"cutShort", true, "secret", 1, "zavdump: writing " + out + " failed (status 0x"},
      {"wrongPassword", false, "guess", 1, "the password is wrong"},
      {"whole", false, "secret", 0, ""},
  };
  // OUT gets its old content back before each case, so no result depends on the case before it.
  for (const Case& c : cases) {
    { std::ofstream(out, std::ios::binary) << "earlier"; }
    TempFile doc(Encrypted(plain, c.truncate));
    const auto r = RunZavdump({"--password", c.password, "--decrypt", out, doc.path()});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << "\n" << r.err;
    // Success must give back every byte, the 20000 zeros included; failure must leave the earlier
    // content.
    EXPECT_EQ(ReadFile(out), c.exitCode == 0 ? plain : std::string("earlier")) << c.name;
    // Nothing is left beside OUT.
    EXPECT_EQ(Named(dir, "plain.pptx."), std::vector<std::string>{}) << c.name;
  }
  // rmdir removes only an empty directory, so OUT has to go first.
  unlink(out.c_str());
  rmdir(dir.c_str());
}

}  // namespace
