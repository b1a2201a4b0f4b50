// bench_tables.cpp: a table read (Oa12ParseTBL) and sent (Oa12OutputTable,
// to a host that takes nothing) at 10 x 50 and at 1,000 x 50 cells, each
// cell with one paragraph of text, in the same run. Figure: the time per
// cell of the large table over that of the small one, which must stay at or
// below 1.2: the cost per cell does not grow with the table. Each round
// does the same work on both sides, 50,000 cells: the small table read and
// sent 100 times in a row (after one untimed run), then the large one once,
// each side's time per cell its total over its cells; the figure is the
// median of five rounds' ratios. Each cell record is about 4 KB, so the
// large table takes some 200 MB of fresh pages per read; the allocator is
// told to keep freed memory (mallopt), and one untimed read of each table
// follows, so that the figure measures the library and not the kernel's
// first touch of returned pages. The figure without that setting is printed
// first, for information, and the time per cell of each phase (read,
// output, destroy; the medians over the rounds) after it.
#include <malloc.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "oa12.h"
#include "oa12table.h"
#include "report.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

constexpr int kColumns = 50;

std::string TableXml(int rows) {
  std::string s = "<root xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:tbl>"
                  "<a:tblPr firstRow=\"1\" bandRow=\"1\"/><a:tblGrid>";
  for (int c = 0; c < kColumns; ++c) s += "<a:gridCol w=\"609600\"/>";
  s += "</a:tblGrid>";
  for (int r = 0; r < rows; ++r) {
    s += "<a:tr h=\"370840\">";
    for (int c = 0; c < kColumns; ++c)
      s += "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>R" +
           std::to_string(r) + "C" + std::to_string(c) + "</a:t></a:r></a:p></a:txBody>"
           "<a:tcPr><a:lnL w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>"
           "</a:lnL></a:tcPr></a:tc>";
    s += "</a:tr>";
  }
  return s + "</a:tbl></root>";
}

// The phases of one run, in seconds (printed for information).
struct Phases {
  double read = 0, output = 0, destroy = 0;
};

// Seconds for one read and output of the table in xml; 0 on a failure.
double ReadAndSend(const std::string& xml, Phases* phases) {
  Oa12State* state = new Oa12State;
  memset(static_cast<void*>(state), 0, sizeof *state);
  HostFunctionTable host{};
  Oa12InitFunc(state, 1, &host, nullptr, nullptr);
  HIOFILE stream = nullptr;
  UTXMLREADER reader;
  memset(&reader, 0, sizeof reader);
  double seconds = 0;
  const auto t0 = std::chrono::steady_clock::now();
  if (IOOpenMemory(&stream, xml.data(), xml.size(), 0) == 0 && UTXMLInit(&reader, stream) == 0 &&
      Oa12AddTagMaps(&reader) == 0) {
    O12TagStackReset(&state->tagStack);
    for (;;) {
      O12TagRecord tag{};
      const uint16_t s = FutStatusWord(UTXMLReadNextTag(&reader, &tag, nullptr));
      if (s == kFutXmlText) continue;
      if (s != 0 && s != kFutXmlTag) break;
      if (tag.flags & kO12TagEnd) continue;
      if (tag.group != kOa12GroupMain || tag.id != kOa12TagTbl) continue;
      O12TagStackPush(&tag, &state->tagStack);
      Oa12Table table;
      const auto r0 = std::chrono::steady_clock::now();
      const uint16_t read = Oa12ParseTBL(&reader, &table, state);
      const auto r1 = std::chrono::steady_clock::now();
      Oa12Shape frame{};
      frame.kind = kOa12KindTable;
      state->currentShape = &frame;
      Oa12OutputTable(&table, state, &host);
      state->currentShape = nullptr;
      const auto r2 = std::chrono::steady_clock::now();
      Oa12DestroyTable(&table);
      const auto r3 = std::chrono::steady_clock::now();
      if (read == 0) {
        seconds = std::chrono::duration<double>(r3 - t0).count();
        phases->read = std::chrono::duration<double>(r1 - r0).count();
        phases->output = std::chrono::duration<double>(r2 - r1).count();
        phases->destroy = std::chrono::duration<double>(r3 - r2).count();
      }
      break;
    }
  }
  UTXMLDeInit(&reader);
  if (stream) stream->Close(stream);
  Oa12DeInit(state);
  delete state;
  return seconds;
}

