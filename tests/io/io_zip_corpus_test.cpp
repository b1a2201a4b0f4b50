// Every ZIP document of the shared corpus read through the ZIP view equals,
// entry by entry and byte for byte, what Python's zipfile reads. The corpus
// is split into shards so that CTest runs them in parallel.
#include <gtest/gtest.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "io_util.h"

using iotest::Handle;
using iotest::Low;

namespace {

// Sets both the modulus that deals out manifest rows and the end of the parameter range, so
// changing it here keeps every row in exactly one shard.
constexpr int kShards = 8;

// Lowercase, high nibble first, so the byte 0x4A gives "4a"; the results are compared as text with
// the oracle's fields, so the case matters.
std::string Hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// The name stays in hex because the oracle's lines are split at whitespace, and a raw name could
// hold a space or a line break.
struct Entry {
  std::string nameHex;
  uint64_t size;
  std::string sha;
};

// An archive counts as readable until an X line says otherwise.
struct Oracle {
  bool readable = true;
  std::vector<Entry> entries;
};

// The documents of one shard, with what zipfile reads of each.
std::map<std::string, Oracle> RunOracle(const std::vector<std::string>& paths) {
  std::string dir = testing::TempDir();
  // The process id keeps shards that run at the same time off each other's files.
  std::string list = dir + "/zip_oracle_list_" + std::to_string(getpid());
  std::string out = dir + "/zip_oracle_out_" + std::to_string(getpid());
  {
    // The inner scope closes the stream, so the whole list is on disk before the script starts.
    std::ofstream f(list);
    for (const std::string& p : paths) f << p << "\n";
  }
  std::string cmd = std::string(ZAV_PYTHON3) + " " + ZAV_SOURCE_DIR "/tests/io/zip_oracle.py " + list + " " + out;
  int rc = system(cmd.c_str());
  std::map<std::string, Oracle> result;
  // An empty map makes the caller's size check fail whenever the shard has documents.
  if (rc != 0) return result;
  std::ifstream f(out);
  std::string line, current;
  while (std::getline(f, line)) {
    if (line.rfind("A ", 0) == 0) {
      current = line.substr(2);
      // Indexing alone creates the record, so an archive without entries still counts towards the
      // size check.
      result[current];
    } else if (line.rfind("X ", 0) == 0) {
      result[current].readable = false;
    } else if (line.rfind("E ", 0) == 0) {
      std::istringstream in(line.substr(2));
      size_t index;
      Entry e;
      in >> index >> e.nameHex >> e.size >> e.sha;
      // A dash marks an empty name, since extraction with >> would skip an empty field and shift
      // the rest.
      if (e.nameHex == "-") e.nameHex.clear();
      result[current].entries.push_back(e);
    }
  }
  unlink(list.c_str());
  unlink(out.c_str());
  return result;
}

class IoZipCorpus : public testing::TestWithParam<int> {};

TEST_P(IoZipCorpus, MembersEqualZipfile) {
  std::string root = ZAV_SHARED_DIR "/corpus";
  std::ifstream manifest(root + "/MANIFEST.tsv");
  if (!manifest) GTEST_SKIP() << "no corpus at " << root;
  std::vector<std::string> paths;
  std::string line;
  std::getline(manifest, line);  // header
  // Rows are dealt out in turn: shard 3 takes rows 3, 11, 19 and so on, counted from 0 after the
  // header.
  for (int n = 0; std::getline(manifest, line); ++n) {
    if (n % kShards != GetParam()) continue;
    paths.push_back(root + "/" + line.substr(0, line.find('\t')));
  }
  std::map<std::string, Oracle> oracle = RunOracle(paths);
  ASSERT_EQ(paths.size(), oracle.size()) << "the zipfile oracle did not run";
  int archives = 0, members = 0;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const Oracle& o = oracle[path];
    Handle file, view;
    ASSERT_EQ(0, Low(IOOpenFilePath(file.out(), path.c_str())));
    uint32_t st = iotest::OpenView(file.get(), &view);
    if (!o.readable) {
      // Not a ZIP archive for zipfile (the encrypted documents are compound files).
      EXPECT_NE(0, Low(st));
      continue;
    }
    ASSERT_EQ(0, Low(st)) << std::hex << st;
    ++archives;
    uint32_t count = 0;
    ASSERT_EQ(0, Low(IOZipGetEntryCount(view.get(), &count)));
    ASSERT_EQ(o.entries.size(), count);
    for (uint32_t i = 0; i < count; ++i) {
      const Entry& e = o.entries[i];
      char name[kIOMaxPath];
      uint32_t length = 0;
      ASSERT_EQ(0, Low(IOZipGetEntryName(view.get(), i, name, sizeof name, &length)));
      // Strictly less leaves room for the terminator; the name is used as a C string below.
      ASSERT_LT(length, sizeof name);
      EXPECT_EQ(e.nameHex, Hex(reinterpret_cast<uint8_t*>(name), length));
      Handle m;
      ASSERT_EQ(0, Low(iotest::OpenIndex(view.get(), i, &m))) << name;
      std::string data;
      // The chunk size grows with the index (4096 for entry 0, 4101 for entry 5), so reads end at
      // varying offsets.
      ASSERT_EQ(0, Low(iotest::ReadAll(m.get(), &data, 4096 + i))) << name;
      EXPECT_EQ(e.size, data.size()) << name;
      sha256_ctx ctx;
      uint8_t digest[SHA256_DIGEST_SIZE];
      sha256_init(&ctx);
      sha256_update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
      sha256_digest(&ctx, sizeof digest, digest);
      EXPECT_EQ(e.sha, Hex(digest, sizeof digest)) << name;
      // By name, as the package layer opens parts.
      Handle byName;
      // An empty name is not looked up; any other name that fails to open is reported below.
      if (length && Low(iotest::OpenMember(view.get(), name, &byName)) == 0) {
        char got[kIOMaxPath];
        ASSERT_EQ(0, Low(byName->GetInfo(byName.get(), kIOInfoMemberPath, got)));
        EXPECT_STREQ(name, got);
      } else if (length) {
        ADD_FAILURE() << "not found by name: " << name;
      }
      ++members;
    }
  }
  std::printf("shard %d: %d archives, %d members compared\n", GetParam(), archives, members);
}

// Range leaves out its end, so the parameters are 0 to 7, the possible remainders.
INSTANTIATE_TEST_SUITE_P(Shard, IoZipCorpus, testing::Range(0, kShards));

}  // namespace
