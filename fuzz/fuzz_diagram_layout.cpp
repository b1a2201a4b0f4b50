// The layout-definition reader and the semantic road over hostile XML: the
// input (after its first byte) is the body of a layoutDef root that
// declares the diagram, DrawingML and relationships prefixes, read from a
// package built in memory whose relationship rId1 names an image. Bit 0 of
// the first byte gives the diagram a colour label and a style label named
// "node1" beforehand, so that style-label matching runs; bit 1 reads the
// same body as a data model first, so that points and connections are
// linked and sent. Afterwards the state's tag stack and package part must be
// as before and the tree no deeper than its cap; the diagram then goes out
// as its semantic model twice (linked once), every begin with its end; and,
// once the diagram is destroyed, nothing is left on the heap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/zipbuild.h"
#include "diagrams/dgm_part_reader.h"
#include "diagrams/layout_tables.h"
#include "heap.h"
#include "oa12.h"
#include "oa12diagram.h"
#include "pkg.h"
#include "recording_host.h"
#include "zavut_io.h"

namespace {

const char* kDeclarations =
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

void AddLabels(Oa12Diagram* diagram) {
  void* entry = nullptr;
  if (Oa12DgmAppend(&diagram->colorLabels, sizeof(Oa12DgmColorLabel), 8, &entry) == 0)
    Oa12DgmCopyName(static_cast<Oa12DgmColorLabel*>(entry)->name, u"node1", 5);
  if (Oa12DgmAppend(&diagram->styleLabels, sizeof(Oa12DgmStyleLabel), 8, &entry) == 0)
    Oa12DgmCopyName(static_cast<Oa12DgmStyleLabel*>(entry)->name, u"node1", 5);
}

// The depth of the deepest layout-tree element below a child list.
int Depth(const Oa12List* children) {
  int deepest = 0;
  for (int32_t i = 0; children->block && i < children->count; ++i) {
    const Oa12List* inner = Oa12DgmChildList(OA12_LIST_AT(children, Oa12DgmLayoutChild, i));
    const int d = inner ? 1 + Depth(inner) : 0;
    if (d > deepest) deepest = d;
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  const uint8_t pick = data[0];
  const std::string xml = std::string("<dgm:layoutDef") + kDeclarations + ">" +
                          std::string(reinterpret_cast<const char*>(data + 1), size - 1) +
                          "</dgm:layoutDef>";
  const std::string model = std::string("<dgm:dataModel") + kDeclarations + ">" +
                            std::string(reinterpret_cast<const char*>(data + 1), size - 1) +
                            "</dgm:dataModel>";
  const std::string zip = zavtest::BuildZip(
      {{"d/layout.xml", xml},
       {"d/data.xml", model},
       {"d/_rels/layout.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"t\" Target=\"img.png\"/></Relationships>"},
       {"d/img.png", "picture bytes"},
       {"_rels/.rels", "<Relationships/>"}});
  const int64_t live = HeapTestLive();
  {
    zavhost::RecordingHost host;
    auto* state = static_cast<Oa12State*>(std::calloc(1, sizeof(Oa12State)));
    Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
    HIOFILE file = nullptr;
    PKGFile *pkg = nullptr, *part = nullptr;
    Oa12Diagram diagram;
    memset(&diagram, 0, sizeof diagram);
    diagram.layoutKind = kOa12DgmDefaultLayout;
    if (pick & 1) AddLabels(&diagram);
    if (IOOpenMemory(&file, zip.data(), zip.size(), 0) == 0 && PKGInit(file, &pkg) == 0) {
      PKGFile* model = nullptr;
      if ((pick & 2) && PKGOpenFileByTarget(&model, u"d/data.xml", pkg) == 0) {
        UTXMLREADER reader;
        memset(&reader, 0, sizeof reader);
        Oa12ParseDgmDataPart(&reader, &diagram, model, state);
        PKGDeinit(model);
        if (state->tagStack.top != -1 || state->pkgFile != nullptr) abort();
      }
      if (PKGOpenFileByTarget(&part, u"d/layout.xml", pkg) == 0) {
        UTXMLREADER reader;
        memset(&reader, 0, sizeof reader);
        Oa12ParseDgmLayoutPart(&reader, &diagram, part, state);
        if (state->tagStack.top != -1 || state->pkgFile != nullptr) abort();
        if (Depth(&diagram.rootNode.children) + 1 > kOa12DgmMaxLayoutDepth) abort();
        if (diagram.layoutKind < 1 || diagram.layoutKind > 96) abort();
      }
      // The semantic road, streamed so that a large model costs no memory
      // in the recorder; the second output finds the model linked.
      diagram.flags = (diagram.flags | kOa12DgmComplete) & ~kOa12DgmDrawing;
      host.SetLineSink([](void*, const std::string&) {}, nullptr);
      for (int round = 0; round < 2; ++round) {
        Oa12OutputDiagram(&diagram, state, host.table());
        if (!host.pairState().Answer().empty()) abort();
        if (!(diagram.flags & kOa12DgmPrepared)) abort();
      }
    }
    Oa12DestroyDiagram(&diagram);
    PKGDeinit(part);
    PKGDeinit(pkg);
    if (file) file->Close(file);
    Oa12DeInit(state);
    std::free(state);
  }
  if (HeapTestLive() != live) abort();
  return 0;
}
