// bench_diagram.cpp: a diagram of 100 points and one of 8,192 points (the
// most a data model may hold) in the same run: its data model (a document
// point, nodes with text, a presentation point per node, their parent-of
// and presentation-of connections) and a layout definition that grows with
// it (a layout node with constraints and a rule per ten points) are read,
// then the diagram is linked and sent as its semantic model to a host that
// does nothing. Figure: the cost per point of the large diagram over that
// of the small one (best of five rounds each, the sizes in turn); reading,
// linking and output must stay about linear (at most 1.3). The time per
// phase is printed beside it.
//
// A point holds a whole shape record (about 4.5 KB), so the large model's
// point list is some 37 MB. The C heap is told to keep such blocks (no
// separate mapping, no trimming), as the heap of a filter that has read
// documents before would: otherwise every round maps the list afresh and
// the kernel's page faults, not the library, set the figure.
#include <malloc.h>
#include <stdio.h>

#include <chrono>
#include <cstring>
#include <string>

#include "common/zipbuild.h"
#include "oa12.h"
#include "oa12diagram.h"
#include "pkg.h"
#include "report.h"
#include "zavut_io.h"

namespace {

const char* kDeclarations =
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// points: 1 document point, then node and presentation points in pairs.
std::string DataPart(int points) {
  std::string pts = "<dgm:ptLst><dgm:pt modelId=\"0\" type=\"doc\"/>";
  std::string cxns = "<dgm:cxnLst>";
  const int nodes = (points - 1) / 2;
  for (int k = 1; k <= nodes; ++k) {
    const std::string node = std::to_string(2 * k - 1), pres = std::to_string(2 * k);
    pts += "<dgm:pt modelId=\"" + node + "\"><dgm:t><a:bodyPr/><a:p><a:r><a:rPr b=\"1\" sz=\"1200\"/><a:t>Item " +
           node + "</a:t></a:r></a:p></dgm:t></dgm:pt><dgm:pt modelId=\"" + pres +
           "\" type=\"pres\"><dgm:prSet presAssocID=\"" + node +
           "\" presName=\"rect\" presStyleLbl=\"node1\" presStyleIdx=\"0\" presStyleCnt=\"1\"/><dgm:spPr>"
           "<a:prstGeom prst=\"chevron\"><a:avLst/></a:prstGeom></dgm:spPr></dgm:pt>";
    cxns += "<dgm:cxn modelId=\"c" + node + "\" srcId=\"0\" destId=\"" + node + "\" srcOrd=\"" +
            std::to_string(k - 1) + "\" destOrd=\"0\"/><dgm:cxn modelId=\"p" + node +
            "\" type=\"presOf\" srcId=\"" + node + "\" destId=\"" + pres + "\" srcOrd=\"0\" destOrd=\"0\"/>";
  }
  return std::string("<dgm:dataModel") + kDeclarations + ">" + pts + "</dgm:ptLst>" + cxns +
         "</dgm:cxnLst></dgm:dataModel>";
}

std::string LayoutPart(int points) {
  std::string nodes;
  for (int k = 0; k < points / 10; ++k)
    nodes += "<dgm:layoutNode name=\"n" + std::to_string(k) +
             "\" styleLbl=\"node1\"><dgm:alg type=\"tx\"/><dgm:shape type=\"rect\"/><dgm:presOf axis=\"desOrSelf\" "
             "ptType=\"node\"/><dgm:constrLst><dgm:constr type=\"tMarg\" refType=\"primFontSz\" fact=\"0.3\"/>"
             "<dgm:constr type=\"h\" val=\"INF\"/></dgm:constrLst><dgm:ruleLst><dgm:rule type=\"primFontSz\" "
             "val=\"5\" fact=\"NaN\" max=\"NaN\"/></dgm:ruleLst></dgm:layoutNode>";
  return std::string("<dgm:layoutDef") + kDeclarations +
         " uniqueId=\"urn:microsoft.com/office/officeart/2005/8/layout/default\"><dgm:layoutNode name=\"diagram\">"
         "<dgm:alg type=\"snake\"/><dgm:forEach name=\"each\" axis=\"ch\" ptType=\"node\">" +
         nodes + "</dgm:forEach></dgm:layoutNode></dgm:layoutDef>";
}

std::string LabelParts(const char* root) {
  return std::string("<dgm:") + root + kDeclarations +
         "><dgm:styleLbl name=\"node0\"/><dgm:styleLbl name=\"node1\"/></dgm:" + root + ">";
}

char16_t gBuffer[4096];
bool gBroken = false;
double gRead, gLink, gSend, gDestroy;
uint32_t GiveBuffer(char16_t** buffer, uint32_t, void*, void*) {
  *buffer = gBuffer;
  return 0;
}

struct Package {
  std::string zip;
  HIOFILE file = nullptr;
  PKGFile* pkg = nullptr;
  explicit Package(int points)
      : zip(zavtest::BuildZip({{"d/data.xml", DataPart(points)},
                               {"d/layout.xml", LayoutPart(points)},
                               {"d/colors.xml", LabelParts("colorsDef")},
                               {"d/styles.xml", LabelParts("styleDef")},
                               {"_rels/.rels", "<Relationships/>"}})) {
    IOOpenMemory(&file, zip.data(), zip.size(), 0);
    PKGInit(file, &pkg);
  }
  ~Package() {
    PKGDeinit(pkg);
    if (file) file->Close(file);
  }
};

typedef uint16_t (*PartReader)(UTXMLREADER*, Oa12Diagram*, PKGFile*, Oa12State*);

bool ReadPart(Package& p, const char16_t* target, PartReader read, Oa12Diagram* d, Oa12State* state) {
  PKGFile* part = nullptr;
  if (PKGOpenFileByTarget(&part, target, p.pkg) != 0) return false;
  UTXMLREADER reader;
  std::memset(&reader, 0, sizeof reader);
  const uint16_t s = read(&reader, d, part, state);
  PKGDeinit(part);
  return s == 0;
}

// Seconds to read the four parts, link and send the diagram once; the
// phases add up in the g* totals.
double RoundTrip(Package& p, int points, Oa12State* state, const HostFunctionTable* host) {
  Oa12Diagram d;
  std::memset(&d, 0, sizeof d);
  d.layoutKind = kOa12DgmDefaultLayout;
  d.defaultColorLabel = d.defaultStyleLabel = -1;
  const auto t0 = std::chrono::steady_clock::now();
  bool ok = ReadPart(p, u"d/colors.xml", Oa12ParseDgmColorsPart, &d, state) &&
            ReadPart(p, u"d/styles.xml", Oa12ParseDgmStylePart, &d, state) &&
            ReadPart(p, u"d/data.xml", Oa12ParseDgmDataPart, &d, state) &&
            ReadPart(p, u"d/layout.xml", Oa12ParseDgmLayoutPart, &d, state);
  d.flags |= kOa12DgmComplete;
  const auto t1 = std::chrono::steady_clock::now();
  Oa12LinkDiagram(&d);
  const auto t2 = std::chrono::steady_clock::now();
  Oa12OutputDiagram(&d, state, host);
  const auto t3 = std::chrono::steady_clock::now();
  gRead += std::chrono::duration<double>(t1 - t0).count();
  gLink += std::chrono::duration<double>(t2 - t1).count();
  gSend += std::chrono::duration<double>(t3 - t2).count();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!ok || d.points.count != points || !(d.flags & kOa12DgmPrepared)) {
    fprintf(stderr, "bench_diagram: the %d-point diagram was not read whole (%d points)\n", points, d.points.count);
    gBroken = true;
  }
  const auto t4 = std::chrono::steady_clock::now();
  Oa12DestroyDiagram(&d);
  gDestroy += std::chrono::duration<double>(std::chrono::steady_clock::now() - t4).count();
  return s;
}

