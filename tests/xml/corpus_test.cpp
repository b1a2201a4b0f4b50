// corpus_test.cpp: the differential test. Every XML, VML and relationship
// part of every corpus document that expat accepts gives the reader's
// canonical event stream equal to expat's (expat_canon.py writes the
// oracle's); every part expat rejects is read to its end. Sharded so that
// ctest runs the shards in parallel.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "canon.h"
#include "fut_types.h"

namespace {

const int kShards = 8;

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// First line where two streams differ, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l1, l2;
  for (int line = 1;; ++line) {
    bool g1 = static_cast<bool>(std::getline(x, l1)), g2 = static_cast<bool>(std::getline(y, l2));
    if (!g1 && !g2) return "";
    if (!g1) l1 = "<end>";
    if (!g2) l2 = "<end>";
    if (l1 != l2)
      return "line " + std::to_string(line) + "\n  ours:  " + l1.substr(0, 300) + "\n  expat: " + l2.substr(0, 300);
  }
}

class XmlCorpus : public ::testing::TestWithParam<int> {};

TEST_P(XmlCorpus, EventStreamEqualsExpat) {
  namespace fs = std::filesystem;
  fs::path corpus = fs::path(ZAV_SHARED_DIR) / "corpus";
  if (!fs::exists(corpus / "MANIFEST.tsv")) GTEST_SKIP() << "no corpus at " << corpus;
  int shard = GetParam();
  fs::path out = fs::path(ZAV_BINARY_DIR) / ("xml-corpus-" + std::to_string(shard));
  fs::remove_all(out);
  std::string cmd = std::string("\"") + ZAV_PYTHON3 + "\" \"" + ZAV_SOURCE_DIR +
                    "/tests/xml/expat_canon.py\" \"" + corpus.string() + "\" \"" + out.string() +
                    "\" " + std::to_string(shard) + " " + std::to_string(kShards);
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
  std::ifstream index(out / "index.tsv");
  std::string line;
  int compared = 0, rejected = 0, mismatched = 0;
  while (std::getline(index, line)) {
    if (line.empty()) continue;
    std::string n = line.substr(0, line.find('\t'));
    std::string bytes = Slurp(out / (n + ".bin"));
    xmltest::CanonResult ours = xmltest::Canonicalize(bytes);
    if (fs::exists(out / (n + ".exp"))) {
      std::string expat = Slurp(out / (n + ".exp"));
      ++compared;
      EXPECT_EQ(ours.status, static_cast<uint32_t>(kFutXmlEnd)) << line;
      if (ours.events != expat) {
        ++mismatched;
        ADD_FAILURE() << line << ": " << FirstDifference(ours.events, expat);
      }
    } else {
      // Rejected by expat: read to its end (or a status) without harm.
      ++rejected;
      EXPECT_NE(ours.status, 0u) << line;
    }
  }
  fs::remove_all(out);
  RecordProperty("compared", compared);
  RecordProperty("rejected", rejected);
  std::printf("shard %d: %d parts compared, %d mismatched, %d rejected by expat\n", shard, compared,
              mismatched, rejected);
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, XmlCorpus, ::testing::Range(0, kShards));

}  // namespace