// Seconds per cell of each side of a round (0 when a read failed): the
// small table read and sent kSmallRuns times in a row (each about a
// millisecond), after one untimed run that takes it back into the caches the
// large table went through, then the large table once; both sides do the
// same number of cells.
constexpr int kRounds = 5, kSmallRows = 10, kLargeRows = 1000;
constexpr int kSmallRuns = kLargeRows / kSmallRows;

struct Round {
  double small, large;
  Phases smallPhases, largePhases;  // per run: the small runs' mean, the large run
};

Round OneRound(const std::string& small, const std::string& large) {
  double total = 0;
  bool failed = false;
  Phases sum, phases;
  ReadAndSend(small, &phases);
  for (int i = 0; i < kSmallRuns; ++i) {
    const double t = ReadAndSend(small, &phases);
    if (t <= 0) failed = true;
    total += t;
    sum.read += phases.read / kSmallRuns;
    sum.output += phases.output / kSmallRuns;
    sum.destroy += phases.destroy / kSmallRuns;
  }
  const double t = ReadAndSend(large, &phases);
  const double smallCells = double{kSmallRows} * kColumns * kSmallRuns;
  const double largeCells = double{kLargeRows} * kColumns;
  return {failed ? 0 : total / smallCells, t > 0 ? t / largeCells : 0, sum, phases};
}

// The median over the rounds of one phase, in microseconds per cell.
double PhaseMedian(const std::vector<Round>& rounds, bool large, double Phases::*phase) {
  std::vector<double> v;
  for (const Round& r : rounds)
    v.push_back((large ? r.largePhases : r.smallPhases).*phase /
                (large ? kLargeRows : kSmallRows) / kColumns * 1e6);
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The rounds measure both tables side by side, so that a busy stretch of a
// loaded machine lifts both; the figure is the median of the rounds' ratios
// (and the times shown, the medians of each).
Round Measure(const std::string& small, const std::string& large, double* ratio,
              std::vector<Round>* rounds) {
  std::vector<double> s, l, r;
  for (int i = 0; i < kRounds; ++i) {
    const Round one = OneRound(small, large);
    rounds->push_back(one);
    s.push_back(one.small);
    l.push_back(one.large);
    // A read that failed on either side fails the figure.
    r.push_back(one.small > 0 && one.large > 0 ? one.large / one.small : 1e9);
  }
  for (auto* v : {&s, &l, &r}) std::sort(v->begin(), v->end());
  *ratio = r[kRounds / 2];
  return {s[kRounds / 2], l[kRounds / 2], {}, {}};
}

}  // namespace

int main() {
  const std::string small = TableXml(kSmallRows), large = TableXml(kLargeRows);
  double freshRatio = 0, ratio = 0;
  std::vector<Round> freshRounds, keptRounds;
  const Round fresh = Measure(small, large, &freshRatio, &freshRounds);
  printf("table cell, fresh pages: %.2f us (10 x 50), %.2f us (1000 x 50), ratio %.3f\n",
         fresh.small * 1e6, fresh.large * 1e6, freshRatio);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // The last fresh-pages read gave its pages back: take them once more, so
  // that the first round finds the heap as the others do.
  Phases warm;
  ReadAndSend(small, &warm);
  ReadAndSend(large, &warm);
  const Round kept = Measure(small, large, &ratio, &keptRounds);
  printf("table cell, kept heap: %.2f us (10 x 50), %.2f us (1000 x 50)\n", kept.small * 1e6,
         kept.large * 1e6);
  const struct {
    const char* name;
    double Phases::*phase;
  } kPhases[] = {{"read", &Phases::read}, {"output", &Phases::output},
                 {"destroy", &Phases::destroy}};
  for (const auto& p : kPhases)
    printf("  %-7s %.3f us (10 x 50), %.3f us (1000 x 50)\n", p.name,
           PhaseMedian(keptRounds, false, p.phase), PhaseMedian(keptRounds, true, p.phase));
  zavbench::Report("table cost per cell, 1000 x 50 over 10 x 50", ratio, "<=", 1.2);
  return zavbench::Failures();
}
