// The corpus: every part reached by a vmlDrawing relationship (spreadsheet
// comment drawings, presentation legacy drawings, word-processing headers)
// caches and pre-scans with status 0, the heap is balanced afterwards, and
// the shapes indexed equal an independent count (count_shapes.py over
// expat). Skips cleanly without the shared corpus.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/corpus_manifest.h"
#include "vml_fixture.h"

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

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
  const std::filesystem::path root = std::filesystem::path(ZAV_SHARED_DIR) / "corpus";
  std::ifstream manifest(root / "MANIFEST.tsv");
  if (!manifest) GTEST_SKIP() << "no corpus at " << root;
  int parts = 0;
  int compared = 0;
  for (const zavtest::CorpusRow& row : zavtest::CorpusRows(root.string())) {
    if (row.Encrypted()) continue;
    const std::string& file = row.file;
    const std::string bytes = ReadFile(root / file);
    vmltest::HeapBalance balance;
    HIOFILE stream = nullptr;
    PKGFile* pkg = nullptr;
    ASSERT_EQ(IOOpenMemory(&stream, bytes.data(), bytes.size(), 0), 0u);
    if (PKGInit(stream, &pkg) != 0) {
      stream->Close(stream);
      continue;
    }
    std::vector<std::string> members;
    std::vector<uint32_t> shapes;
    {
      vmltest::State st(file.find(".xlsx") != std::string::npos ? 1 : 0);
      for (const std::u16string& source : SourceParts(pkg)) {
        PKGFile* src = nullptr;
        if (PKGOpenFileByTarget(&src, source.c_str(), pkg) != 0) continue;
        for (uint32_t index = 0;; ++index) {
          PKGFile* vml = nullptr;
          if (PKGOpenFileByType(&vml, &index, vmltest::kVmlDrawingType, src) != 0) break;
          uint16_t cache = kVMLNoIndex;
          EXPECT_EQ(VMLFileCache(&st.handle, &cache, stream, vml), 0) << file;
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
    PKGDeinit(pkg);
    stream->Close(stream);
    if (members.empty()) continue;
    const std::vector<long> expected = PythonCounts(root / file, members);
    ASSERT_EQ(expected.size(), members.size()) << file;
    for (size_t i = 0; i < members.size(); ++i) {
      if (expected[i] < 0) continue;  // not well-formed for expat: nothing to compare
      EXPECT_EQ(shapes[i], static_cast<uint32_t>(expected[i])) << file << " " << members[i];
      ++compared;
    }
  }
  std::printf("VML parts compared with the independent count: %d\n", compared);
  EXPECT_GT(compared, 20);
  std::printf("VML parts cached: %d\n", parts);
  EXPECT_GT(parts, 20);
}

}  // namespace
