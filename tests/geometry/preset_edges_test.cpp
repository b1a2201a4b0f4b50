// The in-place evaluation of a preset's text-box edges against the guide
// list it stands in for: every preset, boxes from empty to the widest a
// frame can have, default, ordinary and extreme adjust values, bit for bit.
#include <gtest/gtest.h>

#include <stdint.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fut/geometry/preset_edges.h"
#include "fut/geometry/preset_tables.h"
#include "oa12geometry.h"

namespace {

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

struct Box {
  double w, h;
};

TEST(GeometryPresetEdges, InPlaceGivesTheGuideListsValues) {
  const Box boxes[] = {{21600, 21600}, {1000000, 250000}, {3000, 900000},
                       {0, 0},         {1, 7},            {4294967295.0, 1}};
  // Adjust sets: none given (the preset's defaults), then values given.
  std::vector<Oa12PresetAdjusts> sets(1, Oa12PresetAdjusts{});
  uint32_t seed = 12345;
  for (int n = 0; n < 3; ++n) {
    Oa12PresetAdjusts a{};
    for (Oa12PresetAdjust& s : a.slot) {
      seed = seed * 1103515245u + 12345u;
      s.present = 1;
      s.value = static_cast<int32_t>(seed >> 8) % 150000 - 25000;
    }
    sets.push_back(a);
  }
  Oa12PresetAdjusts extreme{};
  for (int k = 0; k < 8; ++k) {
    extreme.slot[k].present = 1;
    extreme.slot[k].value = k % 3 == 0 ? INT32_MIN : k % 3 == 1 ? INT32_MAX : 0;
  }
  sets.push_back(extreme);

  int presets = 0, inPlace = 0;
  for (uint32_t id = kOa12PresetFirst; id <= kOa12PresetLast; ++id) {
    const futgeom::PresetTextRect& row = futgeom::kPresetTextRects[id];
    if (row.wholeBox) continue;
    ++presets;
    bool all = true;
    for (const Box& box : boxes) {
      for (const Oa12PresetAdjusts& adjusts : sets) {
        double frame[12] = {0, box.h, 0, box.w, 0, 0, 0, 0, 0, 0, 0, 0};
        Oa12GetPresetAdjustDefaults(id, &adjusts, frame);
        double listed[4], quick[4] = {-1, -1, -1, -1};
        const futgeom::PresetGuide* guides = &futgeom::kPresetGuides[row.firstGuide];
        futgeom::PresetEdgesByGuideList(guides, row.guideCount, row.edges, frame, listed);
        if (!futgeom::PresetEdgesInPlace(guides, row.guideCount, row.edges, frame, quick)) {
          all = false;
          for (double v : quick) EXPECT_EQ(v, -1) << "preset " << id << ": edges written";
          continue;
        }
        for (int e = 0; e < 4; ++e) {
          EXPECT_EQ(Bits(quick[e]), Bits(listed[e]))
              << "preset " << id << " box " << box.w << "x" << box.h << " edge " << e << ": "
              << quick[e] << " against " << listed[e];
        }
      }
    }
    if (all) ++inPlace;
  }
  EXPECT_EQ(presets, 137);
  // Every preset's guides name only what they defined before, constants
  // and built-ins that are constants, so none needs the list.
  EXPECT_EQ(inPlace, presets);
}

// Formulas the presets do not hold: those the in-place evaluation follows
// give the list's values; it leaves the others to the list (a name bound to
// nothing, a derived built-in, an operator or "val" as an operand, a formula
// without operator, the name of the list's literals).
TEST(GeometryPresetEdges, OtherFormulasGiveTheListsValuesOrAreLeftToIt) {
  struct Case {
    const char* formula;
    const char* edge;
    bool inPlace;
  };
  const Case cases[] = {
      {"+- wd2 hd4 cd4", "g", true},
      {"*/ ss adj1 100000", "g", true},
      {"val 12x", "g", true},
      {"+-  -7 +3", "g", true},  // an empty token, signed literals
      {"abs", "g", true},        // operands missing
      {"val 1", "hd2", true},    // a built-in edge
      {"val 1", "t", true},
      {"pin 0 g 5", "g", false},  // its own name, not yet entered
      {"+- nothing 0 0", "g", false},
      {"+- x1 0 0", "g", false},
      {"+- dx2 0 0", "g", false},
      {"+- max 0 0", "g", false},
      {"+- val 0 0", "g", false},
      {"w", "g", false},
      {"+- Literal 0 0", "g", false},
      {"val 1", "x2", false},
      {"val 1", "nothing", false},
  };
  const double frame[12] = {0, 5000, 0, 8000, 20000, 30000, 0, 0, 0, 0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + " / " + c.edge);
    const futgeom::PresetGuide guide[1] = {{"g", c.formula}};
    const char* const names[4] = {"l", c.edge, "r", "b"};
    double listed[4], quick[4] = {-1, -1, -1, -1};
    futgeom::PresetEdgesByGuideList(guide, 1, names, frame, listed);
    ASSERT_EQ(futgeom::PresetEdgesInPlace(guide, 1, names, frame, quick), c.inPlace);
    for (int e = 0; e < 4; ++e) {
      if (c.inPlace) EXPECT_EQ(Bits(quick[e]), Bits(listed[e])) << e;
      else EXPECT_EQ(quick[e], -1) << e;
    }
  }
}