// One size of diagram: its package, and the best of its rounds and the sum
// of its phases over them.
struct Measure {
  int points, repeats;
  Package p;
  double best = 1e30, read = 0, link = 0, send = 0, destroy = 0;
  int rounds = 0;
  Measure(int n, int r) : points(n), repeats(r), p(n) {}
  void Round(Oa12State* state, const HostFunctionTable* host) {
    gRead = gLink = gSend = gDestroy = 0;
    double total = 0;
    for (int r = 0; r < repeats; ++r) total += RoundTrip(p, points, state, host);
    if (total < best) best = total;
    read += gRead;
    link += gLink;
    send += gSend;
    destroy += gDestroy;
    ++rounds;
  }
  double PerPoint() const {
    const double n = static_cast<double>(points) * repeats * rounds;
    printf("%d points: read %.0f, link %.0f, send %.0f, destroy %.0f ns per point (mean)\n", points, read / n * 1e9,
           link / n * 1e9, send / n * 1e9, destroy / n * 1e9);
    return best / (static_cast<double>(points) * repeats);
  }
};

}  // namespace

int main() {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);  // the most glibc allows is 32 MB on its own
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  HostFunctionTable host;
  std::memset(&host, 0, sizeof host);
  host.HostGetCharBuffer = GiveBuffer;
  Oa12State* state = new Oa12State();
  std::memset(static_cast<void*>(state), 0, sizeof *state);
  Oa12InitFunc(state, 1, &host, nullptr, nullptr);
  const int kSmall = 101, kLarge = kOa12DgmMaxPoints - 1;  // a document point and node pairs
  // The sizes take turns, round by round: this machine can change speed
  // within seconds, and a change between two blocks of rounds would decide
  // the ratio.
  Measure small(kSmall, 100), large(kLarge, 2);
  for (int round = 0; round < 5; ++round) {
    small.Round(state, &host);
    large.Round(state, &host);
  }
  const double perSmall = small.PerPoint();
  const double perLarge = large.PerPoint();
  printf("diagram: %.0f ns per point at %d points, %.0f ns at %d (read, link and send)\n", perSmall * 1e9, kSmall,
         perLarge * 1e9, kLarge);
  zavbench::Report("diagram: cost per point, 8,191 over 101 points", perLarge / perSmall, "<=", 1.3);
  if (gBroken) return 1;
  Oa12DeInit(state);
  delete state;
  return zavbench::Failures();
}
