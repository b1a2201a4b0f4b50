// The diagram part readers over hostile XML, each part read from a package
// built in memory. The first byte picks the part (its low two bits: data
// model, colours, quick style, or a whole diagram frame whose four parts all
// hold the input) and whether a theme is current (bit 7); the rest is the
// body of the part's root, which declares the diagram, DrawingML,
// relationships and diagram-drawing prefixes. A whole frame that was read
// is then sent. The diagram is destroyed afterwards: the state's tag stack and package part must be as before and
// nothing may be left on the heap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/zipbuild.h"
#include "heap.h"
#include "oa12.h"
#include "oa12diagram.h"
#include "oa12paint.h"
#include "pkg.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

const char* kDeclarations =
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"";

const char* kTheme =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
    "<a:clrScheme name=\"c\"/><a:fontScheme name=\"f\"/><a:fmtScheme name=\"m\"><a:fillStyleLst>"
    "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst>"
    "<a:ln w=\"25400\"><a:gradFill/></a:ln></a:lnStyleLst><a:bgFillStyleLst/></a:fmtScheme>"
    "</a:themeElements></a:theme>";

const UTXMLMAPENTRY kRelRow[1] = {{0xFFFFFFFF, "dummy_tag_string"}};

void LoadTheme(Oa12State* state) {
  HIOFILE stream = nullptr;
  UTXMLREADER reader;
  memset(&reader, 0, sizeof reader);
  if (IOOpenMemory(&stream, kTheme, strlen(kTheme), 0) == 0 && UTXMLInit(&reader, stream) == 0 &&
      Oa12AddTagMaps(&reader) == 0)
    Oa12ParseTheme(&reader, u"T", state);
  UTXMLDeInit(&reader);
  if (stream) stream->Close(stream);
  O12TagStackReset(&state->tagStack);
}

// The four parts of a frame, the relIds that names them and the frame.
uint16_t ReadFrame(const std::string& body, Oa12Diagram* diagram, Oa12State* state) {
  const char* roots[] = {"colorsDef", "styleDef", "dataModel", "layoutDef"};
  const char* names[] = {"colors", "style", "data", "layout"};
  std::vector<std::pair<std::string, std::string>> members;
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (int i = 0; i < 4; ++i) {
    members.emplace_back(
        std::string("d/") + names[i] + ".xml",
        std::string("<dgm:") + roots[i] + kDeclarations + ">" + body + "</dgm:" + roots[i] + ">");
    rels += std::string("<Relationship Id=\"") + names[i] + "\" Type=\"t\" Target=\"" + names[i] +
            ".xml\"/>";
  }
  rels += "<Relationship Id=\"rId6\" Type=\"t\" Target=\"data.xml\"/></Relationships>";
  const std::string slide = std::string("<dgm:relIds") + kDeclarations +
                            " r:cs=\"colors\" r:qs=\"style\" r:dm=\"data\" r:lo=\"layout\"/>";
  members.emplace_back("d/frame.xml", slide);
  members.emplace_back("d/_rels/frame.xml.rels", rels);
  members.emplace_back("_rels/.rels", "<Relationships/>");
  const std::string zip = zavtest::BuildZip(members);
  uint16_t status = 0xFFFF;
  HIOFILE file = nullptr, stream = nullptr;
  PKGFile *pkg = nullptr, *frame = nullptr;
  UTXMLREADER reader;
  memset(&reader, 0, sizeof reader);
  if (IOOpenMemory(&file, zip.data(), zip.size(), 0) == 0 && PKGInit(file, &pkg) == 0 &&
      PKGOpenFileByTarget(&frame, u"d/frame.xml", pkg) == 0 &&
      IOOpenMemory(&stream, slide.data(), slide.size(), 0) == 0 &&
      UTXMLInit(&reader, stream) == 0 && Oa12AddTagMaps(&reader) == 0 &&
      UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                     kOa12NsRelationships, kOa12GroupRelationships, kRelRow, 1) == 0) {
    O12TagRecord tag{};
    if (UTXMLReadNextTag(&reader, &tag, nullptr) == 0 &&
        O12TagStackPush(&tag, &state->tagStack) == 0) {
      Oa12SetPkgFile(frame, state);
      status = Oa12ParseDiagram(&reader, diagram, state);
      if (state->tagStack.top != 0 || state->pkgFile != frame) abort();
      // The frame goes out as a filter sends it: its drawing, or else its
      // semantic model with the colour and style labels in use.
      if (status == 0) Oa12OutputDiagram(diagram, state, &state->host);
      Oa12SetPkgFile(nullptr, state);
    }
  }
  UTXMLDeInit(&reader);
  if (stream) stream->Close(stream);
  PKGDeinit(frame);
  PKGDeinit(pkg);
  if (file) file->Close(file);
  return status;
}

uint16_t ReadOnePart(int kind, const std::string& body, Oa12Diagram* diagram, Oa12State* state) {
  typedef uint16_t (*PartReader)(UTXMLREADER*, Oa12Diagram*, PKGFile*, Oa12State*);
  const char* roots[] = {"dataModel", "colorsDef", "styleDef"};
  const PartReader readers[] = {Oa12ParseDgmDataPart, Oa12ParseDgmColorsPart,
                                Oa12ParseDgmStylePart};
  const std::string xml = std::string("<dgm:") + roots[kind] + kDeclarations + ">" + body +
                          "</dgm:" + roots[kind] + ">";
  const std::string zip =
      zavtest::BuildZip({{"d/part.xml", xml}, {"_rels/.rels", "<Relationships/>"}});
  uint16_t status = 0xFFFF;
  HIOFILE file = nullptr;
  PKGFile *pkg = nullptr, *part = nullptr;
  if (IOOpenMemory(&file, zip.data(), zip.size(), 0) == 0 && PKGInit(file, &pkg) == 0 &&
      PKGOpenFileByTarget(&part, u"d/part.xml", pkg) == 0) {
    memset(diagram, 0, sizeof *diagram);
    UTXMLREADER reader;
    memset(&reader, 0, sizeof reader);
    status = readers[kind](&reader, diagram, part, state);
    if (state->tagStack.top != -1 || state->pkgFile != nullptr) abort();
  }
  PKGDeinit(part);
  PKGDeinit(pkg);
  if (file) file->Close(file);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  const uint8_t pick = data[0];
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const int64_t live = HeapTestLive();
  {
    zavhost::RecordingHost host;
    auto* state = static_cast<Oa12State*>(std::calloc(1, sizeof(Oa12State)));
    Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
    if (pick & 0x80) LoadTheme(state);
    Oa12Diagram diagram;
    memset(&diagram, 0, sizeof diagram);
    const int kind = pick & 3;
    if (kind == 3)
      ReadFrame(body, &diagram, state);
    else
      ReadOnePart(kind, body, &diagram, state);
    Oa12DestroyDiagram(&diagram);
    Oa12DeInit(state);
    std::free(state);
  }
  if (HeapTestLive() != live) abort();
  return 0;
}
