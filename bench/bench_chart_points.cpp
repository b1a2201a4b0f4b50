// bench_chart_points.cpp: the numeric series reader on a numCache of
// 1,000 points and on one of 1,000,000 points, in the same run, points in
// reverse index order so that the sort has work. Figure: the cost per point
// of the large cache over that of the small one (best of five each); the
// reader must stay about linear (at most 1.3).
#include <stdio.h>

#include <chrono>
#include <cstring>
#include <string>

#include "oa12.h"
#include "oa12chart.h"
#include "report.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

std::string Cache(int n) {
  std::string s = "<c:numRef xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
                  "<c:f>Sheet1!$B$2</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"" +
                  std::to_string(n) + "\"/>";
  for (int k = n - 1; k >= 0; --k)
    s += "<c:pt idx=\"" + std::to_string(k) + "\"><c:v>" + std::to_string(k * 0.25) + "</c:v></c:pt>";
  return s + "</c:numCache></c:numRef>";
}

// Seconds to read, number and sort the cache once.
double ReadOnce(const std::string& xml, Oa12State* state, Oa12Chart* chart) {
  HIOFILE stream = nullptr;
  IOOpenMemory(&stream, xml.data(), xml.size(), 0);
  UTXMLREADER reader;
  std::memset(&reader, 0, sizeof reader);
  UTXMLInit(&reader, stream);
  Oa12AddTagMaps(&reader);
  Oa12ChartCtx ctx;
  std::memset(&ctx, 0, sizeof ctx);
  ctx.state = state;
  ctx.chart = chart;
  ctx.table = &state->host;
  O12TagRecord tag{};
  UTXMLReadNextTag(&reader, &tag, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  Oa12ParseChartNumData(&ctx.numData, &ctx.pool, &tag, &reader, &ctx);
  Oa12NumberChartPoints(&ctx.numData);
  Oa12SortChartPoints(&ctx.numData);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  FUTFreeImp(&ctx.numData.points.handle, &ctx.numData.points.pointer);
  FUTFreeImp(&ctx.pool.block.handle, &ctx.pool.block.pointer);
  UTXMLDeInit(&reader);
  stream->Close(stream);
  return s;
}

double BestPerPoint(const std::string& xml, int points, int repeats, Oa12State* state, Oa12Chart* chart) {
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    double total = 0;
    for (int r = 0; r < repeats; ++r) total += ReadOnce(xml, state, chart);
    if (total < best) best = total;
  }
  return best / (static_cast<double>(points) * repeats);
}

}  // namespace

int main() {
  Oa12State* state = new Oa12State();
  std::memset(static_cast<void*>(state), 0, sizeof *state);
  Oa12InitFunc(state, 1, nullptr, nullptr, nullptr);
  Oa12Chart chart;
  std::memset(&chart, 0, sizeof chart);
  const std::string small = Cache(1000), large = Cache(1000000);
  const double perSmall = BestPerPoint(small, 1000, 200, state, &chart);
  const double perLarge = BestPerPoint(large, 1000000, 1, state, &chart);
  printf("numCache: %.1f ns per point at 1,000 points, %.1f ns at 1,000,000\n", perSmall * 1e9,
         perLarge * 1e9);
  zavbench::Report("chart points: cost per point, 1,000,000 over 1,000", perLarge / perSmall, "<=", 1.3);
  Oa12DeInit(state);
  delete state;
  return zavbench::Failures();
}
