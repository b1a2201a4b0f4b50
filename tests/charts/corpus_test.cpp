// zavdump over every corpus document with charts: each chart frame gives a
// chart object that is begun, closed and placed, as many as an independent
// count of the chart frames of the parts the drawing road reads; no crash,
// sanitizer report or crossed pair. Every chart part scans with the series
// count, and per series the cached values and category labels the readers
// collect, of an independent Python reading; the chart records of every
// chart nest. The text of every chart and axis title reaches the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "charts/chart_fixture.h"
#include "common/corpus_manifest.h"
#include "common/corpus_packages.h"
#include "common/run_process.h"
#include "oa12charttags.h"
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
std::vector<std::string> ChartDocuments() { return zavtest::CorpusPaths(zavtest::CorpusDir(), "chart"); }

// A member's bytes, read through the package functions.
std::string MemberBytes(const std::string& doc, const std::string& member) {
  std::string out;
  const zavtest::CorpusPackage package(doc);
  PKGFile* part = nullptr;
  const std::u16string target = u"/" + std::u16string(member.begin(), member.end());
  if (package.pkg() && PKGOpenFileByTarget(&part, target.c_str(), package.pkg()) == 0) {
    HIOFILE s = PKGGetHIOFILE(part);
    char buf[65536];
    for (uint32_t got = 0; s && s->Read(s, buf, sizeof buf, &got) == 0 && got > 0;) out.append(buf, got);
    PKGDeinit(part);
  }
  return out;
}

// A Python oracle over the documents; its output.
::testing::AssertionResult RunOracle(const char* script, const std::vector<std::string>& docs,
                                     std::string* out) {
  std::vector<std::string> command = {ZAV_PYTHON3, script};
  command.insert(command.end(), docs.begin(), docs.end());
  const zavtest::Outcome py = zavtest::Execute(command);
  if (!WIFEXITED(py.status) || WEXITSTATUS(py.status) != 0)
    return ::testing::AssertionFailure() << script << " failed: " << py.err;
  *out = py.out;
  return ::testing::AssertionSuccess();
}

TEST(ChartCorpus, EveryChartPartScansWithItsSeries) {
  const std::vector<std::string> docs = ChartDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  std::string out;
  ASSERT_TRUE(RunOracle(SERIES_ORACLE, docs, &out));
  std::stringstream ps(out);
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

// The series data of one chart part as the library's readers collect it:
// per series (c:ser of a chart group), its values (val or yVal) and
// categories (cat or xVal), in the oracle's notation.
struct SeriesData {
  std::vector<std::pair<uint32_t, double>> values;
  char categoryKind = '-';  // '-' none, 'N' numeric, 'S' strings
  std::vector<std::pair<uint32_t, double>> numbers;
  std::vector<std::pair<uint32_t, std::string>> strings;  // idx, hex of the UTF-8 text
};

std::string HexUtf8(const char16_t* t) {
  std::string utf8;
  for (; *t; ++t) {
    uint32_t c = *t;
    if (c >= 0xD800 && c < 0xDC00 && t[1] >= 0xDC00 && t[1] < 0xE000) c = 0x10000 + ((c - 0xD800) << 10) + (*++t - 0xDC00);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6), utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | c >> 12), utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | c >> 18), utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F)), utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  std::string hex;
  for (unsigned char b : utf8) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", b);
    hex += buf;
  }
  return hex;
}

