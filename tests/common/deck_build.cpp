/*
 * Generates the XML parts of a presentation as strings and zips them into one package in memory.
 * BuildDeck collects (member name, bytes) pairs and hands them to BuildZip; the helpers above it
 * only format text and share no state beyond the constant namespace strings. Parts find each other
 * through relationship ids, so the ids written into a part must match those in its .rels member.
 */
#include "common/deck_build.h"

#include <utility>
#include <vector>

#include "common/zipbuild.h"

namespace zavtest {
namespace {

const char kRels[] = "http://schemas.openxmlformats.org/package/2006/relationships";
// Ends in a slash because Rel appends the bare type word, such as "slide", to form the full type
// URI.
const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Starts with a space so that it can directly follow a root element's name.
const char kPresNs[] =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// The target goes in unescaped, so it must already be valid inside an XML attribute; it is
// resolved relative to the folder of the part that owns the relationships.
std::string Rel(int id, const char* type, const std::string& target) {
  return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + kRel + type +
         "\" Target=\"" + target + "\"/>";
}

std::string Relationships(const std::string& body) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"") + kRels +
         "\">" + body + "</Relationships>";
}

// The tree's own group takes id 1, so shapes passed in must number from 2. An empty string gives a
// tree without shapes.
std::string Tree(const char* root, const std::string& shapes) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:") + root + kPresNs +
         "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
         "</p:nvGrpSpPr><p:grpSpPr/>" +
         shapes + "</p:spTree></p:cSld></p:" + root + ">";
}

// Places the shape on a 10 by 10 grid by the last two digits of its id: id 23 gets x = 100000 + 3
// * 800000 = 2500000 and y = 100000 + 2 * 500000 = 1100000. The fixed size leaves gaps of 100000
// between neighbours. Positions repeat every 100 ids, so id 102 lies exactly on id 2.
std::string Shape(int id, int slide) {
  const std::string n = std::to_string(id);
  const std::string x = std::to_string(100000 + (id % 10) * 800000);
  const std::string y = std::to_string(100000 + (id / 10 % 10) * 500000);
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n + "\" name=\"Shape " + n +
         "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + x + "\" y=\"" + y +
         "\"/><a:ext cx=\"700000\" cy=\"400000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
         "</a:prstGeom><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill></p:spPr>"
         "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"1800\"/><a:t>Slide " +
         std::to_string(slide) + " shape " + n + "</a:t></a:r></a:p></p:txBody></p:sp>";
}

}  // namespace

// With slides at zero or below, both loops are skipped and the package holds just the
// presentation, master and layout with an empty slide list.
std::string BuildDeck(int slides, int shapesPerSlide) {
  std::vector<std::pair<std::string, std::string>> m;
  m.push_back({"_rels/.rels", Relationships(Rel(1, "officeDocument", "ppt/presentation.xml"))});
  std::string presRels = Rel(1, "slideMaster", "slideMasters/slideMaster1.xml");
  std::string ids;
  for (int i = 1; i <= slides; ++i) {
    // The master holds rId1, so slide i uses rId(i + 1), and the list entry below must name the
    // same id. Slide ids start at 256, the lowest value the format allows: slide 1 gets id 256 and
    // rId2.
    presRels += Rel(i + 1, "slide", "slides/slide" + std::to_string(i) + ".xml");
    ids += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
  }
  m.push_back({"ppt/_rels/presentation.xml.rels", Relationships(presRels)});
  m.push_back({"ppt/presentation.xml",
               std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:presentation") + kPresNs +
                   "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
                   "</p:sldMasterIdLst><p:sldIdLst>" +
                   ids + "</p:sldIdLst></p:presentation>"});
  m.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels",
               Relationships(Rel(1, "slideLayout", "../slideLayouts/slideLayout1.xml"))});
  m.push_back({"ppt/slideMasters/slideMaster1.xml", Tree("sldMaster", "")});
  m.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
               Relationships(Rel(1, "slideMaster", "../slideMasters/slideMaster1.xml"))});
  m.push_back({"ppt/slideLayouts/slideLayout1.xml", Tree("sldLayout", "")});
  for (int i = 1; i <= slides; ++i) {
    std::string shapes;
    // Starts at 2 because Tree has used id 1; ids restart on each slide.
    for (int k = 0; k < shapesPerSlide; ++k) shapes += Shape(k + 2, i);
    const std::string name = "slide" + std::to_string(i) + ".xml";
    m.push_back({"ppt/slides/_rels/" + name + ".rels",
                 Relationships(Rel(1, "slideLayout", "../slideLayouts/slideLayout1.xml"))});
    m.push_back({"ppt/slides/" + name, Tree("sld", shapes)});
  }
  return BuildZip(m);
}

}  // namespace zavtest
