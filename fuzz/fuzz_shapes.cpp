// The shape readers and the shape output over hostile XML. The first byte
// picks the reader that the first start tag of the input is handed to (and
// whether an element callback reads the filter's elements itself), the
// second the output options (marker, twips flag, host break answers); the
// rest is the XML, placed inside a root that declares the DrawingML,
// relationships, presentation, picture and markup-compatibility prefixes.
// Every start tag met afterwards is read the same way into the same shape.
// The shape is then inherited into a second one, both are sent (a stopped
// output resumed), and both destroyed: nothing may be left on the heap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "heap.h"
#include "oa12.h"
#include "oa12shaperead.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

const UTXMLMAPENTRY kRelRow[1] = {{0xFFFFFFFF, "dummy_tag_string"}};
const UTXMLMAPENTRY kFilterMap[] = {
    {0x10023, "cNvPr"}, {0x10082, "nvSpPr"}, {1, "oleObj"}, {2, "sp"}, {0x100A0, "spPr"},
};

typedef uint16_t (*ShapeReader)(UTXMLREADER*, Oa12Shape*, Oa12State*);

uint16_t ReadXfrm(UTXMLREADER* r, Oa12Shape* s, Oa12State* st) { return Oa12ParseXFRM(r, &s->xfrm, st); }
uint16_t ReadLink(UTXMLREADER* r, Oa12Shape* s, Oa12State* st) {
  Oa12DestroyShape(s);  // the hyperlink is replaced whole
  return Oa12ParseHLINKCLICK(r, &s->hyperlink, st);
}
uint16_t ReadFonts(UTXMLREADER* r, Oa12Shape* s, Oa12State* st) { return Oa12ParseFONTREF(r, &s->fontRef, st); }
uint16_t ReadAdjusts(UTXMLREADER* r, Oa12Shape* s, Oa12State* st) { return Oa12ParseAVLST(r, &s->adjusts, st); }
uint16_t ReadPaths(UTXMLREADER* r, Oa12Shape* s, Oa12State* st) { return Oa12ParsePATHLST(r, &s->paths, st); }

const ShapeReader kReaders[] = {
    Oa12ParseCNVPR, Oa12ParseSPPR,     Oa12ParsePRSTGEOM, Oa12ParseCUSTGEOM,       Oa12ParsePIC,
    Oa12ParseSTYLE, Oa12ParseGRAPHIC,  Oa12ParseGRAPHICDATA, Oa12ParseAlternateContent, ReadXfrm,
    ReadFonts,      ReadAdjusts,       ReadPaths,         Oa12ParseCNVSPPR,        ReadLink,
};
const size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];

uint16_t SkipElement(uint32_t, void*, const void* info) {
  auto* i = static_cast<const Oa12ElementCallbackInfo*>(info);
  O12SkipTag(i->reader, &i->state->tagStack);
  return 0;
}

uint16_t Action(uint32_t, char16_t* buffer, const void*) {
  buffer[0] = u'#';
  buffer[1] = u'1';
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 16) return 0;
  const uint8_t pick = data[0], options = data[1];
  const std::string xml =
      std::string("<root xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                  "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                  "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\" "
                  "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">") +
      std::string(reinterpret_cast<const char*>(data + 2), size - 2) + "</root>";
  const int64_t live = HeapTestLive();
  {
    zavhost::RecordingHost host;
    for (int i = 0; i < 8; ++i) host.script.breakAnswers.push_back((options >> 4) & 1);
    auto* state = static_cast<Oa12State*>(std::calloc(1, sizeof(Oa12State)));
    Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
    state->shapeMarker = options & 1;
    if (pick & 0x80) Oa12SetCallback(SkipElement, nullptr, state);
    Oa12SetHyperlinkCallback(Action, nullptr, state);
    Oa12Shape shape{};
    shape.twips = (options >> 1) & 1;
    HIOFILE stream = nullptr;
    UTXMLREADER reader;
    std::memset(&reader, 0, sizeof reader);
    if (IOOpenMemory(&stream, xml.data(), xml.size(), 0) == 0 && stream &&
        UTXMLInit(&reader, stream) == 0 && Oa12AddTagMaps(&reader) == 0 &&
        UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                       kOa12NsRelationships, kOa12GroupRelationships, kRelRow, 1) == 0 &&
        UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/presentationml/2006/main",
                       0x1E0000, kOa12GroupFilter, kFilterMap, 5) == 0) {
      const ShapeReader read = kReaders[(pick & 0x7F) % kReaderCount];
      O12TagStackReset(&state->tagStack);
      bool root = true;
      for (int steps = 0; steps < 100000; ++steps) {
        O12TagRecord tag{};
        const uint16_t s = FutStatusWord(UTXMLReadNextTag(&reader, &tag, nullptr));
        if (s == kFutXmlText) continue;
        if (s != 0 && s != kFutXmlTag) break;
        if (tag.flags & kO12TagEnd) continue;  // left over from a reader that stopped
        if (root) {  // the wrapper itself
          root = false;
          continue;
        }
        O12TagStackReset(&state->tagStack);
        if (O12TagStackPush(&tag, &state->tagStack) != 0) break;
        if (read(&reader, &shape, state) != 0) break;
      }
    }
    UTXMLDeInit(&reader);
    if (stream) stream->Close(stream);

    Oa12Shape child{};
    Oa12InheritShapeProps(&child, &shape);
    for (Oa12Shape* s : {&shape, &child}) {
      uint32_t done = 0;
      for (int k = 0; k < 16 && !done; ++k) Oa12OutputShape((options & 4) ? nullptr : &done, s, state);
      if (options & 4) Oa12OutputShape(nullptr, s, state);
    }
    Oa12DestroyShape(&child);
    Oa12DestroyShape(&shape);
    Oa12DeInit(state);
    std::free(state);
  }
  if (HeapTestLive() != live) std::abort();  // a leak of the process heap
  return 0;
}
