// run_process.h: runs a program with its output and error streams caught in
// temporary files, for the tests that drive zavdump or a Python oracle.
#ifndef ZAV_TESTS_COMMON_RUN_PROCESS_H
#define ZAV_TESTS_COMMON_RUN_PROCESS_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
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

}  // namespace zavtest

#endif
