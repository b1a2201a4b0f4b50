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

#include "charts/chart_fixture.h"
#include "common/run_process.h"
#include "pkg.h"
#include "zavut_io.h"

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

// The documents of the manifest that have charts (not encrypted).
std::vector<std::string> ChartDocuments() {
  const std::string dir = std::string(ZAV_SHARED_DIR) + "/corpus/";
  std::ifstream in(dir + "MANIFEST.tsv");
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
  return docs;
}

// A member's bytes, read through the package functions.
std::string MemberBytes(const std::string& doc, const std::string& member) {
  std::string out;
  HIOFILE file = nullptr;
  PKGFile* package = nullptr;
  PKGFile* part = nullptr;
  if (IOOpenFilePath(&file, doc.c_str()) != 0) return out;
  if (PKGInit(file, &package) == 0) {
    const std::u16string target = u"/" + std::u16string(member.begin(), member.end());
    if (PKGOpenFileByTarget(&part, target.c_str(), package) == 0) {
      HIOFILE s = PKGGetHIOFILE(part);
      char buf[65536];
      for (uint32_t got = 0; s && s->Read(s, buf, sizeof buf, &got) == 0 && got > 0;) out.append(buf, got);
      PKGDeinit(part);
    }
    PKGDeinit(package);
  }
  file->Close(file);
  return out;
}

TEST(ChartCorpus, EveryChartPartScansWithItsSeries) {
  const std::vector<std::string> docs = ChartDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  std::vector<std::string> oracle = {ZAV_PYTHON3, SERIES_ORACLE};
  oracle.insert(oracle.end(), docs.begin(), docs.end());
  const zavtest::Outcome py = zavtest::Execute(oracle);
  ASSERT_TRUE(WIFEXITED(py.status) && WEXITSTATUS(py.status) == 0) << py.err;
  std::stringstream ps(py.out);
  int parts = 0;
  for (std::string l; std::getline(ps, l);) {
    std::vector<std::string> f;
    std::stringstream ls(l);
    for (std::string col; std::getline(ls, col, '\t');) f.push_back(col);
    if (f.size() != 3 || f[0] == "-1") continue;
    SCOPED_TRACE(f[1] + " " + f[2]);
    dmlreader::HeapBalance balance;
    charttest::Frame frame(MemberBytes(f[1], f[2]));
    ASSERT_EQ(frame.Read(charttest::Graphic(charttest::ChartRef())), 0);
    ASSERT_NE(frame.chart(), nullptr);
    EXPECT_EQ(static_cast<long>(frame.chart()->seriesTotal), std::stol(f[0]));
    ++parts;
  }
  RecordProperty("chart parts", parts);
  EXPECT_GT(parts, 200);
}

TEST(ChartCorpus, EveryChartFrameIsBegunAndPlaced) {
  const std::vector<std::string> docs = ChartDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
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
