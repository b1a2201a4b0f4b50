// Every ZIP document of the shared corpus: the relationships reached
// through the package functions, and the bytes and stored ranges of every
// part opened through them, equal an independent reading by Python's
// zipfile and ElementTree (rels_oracle.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

#include "common/corpus_packages.h"
#include "pkg.h"
#include "pkg_fixture.h"
#include "walk.h"

namespace {

// Checks the package library against a separate Python reader over a corpus of documents. Each
// test parameter picks one shard; Oracle runs the script for it and groups the output by document,
// and Library walks each of those documents to build lines in the same format. The test compares
// the two sets as text, so a change to a field, a separator or the escaping has to be made on both
// sides. Checks inside the walk callback cover what the lines do not carry, such as exact status
// codes.
constexpr int kShards = 8;

// Tabs separate the fields of a line and a newline ends it, so both must be escaped. The backslash
// is doubled so that a literal backslash followed by t stays distinct from an escaped tab.
std::string Esc(const std::string& s) {
  std::string o;
  for (char c : s) {
    if (c == '\\') o += "\\\\";
    else if (c == '\t') o += "\\t";
    else if (c == '\n') o += "\\n";
    else if (c == '\r') o += "\\r";
    else o += c;
  }
  return o;
}

// The oracle's lines for one shard, by document.
std::map<std::string, std::vector<std::string>> Oracle(int shard, std::vector<std::string>* skipped) {
  std::string cmd = std::string(ZAV_PYTHON3) + " " + ZAV_SOURCE_DIR + "/tests/package/rels_oracle.py " +
                    ZAV_SHARED_DIR + "/corpus " + std::to_string(shard) + " " + std::to_string(kShards);
  std::map<std::string, std::vector<std::string>> docs;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return docs;
  std::string line, doc;
  char buf[8192];
  // fgets stores at most 8191 characters at a time, so a longer line arrives in pieces that gather
  // in line until its newline turns up.
  while (fgets(buf, sizeof buf, p)) {
    line += buf;
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    if (line.rfind("DOC ", 0) == 0) {
      doc = line.substr(4);
      // Indexing creates the entry, so a document without relationships is still walked and must
      // yield an empty list.
      docs[doc];
    } else if (line.rfind("REL ", 0) == 0) {
      docs[doc].push_back(line);
    } else if (line.rfind("SKIP ", 0) == 0) {
      skipped->push_back(line);
    }
    line.clear();
  }
  // The exit status catches a script that dies midway, after some documents were already printed.
  EXPECT_EQ(pclose(p), 0) << cmd;
  return docs;
}

// The same lines from the library.
std::vector<std::string> Library(const std::string& path, uint32_t* status) {
  std::vector<std::string> lines;
  const zavtest::CorpusPackage package(path);
  *status = package.status();
  if (*status == 0) {
    *status = WalkPackage(package.pkg(), [&](const WalkEntry& w, PKGFile* part) {
      std::string state;
      if (w.external) {
        EXPECT_EQ(w.status, 0xFFF4u);
        state = "external";
      } else if (w.status != 0) {
        EXPECT_EQ(w.status, 0xFFFAu) << path << " " << WalkUtf8(w.target);
        state = "absent";
      } else {
        std::string bytes;
        EXPECT_EQ(WalkReadAll(PKGGetHIOFILE(part), &bytes), 0u);
        EXPECT_EQ(bytes.size(), w.size);
        uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        char tail[64];
        std::string off = "-";
        EXPECT_EQ(w.rangeStatus, 0u) << path << " " << w.part;
        // An offset is printed only for an uncompressed range that holds bytes; last is inclusive,
        // so last below first means empty. Everything else keeps the dash.
        if (w.rangeStatus == 0 && !w.range.compressed && w.range.last >= w.range.first) {
          off = std::to_string(w.range.first);
        }
        std::snprintf(tail, sizeof tail, " %llu %08x ", static_cast<unsigned long long>(bytes.size()), crc);
        state = "part " + Esc(w.part) + tail + off;
        // The range spans exactly the stored bytes.
        if (off != "-") {
          EXPECT_EQ(w.range.last - w.range.first + 1, bytes.size()) << path << " " << w.part;
        }
      }
      lines.push_back("REL " + Esc(w.source) + "\t" + Esc(WalkUtf8(w.id)) + "\t" + Esc(WalkUtf8(w.type)) +
                      "\t" + (w.external ? "External" : "Internal") + "\t" + Esc(WalkUtf8(w.target)) +
                      "\t" + state);
      return 0;
    });
  }
  return lines;
}

class PkgCorpus : public ::testing::TestWithParam<int> {};

TEST_P(PkgCorpus, RelationshipsAndPartsMatchZipfile) {
  std::string corpus = std::string(ZAV_SHARED_DIR) + "/corpus";
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  std::vector<std::string> skipped;
  auto docs = Oracle(GetParam(), &skipped);
  // An empty map, as when popen fails, stops here instead of passing with nothing compared.
  ASSERT_FALSE(docs.empty());
  for (const std::string& s : skipped) ADD_FAILURE() << "oracle could not read: " << s;
  size_t rels = 0;
  for (auto& [path, expected] : docs) {
    uint32_t status = 0;
    std::vector<std::string> got = Library(path, &status);
    EXPECT_EQ(status, 0u) << path;
    // Order does not count in the comparison, and the binary searches below need both lists
    // sorted.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    rels += expected.size();
    if (got == expected) continue;
    std::string diff;
    for (const auto& l : expected)
      if (!std::binary_search(got.begin(), got.end(), l)) diff += "\n  oracle only: " + l;
    for (const auto& l : got)
      if (!std::binary_search(expected.begin(), expected.end(), l)) diff += "\n  library only: " + l;
    ADD_FAILURE() << path << diff;
  }
  std::printf("shard %d: %zu documents, %zu relationships\n", GetParam(), docs.size(), rels);
}

// Range leaves out its end, so the shards run from 0 to 7, matching the count given to the script.
INSTANTIATE_TEST_SUITE_P(Shards, PkgCorpus, ::testing::Range(0, kShards));

}  // namespace