class SeriesReader : charttest::SeriesContext {
 public:
  // Walks the part; false on a reader failure.
  bool Read(const std::string& part, std::vector<SeriesData>* out) {
    dmlreader::Reader reader(part);
    if (!reader.ok()) return false;
    struct Open {
      bool chart;
      std::u16string name;
      int holder;  // 1 values, 2 categories (a data holder directly in a series)
    };
    std::vector<Open> stack;
    bool filled[3] = {};
    for (;;) {
      O12TagRecord tag{};
      const char16_t* local = nullptr;
      const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader.get(), &tag, &local));
      if (s == kFutXmlText) continue;
      if (s == kFutXmlEnd) return true;
      if (s != 0 && s != kFutXmlTag) return false;
      if (tag.flags & kO12TagEnd) {
        if (!stack.empty()) stack.pop_back();
        continue;
      }
      const bool chart = tag.group == kOa12GroupChart;
      const std::u16string name(local ? local : u"");
      const Open* parent = stack.empty() ? nullptr : &stack.back();
      int holder = 0;
      if (chart && name == u"ser" && parent && parent->chart && parent->name.size() > 5 &&
          parent->name.compare(parent->name.size() - 5, 5, u"Chart") == 0) {
        out->emplace_back();
        filled[1] = filled[2] = false;
      } else if (chart && parent && parent->chart && parent->name == u"ser" && !out->empty()) {
        if (name == u"val" || name == u"yVal") holder = 1;
        if (name == u"cat" || name == u"xVal") holder = 2;
      } else if (chart && parent && parent->holder && !filled[parent->holder] &&
                 (tag.id == kOa12ChTagNumRef || tag.id == kOa12ChTagNumLit || tag.id == kOa12ChTagStrRef ||
                  tag.id == kOa12ChTagStrLit || tag.id == kOa12ChTagMultiLvlStrRef)) {
        filled[parent->holder] = true;
        if (!ReadData(tag, reader.get(), parent->holder, &out->back())) return false;
        continue;  // the reader stands past the element's end tag
      }
      stack.push_back({chart, name, holder});
    }
  }

 private:
  bool ReadData(const O12TagRecord& tag, UTXMLREADER* reader, int holder, SeriesData* series) {
    Oa12ChartNumData& data = ctx.numData;
    data.formatOffset = 0xFFFFFFFFu;
    data.count = data.maxIndex = data.flags = 0;
    ctx.strings.count = 0;
    ctx.pool.used = 0;
    O12TagStackReset(&state->tagStack);
    O12TagStackPush(&tag, &state->tagStack);
    const bool numeric = tag.id == kOa12ChTagNumRef || tag.id == kOa12ChTagNumLit;
    if (numeric) {
      if (Oa12ParseChartNumData(&data, &ctx.pool, &tag, reader, &ctx) ||
          Oa12NumberChartPoints(&data) || Oa12SortChartPoints(&data))
        return false;
      auto& points = holder == 1 ? series->values : series->numbers;
      const auto* p = static_cast<const Oa12ChartPoint*>(data.points.pointer);
      for (uint32_t k = 0; k < data.count; ++k) points.emplace_back(p[k].index, p[k].value);
      if (holder == 2) series->categoryKind = 'N';
      return true;
    }
    // Values given as strings have no numeric points (nor in the oracle).
    if (holder == 1) return Oa12SkipChartElement(&tag, reader) == 0;
    if (Oa12ParseChartStrData(&ctx.strings, &ctx.pool, &tag, reader, &ctx)) return false;
    series->categoryKind = 'S';
    const auto* e = static_cast<const Oa12ChartString*>(ctx.strings.block.pointer);
    const auto* pool = static_cast<const char16_t*>(ctx.pool.block.pointer);
    for (uint32_t k = 0; k < ctx.strings.count; ++k)
      series->strings.emplace_back(e[k].point, (e[k].flags & kOa12StringText) ? HexUtf8(pool + e[k].text) : "");
    return true;
  }

};

std::vector<std::string> Split(const std::string& text, char by) {
  std::vector<std::string> f;
  std::stringstream ss(text);
  for (std::string col; std::getline(ss, col, by);) f.push_back(col);
  if (!text.empty() && text.back() == by) f.emplace_back();
  return f;
}

// "idx=value;..." of the oracle against the points read; values compared as
// doubles (relative difference at most 1e-12: the two sides parse the same
// decimal text).
::testing::AssertionResult SamePoints(const std::string& expected,
                                      const std::vector<std::pair<uint32_t, double>>& got) {
  const std::vector<std::string> items = expected.empty() ? std::vector<std::string>() : Split(expected, ';');
  if (items.size() != got.size())
    return ::testing::AssertionFailure() << got.size() << " points, expected " << items.size();
  for (size_t k = 0; k < items.size(); ++k) {
    const size_t eq = items[k].find('=');
    const unsigned long idx = std::stoul(items[k].substr(0, eq));
    const double v = std::strtod(items[k].c_str() + eq + 1, nullptr);
    const double tolerance = 1e-12 * std::max(1.0, std::fabs(v));
    if (idx != got[k].first || !(std::fabs(v - got[k].second) <= tolerance))
      return ::testing::AssertionFailure() << "point " << k << ": " << got[k].first << "=" << got[k].second
                                           << ", expected " << items[k];
  }
  return ::testing::AssertionSuccess();
}

