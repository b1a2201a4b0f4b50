// The DrawingML tag maps: every row of every map, read through a real XML
// reader, gets its id and group under its namespace (the main vocabulary
// under both its standard and its 2006/3 namespace).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/dml_fixture.h"
#include "drawingml/state/tagmaps.h"
#include "oa12.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

struct Expected {
  std::string name;
  uint32_t nsId;
  uint32_t id;
  uint32_t group;
};

// One element per row of every registered map, each under a prefix bound to
// the map's namespace URI.
std::string Document(std::vector<Expected>* expected) {
  std::string body;
  std::string decls;
  for (unsigned r = 0; r < kOa12TagMapRegistrationCount; ++r) {
    const Oa12TagMapRegistration& reg = kOa12TagMapRegistrations[r];
    if (!reg.table) continue;
    const std::string prefix = "n" + std::to_string(r);
    decls += " xmlns:" + prefix + "=\"" + reg.uri + "\"";
    for (unsigned i = 0; i < reg.rows; ++i) {
      body += "<" + prefix + ":" + reg.table[i].name + "/>";
      expected->push_back({reg.table[i].name, reg.nsId, static_cast<uint32_t>(reg.table[i].id),
                           reg.group});
    }
    // A name that the map lacks is in the namespace but has no id.
    body += "<" + prefix + ":notInTheMap/>";
    expected->push_back({"notInTheMap", reg.nsId, 0, reg.group});
  }
  return "<?xml version=\"1.0\"?><root" + decls + ">" + body + "</root>";
}

class Reader {
 public:
  explicit Reader(const std::string& xml) : xml_(xml) {
    std::memset(&reader_, 0, sizeof reader_);
    ok_ = IOOpenMemory(&stream_, xml_.data(), xml_.size(), 0) == 0 && stream_ &&
          UTXMLInit(&reader_, stream_) == 0;
  }
  ~Reader() {
    UTXMLDeInit(&reader_);
    if (stream_) stream_->Close(stream_);
  }
  bool ok() const { return ok_; }
  UTXMLREADER* get() { return &reader_; }

 private:
  std::string xml_;
  HIOFILE stream_ = nullptr;
  UTXMLREADER reader_;
  bool ok_ = false;
};

TEST(DmlTagMaps, EveryRowReadsWithItsIdAndGroup) {
  std::vector<Expected> expected;
  const std::string xml = Document(&expected);
  Reader reader(xml);
  ASSERT_TRUE(reader.ok());
  ASSERT_EQ(Oa12AddTagMaps(reader.get()), 0);

  O12TagRecord tag{};
  const char16_t* name = nullptr;
  ASSERT_EQ(FutStatusWord(UTXMLReadNextTag(reader.get(), &tag, &name)) & 0xFFFE, 0);  // root
  EXPECT_EQ(tag.identity, 0u);
  size_t seen = 0;
  for (;;) {
    const uint16_t status = FutStatusWord(UTXMLReadNextTag(reader.get(), &tag, &name));
    if (status == kFutXmlEnd) break;
    if (status == kFutXmlText) continue;
    ASSERT_TRUE(status == 0 || status == kFutXmlTag) << status;
    if (tag.identity == 0) continue;  // the root's end tag
    ASSERT_LT(seen, expected.size());
    const Expected& e = expected[seen];
    SCOPED_TRACE(e.name + " in namespace " + std::to_string(e.nsId));
    EXPECT_EQ(tag.identity, e.nsId);
    EXPECT_EQ(tag.id, e.id);
    EXPECT_EQ(tag.group, e.group);
    if (tag.flags & kO12TagEnd) ++seen;  // each element is a start and an end
  }
  EXPECT_EQ(seen, expected.size());
  // The main map twice (standard and 2006/3), each row once.
  EXPECT_EQ(expected.size(), 2u * 201 + 2 + 67 + 2 + 6 + 4);
}

TEST(DmlTagMaps, TablesAreSortedAndCarryTheSharedIds) {
  for (unsigned r = 0; r < kOa12TagMapRegistrationCount; ++r) {
    const Oa12TagMapRegistration& reg = kOa12TagMapRegistrations[r];
    if (!reg.table) continue;
    for (unsigned i = 1; i < reg.rows; ++i)
      EXPECT_LT(std::strcmp(reg.table[i - 1].name, reg.table[i].name), 0) << reg.table[i].name;
  }
  auto idOf = [](const UTXMLMAPENTRY* table, unsigned rows, const char* name) -> uint64_t {
    for (unsigned i = 0; i < rows; ++i)
      if (std::strcmp(table[i].name, name) == 0) return table[i].id;
    return 0;
  };
  struct Case { const char* name; uint64_t id; };
  const Case main[] = {{"accent1", 1},          {"graphic", 73},        {"graphicData", 74},
                       {"hlinkClick", 84},      {"tbl", 177},           {"xfrm", 0x100C8},
                       {"blipFill", 0x10014},   {"cNvPr", 0x10023},     {"cNvSpPr", 0x10024},
                       {"nvPicPr", 0x10081},    {"nvSpPr", 0x10082},    {"pic", 0x1008B},
                       {"spPr", 0x100A0},       {"style", 0x100A8},     {"txBody", 0x100C3},
                       {"txSp", 0x100C4},       {"wholeTbl", 199},      {"useSpRect", 197}};
  for (const Case& c : main) EXPECT_EQ(idOf(kOa12MainTagMap, kOa12MainTagRows, c.name), c.id) << c.name;
  EXPECT_EQ(kOa12TagGraphicData, 74);
  EXPECT_EQ(kOa12TagSpPr, 0x100A0);
  // The picture map's names are all shared: the main ids.
  for (unsigned i = 0; i < kOa12PictureTagRows; ++i) {
    EXPECT_EQ(kOa12PictureTagMap[i].id,
              idOf(kOa12MainTagMap, kOa12MainTagRows, kOa12PictureTagMap[i].name));
  }
  EXPECT_EQ(idOf(kOa12DiagramTagMap, kOa12DiagramTagRows, "spPr"), 0x100A0u);
  EXPECT_EQ(idOf(kOa12DiagramTagMap, kOa12DiagramTagRows, "t"), 0x100C3u);
  EXPECT_EQ(idOf(kOa12DiagramTagMap, kOa12DiagramTagRows, "adj"), 1u);
  EXPECT_EQ(idOf(kOa12DiagramTagMap, kOa12DiagramTagRows, "whole"), 66u);
  EXPECT_EQ(kOa12DgmTagRelIds, 44);
}

// A registration that fails stops the rest and passes its status on; nothing
// leaks whichever allocation fails.
TEST(DmlTagMaps, RegistrationUnderAllocationFailures) {
  const std::string xml = "<a:theme xmlns:a=\"" kOa12UriMain "\"/>";
  uint64_t allocations = 0;
  {
    dmltest::HeapBalance balance;
    Reader reader(xml);
    ASSERT_TRUE(reader.ok());
    const uint64_t before = HeapTestCount();
    ASSERT_EQ(Oa12AddTagMaps(reader.get()), 0);
    allocations = HeapTestCount() - before;
  }
  for (uint64_t n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(n);
    dmltest::HeapBalance balance;
    Reader reader(xml);
    ASSERT_TRUE(reader.ok());
    HeapTestFailAt(n);
    const uint16_t status = Oa12AddTagMaps(reader.get());
    HeapTestFailAt(0);
    EXPECT_NE(status, 0);
  }
}

}  // namespace
