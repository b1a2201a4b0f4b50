// The series data readers over hostile XML: the first byte picks numeric or
// string data (plain, literal or multi-level) and how the filter answers a
// formula (no callback, a refusal, or ranges taken from the input's next
// bytes); the rest is the element's content. Points are numbered and
// sorted; nothing may be left on the heap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "heap.h"
#include "oa12.h"
#include "oa12chart.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

struct Answer {
  uint16_t code;
  Oa12ChartCellRanges ranges;
};

uint16_t Resolve(uint32_t, void* arg, const void* info) {
  const auto* a = static_cast<const Answer*>(static_cast<const Oa12ChartFormulaInfo*>(info)->context);
  memcpy(arg, &a->ranges, sizeof a->ranges);
  return a->code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + sizeof(Oa12ChartCellRanges)) return 0;
  const uint8_t mode = data[0];
  Answer answer;
  answer.code = (mode >> 3) & 1;
  memcpy(&answer.ranges, data + 1, sizeof answer.ranges);
  const size_t at = 1 + sizeof answer.ranges;
  static const char* kElements[] = {"numRef", "numLit", "strRef", "strLit", "multiLvlStrRef"};
  const char* element = kElements[mode % 5];
  const std::string xml = std::string("<c:") + element +
                          " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">" +
                          std::string(reinterpret_cast<const char*>(data + at), size - at) + "</c:" + element +
                          ">";
  const int64_t live = HeapTestLive();
  {
    zavhost::RecordingHost host;
    auto* state = static_cast<Oa12State*>(calloc(1, sizeof(Oa12State)));
    Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
    if (mode & 0x10) Oa12SetCallback(Resolve, &answer, state);
    Oa12Chart chart;
    memset(&chart, 0, sizeof chart);
    Oa12ChartCtx ctx;
    memset(&ctx, 0, sizeof ctx);
    ctx.table = &state->host;
    ctx.state = state;
    ctx.chart = &chart;
    ctx.numData.formatOffset = 0xFFFFFFFFu;
    HIOFILE stream = nullptr;
    UTXMLREADER reader{};
    if (IOOpenMemory(&stream, xml.data(), xml.size(), 0) == 0 && UTXMLInit(&reader, stream) == 0 &&
        Oa12AddTagMaps(&reader) == 0) {
      O12TagRecord tag{};
      if (UTXMLReadNextTag(&reader, &tag, nullptr) == 0) {
        if (mode % 5 < 2) {
          // Points are in index order only once a read that succeeded has
          // been numbered and sorted.
          if (Oa12ParseChartNumData(&ctx.numData, &ctx.pool, &tag, &reader, &ctx) == 0 &&
              Oa12NumberChartPoints(&ctx.numData) == 0 && Oa12SortChartPoints(&ctx.numData) == 0) {
            const auto* p = static_cast<const Oa12ChartPoint*>(ctx.numData.points.pointer);
            for (uint32_t k = 1; k < ctx.numData.count; ++k)
              if ((mode & 0x20) && p[k - 1].index > p[k].index) abort();
          }
        } else {
          Oa12ParseChartStrData(&ctx.strings, &ctx.pool, &tag, &reader, &ctx);
        }
      }
    }
    UTXMLDeInit(&reader);
    if (stream) stream->Close(stream);
    FUTFreeImp(&ctx.numData.points.handle, &ctx.numData.points.pointer);
    FUTFreeImp(&ctx.strings.block.handle, &ctx.strings.block.pointer);
    FUTFreeImp(&ctx.pool.block.handle, &ctx.pool.block.pointer);
    Oa12DeInit(state);
    free(state);
  }
  if (HeapTestLive() != live) abort();
  return 0;
}
