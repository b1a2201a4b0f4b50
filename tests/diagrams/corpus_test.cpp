// Every diagram of the shared corpus (documents with the diagram feature):
// zavdump sends each one that has no drawing shapes as its model, and
// each frame's relIds reads all its parts with status 0, its data part
// gives as many points and connections as an independent count of the
// dgm:pt and dgm:cxn elements (count_points.py), unless a drawing part with
// shapes replaced the data model, and its layout tree as many layout nodes
// and constraints as an independent count of the tree (count_layout.py).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/corpus_packages.h"
#include "common/run_process.h"
#include "diagrams/dgm_fixture.h"
#include "diagrams/layout_tables.h"
#include "drawingml/state/tagmaps.h"
#include "zavut_io.h"

namespace {

struct Frame {
  std::string source;  // the part holding the frame
  int index = 0;       // of the frame within the part
  long points = -1, connections = -1;
};

// The oracle's frames, by package: for each, its two counts (points and
// connections, or layout nodes and constraints).
std::map<std::string, std::vector<Frame>> Oracle(const std::vector<std::string>& docs,
                                                 const char* oracle = DIAGRAMS_ORACLE) {
  std::map<std::string, std::vector<Frame>> frames;
  for (const std::vector<std::string>& f : dgmtest::RunOracle(oracle, docs)) {
    if (f.size() != 6) continue;
    Frame fr;
    fr.source = f[1];
    fr.index = std::stoi(f[2]);
    fr.points = std::stol(f[4]);
    fr.connections = std::stol(f[5]);
    frames[f[0]].push_back(fr);
  }
  return frames;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct Read {
  uint16_t status = 0xFFFF;
  uint32_t flags = 0;
  long points = -1, connections = -1;
  long layoutNodes = 0, constraints = 0;
};

// Adds up the layout nodes and constraints below a layout-tree child list.
void CountLayout(const Oa12List* children, Read* r) {
  for (int32_t i = 0; children->block && i < children->count; ++i) {
    const Oa12DgmLayoutChild* c = OA12_LIST_AT(children, const Oa12DgmLayoutChild, i);
    if (c->kind == kOa12DgmChildLayoutNode && c->record) ++r->layoutNodes;
    if (c->kind == kOa12DgmChildConstrLst && c->record)
      r->constraints += static_cast<const Oa12List*>(c->record)->count;
    if (const Oa12List* inner = Oa12DgmChildList(c)) CountLayout(inner, r);
  }
}

// Reads every relIds of the source part through the diagram reader.
std::vector<Read> ReadFrames(PKGFile* pkg, const std::string& source) {
  std::vector<Read> reads;
  PKGFile* part = nullptr;
  if (PKGOpenFileByTarget(&part, Wide(source).c_str(), pkg) != 0) return reads;
  dgmtest::State state;
  Oa12SetPkgFile(part, state.get());
  UTXMLREADER reader;
  memset(&reader, 0, sizeof reader);
  if (UTXMLInit(&reader, PKGGetHIOFILE(part)) == 0 && Oa12AddTagMaps(&reader) == 0 &&
      UTXMLAddTagMap(&reader, kOa12UriRelationships, kOa12NsRelationships, kOa12GroupRelationships,
                     kOa12RelTagMap, kOa12RelTagRows) == 0) {
    for (;;) {
      O12TagRecord tag{};
      const uint16_t s = FutStatusWord(UTXMLReadNextTag(&reader, &tag, nullptr));
      if (s == kFutXmlText) continue;
      if (s != 0 && s != kFutXmlTag) break;
      if ((tag.flags & kO12TagEnd) || tag.group != kOa12GroupDiagram || tag.id != kOa12DgmTagRelIds)
        continue;
      O12TagStackReset(&state->tagStack);
      O12TagStackPush(&tag, &state->tagStack);
      Oa12Diagram diagram;
      Read r;
      r.status = Oa12ParseDiagram(&reader, &diagram, state.get());
      r.flags = diagram.flags;
      r.points = diagram.points.count;
      r.connections = diagram.connections.count;
      if (diagram.flags & kOa12DgmLayoutTree) {
        r.layoutNodes = 1;  // the root node
        CountLayout(&diagram.rootNode.children, &r);
      }
      EXPECT_EQ(state->tagStack.top, 0) << source;
      EXPECT_EQ(state->pkgFile, part) << source;
      Oa12DestroyDiagram(&diagram);
      reads.push_back(r);
    }
  }
  UTXMLDeInit(&reader);
  PKGDeinit(part);
  return reads;
}

// Reads every frame the oracle lists and hands it, with the oracle's frame,
// to compare; answers how many frames were compared.
template <typename Compare>
int CompareFrames(const char* oracleScript, Compare compare) {
  const std::vector<std::string> docs = dgmtest::DiagramDocuments();
  const auto oracle = Oracle(docs, oracleScript);
  int compared = 0;
  for (const auto& [path, frames] : oracle) {
    const zavtest::CorpusPackage package(path);
    if (!package.pkg()) {
      ADD_FAILURE() << package.Opened();
      continue;
    }
    PKGFile* pkg = package.pkg();
    std::map<std::string, std::vector<Read>> bySource;
    for (const Frame& f : frames) {
      if (!bySource.count(f.source)) bySource[f.source] = ReadFrames(pkg, f.source);
      const std::vector<Read>& reads = bySource[f.source];
      const std::string where = path + " " + f.source + " #" + std::to_string(f.index);
      if (static_cast<size_t>(f.index) >= reads.size()) {
        ADD_FAILURE() << where << " not read";
        continue;
      }
      if (compare(f, reads[f.index], where)) ++compared;
    }
  }
  return compared;
}

TEST(DgmCorpus, EveryDiagramReadsItsPartsAndCounts) {
  if (dgmtest::DiagramDocuments().empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  int drawn = 0;
  const int compared = CompareFrames(
      DIAGRAMS_ORACLE, [&drawn](const Frame& f, const Read& r, const std::string& where) {
        EXPECT_EQ(r.status, 0) << where;
        EXPECT_TRUE(r.flags & kOa12DgmComplete) << where;
        if (f.points < 0) return false;  // the oracle found no data part
        if (r.flags & kOa12DgmDrawing) {
          // The drawing part's shapes stand for the diagram: its data model
          // was freed (the drawing corpus test follows those shapes).
          EXPECT_EQ(r.points, 0) << where;
          EXPECT_EQ(r.connections, 0) << where;
          ++drawn;
          return false;
        }
        EXPECT_EQ(r.points, f.points) << where;
        EXPECT_EQ(r.connections, f.connections) << where;
        return true;
      });
  EXPECT_GT(compared, 30);
  EXPECT_GT(drawn, 5);
  EXPECT_GT(compared + drawn, 40);
  RecordProperty("compared", compared);
  RecordProperty("drawn", drawn);
}

// The layout oracle's two counts are layout nodes and constraints.
TEST(DgmCorpus, EveryLayoutTreeCountsAsTheOracle) {
  if (dgmtest::DiagramDocuments().empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  const int compared = CompareFrames(
      DIAGRAMS_LAYOUT_ORACLE, [](const Frame& f, const Read& r, const std::string& where) {
        if (f.points < 0) return false;  // the oracle found no layout part
        // A drawing that stands for the diagram freed its layout tree.
        if (r.flags & kOa12DgmDrawing) {
          EXPECT_FALSE(r.flags & kOa12DgmLayoutTree) << where;
          return false;
        }
        EXPECT_TRUE(r.flags & kOa12DgmLayoutTree) << where;
        EXPECT_EQ(r.layoutNodes, f.points) << where;
        EXPECT_EQ(r.constraints, f.connections) << where;
        return true;
      });
  EXPECT_GT(compared, 30);
  RecordProperty("compared", compared);
}

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// zavdump over every diagram document: it ends with 0 and no sanitizer
// report, every begin has its end, and each complete diagram without
// drawing shapes goes out as its semantic model exactly once.
TEST(DgmCorpus, ZavdumpSendsEveryModel) {
  const std::vector<std::string> docs = dgmtest::DiagramDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  std::map<std::string, size_t> models;
  CompareFrames(DIAGRAMS_ORACLE, [&](const Frame&, const Read& r, const std::string& where) {
    if ((r.flags & kOa12DgmComplete) && !(r.flags & kOa12DgmDrawing))
      ++models[where.substr(0, where.find(' '))];
    return true;
  });
  size_t total = 0, points = 0;
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc);
    const zavtest::Outcome r = zavtest::Execute({ZAVDUMP, doc});
    ASSERT_TRUE(zavtest::CleanRun(r));
    const size_t sent = CountOf(r.out, "HostBeginObject code=0x202C0010");
    EXPECT_EQ(CountOf(r.out, "HostEndObject code=0x202C0010"), sent);
    EXPECT_EQ(CountOf(r.out, "HostBeginObject code=0x002E0014"), CountOf(r.out, "HostEndObject code=0x002E0014"));
    EXPECT_EQ(sent, models[doc]);
    total += sent;
    points += CountOf(r.out, "HostBeginObject code=0x002E0014");
  }
  EXPECT_GT(total, 40u);
  RecordProperty("models", static_cast<int>(total));
  RecordProperty("points", static_cast<int>(points));
}

}  // namespace
