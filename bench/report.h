// report.h: the figure lines that make bench prints. Each figure is a
// ratio against a baseline measured in the same run (or a memory figure), so
// it holds on a noisy machine.
#ifndef ZAV_BENCH_REPORT_H
#define ZAV_BENCH_REPORT_H

#include <string>

namespace zavbench {

// Prints "NAME: VALUE (target OP TARGET) PASS|FAIL" and remembers failures.
// op is ">=" or "<=".
void Report(const std::string& name, double value, const char* op, double target);
// Peak resident set size of this process in bytes.
long PeakRssBytes();
// Non-zero when any reported figure failed.
int Failures();

}  // namespace zavbench

#endif
