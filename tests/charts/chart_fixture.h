// chart_fixture.h: a chart frame over a package built in memory. The slide
// part's relationships name the chart part (rC) and one that is absent
// (rGone); the frame's graphic element is read with the DrawingML reader
// as a filter would, against the slide part.
#ifndef ZAV_TESTS_CHARTS_CHART_FIXTURE_H
#define ZAV_TESTS_CHARTS_CHART_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/dml_reader_fixture.h"
#include "common/package_fixture.h"
#include "oa12.h"
#include "oa12chart.h"
#include "oa12shaperead.h"

namespace charttest {

constexpr const char* kNsC = "http://schemas.openxmlformats.org/drawingml/2006/chart";

// A chart part: chartSpace around body, the chart namespace as prefix c and
// the DrawingML main namespace as a.
inline std::string ChartPart(const std::string& body) {
  return std::string("<?xml version=\"1.0\"?><c:chartSpace xmlns:c=\"") + kNsC +
         "\" xmlns:a=\"" + dmlreader::kNsA + "\" xmlns:r=\"" + dmlreader::kNsR + "\">" + body +
         "</c:chartSpace>";
}

// graphicData of a chart frame whose content is inner.
inline std::string Graphic(const std::string& inner,
                           const std::string& uri = "http://schemas.openxmlformats.org/drawingml/2006/chart") {
  return std::string("<a:graphic xmlns:a=\"") + dmlreader::kNsA + "\" xmlns:c=\"" + kNsC +
         "\" xmlns:r=\"" + dmlreader::kNsR + "\"><a:graphicData uri=\"" + uri + "\">" + inner +
         "</a:graphicData></a:graphic>";
}

inline std::string ChartRef(const std::string& id = "rC") {
  return "<c:chart r:id=\"" + id + "\"/>";
}

using Members = std::vector<std::pair<std::string, std::string>>;

class Frame {
 public:
  // chartRels, when given, are the chart part's relationships; extra
  // members are added to the package.
  explicit Frame(const std::string& chartPart, const std::string& chartRels = "", const Members& extra = {})
      : pkg_(PackageMembers(chartPart, chartRels, extra)) {
    slide_ = pkg_.Open(u"rId1");
  }
  ~Frame() { Oa12DestroyShape(&shape); }

  // Reads a graphic element into the shape (a frame of 1 x 0.5 inches, or
  // cx x cy EMU, at 1 x 1 inch) and answers the reader's status.
  uint16_t Read(const std::string& graphic, int32_t cx = 914400, int32_t cy = 457200) {
    shape.xfrm.x = shape.xfrm.y = 914400;
    shape.xfrm.cx = cx;
    shape.xfrm.cy = cy;
    shape.flags |= kOa12ShapeXfrm;
    Oa12SetPkgFile(slide_, state.get());
    dmlreader::Reader reader(graphic);
    if (!reader.ok() || reader.Enter("graphic", state.get()).identity == 0) return 0xEEEE;
    return Oa12ParseGRAPHIC(reader.get(), &shape, state.get());
  }

  Oa12Chart* chart() { return static_cast<Oa12Chart*>(shape.graphicData); }

  // Oa12OutputShape until done (at most limit calls); the number of calls.
  int OutputAll(int limit = 1000) {
    uint32_t done = 0;
    int calls = 0;
    while (!done && calls < limit) {
      Oa12OutputShape(&done, &shape, state.get());
      ++calls;
    }
    return calls;
  }

  pkgtest::MemoryPackage pkg_;
  PKGFile* slide_ = nullptr;
  dmlreader::State state;
  Oa12Shape shape{};

 private:
  static Members PackageMembers(const std::string& chartPart, const std::string& chartRels,
                                const Members& extra) {
    Members m = {{"_rels/.rels", pkgtest::Rels({{"rId1", "slide.xml"}})},
                 {"slide.xml", "<slide/>"},
                 {"_rels/slide.xml.rels", pkgtest::Rels({{"rC", "chart1.xml"}, {"rGone", "none.xml"}})},
                 {"chart1.xml", chartPart}};
    if (!chartRels.empty()) m.push_back({"_rels/chart1.xml.rels", chartRels});
    m.insert(m.end(), extra.begin(), extra.end());
    return m;
  }
};

// A chart record on a shape and the working context over it, as the series
// readers take them; frees the context's points, series strings and pool.
struct SeriesContext {
  SeriesContext() {
    Oa12NewChart(&shape);
    shape.kind = kOa12KindChart;
    std::memset(&ctx, 0, sizeof ctx);
    ctx.table = &state->host;
    ctx.state = state.get();
    ctx.shape = &shape;
    ctx.chart = static_cast<Oa12Chart*>(shape.graphicData);
    ctx.numData.formatOffset = 0xFFFFFFFFu;
  }
  ~SeriesContext() {
    FUTFreeImp(&ctx.numData.points.handle, &ctx.numData.points.pointer);
    FUTFreeImp(&ctx.strings.block.handle, &ctx.strings.block.pointer);
    FUTFreeImp(&ctx.pool.block.handle, &ctx.pool.block.pointer);
    FUTFreeImp(&ctx.labelIndex.handle, &ctx.labelIndex.pointer);
    FUTFreeImp(&ctx.stringIndex.handle, &ctx.stringIndex.pointer);
    Oa12DestroyShape(&shape);
  }
  SeriesContext(const SeriesContext&) = delete;
  SeriesContext& operator=(const SeriesContext&) = delete;
  dmlreader::State state;
  Oa12Shape shape{};
  Oa12ChartCtx ctx;
};

}  // namespace charttest

#endif
