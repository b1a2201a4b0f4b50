// zavdump's drawing walk over a hostile slide: the input up to its first NUL
// is the slide part of a small presentation, the rest (when there is a NUL)
// its theme. The slide's relationships name an image and a video member,
// an external link, an external picture, a missing member and a small VML
// drawing (shapes _x0000_s1025 and _x0000_s1026), so that pictures, picture
// fills, media, hyperlinks and legacy drawings resolve as in a real deck.
// The walk looks ahead through markup compatibility, groups, placeholders
// and text styles as a filter does; whatever the part holds it must end
// with nothing left on the library's heap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/zipbuild.h"
#include "drawings.h"
#include "heap.h"
#include "pkg.h"
#include "recording_host.h"
#include "zavut_io.h"

namespace {

const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
const char kTypes[] =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "</Types>";
const char kRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>";
const char kPresentation[] =
    "<p:presentation xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
    "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst>"
    "<p:sldSz cx=\"9144000\" cy=\"6858000\"/></p:presentation>";
const char kPresentationRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "theme\" Target=\"theme/theme1.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "slide\" Target=\"slides/slide1.xml\"/></Relationships>";
const char kSlideRels[] =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "image\" Target=\"../media/image1.png\"/>"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "hyperlink\" Target=\"http://e.example/page#part\" TargetMode=\"External\"/>"
    "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "image\" Target=\"file:///C:/pictures/p.png#frame\" TargetMode=\"External\"/>"
    "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "video\" Target=\"../media/media1.mp4\"/>"
    "<Relationship Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "image\" Target=\"../media/absent.png\"/>"
    "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/></Relationships>";
const char kVml[] =
    "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
    "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" path=\"m@4@5l@4@11@9@11@9@5xe\" "
    "filled=\"f\" stroked=\"f\"><v:stroke joinstyle=\"miter\"/></v:shapetype>"
    "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t75\" style=\"position:absolute;left:10pt;top:10pt;"
    "width:100pt;height:50pt\"><v:imagedata o:relid=\"rId2\" o:title=\"\"/></v:shape>"
    "<v:rect id=\"_x0000_s1026\" style=\"position:absolute;width:20pt;height:20pt;rotation:45\" "
    "fillcolor=\"red\"><v:textbox><div>t</div></v:textbox></v:rect></xml>";

void CheckAt(bool ok, int line) {
  if (ok) return;
  fprintf(stderr, "check at line %d failed\n", line);
  abort();
}
#define Check(ok) CheckAt((ok), __LINE__)

void DropLine(void*, const std::string&) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string slide = input.substr(0, nul);
  std::vector<std::pair<std::string, std::string>> members = {
      {"[Content_Types].xml", std::string(kDecl) + kTypes},
      {"_rels/.rels", kRels},
      {"ppt/presentation.xml", kPresentation},
      {"ppt/_rels/presentation.xml.rels", kPresentationRels},
      {"ppt/slides/slide1.xml", slide},
      {"ppt/slides/_rels/slide1.xml.rels", kSlideRels},
      {"ppt/media/image1.png", "\x89PNG\r\n\x1a\n picture bytes"},
      {"ppt/media/media1.mp4", "video bytes video bytes video bytes"},
      {"ppt/drawings/vmlDrawing1.vml", kVml}};
  if (nul != std::string::npos) members.push_back({"ppt/theme/theme1.xml", input.substr(nul + 1)});
  const std::string zip = zavtest::BuildZip(members);
  const int64_t live = HeapTestLive();
  {
    HIOFILE file = nullptr;
    PKGFile* package = nullptr;
    Check(IOOpenMemory(&file, zip.data(), zip.size(), 0) == 0);
    Check(PKGInit(file, &package) == 0);
    zavhost::RecordingHost host;
    host.SetLineSink(DropLine, nullptr);  // the trace's lines are made, not kept
    DumpDrawings(package, host);
    PKGDeinit(package);
    file->Close(file);
  }
  Check(HeapTestLive() == live);
  return 0;
}
