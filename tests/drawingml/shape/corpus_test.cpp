// zavdump over every document of the corpus, in shards: each run ends with
// exit 0 or a clear status, without a crash, sanitizer report or a crossed
// pair of host calls; for presentations the shape markers of the trace
// match an independent count of the shape elements of their slides,
// layouts and masters; for every document the pictures of the trace match
// an independent count of the pictures and picture fills of its drawings,
// each stored picture referred to by its member's data range in the archive.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/run_process.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kShards = 8;

struct Doc {
  std::string path;      // absolute
  std::string password;  // from the manifest; empty when none
  bool encrypted = false;
};

std::vector<Doc> Manifest() {
  std::vector<Doc> docs;
  const std::string dir = std::string(ZAV_SHARED_DIR) + "/corpus/";
  std::ifstream in(dir + "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string col; std::getline(ss, col, '\t');) f.push_back(col);
    if (f.empty() || f[0].empty()) continue;
    Doc d;
    d.path = dir + f[0];
    if (f.size() > 7) d.password = f[7];
    d.encrypted = f.size() > 5 && f[5].find("encrypted") != std::string::npos;
    docs.push_back(d);
  }
  return docs;
}

using zavtest::Execute;
using zavtest::Outcome;

// Shape markers that lie in no other marker: the shapes a diagram frame
// sends from its drawing lie inside the frame's marker (the diagram tests
// check those).
size_t Markers(const std::string& trace) {
  size_t n = 0;
  int depth = 0;
  std::stringstream ss(trace);
  for (std::string line; std::getline(ss, line);) {
    if (line.find("HostBeginObject code=0x005C0010") != std::string::npos && depth++ == 0) ++n;
    if (line.find("HostEndObject code=0x005C0010") != std::string::npos && depth > 0) --depth;
  }
  return n;
}

