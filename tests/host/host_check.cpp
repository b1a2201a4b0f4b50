// Golden-trace comparison with re-recording, and the pair check as a
// GoogleTest assertion.
#include "host_check.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zavhost {
namespace {

// A final newline adds no empty last line, so texts with and without one split alike; empty text
// gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Matches only at the start of a line. Such lines are left out of the comparison wherever they
// stand in the golden, so a trace line must not begin with "//".
bool IsHeader(const std::string& l) { return l.rfind("//", 0) == 0; }

}  // namespace

::testing::AssertionResult MatchesGolden(const std::string& trace, const std::string& relPath,
                                         const std::string& header) {
  const std::string path = std::string(ZAV_SOURCE_DIR) + "/" + relPath;
  std::vector<std::string> headerLines, expected;
  std::ifstream in(path);
  bool exists = static_cast<bool>(in);
  if (exists) {
    std::stringstream ss;
    ss << in.rdbuf();
    // The old header has to be collected before re-recording truncates this same path.
    for (const std::string& l : SplitLines(ss.str())) (IsHeader(l) ? headerLines : expected).push_back(l);
  }

  const char* rerecord = std::getenv("ZAV_RERECORD");
  if (rerecord && std::string(rerecord) == "1") {
    // Header lines already in the golden are kept and the header argument is ignored; it is needed
    // only when the golden has none.
    if (headerLines.empty()) {
      if (header.empty()) return ::testing::AssertionFailure() << "new golden " << relPath << " needs a header";
      for (const std::string& l : SplitLines(header)) headerLines.push_back("// " + l);
    }
    std::ofstream out(path, std::ios::trunc);
    if (!out) return ::testing::AssertionFailure() << "cannot write " << path;
    for (const std::string& l : headerLines) out << l << "\n";
    out << trace;
    if (!trace.empty() && trace.back() != '\n') out << "\n";
    return ::testing::AssertionSuccess() << "re-recorded " << relPath;
  }
  // Without this check an empty trace would match a missing golden.
  if (!exists)
    return ::testing::AssertionFailure() << "golden " << relPath
                                         << " is missing; record it with ZAV_RERECORD=1 and read it";

  std::vector<std::string> actual = SplitLines(trace);
  // Running to the longer length catches a trace that stops early or runs on. With 3 actual and 5
  // expected lines that agree so far, i = 3 has no actual line and call 4 is reported against the
  // end of the trace.
  size_t n = std::max(actual.size(), expected.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string* a = i < actual.size() ? &actual[i] : nullptr;
    const std::string* e = i < expected.size() ? &expected[i] : nullptr;
    if (a && e && *a == *e) continue;
    auto f = ::testing::AssertionFailure();
    f << relPath << ": trace differs at call " << (i + 1) << "\n  expected: " << (e ? *e : "<end of golden>")
      << "\n  actual:   " << (a ? *a : "<end of trace>") << "\n(" << actual.size() << " calls recorded, "
      << expected.size() << " in the golden; ZAV_RERECORD=1 re-records)";
    return f;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PairsClosed(const RecordingHost& host) {
  // CheckPairs reports through its text, empty meaning no problem; the whole trace is added so
  // that the failure can be read without a rerun.
  std::string problem = CheckPairs(host);
  if (problem.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << problem << "\n" << host.Trace();
}

}  // namespace zavhost
