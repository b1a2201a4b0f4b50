// The corpus: every part reached by a vmlDrawing relationship (spreadsheet
// comment drawings, presentation legacy drawings, word-processing headers)
// caches with status 0 and the heap is balanced afterwards. Skips cleanly
// without the shared corpus.
#include <filesystem>
#include <fstream>
#include <sstream>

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

TEST(VmlCorpus, EveryVmlPartCaches) {
  const std::filesystem::path root = std::filesystem::path(ZAV_SHARED_DIR) / "corpus";
  std::ifstream manifest(root / "MANIFEST.tsv");
  if (!manifest) GTEST_SKIP() << "no corpus at " << root;
  std::string line;
  std::getline(manifest, line);
  int parts = 0;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string file, size, sha, repo, path, features;
    std::getline(fields, file, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, sha, '\t');
    std::getline(fields, repo, '\t');
    std::getline(fields, path, '\t');
    std::getline(fields, features, '\t');
    if (features.find("encrypted") != std::string::npos) continue;
    const std::string bytes = ReadFile(root / file);
    vmltest::HeapBalance balance;
    HIOFILE stream = nullptr;
    PKGFile* pkg = nullptr;
    ASSERT_EQ(IOOpenMemory(&stream, bytes.data(), bytes.size(), 0), 0u);
    if (PKGInit(stream, &pkg) != 0) {
      stream->Close(stream);
      continue;
    }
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
          ++parts;
          PKGCloseFile(vml);
        }
        PKGCloseFile(src);
      }
    }
    PKGDeinit(pkg);
    stream->Close(stream);
  }
  std::printf("VML parts cached: %d\n", parts);
  EXPECT_GT(parts, 20);
}

}  // namespace