// Per series of every chart part, the cached values and the category labels
// (numeric points, or the texts of string caches and literals) the readers
// collect equal the oracle's reading.
TEST(ChartCorpus, EverySeriesHasTheCachedValuesAndCategories) {
  const std::vector<std::string> docs = ChartDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  std::string out;
  ASSERT_TRUE(RunOracle(SERIES_DATA_ORACLE, docs, &out));
  std::stringstream ps(out);
  std::string current;
  std::vector<SeriesData> read;
  int series = 0, values = 0, labels = 0;
  for (std::string l; std::getline(ps, l);) {
    const std::vector<std::string> f = Split(l, '\t');
    ASSERT_EQ(f.size(), 5u) << l;
    SCOPED_TRACE(f[0] + " " + f[1] + " series " + f[2]);
    if (current != f[0] + "\t" + f[1]) {
      current = f[0] + "\t" + f[1];
      read.clear();
      dmlreader::HeapBalance balance;
      SeriesReader reader;
      ASSERT_TRUE(reader.Read(MemberBytes(f[0], f[1]), &read));
    }
    const size_t n = std::stoul(f[2]);
    ASSERT_LT(n, read.size());
    const SeriesData& s = read[n];
    EXPECT_TRUE(SamePoints(f[3], s.values));
    values += static_cast<int>(s.values.size());
    ASSERT_FALSE(f[4].empty());
    EXPECT_EQ(std::string(1, s.categoryKind), f[4].substr(0, 1));
    if (f[4][0] == 'N') {
      EXPECT_TRUE(SamePoints(f[4].substr(2), s.numbers));
      labels += static_cast<int>(s.numbers.size());
    } else if (f[4][0] == 'S') {
      std::string got;
      for (const auto& e : s.strings) got += (got.empty() ? "" : ";") + std::to_string(e.first) + "=" + e.second;
      EXPECT_EQ(got, f[4].substr(2));
      labels += static_cast<int>(s.strings.size());
    }
    ++series;
  }
  RecordProperty("series", series);
  RecordProperty("values", values);
  RecordProperty("labels", labels);
  EXPECT_GT(series, 500);
}

TEST(ChartCorpus, EveryChartFrameIsBegunAndPlaced) {
  const std::vector<std::string> docs = ChartDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  std::string out;
  ASSERT_TRUE(RunOracle(CHART_ORACLE, docs, &out));
  std::map<std::string, long> expected;
  std::stringstream ps(out);
  for (std::string l; std::getline(ps, l);) {
    const size_t tab = l.find('\t');
    if (tab != std::string::npos) expected[l.substr(tab + 1)] = std::stol(l.substr(0, tab));
  }
  size_t total = 0;
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc);
    const zavtest::Outcome r = zavtest::Execute({ZAVDUMP, doc});
    ASSERT_TRUE(zavtest::CleanRun(r));
    size_t charts = 0;
    EXPECT_TRUE(ChartObjectsComplete(r.out, &charts));
    EXPECT_EQ(CountOf(r.out, "HostSetDrawingKind kind=8"), charts);
    EXPECT_EQ(static_cast<long>(charts), expected[doc]);
    total += charts;
  }
  RecordProperty("charts", static_cast<int>(total));
  EXPECT_GT(total, 100u);
}

// Graphics records that open and close a bracket of the chart protocol.
const std::map<int, int> kBrackets = {{1040, 1041}, {1056, 1057}, {1072, 1073}, {1024, 1025}, {1120, 1121},
                                      {1134, 1135}, {1136, 1137}, {1148, 1149}, {1153, 1154}, {1155, 1156},
                                      {1157, 1158}, {1165, 1166}};

