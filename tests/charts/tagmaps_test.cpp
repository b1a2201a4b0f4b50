// The chart tag maps as a reader sees them: names of all three chart
// vocabularies through Oa12AddTagMaps, ids fixed per name, shared DrawingML
// ids, and every row's name found again under its own id.
#include <gtest/gtest.h>

#include <string>

#include "charts/chart_tagmaps.h"
#include "common/dml_reader_fixture.h"
#include "oa12.h"
#include "oa12chart.h"

namespace {

// The elements are read back in table order, so a tag left unread would set the following rows
// against the wrong tags. p:ser gets the chart group and the ordinary series id; its identity
// alone tells the 2006/3 namespace apart.
TEST(ChartTagMaps, NamesOfTheThreeVocabulariesCarryTheirIds) {
  struct Case {
    const char* qname;
    uint32_t group, id, identity;
  };
  // Names may share an id, as c:txPr and c:rich share 0x100C3, so an id does not always lead back
  // to one name. An unknown name is no read error: it has id 0 but keeps its namespace's group and
  // identity.
  const Case cases[] = {
      {"c:auto", kOa12GroupChart, 1, kOa12NsChart},
      {"c:chart", kOa12GroupChart, kOa12ChTagChart, kOa12NsChart},
      {"c:ofPieChart", kOa12GroupChart, 56, kOa12NsChart},
      {"c:radarStyle", kOa12GroupChart, 163, kOa12NsChart},
      {"c:rotX", kOa12GroupChart, 165, kOa12NsChart},
      {"c:strCache", kOa12GroupChart, 194, kOa12NsChart},
      {"c:upBars", kOa12GroupChart, 207, kOa12NsChart},
      {"c:yVal", kOa12GroupChart, 221, kOa12NsChart},
      {"c:spPr", kOa12GroupChart, 0x100A0, kOa12NsChart},
      {"c:txPr", kOa12GroupChart, 0x100C3, kOa12NsChart},
      {"c:rich", kOa12GroupChart, 0x100C3, kOa12NsChart},
      {"c:unknownName", kOa12GroupChart, 0, kOa12NsChart},
      {"p:ser", kOa12GroupChart, kOa12ChTagSer, kOa12NsChart2006_3},
      {"cdr:relSizeAnchor", kOa12GroupChartDrawing, 21, kOa12NsChartDrawing},
      {"cdr:cNvCxnSpPr", kOa12GroupChartDrawing, 0x10024, kOa12NsChartDrawing},
      {"cdr:nvCxnSpPr", kOa12GroupChartDrawing, 0x10082, kOa12NsChartDrawing},
      {"cdr:pic", kOa12GroupChartDrawing, 0x1008B, kOa12NsChartDrawing},
      {"cdr:y", kOa12GroupChartDrawing, 29, kOa12NsChartDrawing},
  };
  std::string xml = "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
                    " xmlns:p=\"http://schemas.openxmlformats.org/drawingml/2006/3/chart\""
                    " xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing\">";
  for (const Case& c : cases) xml += std::string("<") + c.qname + "/>";
  xml += "</c:chartSpace>";
  dmlreader::Reader reader(xml);
  ASSERT_TRUE(reader.ok());
  O12TagRecord tag{};
  ASSERT_EQ(UTXMLReadNextTag(reader.get(), &tag, nullptr), 0u);
  EXPECT_EQ(tag.id, static_cast<uint32_t>(kOa12ChTagChartSpace));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qname);
    ASSERT_EQ(UTXMLReadNextTag(reader.get(), &tag, nullptr), 0u);
    EXPECT_EQ(tag.group, c.group);
    EXPECT_EQ(tag.id, c.id);
    EXPECT_EQ(tag.identity, c.identity);
    // Even an empty element yields a start and an end tag; without this read the next row would be
    // compared with this row's end tag.
    ASSERT_EQ(UTXMLReadNextTag(reader.get(), &tag, nullptr), 0u);  // its end tag
  }
}

TEST(ChartTagMaps, EveryRowIsFoundUnderItsId) {
  struct Map {
    const UTXMLMAPENTRY* rows;
    uint32_t count;
  };
  for (const Map& m : {Map{kOa12ChartTagMap, kOa12ChartTagRows},
                       Map{kOa12ChartDrawingTagMap, kOa12ChartDrawingTagRows}}) {
    for (uint32_t i = 0; i < m.count; ++i) {
      // The lookup takes UTF-16 while the rows hold char strings; copying char by char widens them
      // correctly as long as the names are ASCII.
      std::u16string name(m.rows[i].name, m.rows[i].name + std::char_traits<char>::length(m.rows[i].name));
      uint64_t id = 0;
      // Two rows with one name but different ids would show up here, since a lookup by that name
      // can return only one of them.
      ASSERT_EQ(UTXMLFindStringInMap(name.c_str(), m.rows, m.count, &id), 0u) << m.rows[i].name;
      EXPECT_EQ(id, m.rows[i].id) << m.rows[i].name;
    }
  }
  // The loop above would pass on an empty map, so the sizes are pinned too; adding or removing a
  // row means changing these numbers.
  EXPECT_EQ(kOa12ChartTagRows, 221);
  EXPECT_EQ(kOa12ChartDrawingTagRows, 29);
}

}  // namespace
