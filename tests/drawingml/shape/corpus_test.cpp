// zavdump over every document of the corpus, in shards: each run ends with
// exit 0 or a clear status, without a crash, sanitizer report or a crossed
// pair of host calls; for presentations the shape markers of the trace
// match an independent count of the shape elements of their slides,
// layouts and masters.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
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

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Outcome {
  int status = -1;  // raw wait status
  std::string out, err;
};

// Runs argv with stdout and stderr into temporary files.
Outcome Execute(const std::vector<std::string>& argv) {
  Outcome r;
  char outName[] = "/tmp/zav_shapes_outXXXXXX";
  char errName[] = "/tmp/zav_shapes_errXXXXXX";
  const int out = mkstemp(outName);
  const int err = mkstemp(errName);
  if (out < 0 || err < 0) return r;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out);
  close(err);
  if (pid > 0) waitpid(pid, &r.status, 0);
  r.out = ReadFile(outName);
  r.err = ReadFile(errName);
  unlink(outName);
  unlink(errName);
  return r;
}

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
    auto it = expected.find(d.path);
    // A part that could not be read is reported; its count is not compared.
    if (it == expected.end() || it->second < 0 || code != 0) continue;
    EXPECT_EQ(static_cast<long>(Markers(r.out)), it->second) << d.path;
    ++compared;
  }
  RecordProperty("compared", compared);
}

INSTANTIATE_TEST_SUITE_P(Shards, ShapesCorpus, ::testing::Range(0, kShards));

}  // namespace
