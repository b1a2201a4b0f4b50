// The corpus documents rewritten as other valid ZIP archives of the same
// members (other deflate streams, member and directory orders, data
// descriptors, ZIP64 records, extra fields, comments, folder entries, a
// prefix, XML parts in interleaved pieces): zavdump's trace and --list of
// each equal the original's once each member's byte range and method are
// named (zip_variants.py). Sharded; skips when the corpus is absent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/run_process.h"

namespace {

constexpr int kShards = 8;

bool HaveCorpus() {
  struct stat st;
  return stat((std::string(ZAV_SHARED_DIR) + "/corpus/MANIFEST.tsv").c_str(), &st) == 0;
}

class IoZipVariants : public testing::TestWithParam<int> {};

TEST_P(IoZipVariants, ReadLikeTheOriginal) {
  if (!HaveCorpus()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  const std::string out = testing::TempDir() + "/zip_variants_" + std::to_string(getpid()) + "_" +
                          std::to_string(GetParam());
  const std::string cmd = std::string(ZAV_PYTHON3) + " " + ZAV_SOURCE_DIR "/tests/io/zip_variants.py " + ZAVDUMP +
                          " " + ZAV_SHARED_DIR + "/corpus " + out + " --shard " + std::to_string(GetParam()) +
                          " --shards " + std::to_string(kShards) + " 2>&1";
  const zavtest::ScriptReport run = zavtest::RunScript(cmd);
  int documents = -1, variants = -1, differ = -1;
  std::sscanf(run.summary.c_str(), "SUMMARY documents=%d variants=%d differ=%d", &documents, &variants,
              &differ);
  const std::string& failures = run.failures;
  const int rc = run.status;
  ASSERT_GE(differ, 0) << "zip_variants.py did not finish (status " << rc << "):\n" << failures;
  EXPECT_EQ(differ, 0) << failures << "(variants and normalised outputs kept in " << out << "/diff)";
  EXPECT_GT(documents, 0);
  EXPECT_GT(variants, 0);
  if (differ == 0) std::filesystem::remove_all(out);
  RecordProperty("variants", variants);
}

INSTANTIATE_TEST_SUITE_P(Shards, IoZipVariants, testing::Range(0, kShards));

}  // namespace