// Lists of several guides, against the guide list: a name entered again is
// found as its newest entry (a guide's own, a frame guide's, a built-in's
// entered on first use), and long lists of distinct names are all found,
// up to the room the in-place evaluation has (beyond it, the list's).
TEST(GeometryPresetEdges, NamesResolveToTheirNewestEntryInLongLists) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> guides;
    const char* edges[4];
    bool inPlace;
  };
  auto chain = [](int n) {
    std::vector<std::pair<std::string, std::string>> g;
    for (int i = 0; i < n; ++i)
      g.push_back({"g" + std::to_string(i), i == 0 ? "val 3" : "+- g" + std::to_string(i - 1) + " 7 2"});
    return g;
  };
  std::vector<Case> cases = {
      {"redefined", {{"a", "val 5"}, {"b", "+- a 0 0"}, {"a", "val 7"}, {"c", "+- a b 0"}}, {"a", "b", "c", "r"}, true},
      {"frame guide", {{"adj1", "val 3"}, {"x", "*/ adj1 w 1"}}, {"adj1", "x", "adj", "b"}, true},
      {"built-in", {{"g", "+- ss 0 0"}, {"ss", "val 4"}, {"k", "+- ss g 0"}}, {"g", "ss", "k", "hd2"}, true},
      {"same first letter", {{"a1", "val 1"}, {"a2", "val 2"}, {"a12", "val 12"}, {"a21", "+- a1 a2 a12"}},
       {"a1", "a2", "a12", "a21"}, true},
      {"long chain", chain(250), {"g0", "g120", "g248", "g249"}, true},
      {"past the room", chain(330), {"g0", "g120", "g248", "g329"}, false},
  };
  const double frame[12] = {0, 5000, 0, 8000, 20000, 30000, 0, 0, 0, 0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<futgeom::PresetGuide> guides;
    for (const auto& g : c.guides) guides.push_back({g.first.c_str(), g.second.c_str()});
    const uint32_t n = static_cast<uint32_t>(guides.size());
    double listed[4], quick[4] = {-1, -1, -1, -1};
    futgeom::PresetEdgesByGuideList(guides.data(), n, c.edges, frame, listed);
    ASSERT_EQ(futgeom::PresetEdgesInPlace(guides.data(), n, c.edges, frame, quick), c.inPlace);
    for (int e = 0; e < 4; ++e) {
      if (c.inPlace) EXPECT_EQ(Bits(quick[e]), Bits(listed[e])) << c.edges[e] << ": " << quick[e];
      else EXPECT_EQ(quick[e], -1) << e;
    }
  }
}

}  // namespace