// The chart records of a trace nest: each closing record closes the last
// bracket opened, and every chart object ends with none open.
::testing::AssertionResult ChartRecordsNest(const std::string& trace, size_t* spaces) {
  std::map<int, int> closing;
  for (const auto& [open, close] : kBrackets) closing[close] = open;
  std::vector<int> open;
  std::stringstream ss(trace);
  size_t line = 0;
  for (std::string l; std::getline(ss, l);) {
    ++line;
    if (l.find("HostEndObject code=0xA0150000") != std::string::npos) {
      if (!open.empty()) return ::testing::AssertionFailure() << "record " << open.back() << " open at line " << line;
      continue;
    }
    const size_t at = l.find("HostPutGraphicsRecord code=");
    if (at == std::string::npos) continue;
    const int code = std::atoi(l.c_str() + at + 27);
    if (code == 1040) ++*spaces;
    if (kBrackets.count(code)) {
      open.push_back(code);
    } else if (closing.count(code)) {
      if (open.empty() || open.back() != closing[code])
        return ::testing::AssertionFailure() << "record " << code << " closes "
                                             << (open.empty() ? 0 : open.back()) << " at line " << line;
      open.pop_back();
    }
  }
  if (!open.empty()) return ::testing::AssertionFailure() << "record " << open.back() << " left open";
  return ::testing::AssertionSuccess();
}

TEST(ChartCorpus, ChartRecordsNestInEveryChart) {
  const std::vector<std::string> docs = ChartDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  size_t spaces = 0, objects = 0;
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc);
    const zavtest::Outcome r = zavtest::Execute({ZAVDUMP, doc});
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status) << "\n" << r.err;
    EXPECT_EQ(r.err.find("out of order"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_TRUE(ChartRecordsNest(r.out, &spaces));
    objects += CountOf(r.out, "HostSetDrawingKind kind=8");
  }
  // Every chart object holds one chart space.
  EXPECT_EQ(spaces, objects);
  EXPECT_GT(objects, 100u);
  RecordProperty("charts", static_cast<int>(objects));
}

// The texts a trace hands to the host (HostPutChars and committed character
// buffers), unescaped to UTF-8 and joined with a separator.
std::string HostTexts(const std::string& trace) {
  std::string all;
  std::stringstream ss(trace);
  for (std::string l; std::getline(ss, l);) {
    if (l.find("HostPutChars") == std::string::npos && l.find("HostCommitCharBuffer") == std::string::npos)
      continue;
    size_t at = l.find(" text=\"");
    if (at == std::string::npos) continue;
    for (at += 7; at < l.size() && l[at] != '"'; ++at) {
      if (l[at] != '\\' || at + 1 >= l.size()) {
        all += l[at];
      } else if (l[at + 1] == 'u' && at + 5 < l.size()) {
        all += static_cast<char>(std::stoul(l.substr(at + 2, 4), nullptr, 16));  // control characters only
        at += 5;
      } else {
        all += l[++at];
      }
    }
    all += '\x01';
  }
  return all;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Every title of every corpus chart (the chart's and its axes', rich text or
// the cached text of a reference) reaches the host through zavdump.
TEST(ChartCorpus, EveryChartTitleTextReachesTheHost) {
  const std::vector<std::string> docs = ChartDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  std::string out;
  ASSERT_TRUE(RunOracle(TITLES_ORACLE, docs, &out));
  std::map<std::string, std::vector<std::string>> expected;  // document -> member and piece
  std::stringstream ps(out);
  for (std::string l; std::getline(ps, l);) {
    std::vector<std::string> f;
    std::stringstream ls(l);
    for (std::string col; std::getline(ls, col, '\t');) f.push_back(col);
    if (f.size() == 4) expected[f[0]].push_back(f[1] + "\t" + f[2] + "\t" + FromHex(f[3]));
  }
  size_t pieces = 0;
  for (const auto& [doc, titles] : expected) {
    SCOPED_TRACE(doc);
    const zavtest::Outcome r = zavtest::Execute({ZAVDUMP, doc});
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status) << "\n" << r.err;
    const std::string texts = HostTexts(r.out);
    for (const std::string& t : titles) {
      const std::string piece = t.substr(t.rfind('\t') + 1);
      EXPECT_NE(texts.find(piece), std::string::npos) << t;
      ++pieces;
    }
  }
  RecordProperty("title texts", static_cast<int>(pieces));
  EXPECT_GT(pieces, 100u);
}

// One series block of a zavdump trace: its name, values and category
// labels as the host received them (texts with U+0001 for special 13 between
// entries and "\n" for special 5; labels "T:" text, "N:" value, "" empty).
struct SentSeries {
  bool named = false, extra = false, used = false;
  std::string name;
  std::vector<double> values;
  std::vector<std::string> labels;
};

// The text of a PutChars line, unquoted.
std::string CharsText(const std::string& line) {
  const size_t at = line.find("text=\"");
  std::string out;
  if (at == std::string::npos) return out;
  for (size_t i = at + 6; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      out += line[i];
    } else if (line[i + 1] == 'u' && i + 5 < line.size()) {
      out += static_cast<char>(std::stoi(line.substr(i + 2, 4), nullptr, 16));
      i += 5;
    } else {
      out += line[++i];
    }
  }
  return out;
}

