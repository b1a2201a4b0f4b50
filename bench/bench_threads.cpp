// Documents per second through zavdump's road (package, decryption,
// properties, drawings) over the shared corpus, with 1, 4 and 16 threads
// reading at once, each thread with its own recording host. The figures are
// the speed-ups over one thread measured in the same run: 16 threads on a
// 15-core machine should read at least 10 times as many documents per
// second as one, 4 threads at least 3 times as many.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "report.h"
#include "threads/road.h"

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuNow() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Run {
  double perSecond = 0;     // documents per second of wall time
  double cpuPerDoc = 1e30;  // CPU seconds of all threads per document
};

// Reads order with the given number of threads.
Run Measure(const std::vector<zavthreads::CorpusDocument>& docs, const std::vector<size_t>& order,
            unsigned threads) {
  std::vector<std::string> traces;
  const double t0 = Now(), c0 = CpuNow();
  zavthreads::ReadConcurrently(docs, order, threads, &traces);
  const double t1 = Now(), c1 = CpuNow();
  return {double(order.size()) / (t1 - t0), (c1 - c0) / double(order.size())};
}

}  // namespace

int main() {
  const std::vector<zavthreads::CorpusDocument> docs =
      zavthreads::CorpusDocuments(std::string(ZAV_SHARED_DIR) + "/corpus");
  if (docs.empty()) {
    std::printf("threads: no shared corpus, skipped\n");
    return 0;
  }
  // zavdump notes a part it cannot read on the standard error stream as well
  // as in the trace; the runs would repeat those notes thousands of times.
  double loadBefore[3] = {0, 0, 0};
  getloadavg(loadBefore, 3);
  std::fflush(stderr);
  const int keptStderr = dup(2), null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 2);

  // One pass to warm the page cache, time each document and size the runs:
  // each run reads the whole set as many times as one thread needs about
  // two seconds for. The costliest readings come first, so that a run does
  // not end with one thread alone on a long document (the agile-encrypted
  // ones cost some thirty times the mean).
  std::vector<double> cost(docs.size());
  double total = 0;
  for (size_t i = 0; i < docs.size(); ++i) {
    const double t0 = Now();
    zavthreads::ReadDocument(docs[i]);
    cost[i] = Now() - t0;
    total += cost[i];
  }
  std::vector<size_t> byCost(docs.size());
  for (size_t i = 0; i < docs.size(); ++i) byCost[i] = i;
  std::sort(byCost.begin(), byCost.end(), [&](size_t a, size_t b) { return cost[a] > cost[b]; });
  const size_t rounds = std::max<size_t>(1, size_t(std::ceil(2.0 / total)));
  std::vector<size_t> order;
  for (size_t i : byCost) order.insert(order.end(), rounds, i);

  // The best of five runs per thread count, the counts taking turns so
  // that a change of load on the machine meets all of them alike.
  const unsigned counts[] = {1, 4, 16};
  Run best[3];
  for (int run = 0; run < 5; ++run)
    for (int c = 0; c < 3; ++c) {
      const Run r = Measure(docs, order, counts[c]);
      best[c].perSecond = std::max(best[c].perSecond, r.perSecond);
      best[c].cpuPerDoc = std::min(best[c].cpuPerDoc, r.cpuPerDoc);
    }

  if (keptStderr >= 0) dup2(keptStderr, 2);

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("%zu documents, %zu readings per run, %ld cores, load average %.2f before, %.2f after\n",
              docs.size(), order.size(), sysconf(_SC_NPROCESSORS_ONLN), loadBefore[0], load[0]);
  // CPU time per document shows what the wall clock hides on a busy
  // machine: when it stays flat as threads are added, the readers do not
  // slow each other and the speed-up is bounded by the cores left free.
  for (int c = 0; c < 3; ++c)
    std::printf("%2u threads: %.0f documents per second, %.3f ms CPU per document\n", counts[c],
                best[c].perSecond, best[c].cpuPerDoc * 1e3);
  zavbench::Report("threads_4_vs_1_documents_per_second", best[1].perSecond / best[0].perSecond,
                   ">=", 3.0);
  zavbench::Report("threads_16_vs_1_documents_per_second", best[2].perSecond / best[0].perSecond,
                   ">=", 10.0);
  return zavbench::Failures() ? 1 : 0;
}
