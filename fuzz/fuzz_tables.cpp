// The table readers, the table-style part reader and the table output over
// hostile XML. The first byte picks how the input is read: bit 0 reads a
// table-style part first from the input (whose tables may then name its
// styles or built-in ids), bit 1 sends each table twice; the rest is the
// XML, inside a root that declares the a: prefix. Every a:tbl met is read
// with Oa12ParseTBL and sent to the recording host, then destroyed; nothing
// may be left on the heap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "heap.h"
#include "oa12.h"
#include "oa12table.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

// A reader over text; false when the set-up failed.
struct Reader {
  HIOFILE stream = nullptr;
  UTXMLREADER reader;
  bool Open(const std::string& xml) {
    std::memset(&reader, 0, sizeof reader);
    return IOOpenMemory(&stream, xml.data(), xml.size(), 0) == 0 && stream &&
           UTXMLInit(&reader, stream) == 0 && Oa12AddTagMaps(&reader) == 0;
  }
  ~Reader() {
    UTXMLDeInit(&reader);
    if (stream) stream->Close(stream);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  const uint8_t options = data[0];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string xml =
      "<root xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + body + "</root>";
  const int64_t live = HeapTestLive();
  {
    zavhost::RecordingHost host;
    auto* state = static_cast<Oa12State*>(std::calloc(1, sizeof(Oa12State)));
    Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
    if (options & 1) {
      // Read from the wrapped text, whose root declares the a: prefix.
      Reader styles;
      if (styles.Open(xml)) Oa12ParseTableStyles(&styles.reader, state);
    }
    Reader r;
    if (r.Open(xml)) {
      O12TagStackReset(&state->tagStack);
      for (int steps = 0; steps < 100000; ++steps) {
        O12TagRecord tag{};
        const uint16_t s = FutStatusWord(UTXMLReadNextTag(&r.reader, &tag, nullptr));
        if (s == kFutXmlText) continue;
        if (s != 0 && s != kFutXmlTag) break;
        if (tag.flags & kO12TagEnd) continue;
        if (tag.group != kOa12GroupMain || tag.id != kOa12TagTbl) continue;
        O12TagStackReset(&state->tagStack);
        if (O12TagStackPush(&tag, &state->tagStack) != 0) break;
        Oa12Table table;
        const uint16_t read = Oa12ParseTBL(&r.reader, &table, state);
        Oa12Shape frame{};
        frame.kind = kOa12KindTable;
        frame.xfrm.cx = 914400;
        frame.xfrm.cy = 914400;
        state->currentShape = &frame;
        Oa12OutputTable(&table, state, host.table());
        if (options & 2) Oa12OutputTable(&table, state, host.table());
        state->currentShape = nullptr;
        Oa12DestroyTable(&table);
        host.Clear();
        if (read != 0) break;
      }
    }
    Oa12DeInit(state);
    std::free(state);
  }
  if (HeapTestLive() != live) std::abort();  // a leak of the process heap
  return 0;
}
