// The corpus: every part reached by a vmlDrawing relationship (spreadsheet
// comment drawings, presentation legacy drawings, word-processing headers)
// caches and pre-scans with status 0, the heap is balanced afterwards, and
// the shapes indexed equal an independent count (count_shapes.py over
// expat). Skips cleanly without the shared corpus.
#include <cstdio>
#include <filesystem>

#include "common/corpus_packages.h"
#include "vml_fixture.h"

namespace {

// Source parts of a package: every member with a relationships part.
std::vector<std::u16string> SourceParts(PKGFile* pkg) {
  std::vector<std::u16string> parts;
  HIOFILE view = PKGGetZipHIOFILE(pkg);
  uint32_t count = 0;
  if (IOZipGetEntryCount(view, &count) != 0) return parts;
  for (uint32_t i = 0; i < count; ++i) {
    char name[1024];
    if (IOZipGetEntryName(view, i, name, sizeof name, nullptr) != 0) continue;
    std::string n = name;
    const size_t rels = n.find("_rels/");
    if (rels == std::string::npos || n.size() < 5 || n.compare(n.size() - 5, 5, ".rels") != 0) continue;
    std::string source = n.substr(0, rels) + n.substr(rels + 6, n.size() - rels - 6 - 5);
    if (source.empty()) continue;  // the package's own relationships
    std::u16string wide = u"/";
    for (unsigned char c : source) wide += static_cast<char16_t>(c);  // ASCII names in the corpus
    parts.push_back(wide);
  }
  return parts;
}

// Shape counts of the members by the independent reader, in order.
std::vector<long> PythonCounts(const std::filesystem::path& package, const std::vector<std::string>& members) {
  std::string cmd = std::string(ZAV_PYTHON3) + " " + ZAV_SOURCE_DIR + "/tests/vml/count_shapes.py '" +
                    package.string() + "'";
  for (const std::string& m : members) cmd += " '" + m + "'";
  std::vector<long> counts;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return counts;
  long n = 0;
  while (std::fscanf(p, "%ld", &n) == 1) counts.push_back(n);
  pclose(p);
  return counts;
}

TEST(VmlCorpus, EveryVmlPartCaches) {
  const std::string root = zavtest::CorpusDir();
  if (!zavtest::HaveCorpus()) GTEST_SKIP() << "no corpus at " << root;
  int parts = 0;
  int compared = 0;
  const bool swept = zavtest::ForEachCorpusPackage(root, [&](const zavtest::CorpusDocument& doc) {
    const std::string& file = doc.row.file;
    std::vector<std::string> members;
    std::vector<uint32_t> shapes;
    {
      vmltest::State st(file.find(".xlsx") != std::string::npos ? 1 : 0);
      for (const std::u16string& source : SourceParts(doc.pkg)) {
        PKGFile* src = nullptr;
        if (PKGOpenFileByTarget(&src, source.c_str(), doc.pkg) != 0) continue;
        for (uint32_t index = 0;; ++index) {
          PKGFile* vml = nullptr;
          if (PKGOpenFileByType(&vml, &index, vmltest::kVmlDrawingType, src) != 0) break;
          uint16_t cache = kVMLNoIndex;
          EXPECT_EQ(VMLFileCache(&st.handle, &cache, doc.file, vml), 0) << file;
          uint32_t count = 0;
          if (cache != kVMLNoIndex && VMLGetShapeCnt(&st.handle, cache, &count) == 0) {
            const VMLFileEntry* e = static_cast<const VMLFileEntry*>(st.get()->entries.pointer) + cache;
            members.push_back(vmltest::Narrow(VMLPoolString(e->name, st.get())));
            shapes.push_back(count);
          }
          ++parts;
          PKGCloseFile(vml);
        }
        PKGCloseFile(src);
      }
    }
    if (members.empty()) return;
    const std::vector<long> expected = PythonCounts(doc.path, members);
    ASSERT_EQ(expected.size(), members.size()) << file;
    for (size_t i = 0; i < members.size(); ++i) {
      if (expected[i] < 0) continue;  // not well-formed for expat: nothing to compare
      EXPECT_EQ(shapes[i], static_cast<uint32_t>(expected[i])) << file << " " << members[i];
      ++compared;
    }
  });
  if (!swept) return;
  std::printf("VML parts compared with the independent count: %d\n", compared);
  EXPECT_GT(compared, 20);
  std::printf("VML parts cached: %d\n", parts);
  EXPECT_GT(parts, 20);
}

}  // namespace
