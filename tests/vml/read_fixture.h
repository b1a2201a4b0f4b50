// read_fixture.h: reading VML shapes as a filter does, for the reading
// tests: every shape of a cached part prepared, read call after call and
// finished; inline blocks of a word-processing part found and read on the
// filter's own reader; traces compared with the break answers left out.
#ifndef ZAV_TESTS_VML_READ_FIXTURE_H
#define ZAV_TESTS_VML_READ_FIXTURE_H

#include <string>

#include "vml/vml_read.h"
#include "vml_fixture.h"

namespace vmltest {

// Reading calls of one shape at most (a loop that never ends fails).
constexpr int kMaxCalls = 10000;

struct ReadStats {
  int calls = 0;       // reading calls made
  int shapes = 0;      // shapes read
  uint16_t status = 0; // first non-zero status of a reading call
};

// Reads one prepared shape to its end with VMLFileReadDrawing.
inline void ReadShape(State& st, uint32_t shape, uint16_t cache, ReadStats* stats,
                      VMLElementCallback callback = nullptr, void* context = nullptr) {
  uint32_t done = 0;
  for (int k = 0; k < kMaxCalls && !done; ++k) {
    ++stats->calls;
    const uint16_t s = VMLFileReadDrawing(&st.handle, shape, cache, callback, context, &done);
    if (s != 0) {
      if (!stats->status) stats->status = s;
      return;
    }
  }
  EXPECT_EQ(done, 1u) << "shape " << shape << " never completed";
}

// Caches the package's VML part and reads every shape in mode (2: inside a
// graphic frame, nothing finished).
inline ReadStats ReadPart(State& st, VmlPackage& pkg, uint16_t mode = 0,
                          VMLElementCallback callback = nullptr, void* context = nullptr) {
  ReadStats stats;
  uint16_t cache = kVMLNoIndex;
  EXPECT_EQ(VMLFileCache(&st.handle, &cache, pkg.file(), pkg.vml()), 0);
  uint32_t count = 0;
  EXPECT_EQ(VMLGetShapeCnt(&st.handle, cache, &count), 0);
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(VMLFilePrepDrawing(&st.handle, static_cast<int32_t>(i), mode), 0);
    ReadShape(st, i, cache, &stats, callback, context);
    if (mode != 2) {
      EXPECT_EQ(VMLFinishDrawing(&st.handle, cache, i), 0);
    }
    ++stats.shapes;
  }
  return stats;
}

// The word-processing vocabulary a filter registers: enough for w:pict
// blocks inside paragraphs.
inline const UTXMLMAPENTRY* WordMap() {
  static const UTXMLMAPENTRY rows[] = {{1, "body"}, {2, "document"}, {3, "p"}, {4, "pict"}, {5, "r"}};
  return rows;
}
constexpr uint32_t kWordNs = 0x200000;
constexpr uint64_t kWordPict = 4;

inline std::string WordXml(const std::string& body) {
  return std::string("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"") +
         kNamespaces + "><w:body>" + body + "</w:body></w:document>";
}

// Registers the filter's word-processing vocabulary on r.
inline void AddWordMap(Reader& r) {
  UTXMLAddTagMap(r.get(), "http://schemas.openxmlformats.org/wordprocessingml/2006/main", kWordNs,
                 0x80000, WordMap(), 5);
}

// Reads on to the next w:pict start tag (into tag); false at the end.
inline bool NextPict(Reader& r, O12TagRecord* tag) {
  for (;;) {
    const uint32_t s = FutStatusWord(UTXMLReadNextTag(r.get(), tag, nullptr));
    if (s == kFutXmlText) continue;
    if (s != 0 && s != kFutXmlTag) return false;
    if (tag->group == 0x80000 && tag->id == kWordPict && !(tag->flags & kO12TagEnd)) return true;
  }
}

// Reads every w:pict block of xml through the inline-block road: the
// filter's reader walks its document; at each block it prepares, reads the
// block's shape call after call on its own reader, and finishes.
inline ReadStats ReadBlocks(State& st, VmlPackage& pkg, const std::string& xml,
                            VMLElementCallback callback = nullptr, void* context = nullptr) {
  ReadStats stats;
  Reader r(xml);
  EXPECT_TRUE(r.ok());
  AddWordMap(r);
  O12TagRecord tag;
  while (NextPict(r, &tag)) {
    const uint32_t root[2] = {tag.identity, static_cast<uint32_t>(tag.id)};
    uint32_t shape = 0;
    uint16_t cache = 0;
    EXPECT_EQ(VMLBlockPrepDrawing(&st.handle, &shape, &cache, root, pkg.sheet(), r.get()), 0);
    if (shape == 0xFFFFFFFFu) continue;
    uint32_t done = 0;
    for (int k = 0; k < kMaxCalls && !done; ++k) {
      ++stats.calls;
      const uint16_t rs = VMLBlockReadDrawing(&st.handle, shape, cache, r.get(), callback, context, &done);
      if (rs != 0) {
        if (!stats.status) stats.status = rs;
        break;
      }
    }
    EXPECT_EQ(VMLFinishDrawing(&st.handle, cache, shape), 0);
    ++stats.shapes;
  }
  return stats;
}

// A trace with the answers of the break calls left out.
inline std::string WithoutBreakAnswers(const std::string& trace) {
  std::string out;
  size_t i = 0;
  while (i < trace.size()) {
    size_t e = trace.find('\n', i);
    if (e == std::string::npos) e = trace.size();
    std::string line = trace.substr(i, e - i);
    if (line.rfind("#10 ", 0) == 0) {
      const size_t arrow = line.find(" ->");
      if (arrow != std::string::npos) line.erase(arrow);
    }
    out += line + "\n";
    i = e + 1;
  }
  return out;
}

}  // namespace vmltest

#endif