std::vector<SentSeries> SeriesOfTrace(const std::string& trace) {
  std::vector<SentSeries> out;
  std::stringstream ss(trace);
  int block = 0;        // 1134 name, 1148 values, 1157 labels
  bool inLabel = false;
  for (std::string l; std::getline(ss, l);) {
    const size_t rec = l.find("HostPutGraphicsRecord code=");
    const int code = rec == std::string::npos ? 0 : std::atoi(l.c_str() + rec + 27);
    if (code == 1136) {
      out.emplace_back();
      block = 0;
      continue;
    }
    if (out.empty()) continue;
    SentSeries& s = out.back();
    if (l.find("HostPutGraphicsAttribute code=1138 size=4 data=0") != std::string::npos &&
        (l.find("data=01010000") != std::string::npos || l.find("data=02010000") != std::string::npos))
      s.extra = true;
    if (code == 1134 || code == 1148 || code == 1157) {
      if (code == 1134) s.named = true;
      if (code != 1148 || s.values.empty()) block = code;
      continue;
    }
    if (code == 1135 || code == 1149 || code == 1158) {
      block = 0;
      continue;
    }
    if (block == 1157 && code == 1024) {
      s.labels.emplace_back();
      inLabel = true;
      continue;
    }
    if (code == 1025) {
      inLabel = false;
      continue;
    }
    std::string* text = block == 1134 ? &s.name : (block == 1157 && inLabel ? &s.labels.back() : nullptr);
    if (l.find("HostPutChars ") != std::string::npos && text) {
      if (text->empty() && block == 1157) *text = "T:";
      *text += CharsText(l);
    } else if (l.find("HostPutSpecialChar code=") != std::string::npos && text) {
      const int c = std::atoi(l.c_str() + l.find("code=") + 5);
      if (block == 1157 && text->empty()) *text = "T:";
      if (c == 13) *text += '\x01';
      else if (c == 5) *text += '\n';
      else if (c == 1) *text += '\t';
    } else if (l.find("HostPutValue kind=4") != std::string::npos) {
      const double v = std::strtod(l.c_str() + l.find("value=") + 6, nullptr);
      if (block == 1148) s.values.push_back(v);
      if (block == 1157 && inLabel) s.labels.back() = "N:" + l.substr(l.find("value=") + 6);
    }
  }
  return out;
}

std::string Unhex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::vector<std::pair<std::string, std::string>> Pairs(const std::string& list) {
  std::vector<std::pair<std::string, std::string>> out;
  std::stringstream ss(list);
  for (std::string item; std::getline(ss, item, ';');) {
    const size_t eq = item.find('=');
    if (eq != std::string::npos) out.push_back({item.substr(0, eq), item.substr(eq + 1)});
  }
  return out;
}

