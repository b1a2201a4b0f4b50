// bench_chart_road.cpp: the chart road's cost per point, through zavdump's
// road with a null host.
//
// A generated presentation of 50 slides, each with one chart frame whose
// chart part holds one bar series of 1,000 points (cached values and string
// categories), is read against the same deck with the chart frames removed
// (the slides, the chart parts and their relationships stay in the
// package): the difference is the chart road, divided by the points. The
// same is done for one chart of 1,000,000 points; its cost per point over
// that of the 1,000-point charts shows that the road is linear in the points
// (target <= 1.3).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/zipbuild.h"
#include "drawings.h"
#include "null_host.h"
#include "pkg.h"
#include "report.h"
#include "zavut_io.h"

namespace {

const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char kNs[] =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"";

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string Rel(const std::string& id, const char* type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + kRel + type + "\" Target=\"" + target + "\"/>";
}
std::string Relationships(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
         body + "</Relationships>";
}
std::string Tree(const char* root, const std::string& shapes) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:") + root + kNs +
         "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/>"
         "</p:nvGrpSpPr><p:grpSpPr/>" + shapes + "</p:spTree></p:cSld></p:" + root + ">";
}

const char kFrame[] =
    "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"Chart 1\"/><p:cNvGraphicFramePr/><p:nvPr/>"
    "</p:nvGraphicFramePr><p:xfrm><a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"7315200\" cy=\"4572000\"/>"
    "</p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
    "<c:chart r:id=\"rC\"/></a:graphicData></a:graphic></p:graphicFrame>";

// A bar chart of one series of n points.
std::string ChartPart(int n) {
  std::string cats, vals;
  cats.reserve(static_cast<size_t>(n) * 48);
  vals.reserve(static_cast<size_t>(n) * 40);
  for (int i = 0; i < n; ++i) {
    const std::string idx = std::to_string(i);
    cats += "<c:pt idx=\"" + idx + "\"><c:v>Item " + std::to_string(i % 1000) + "</c:v></c:pt>";
    vals += "<c:pt idx=\"" + idx + "\"><c:v>" + std::to_string(i % 97) + ".5</c:v></c:pt>";
  }
  const std::string count = "<c:ptCount val=\"" + std::to_string(n) + "\"/>";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace") + kNs +
         "><c:chart><c:plotArea><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"
         "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache>"
         "<c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Sales</c:v></c:pt></c:strCache></c:strRef></c:tx>"
         "<c:cat><c:strRef><c:f>Sheet1!$A$2</c:f><c:strCache>" + count + cats +
         "</c:strCache></c:strRef></c:cat><c:val><c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache>"
         "<c:formatCode>General</c:formatCode>" + count + vals +
         "</c:numCache></c:numRef></c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
         "<c:catAx><c:axId val=\"1\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/>"
         "<c:crossAx val=\"1\"/></c:valAx></c:plotArea></c:chart></c:chartSpace>";
}

// A deck of slides each with one chart of points; without frames the slides
// hold no shape but keep their chart relationships and parts.
std::string Deck(int slides, int points, bool frames) {
  std::vector<std::pair<std::string, std::string>> m;
  m.push_back({"_rels/.rels", Relationships(Rel("rId1", "officeDocument", "ppt/presentation.xml"))});
  std::string presRels = Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml"), ids;
  for (int i = 1; i <= slides; ++i) {
    presRels += Rel("rId" + std::to_string(i + 1), "slide", "slides/slide" + std::to_string(i) + ".xml");
    ids += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
  }
  m.push_back({"ppt/_rels/presentation.xml.rels", Relationships(presRels)});
  m.push_back({"ppt/presentation.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:presentation") +
                                           kNs + "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
                                           "</p:sldMasterIdLst><p:sldIdLst>" + ids + "</p:sldIdLst></p:presentation>"});
  m.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels",
               Relationships(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"))});
  m.push_back({"ppt/slideMasters/slideMaster1.xml", Tree("sldMaster", "")});
  m.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
               Relationships(Rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))});
  m.push_back({"ppt/slideLayouts/slideLayout1.xml", Tree("sldLayout", "")});
  const std::string chart = ChartPart(points);
  for (int i = 1; i <= slides; ++i) {
    const std::string name = "slide" + std::to_string(i) + ".xml", part = "chart" + std::to_string(i) + ".xml";
    m.push_back({"ppt/slides/_rels/" + name + ".rels",
                 Relationships(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                               Rel("rC", "chart", "../charts/" + part))});
    m.push_back({"ppt/slides/" + name, Tree("sld", frames ? kFrame : "")});
    m.push_back({"ppt/charts/" + part, chart});
  }
  return zavtest::BuildZip(m);
}

// One run of zavdump's road over a package in memory with a null host.
void Road(const std::string& bytes) {
  HIOFILE mem = nullptr;
  if (IOOpenMemory(&mem, bytes.data(), bytes.size(), 0) != 0) return;
  PKGFile* package = nullptr;
  if ((PKGInit(mem, &package) & 0xFFFF) == 0) {
    zavbench::NullHost host;
    DumpDrawings(package, host.get());
    PKGDeinit(package);
  }
  mem->Close(mem);
}

double Time(const std::string& bytes, int rounds) {
  std::vector<double> t;
  for (int i = 0; i < rounds; ++i) {
    const double t0 = Now();
    Road(bytes);
    t.push_back(Now() - t0);
  }
  return Median(t);
}

// Seconds per point of the chart road: the deck with its chart frames
// against the same deck without them.
double PerPoint(int slides, int points, int rounds, const char* label) {
  const std::string with = Deck(slides, points, true), without = Deck(slides, points, false);
  const double a = Time(with, rounds), b = Time(without, rounds);
  const double per = (a - b) / (static_cast<double>(slides) * points);
  std::printf("%s: %d charts of %d points, %.2f ms with frames, %.2f ms without, %.1f ns per point\n", label,
              slides, points, a * 1e3, b * 1e3, per * 1e9);
  return per;
}

}  // namespace

int main() {
  const double small = PerPoint(50, 1000, 7, "chart_deck");
  const double large = PerPoint(1, 1000000, 3, "chart_million");
  zavbench::Report("chart_road_ns_per_point_50x1000", small * 1e9, "<=", 5000.0);
  zavbench::Report("chart_road_per_point_1000000_vs_1000", large / small, "<=", 1.3);
  return zavbench::Failures();
}