// Pictures and picture brushes of a trace (graphic objects whose word at
// byte 140 is 72 or 24), and the byte ranges that references name. The
// pictures of VML drawings are not DrawingML's: those of zavdump's VML
// sections and of graphic frames that draw a VML shape are not counted.
size_t Pictures(const std::string& trace, std::multiset<std::string>* ranges) {
  size_t n = 0;
  std::stringstream ss(trace);
  const std::string object = "#58 HostPutGraphicObject rec={";
  const std::string range = "HostSetReferenceProperty property=";
  bool vmlSection = false, vmlFrame = false;
  for (std::string line; std::getline(ss, line);) {
    if (line.rfind("zavdump: ", 0) == 0) {
      vmlSection = line.rfind("zavdump: VML ", 0) == 0;
      if (line.find("(mode 2)") != std::string::npos) vmlFrame = true;
    }
    if (vmlFrame && line.rfind("#63 HostEndObject code=0x005C0010", 0) == 0) vmlFrame = false;
    if (vmlSection || vmlFrame) continue;
    if (line.rfind(object, 0) == 0) {
      std::stringstream words(line.substr(object.size()));
      std::string w;
      for (int i = 0; i <= 35 && words >> w; ++i)
        if (i == 35 && (w == "72" || w == "24")) ++n;
      continue;
    }
    const size_t at = line.find(range);
    if (at == std::string::npos) continue;
    // The host writes large values in hexadecimal: %li reads either form.
    long property = 0, value = 0, value2 = 0;
    if (std::sscanf(line.c_str() + at + range.size(), "%li value=%li value2=%li", &property, &value,
                    &value2) == 3 &&
        (property == 8 || property == 256))
      ranges->insert(std::to_string(value) + ":" + std::to_string(value2));
  }
  return n;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class ShapesCorpus : public ::testing::TestWithParam<int> {};

TEST_P(ShapesCorpus, ZavdumpReadsEveryDrawing) {
  const std::vector<Doc> all = Manifest();
  if (all.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  std::vector<Doc> docs;
  for (size_t i = 0; i < all.size(); ++i)
    if (static_cast<int>(i % kShards) == GetParam()) docs.push_back(all[i]);

  // The independent count over the plain presentations of this shard.
  std::vector<std::string> oracle = {ZAV_PYTHON3, SHAPES_ORACLE};
  for (const Doc& d : docs)
    if (EndsWith(d.path, ".pptx") && !d.encrypted) oracle.push_back(d.path);
  std::map<std::string, long> expected;
  if (oracle.size() > 2) {
    const Outcome py = Execute(oracle);
    ASSERT_TRUE(WIFEXITED(py.status) && WEXITSTATUS(py.status) == 0) << py.err;
    std::stringstream ss(py.out);
    for (std::string line; std::getline(ss, line);) {
      const size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      std::string path = line.substr(tab + 1);
      path = path.substr(0, path.find('\t'));
      expected[path] = std::stol(line.substr(0, tab));
    }
  }

  // The independent picture count, with the data ranges of stored pictures.
  struct PictureCount {
    long count = -1;
    std::vector<std::string> ranges;
  };
  std::map<std::string, PictureCount> pictures;
  std::vector<std::string> pictureOracle = {ZAV_PYTHON3, PICTURES_ORACLE};
  for (const Doc& d : docs)
    if (!d.encrypted) pictureOracle.push_back(d.path);
  if (pictureOracle.size() > 2) {
    const Outcome py = Execute(pictureOracle);
    ASSERT_TRUE(WIFEXITED(py.status) && WEXITSTATUS(py.status) == 0) << py.err;
    std::stringstream ss(py.out);
    for (std::string line; std::getline(ss, line);) {
      std::vector<std::string> f;
      std::stringstream fields(line);
      for (std::string col; std::getline(fields, col, '\t');) f.push_back(col);
      if (f.size() < 2) continue;
      PictureCount& c = pictures[f[1]];
      c.count = std::stol(f[0]);
      if (c.count >= 0) c.ranges.assign(f.begin() + 2, f.end());
    }
  }

  int compared = 0;
  for (const Doc& d : docs) {
    std::vector<std::string> argv = {ZAVDUMP};
    if (!d.password.empty()) {
      argv.push_back("--password");
      argv.push_back(d.password);
    }
    argv.push_back(d.path);
    const Outcome r = Execute(argv);
    ASSERT_TRUE(WIFEXITED(r.status)) << d.path << " ended by signal " << WTERMSIG(r.status) << "\n" << r.err;
    const int code = WEXITSTATUS(r.status);
    EXPECT_TRUE(code == 0 || code == 1) << d.path << " exit " << code << "\n" << r.err;
    if (code != 0) {
      EXPECT_NE(r.err.find("zavdump:"), std::string::npos) << d.path << ": no clear status";
    }
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << d.path << "\n" << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << d.path << "\n" << r.err;
    EXPECT_EQ(r.err.find("out of order"), std::string::npos) << d.path << "\n" << r.err;
    // A part that could not be read is reported; its counts are not compared.
    if (code != 0) continue;
    auto pic = pictures.find(d.path);
    if (pic != pictures.end() && pic->second.count >= 0) {
      std::multiset<std::string> ranges;
      EXPECT_EQ(static_cast<long>(Pictures(r.out, &ranges)), pic->second.count) << d.path;
      for (const std::string& want : pic->second.ranges)
        EXPECT_GE(ranges.count(want),
                  static_cast<size_t>(std::count(pic->second.ranges.begin(), pic->second.ranges.end(), want)))
            << d.path << ": no reference names the range " << want;
    }
    auto it = expected.find(d.path);
    if (it == expected.end() || it->second < 0) continue;
    EXPECT_EQ(static_cast<long>(Markers(r.out)), it->second) << d.path;
    ++compared;
  }
  RecordProperty("compared", compared);
}

INSTANTIATE_TEST_SUITE_P(Shards, ShapesCorpus, ::testing::Range(0, kShards));

}  // namespace
