// bench_vml.cpp: a spreadsheet's comment drawing of 200 shapes and one of
// 20,000, in the same run: the part is cached (with its pre-scan) and every
// shape prepared, read and finished. Figure: the cost per shape of the large
// part over that of the small one (best of seven alternating rounds);
// caching and reading must stay about linear in the shapes (at most 1.2).
#include <stdio.h>

#include <chrono>
#include <cstring>
#include <string>

#include "common/zipbuild.h"
#include "pkg.h"
#include "report.h"
#include "vml.h"
#include "zavut_io.h"

namespace {

// A comment drawing as spreadsheet applications write it.
std::string Part(int n) {
  std::string s =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
      " xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
      "<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
      "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
      "<v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>";
  for (int k = 0; k < n; ++k) {
    const std::string row = std::to_string(k);
    s += "<v:shape id=\"_x0000_s" + std::to_string(1025 + k) +
         "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;"
         "width:108pt;height:59.25pt;z-index:" + std::to_string(k + 1) +
         ";visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\">"
         "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
         "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\">"
         "<div style=\"text-align:left\"></div></v:textbox>"
         "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/>"
         "<x:Anchor>1, 15, " + row + ", 2, 3, 15, " + row + ", 16</x:Anchor><x:AutoFill>False</x:AutoFill>"
         "<x:Row>" + row + "</x:Row><x:Column>0</x:Column></x:ClientData></v:shape>";
  }
  return s + "</xml>";
}

struct Package {
  explicit Package(int n) {
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/vmlDrawing\" Target=\"d.vml\"/></Relationships>";
    zip = zavtest::BuildZip({{"_rels/.rels", rels}, {"d.vml", Part(n)}});
    IOOpenMemory(&file, zip.data(), zip.size(), 0);
    PKGInit(file, &pkg);
    PKGOpenFileByRelId(&part, u"rId1", pkg);
  }
  ~Package() {
    PKGCloseFile(part);
    PKGDeinit(pkg);
    file->Close(file);
  }
  std::string zip;
  HIOFILE file = nullptr;
  PKGFile* pkg = nullptr;
  PKGFile* part = nullptr;
};

// Seconds to cache the part and read every shape once; *shapes the count.
double ReadOnce(Package& p, uint32_t* shapes) {
  VMLHandle handle{};
  VMLDrawInfo info{};
  VMLInitImp(&handle, &info, 1, nullptr, nullptr, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  uint16_t cache = 0xFFFF;
  VMLFileCache(&handle, &cache, p.file, p.part);
  VMLGetShapeCnt(&handle, cache, shapes);
  for (uint32_t i = 0; i < *shapes; ++i) {
    VMLFilePrepDrawing(&handle, static_cast<int32_t>(i), 0);
    uint32_t done = 0;
    while (!done && VMLFileReadDrawing(&handle, i, cache, nullptr, nullptr, &done) == 0) {}
    VMLFinishDrawing(&handle, cache, i);
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  VMLDeinit(&handle);
  return s;
}

// Seconds per shape of repeats reads of p.
double PerShape(Package& p, int n, int repeats) {
  uint32_t shapes = 0;
  double total = 0;
  for (int r = 0; r < repeats; ++r) total += ReadOnce(p, &shapes);
  if (shapes != static_cast<uint32_t>(n)) printf("bench_vml: %u shapes cached of %d\n", shapes, n);
  return total / (static_cast<double>(n) * repeats);
}

}  // namespace

int main() {
  Package small(200), large(20000);
  // Rounds alternate between the two parts, so that a change of load on the
  // machine meets both; the best round of each counts.
  double perSmall = 1e30, perLarge = 1e30;
  for (int round = 0; round < 7; ++round) {
    const double s = PerShape(small, 200, 100);
    const double l = PerShape(large, 20000, 1);
    if (s < perSmall) perSmall = s;
    if (l < perLarge) perLarge = l;
  }
  printf("VML comments: %.2f us per shape at 200 shapes, %.2f us at 20,000\n", perSmall * 1e6,
         perLarge * 1e6);
  zavbench::Report("VML: cost per shape cached and read, 20,000 over 200", perLarge / perSmall, "<=", 1.2);
  return zavbench::Failures();
}
