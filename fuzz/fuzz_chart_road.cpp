// The whole chart road over hostile parts: the scan, the writer, the series
// with their data, points and labels, the user shapes, and a save point. The
// input's first byte sets the frame (twips flag, a save point between the
// read and the output, no done flag), the next eight are the host's break
// answers taken in turn, the next two the allocation that fails (0: none);
// the rest, up to a NUL byte, is the chart part, and after it the
// chart-drawing part that the chart's userShapes element (rU) names. Nothing
// may be left on the heap and every host bracket must close (checked as the
// calls come: the host keeps no lines). With cell references asked for
// (bit 4), the filter answers the chart's formulas as a spreadsheet does:
// a few small cell ranges made from the formula's text, or a refusal.
// Inputs with a point index of 16,384
// or more are passed over: the road is linear in the points, and a million
// of them would make one run take seconds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chart_host.h"
#include "common/zipbuild.h"
#include "heap.h"
#include "oa12.h"
#include "oa12chart.h"
#include "oa12shaperead.h"
#include "pkg.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

const char kRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/slide\" Target=\"slide.xml\"/></Relationships>";
const char kSlideRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/chart\" Target=\"chart1.xml\"/></Relationships>";
const char kChartRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rU\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/chartUserShapes\" Target=\"drawing1.xml\"/></Relationships>";
const char kGraphic[] =
    "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
    "<c:chart r:id=\"rC\"/></a:graphicData></a:graphic>";
const UTXMLMAPENTRY kRelRow[1] = {{0xFFFFFFFF, "dummy_tag_string"}};

// True when a point index of the input names a point at or beyond 16,384:
// the road is linear in the points (up to 1,048,576, which the tests read
// under ASan), so such an input would only make one run slow.
bool FarIndex(const std::string& text) {
  for (size_t at = text.find("idx="); at != std::string::npos; at = text.find("idx=", at + 4)) {
    size_t k = at + 5;
    uint64_t n = 0;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9' && n < 16384) n = n * 10 + (text[k++] - '0');
    if (n >= 16384) return true;
  }
  return false;
}

void CheckAt(bool ok, int line) {
  if (ok) return;
  fprintf(stderr, "check at line %d failed\n", line);
  abort();
}
#define Check(ok) CheckAt((ok), __LINE__)

// The filter's element callback: elements are left to the reader (code 1),
// a formula (code 2) is answered with up to three ranges of at most 8 rows
// and 4 columns, some spanning two sheets or reversed, all from a hash of
// its text; one formula in eight is refused.
uint16_t AnswerFormula(uint32_t code, void* arg, const void* info) {
  if (code != 2) return 0;
  const char16_t* f = static_cast<const Oa12ChartFormulaInfo*>(info)->formula;
  uint32_t h = 2166136261u;
  for (size_t k = 0; f && f[k] && k < 256; ++k) h = (h ^ f[k]) * 16777619u;
  if ((h & 7) == 7) return 1;
  auto* ranges = static_cast<Oa12ChartCellRanges*>(arg);
  ranges->count = 1 + (h >> 3) % 3;
  for (uint32_t k = 0; k < ranges->count; ++k, h = h * 16777619u + k) {
    Oa12ChartCellRange& r = ranges->ranges[k];
    r.sheet = (h >> 5) & 1;
    r.lastSheet = ((h >> 6) & 15) == 0 ? r.sheet + 1 : r.sheet;
    const uint32_t row = (h >> 8) % 8;
    const bool reversed = ((h >> 11) & 15) == 0;
    r.firstRow = reversed ? row + 1 : row;
    r.lastRow = reversed ? row : row + (h >> 15) % 8;
    r.firstColumn = (h >> 18) % 4;
    r.lastColumn = r.firstColumn + (h >> 20) % 4;
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 11) return 0;
  const uint8_t mode = data[0];
  const uint64_t failAt = static_cast<uint64_t>(data[9]) | static_cast<uint64_t>(data[10]) << 8;
  const std::string rest(reinterpret_cast<const char*>(data + 11), size - 11);
  if (FarIndex(rest)) return 0;
  const size_t nul = rest.find('\0');
  const std::string chart = rest.substr(0, nul);
  const std::string drawing = nul == std::string::npos ? "" : rest.substr(nul + 1);
  const std::string zip = zavtest::BuildZip({{"_rels/.rels", kRels},
                                             {"slide.xml", "<slide/>"},
                                             {"_rels/slide.xml.rels", kSlideRels},
                                             {"chart1.xml", chart},
                                             {"_rels/chart1.xml.rels", kChartRels},
                                             {"drawing1.xml", drawing}});
  const int64_t live = HeapTestLive();
  {
    HIOFILE file = nullptr;
    PKGFile* package = nullptr;
    PKGFile* slide = nullptr;
    Check(IOOpenMemory(&file, zip.data(), zip.size(), 0) == 0);
    Check(PKGInit(file, &package) == 0);
    Check(PKGOpenFileByRelId(&slide, u"rId1", package) == 0);

    zavhost::RecordingHost host;
    chartfuzz::Cheapen(&host);  // pairs are still checked as the calls come
    for (int round = 0; round < 64; ++round) host.script.breakAnswers.push_back(data[1 + round % 8] % 3);
    auto* state = static_cast<Oa12State*>(calloc(1, sizeof(Oa12State)));
    Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
    Oa12SetPkgFile(slide, state);
    Oa12SetOptions(kOa12OptionCellRefs, mode & 0x10, state);
    if (mode & 0x10) Oa12SetCallback(AnswerFormula, nullptr, state);
    Oa12Shape shape{};
    shape.xfrm.cx = 914400 * (1 + (mode >> 5));
    shape.xfrm.cy = 457200;
    shape.twips = mode & 1;
    HeapTestFailAt(failAt);
    {
      HIOFILE stream = nullptr;
      UTXMLREADER reader{};
      // The reader's own set-up may meet the failed allocation too.
      const bool opened = IOOpenMemory(&stream, kGraphic, sizeof kGraphic - 1, 0) == 0 && stream;
      if (opened && UTXMLInit(&reader, stream) == 0 && Oa12AddTagMaps(&reader) == 0) {
        UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                       kOa12NsRelationships, kOa12GroupRelationships, kRelRow, 1);
        O12TagRecord tag{};
        if (UTXMLReadNextTag(&reader, &tag, nullptr) == 0) {
          O12TagStackPush(&tag, &state->tagStack);
          Oa12ParseGRAPHIC(&reader, &shape, state);
          O12TagStackReset(&state->tagStack);
        }
      }
      if (opened) {
        UTXMLDeInit(&reader);
        stream->Close(stream);
      }
    }
    Oa12SavedState saved{};
    if (mode & 4) {
      Oa12SaveShape(&shape, 1, state);
      Oa12SaveState(&saved, state);
      Oa12RestoreState(&saved, state);
      Oa12RestoreShape(&shape, 1, state);
    }
    uint32_t done = chartfuzz::SendFrame(!(mode & 8), &shape, state, 400);
    HeapTestFailAt(0);
    Check(failAt != 0 || (mode & 8) || done == 1);
    Check(zavhost::CheckPairs(host).empty());
    Oa12DestroyShape(&shape);
    Oa12DeInit(state);
    free(state);
    PKGDeinit(slide);
    PKGDeinit(package);
    file->Close(file);
  }
  Check(HeapTestLive() == live);
  return 0;
}
