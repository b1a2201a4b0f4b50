// run_process.h: runs a program with its output and error streams caught in
// temporary files, for the tests that drive zavdump or a Python oracle.
#ifndef ZAV_TESTS_COMMON_RUN_PROCESS_H
#define ZAV_TESTS_COMMON_RUN_PROCESS_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace zavtest {

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Outcome {
  int status = -1;  // raw wait status
  std::string out, err;
};

// Runs argv (argv[0] a path) with stdout and stderr into temporary files.
inline Outcome Execute(const std::vector<std::string>& argv) {
  Outcome r;
  char outName[] = "/tmp/zav_run_outXXXXXX";
  char errName[] = "/tmp/zav_run_errXXXXXX";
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
  r.out = ReadFileBytes(outName);
  r.err = ReadFileBytes(errName);
  unlink(outName);
  unlink(errName);
  return r;
}

// A run (of zavdump over a document) that ended by itself with 0 and whose
// error stream reports no sanitizer finding, runtime error or host call out
// of order.
inline ::testing::AssertionResult CleanRun(const Outcome& r) {
  if (!WIFEXITED(r.status))
    return ::testing::AssertionFailure() << "ended by signal " << WTERMSIG(r.status) << "\n" << r.err;
  if (WEXITSTATUS(r.status) != 0)
    return ::testing::AssertionFailure() << "exit status " << WEXITSTATUS(r.status) << "\n" << r.err;
  for (const char* word : {"Sanitizer", "runtime error", "out of order"})
    if (r.err.find(word) != std::string::npos) return ::testing::AssertionFailure() << word << ":\n" << r.err;
  return ::testing::AssertionSuccess();
}

// What a corpus script printed: the SUMMARY line it ends with (empty when it
// printed none), the other lines except those starting with a quiet prefix
// (at most about 20 KB of them), and pclose's status.
struct ScriptReport {
  std::string summary;
  std::string failures;
  int status = -1;
};

inline ScriptReport RunScript(const std::string& command, std::initializer_list<const char*> quiet = {}) {
  ScriptReport r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    const std::string s(line);
    bool skip = false;
    for (const char* q : quiet) skip = skip || s.rfind(q, 0) == 0;
    if (s.rfind("SUMMARY ", 0) == 0)
      r.summary = s;
    else if (!skip && r.failures.size() < 20000)
      r.failures += s;
  }
  r.status = pclose(p);
  return r;
}

}  // namespace zavtest

#endif
