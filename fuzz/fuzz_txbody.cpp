// Text bodies read from bytes: the input, wrapped in a root element that
// declares the DrawingML, presentation, chart and diagram namespaces, is
// scanned for text bodies, each read with Oa12ParseTXBODY and then every
// paragraph completed from the body's list style (paragraph, bullet and
// character properties, and each run from its paragraph's end properties).
// The first byte chooses the defaults and an allocation to fail. Checks that
// each read leaves the tag stack as it found it on success, and that
// destroying everything returns every heap block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "heap.h"
#include "oa12.h"
#include "oa12textread.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

void Check(bool ok) {
  if (!ok) abort();
}

const UTXMLMAPENTRY kBodyRow[] = {{0x100C3, "txBody"}};
const UTXMLMAPENTRY kChartRows[] = {{0x100C3, "rich"}, {0x100C3, "txPr"}};

void Complete(Oa12TextBody* body) {
  for (int32_t p = 0; p < body->paras.count; ++p) {
    Oa12Para* para = OA12_LIST_AT(&body->paras, Oa12Para, p);
    const uint32_t level = para->props.level <= 9 ? para->props.level : 0;
    const Oa12ParaProps* parent = &body->listStyle.levels[level];
    Oa12InheritParaProps(&para->props.format, &parent->format);
    Oa12InheritBulletProps(&para->props.format, &parent->format);
    Oa12InheritCharProps(&para->props.defaults, &parent->defaults);
    for (int32_t r = 0; r < para->runs.count; ++r) {
      Oa12Run* run = OA12_LIST_AT(&para->runs, Oa12Run, r);
      Oa12InheritCharProps(&run->props, &para->endProps);
      Oa12InheritCharProps(&run->props, &para->props.defaults);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  HeapTestFailAt(0);
  const int64_t live = HeapTestLive();
  const uint8_t control = data[0];
  std::string text =
      "<root xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
      " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
      " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
      " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">";
  text.append(reinterpret_cast<const char*>(data + 1), size - 1);
  text += "</root>";
  {
    zavhost::RecordingHost host;
    auto state = std::make_unique<Oa12State>();
    std::memset(state.get(), 0, sizeof(Oa12State));
    Oa12InitFunc(state.get(), 1, host.table(), host.context1(), host.context2());
    Oa12Shape shape = {};
    if (control & 0x40) {
      shape.flags = kOa12ShapeFontRef;
      shape.fontRef.flags = kOa12FontRefColor;
      shape.fontRef.latin = 3;
      Oa12SetCurrentShape(&shape, state.get());
    }
    HIOFILE stream = nullptr;
    UTXMLREADER reader;
    std::memset(&reader, 0, sizeof reader);
    if (IOOpenMemory(&stream, text.data(), text.size(), 0) == 0 && UTXMLInit(&reader, stream) == 0) {
      Oa12AddTagMaps(&reader);
      UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/presentationml/2006/main", 0x300000,
                     kOa12GroupFilter, kBodyRow, 1);
      UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/drawingml/2006/chart", kOa12NsChart,
                     kOa12GroupChart, kChartRows, 2);
      if (control & 0x0F) HeapTestFailAt(control & 0x0F);
      for (int bodies = 0; bodies < 64;) {
        O12TagRecord tag;
        const uint32_t s = UTXMLReadNextTag(&reader, &tag, nullptr);
        if (s == kFutXmlText) continue;
        if (s != 0) break;
        if ((tag.flags & kO12TagEnd) || !Oa12IsTextBodyTag(&tag)) continue;
        ++bodies;
        O12TagStackReset(&state->tagStack);
        if (O12TagStackPush(&tag, &state->tagStack) != 0) continue;
        Oa12TextBody body = {};
        const uint16_t status = Oa12ParseTXBODY(&reader, &body, (control & 0x80) ? 1 : 0, state.get());
        if (status == 0) Check(state->tagStack.top == -1);
        Complete(&body);
        Oa12DestroyTextBody(&body);
        Check(body.paras.count == 0 && body.paras.block == nullptr);
      }
      HeapTestFailAt(0);
    }
    UTXMLDeInit(&reader);
    if (stream) stream->Close(stream);
    Oa12SetCurrentShape(nullptr, state.get());
    Oa12DeInit(state.get());
  }
  Check(HeapTestLive() == live);
  return 0;
}
