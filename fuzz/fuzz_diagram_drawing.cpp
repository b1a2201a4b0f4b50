// The diagram drawing part over hostile XML, read from a package built in
// memory, then corrected and sent. The first byte picks the layout kind
// (its low seven bits, 0 to 96 and beyond), the format id (bit 7: 2236,
// else 2222); the rest is the body of the drawing root, which declares the
// diagram, DrawingML, relationships and diagram-drawing prefixes. The state's
// tag stack and package part must be as before, the state's frame and output
// flag as before the output, and nothing may be left on the heap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/zipbuild.h"
#include "heap.h"
#include "oa12.h"
#include "oa12diagram.h"
#include "pkg.h"
#include "zavut_io.h"

namespace {

const char* kDeclarations =
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  const uint8_t pick = data[0];
  const std::string xml = std::string("<dsp:drawing") + kDeclarations + ">" +
                          std::string(reinterpret_cast<const char*>(data + 1), size - 1) +
                          "</dsp:drawing>";
  const int64_t live = HeapTestLive();
  {
    const std::string zip =
        zavtest::BuildZip({{"d/drawing.xml", xml}, {"_rels/.rels", "<Relationships/>"}});
    HostFunctionTable table;
    memset(&table, 0, sizeof table);
    const uint16_t format = (pick & 0x80) ? 2236 : 2222;
    auto* state = static_cast<Oa12State*>(std::calloc(1, sizeof(Oa12State)));
    Oa12InitFunc(state, format, &table, nullptr, nullptr);
    Oa12Diagram diagram;
    memset(&diagram, 0, sizeof diagram);
    diagram.layoutKind = pick & 0x7F;
    diagram.flags = kOa12DgmComplete | kOa12DgmDrawing;
    HIOFILE file = nullptr;
    PKGFile *pkg = nullptr, *part = nullptr;
    if (IOOpenMemory(&file, zip.data(), zip.size(), 0) == 0 && PKGInit(file, &pkg) == 0 &&
        PKGOpenFileByTarget(&part, u"d/drawing.xml", pkg) == 0) {
      UTXMLREADER reader;
      memset(&reader, 0, sizeof reader);
      Oa12ParseDgmDrawingPart(&reader, &diagram, part, state);
      if (state->tagStack.top != -1 || state->pkgFile != nullptr) abort();
      state->saved.frame.xfrm.x = 100;
      state->saved.frame.xfrm.cx = 1000;
      state->saved.outputFlag = kOa12OutputBusy;
      Oa12OutputDiagram(&diagram, state, &state->host);
      if (state->saved.frame.xfrm.cx != 1000 || state->saved.outputFlag != kOa12OutputBusy)
        abort();
    }
    PKGDeinit(part);
    PKGDeinit(pkg);
    if (file) file->Close(file);
    Oa12DestroyDiagram(&diagram);
    Oa12DeInit(state);
    std::free(state);
  }
  if (HeapTestLive() != live) abort();
  return 0;
}
