// Reaching every part of a package by target: the package relationships
// name N internal targets, each a member of its own. One road opens the
// package on its archive view (reading its relationships), opens every
// target with PKGOpenFileByTarget, checks that the part carries its
// relationship, and closes it. The per-relationship cost at 100,000 targets is compared with
// the cost at 1,000 measured in the same run: with a lookup that walks the
// table it grows with N, with the target index it stays flat.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "io/zip_fixture.h"
#include "pkg.h"
#include "report.h"
#include "zavut_io.h"

namespace {

constexpr const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kPartType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml";

std::string PartName(uint32_t i) { return "parts/p" + std::to_string(i) + ".xml"; }

struct Package {
  ziptest::Bytes zip;
  std::vector<std::u16string> targets;  // in table order (by Id)
};

// Relationship rId<i> names member i, in document and archive order, as a
// generated package has them. The road opens the targets in table order
// (the Ids sorted unit by unit: rId0, rId1, rId10, rId100, ...), which is
// how zavdump --list walks a relationships part.
Package Build(uint32_t n) {
  Package p;
  std::string rels = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"") + kRelsNs + "\">";
  std::vector<std::pair<std::string, std::string>> byId;
  for (uint32_t i = 0; i < n; ++i) {
    std::string id = "rId" + std::to_string(i);
    rels += "<Relationship Id=\"" + id + "\" Type=\"" + kPartType + "\" Target=\"" + PartName(i) + "\"/>";
    byId.emplace_back(id, PartName(i));
  }
  rels += "</Relationships>";
  std::sort(byId.begin(), byId.end());
  for (const auto& r : byId) p.targets.emplace_back(r.second.begin(), r.second.end());
  ziptest::Writer w;
  w.Add("_rels/.rels", rels, 8);
  for (uint32_t i = 0; i < n; ++i) w.Add(PartName(i), "<p/>", 0);
  p.zip = w.Build(n > 0xFFFF);
  return p;
}

// The archive view the road runs on, opened outside the timing: its
// directory parse belongs to the utility library and is reported apart.
struct View {
  HIOFILE file = nullptr;
  HIOFILE view = nullptr;
  explicit View(const Package& p) {
    if (IOOpenMemory(&file, p.zip.data(), p.zip.size(), 0) & 0xFFFF) return;
    HIOFILE v = file;
    if ((file->Open(file, &v, kIOTypeZipView, nullptr, 0) & 0xFFFF) == 0 && v != file) view = v;
  }
  ~View() {
    if (view) view->Close(view);
    if (file) file->Close(file);
  }
};

// One road; answers the parts opened that carried their relationship.
uint32_t OpenEveryTarget(const Package& p, HIOFILE view) {
  PKGFile* pkg = nullptr;
  uint32_t good = 0;
  if (!view || PKGInitEx(view, &pkg) != 0) return 0;
  for (const std::u16string& t : p.targets) {
    PKGFile* part = nullptr;
    if (PKGOpenFileByTarget(&part, t.c_str(), pkg) != 0) continue;
    PKGRelAttr a;
    if (PKGGetRelAttrByHandle(&a, part) == 0 && a.idLength > 3 && a.targetLength == t.size() &&
        std::memcmp(a.target, t.data(), t.size() * sizeof(char16_t)) == 0)
      ++good;
    PKGCloseFile(part);
  }
  PKGDeinit(pkg);
  return good;
}

// One round: seconds per relationship of the road, repeated until it has
// met at least 100,000 relationships, and of opening the view (*viewCost).
double Round(const Package& p, bool* allOpened, double* viewCost) {
  uint32_t n = static_cast<uint32_t>(p.targets.size());
  uint32_t repeats = std::max<uint32_t>(1, 100000 / n);
  double road = 0, open = 0;
  for (uint32_t k = 0; k < repeats; ++k) {
    auto t0 = std::chrono::steady_clock::now();
    View v(p);
    auto t1 = std::chrono::steady_clock::now();
    if (OpenEveryTarget(p, v.view) != n) *allOpened = false;
    auto t2 = std::chrono::steady_clock::now();
    open += std::chrono::duration<double>(t1 - t0).count();
    road += std::chrono::duration<double>(t2 - t1).count();
  }
  *viewCost = open / (double(repeats) * n);
  return road / (double(repeats) * n);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  Package small = Build(1000);
  Package large = Build(100000);
  bool allOpened = true;
  // Rounds alternate the two sizes, so that both meet the same load of the
  // machine; the figure is the median of the rounds' ratios.
  std::vector<double> perSmall, perLarge, ratios, viewSmall, viewLarge;
  for (int r = 0; r < 9; ++r) {
    double vs = 0, vl = 0;
    perSmall.push_back(Round(small, &allOpened, &vs));
    perLarge.push_back(Round(large, &allOpened, &vl));
    viewSmall.push_back(vs);
    viewLarge.push_back(vl);
    ratios.push_back(perLarge.back() / perSmall.back());
  }
  std::printf("package road (read the relationships, open every target): %.3f us per relationship at 1,000,"
              " %.3f us at 100,000\n", Median(perSmall) * 1e6, Median(perLarge) * 1e6);
  std::printf("archive view open (not the package road): %.3f us per member at 1,000, %.3f us at 100,000\n",
              Median(viewSmall) * 1e6, Median(viewLarge) * 1e6);
  // A road that failed to open a part is no measurement.
  zavbench::Report("pkg_every_target_opened", allOpened ? 1.0 : 0.0, ">=", 1.0);
  zavbench::Report("pkg_open_by_target_per_rel_100k_vs_1k", Median(ratios), "<=", 1.5);
  return zavbench::Failures() ? 1 : 0;
}
