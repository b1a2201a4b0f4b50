// zavdump over a presentation, a workbook and a word-processing document
// built here, each with one chart frame: the chart part goes to the host
// through the chart writer, inside the chart's drawing object, which is then
// placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/zipbuild.h"
#include "zavdump/zavdump_run.h"

namespace {

using zavdumptest::Deck;
using zavdumptest::RunZavdump;
using zavdumptest::TempFile;

// Wraps one bar chart part in three packages, a presentation, a workbook and a word-processing
// document, and checks that zavdump's trace shows the same host calls in the same order for each.
// The builders share kChartPart and Graphic; Graphic refers to the chart by the id rC, so the
// relationships of whichever part holds the frame must define rC. The test writes each package to
// a temporary file, runs zavdump on it and searches the output.
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::string kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string kNsC = "http://schemas.openxmlformats.org/drawingml/2006/chart";
// Not interchangeable with kRel: this is a namespace name, which has to match exactly, while kRel
// ends in a slash because a relationship type is appended to it.
const std::string kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Each pair is an id and "type target", split at the first space: {"rC", "chart
// charts/chart1.xml"} gives a Type ending in /chart and the Target charts/chart1.xml. Without a
// space the whole string would become both. Nothing is escaped, so the values must be fit for an
// XML attribute as they stand.
std::string Rels(const std::vector<std::pair<std::string, std::string>>& rels) {
  std::string x = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, typeTarget] : rels) {
    const size_t space = typeTarget.find(' ');
    x += "<Relationship Id=\"" + id + "\" Type=\"" + kRel + typeTarget.substr(0, space) + "\" Target=\"" +
         typeTarget.substr(space + 1) + "\"/>";
  }
  return x + "</Relationships>";
}

// Built from kNsC and kNsA when the program starts, so it has to stay below them. The bar chart's
// axis ids 1 and 2 are those of the category and value axes.
const std::string kChartPart =
    "<?xml version=\"1.0\"?><c:chartSpace xmlns:c=\"" + kNsC + "\" xmlns:a=\"" + kNsA + "\"><c:chart><c:plotArea>"
    "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
    "</c:barChart><c:catAx><c:axId val=\"1\"/></c:catAx><c:valAx><c:axId val=\"2\"/></c:valAx></c:plotArea>"
    "</c:chart></c:chartSpace>";

// Declares the prefixes a, c and r itself, so it can be pasted into any of the three host markups
// whatever they declare.
std::string Graphic() {
  return "<a:graphic xmlns:a=\"" + kNsA + "\"><a:graphicData uri=\"" + kNsC + "\"><c:chart xmlns:c=\"" + kNsC +
         "\" xmlns:r=\"" + kNsR + "\" r:id=\"rC\"/></a:graphicData></a:graphic>";
}

std::string Presentation() {
  Deck deck;
  deck.slides = {"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Chart 1\"/><p:cNvGraphicFramePr/>"
                 "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"3175000\" "
                 "cy=\"1905000\"/></p:xfrm>" + Graphic() + "</p:graphicFrame>"};
  // The deck's own relationships for slide 1 have no rC, so they are left out and replaced by a
  // full table that keeps the layout relationship as well.
  deck.omit = {"ppt/slides/_rels/slide1.xml.rels"};
  deck.extra = {{"ppt/slides/_rels/slide1.xml.rels",
                 Rels({{"rId1", "slideLayout ../slideLayouts/slideLayout1.xml"}, {"rC", "chart ../charts/chart1.xml"}})},
                {"ppt/charts/chart1.xml", kChartPart}};
  return zavtest::BuildZip(deck.Members());
}

// The chart is reached through relationships alone: package, workbook, sheet, drawing, chart. The
// workbook and worksheet elements are empty and do not mention the next part, so each .rels member
// is a needed link.
std::string Workbook() {
  const std::string xdr = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
  return zavtest::BuildZip({
      {"_rels/.rels", Rels({{"rId1", "officeDocument xl/workbook.xml"}})},
      {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"},
      {"xl/_rels/workbook.xml.rels", Rels({{"rId1", "worksheet worksheets/sheet1.xml"}})},
      {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>"},
      {"xl/worksheets/_rels/sheet1.xml.rels", Rels({{"rId1", "drawing ../drawings/drawing1.xml"}})},
      {"xl/drawings/drawing1.xml",
       "<xdr:wsDr xmlns:xdr=\"" + xdr + "\" xmlns:a=\"" + kNsA + "\"><xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/>"
       "<xdr:ext cx=\"3175000\" cy=\"1905000\"/><xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr>"
       "<xdr:cNvPr id=\"2\" name=\"Chart 1\"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm>"
       "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"3175000\" cy=\"1905000\"/></xdr:xfrm>" + Graphic() +
       "</xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>"},
      {"xl/drawings/_rels/drawing1.xml.rels", Rels({{"rC", "chart ../charts/chart1.xml"}})},
      {"xl/charts/chart1.xml", kChartPart},
  });
}

std::string WordDocument() {
  const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const std::string wp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
  return zavtest::BuildZip({
      {"_rels/.rels", Rels({{"rId1", "officeDocument word/document.xml"}})},
      {"word/document.xml",
       "<w:document xmlns:w=\"" + w + "\" xmlns:wp=\"" + wp + "\"><w:body><w:p><w:r><w:drawing><wp:inline>"
       "<wp:extent cx=\"3175000\" cy=\"1905000\"/><wp:docPr id=\"1\" name=\"Chart 1\"/>" + Graphic() +
       "</wp:inline></w:drawing></w:r></w:p></w:body></w:document>"},
      {"word/_rels/document.xml.rels", Rels({{"rC", "chart charts/chart1.xml"}})},
      {"word/charts/chart1.xml", kChartPart},
  });
}

TEST(ZavdumpCharts, EveryKindOfDocumentSendsItsChartThroughTheWriter) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"presentation slide", Presentation()},
      {"spreadsheet drawing", Workbook()},
      {"word-processing drawing", WordDocument()},
  };
  // Inside the chart's drawing object, in this order; then its placement.
  const std::vector<std::string> order = {
      "HostBeginObject code=0xA0150000",          "HostPutGraphicsRecord code=1040 ",
      "HostPutGraphicsRecord code=1171 ",         "HostPutGraphicsAttribute code=1042 ",
      "HostPutGraphicsRecord code=1072 ",         "HostPutGraphicsRecord code=1073 ",
      "HostPutGraphicsAttribute code=1044 ",      "HostPutGraphicsRecord code=1041 ",
      "HostEndObject code=0xA0150000",            "HostPlaceObject"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile doc(c.bytes);
    const auto r = RunZavdump({doc.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    size_t at = 0;
    for (const std::string& step : order) {
      // Searching on from the end of the last match makes the order part of the check, while other
      // lines may lie between. The space after a code, as in "code=1040 ", keeps a longer number
      // from matching.
      const size_t next = r.out.find(step, at);
      ASSERT_NE(next, std::string::npos) << step << " missing after offset " << at << "\n" << r.out;
      at = next + step.size();
    }
    // Looks for a second begin from one character past the first. The loop above has already found
    // one, so the inner find cannot return npos here.
    EXPECT_EQ(r.out.find("HostBeginObject code=0xA0150000", r.out.find("HostBeginObject code=0xA0150000") + 1),
              std::string::npos)
        << "one chart object";
  }
}

}  // namespace
