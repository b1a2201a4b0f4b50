// zavdump over every corpus document with charts: each chart frame gives a
// chart object that is begun, closed and placed, as many as an independent
// count of the chart frames of the parts the drawing road reads; no crash,
// sanitizer report or crossed pair.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_process.h"

namespace {

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; ++at) ++n;
  return n;
}

// Every chart object (drawing kind 8 right after its begin) is closed and
// then placed as an image that refers to it.
::testing::AssertionResult ChartObjectsComplete(const std::string& trace, size_t* charts) {
  std::vector<std::string> lines;
  std::stringstream ss(trace);
  for (std::string l; std::getline(ss, l);) lines.push_back(l);
  *charts = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const size_t at = lines[i].find("HostBeginObject code=0xA0150000 id=");
    if (at == std::string::npos || lines[i + 1].find("HostSetDrawingKind kind=8") == std::string::npos)
      continue;
    ++*charts;
    const std::string id = lines[i].substr(at + 35, lines[i].find(' ', at + 35) - at - 35);
    bool closed = false, placed = false;
    for (size_t j = i + 1; j < lines.size() && !placed; ++j) {
      closed = closed || lines[j].find("HostEndObject code=0xA0150000 id=" + id) != std::string::npos;
      placed = closed && lines[j].find("HostSetReferenceProperty property=16384 value=" + id + " ") !=
                             std::string::npos;
    }
    if (!placed) return ::testing::AssertionFailure() << "chart object " << id << " not closed and placed";
  }
  return ::testing::AssertionSuccess();
}

TEST(ChartCorpus, EveryChartFrameIsBegunAndPlaced) {
  const std::string dir = std::string(ZAV_SHARED_DIR) + "/corpus/";
  std::ifstream in(dir + "MANIFEST.tsv");
  if (!in) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  std::vector<std::string> docs;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string col; std::getline(ss, col, '\t');) f.push_back(col);
    if (f.size() > 5 && f[5].find("chart") != std::string::npos &&
        f[5].find("encrypted") == std::string::npos)
      docs.push_back(dir + f[0]);
  }
  ASSERT_FALSE(docs.empty());
  std::vector<std::string> oracle = {ZAV_PYTHON3, CHART_ORACLE};
  oracle.insert(oracle.end(), docs.begin(), docs.end());
  const zavtest::Outcome py = zavtest::Execute(oracle);
  ASSERT_TRUE(WIFEXITED(py.status) && WEXITSTATUS(py.status) == 0) << py.err;
  std::map<std::string, long> expected;
  std::stringstream ps(py.out);
  for (std::string l; std::getline(ps, l);) {
    const size_t tab = l.find('\t');
    if (tab != std::string::npos) expected[l.substr(tab + 1)] = std::stol(l.substr(0, tab));
  }
  size_t total = 0;
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc);
    const zavtest::Outcome r = zavtest::Execute({ZAVDUMP, doc});
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status) << "\n" << r.err;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("out of order"), std::string::npos) << r.err;
    size_t charts = 0;
    EXPECT_TRUE(ChartObjectsComplete(r.out, &charts));
    EXPECT_EQ(CountOf(r.out, "HostSetDrawingKind kind=8"), charts);
    EXPECT_EQ(static_cast<long>(charts), expected[doc]);
    total += charts;
  }
  RecordProperty("charts", static_cast<int>(total));
  EXPECT_GT(total, 100u);
}

}  // namespace
