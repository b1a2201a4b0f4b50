// Chart frames over a hostile chart part. The input's first byte sets the
// frame (twips flag, the filter's keep-frame word, a save point between the
// read and the output), the next eight the host's break answers, taken in
// turn; the rest is the chart part of a package built in memory, named by a
// graphic frame of a slide. The frame is read, sent (a stopped walk resumed
// until done), saved and restored, and destroyed with the state: nothing may
// be left on the heap and every host bracket must close (checked as the
// calls come: the host keeps no lines and answers the per-point calls at
// once).
#include <cstddef>
#include <cstdint>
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
const char kGraphic[] =
    "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
    "<c:chart r:id=\"rC\"/><c:chart r:id=\"rC\"/></a:graphicData></a:graphic>";
const UTXMLMAPENTRY kRelRow[1] = {{0xFFFFFFFF, "dummy_tag_string"}};

void Check(bool ok) {
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const uint8_t mode = data[0];
  const std::string part(reinterpret_cast<const char*>(data + 9), size - 9);
  const std::string zip = zavtest::BuildZip(
      {{"_rels/.rels", kRels}, {"slide.xml", "<slide/>"}, {"_rels/slide.xml.rels", kSlideRels},
       {"chart1.xml", part}});
  const int64_t live = HeapTestLive();
  {
    HIOFILE file = nullptr;
    PKGFile* package = nullptr;
    PKGFile* slide = nullptr;
    Check(IOOpenMemory(&file, zip.data(), zip.size(), 0) == 0);
    Check(PKGInit(file, &package) == 0);
    Check(PKGOpenFileByRelId(&slide, u"rId1", package) == 0);

    zavhost::RecordingHost host;
    chartfuzz::Cheapen(&host);
    for (int round = 0; round < 64; ++round) host.script.breakAnswers.push_back(data[1 + round % 8] % 3);
    auto* state = static_cast<Oa12State*>(calloc(1, sizeof(Oa12State)));
    Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
    Oa12SetPkgFile(slide, state);
    Oa12Shape shape{};
    shape.xfrm.cx = 914400 * (mode >> 5);
    shape.xfrm.cy = 457200;
    shape.twips = mode & 1;
    shape.reserved2 = (mode >> 1) & 1;
    {
      HIOFILE stream = nullptr;
      UTXMLREADER reader{};
      Check(IOOpenMemory(&stream, kGraphic, sizeof kGraphic - 1, 0) == 0);
      Check(UTXMLInit(&reader, stream) == 0 && Oa12AddTagMaps(&reader) == 0);
      UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                     kOa12NsRelationships, kOa12GroupRelationships, kRelRow, 1);
      O12TagRecord tag{};
      Check(UTXMLReadNextTag(&reader, &tag, nullptr) == 0);
      O12TagStackPush(&tag, &state->tagStack);
      Oa12ParseGRAPHIC(&reader, &shape, state);
      O12TagStackReset(&state->tagStack);
      UTXMLDeInit(&reader);
      stream->Close(stream);
    }
    Oa12SavedState saved{};
    if (mode & 4) {
      Oa12SaveShape(&shape, 1, state);
      Oa12SaveState(&saved, state);
      Oa12RestoreState(&saved, state);
      Oa12RestoreShape(&shape, 1, state);
    }
    uint32_t done = chartfuzz::SendFrame(!(mode & 8), &shape, state, 200);
    if (mode & 8) done = 1;
    Check(done == 1);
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
