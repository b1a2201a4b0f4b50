// Every diagram of the shared corpus (documents with the diagram feature):
// each frame's relIds reads all its parts with status 0, and its data part
// gives as many points and connections as an independent count of the
// dgm:pt and dgm:cxn elements (count_points.py), unless a drawing part
// with shapes replaced the data model.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "diagrams/dgm_fixture.h"
#include "drawingml/state/tagmaps.h"
#include "zavut_io.h"

namespace {

struct Frame {
  std::string source;  // the part holding the frame
  int index = 0;       // of the frame within the part
  long points = -1, connections = -1;
};

// The oracle's frames, by package.
std::map<std::string, std::vector<Frame>> Oracle(const std::vector<std::string>& docs) {
  std::map<std::string, std::vector<Frame>> frames;
  for (const std::vector<std::string>& f : dgmtest::RunOracle(DIAGRAMS_ORACLE, docs)) {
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
};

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

TEST(DgmCorpus, EveryDiagramReadsItsPartsAndCounts) {
  const std::vector<std::string> docs = dgmtest::DiagramDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  const auto oracle = Oracle(docs);
  int compared = 0, drawn = 0;
  for (const auto& [path, frames] : oracle) {
    HIOFILE file = nullptr;
    ASSERT_EQ(IOOpenFilePath(&file, path.c_str()) & 0xFFFF, 0u) << path;
    PKGFile* pkg = nullptr;
    ASSERT_EQ(PKGInit(file, &pkg) & 0xFFFF, 0u) << path;
    std::map<std::string, std::vector<Read>> bySource;
    for (const Frame& f : frames) {
      if (!bySource.count(f.source)) bySource[f.source] = ReadFrames(pkg, f.source);
      const std::vector<Read>& reads = bySource[f.source];
      ASSERT_LT(static_cast<size_t>(f.index), reads.size()) << path << " " << f.source;
      const Read& r = reads[f.index];
      const std::string where = path + " " + f.source + " #" + std::to_string(f.index);
      EXPECT_EQ(r.status, 0) << where;
      EXPECT_TRUE(r.flags & kOa12DgmComplete) << where;
      if (f.points < 0) continue;  // the oracle found no data part
      if (r.flags & kOa12DgmDrawing) {
        // The drawing part's shapes stand for the diagram: its data model
        // was freed (the drawing corpus test follows those shapes).
        EXPECT_EQ(r.points, 0) << where;
        EXPECT_EQ(r.connections, 0) << where;
        ++drawn;
        continue;
      }
      EXPECT_EQ(r.points, f.points) << where;
      EXPECT_EQ(r.connections, f.connections) << where;
      ++compared;
    }
    PKGDeinit(pkg);
    file->Close(file);
  }
  EXPECT_GT(compared, 30);
  EXPECT_GT(drawn, 5);
  EXPECT_GT(compared + drawn, 40);
  RecordProperty("compared", compared);
  RecordProperty("drawn", drawn);
}

}  // namespace