// A sent series carries what the oracle read for a series: the values in
// order, the name's texts, and each category point's text or value.
bool Carries(const SentSeries& s, const std::vector<double>& values, const std::string& name,
             const std::string& categories) {
  if (s.extra || s.values != values) return false;
  if (name != "-") {
    std::string want = Unhex(name);
    for (char& c : want) c = c == '\x01' ? '\x01' : c;
    std::string got = s.name;
    // Entries end with special 13; CR LF is special 5, a lone CR dropped.
    std::string norm;
    for (size_t i = 0; i < want.size(); ++i) {
      if (want[i] == '\r') {
        if (i + 1 < want.size() && want[i + 1] == '\n') norm += '\n', ++i;
        continue;
      }
      norm += want[i];
    }
    if (got != norm + '\x01') return false;
  }
  if (categories.size() < 2 || categories == "-") return true;
  const bool strings = categories[0] == 'S';
  std::map<size_t, std::string> first;
  for (const auto& [idx, v] : Pairs(categories.substr(2))) {
    char* end = nullptr;
    const unsigned long i = std::strtoul(idx.c_str(), &end, 10);
    if (idx.empty() || *end || i >= s.labels.size()) continue;
    if (strings) {
      std::string t = Unhex(v);
      std::string norm;
      for (size_t k = 0; k < t.size(); ++k) {
        if (t[k] == '\r') {
          if (k + 1 < t.size() && t[k + 1] == '\n') norm += '\n', ++k;
          continue;
        }
        norm += t[k];
      }
      // Every level of a point lies in its label; a single level is the label.
      if (s.labels[i].find(norm) == std::string::npos) return false;
      first.emplace(i, norm);
    } else {
      if (s.labels[i].rfind("N:", 0) != 0 || std::strtod(s.labels[i].c_str() + 2, nullptr) != std::strtod(v.c_str(), nullptr))
        return false;
    }
  }
  return true;
}

// zavdump over every chart document: for every series of every chart that
// the drawing road reaches, its name, each cached value and each category
// label reach the host as an independent reading of the chart part gives
// them; and the text of the charts' user shapes is sent.
TEST(ChartCorpus, EverySeriesReachesTheHostWithItsNameValuesAndLabels) {
  const std::vector<std::string> docs = ChartDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  std::string out;
  ASSERT_TRUE(RunOracle(CHART_OUTPUT_ORACLE, docs, &out));
  std::map<std::string, std::vector<std::vector<std::string>>> expected;
  std::stringstream ps(out);
  for (std::string l; std::getline(ps, l);) {
    std::vector<std::string> f;
    std::stringstream ls(l);
    for (std::string col; std::getline(ls, col, '\t');) f.push_back(col);
    if (f.size() >= 4) expected[f[1]].push_back(f);
  }
  size_t series = 0, values = 0, labels = 0, texts = 0;
  for (const auto& [doc, rows] : expected) {
    SCOPED_TRACE(doc);
    const zavtest::Outcome r = zavtest::Execute({ZAVDUMP, doc});
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status) << "\n" << r.err;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.err;
    std::vector<SentSeries> sent = SeriesOfTrace(r.out);
    for (const std::vector<std::string>& f : rows) {
      if (f[0] == "U") {
        EXPECT_NE(r.out.find(Unhex(f[3])), std::string::npos) << "user-shape text " << Unhex(f[3]);
        ++texts;
        continue;
      }
      if (f.size() < 7) continue;
      std::vector<double> want;
      for (const auto& p : Pairs(f[5])) want.push_back(std::strtod(p.second.c_str(), nullptr));
      bool found = false;
      for (SentSeries& s : sent) {
        if (s.used || !Carries(s, want, f[4], f[6])) continue;
        s.used = found = true;
        break;
      }
      EXPECT_TRUE(found) << f[2] << " series " << f[3] << " name " << Unhex(f[4]) << " values " << f[5]
                         << " categories " << f[6];
      ++series;
      values += want.size();
      labels += Pairs(f[6].size() > 2 ? f[6].substr(2) : "").size();
    }
  }
  RecordProperty("series", static_cast<int>(series));
  RecordProperty("values", static_cast<int>(values));
  RecordProperty("labels", static_cast<int>(labels));
  RecordProperty("user_shape_texts", static_cast<int>(texts));
  EXPECT_GT(series, 500u);
}

}  // namespace
