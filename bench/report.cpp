// Figure lines of make bench.
#include "report.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace zavbench {

// Report raises this count and Failures reads it; nothing resets it during the run.
static int g_failures = 0;

void Report(const std::string& name, double value, const char* op, double target) {
  // Any op but ">=" is judged as "<="; equality passes and NaN fails.
  bool pass = std::strcmp(op, ">=") == 0 ? value >= target : value <= target;
  if (!pass) ++g_failures;
  std::printf("%s: %.3f (target %s %.3f) %s\n", name.c_str(), value, op, target,
              pass ? "PASS" : "FAIL");
  std::fflush(stdout);
}

long PeakRssBytes() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  // Linux gives ru_maxrss in kilobytes.
  return ru.ru_maxrss * 1024L;
}

int Failures() { return g_failures; }

}  // namespace zavbench
