// corpus_manifest.h: the rows of the shared corpus' MANIFEST.tsv (after its
// header line), for the tests that walk the corpus documents.
#ifndef ZAV_TESTS_COMMON_CORPUS_MANIFEST_H
#define ZAV_TESTS_COMMON_CORPUS_MANIFEST_H

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zavtest {

// A manifest row: the document's path below the corpus folder and its
// feature words.
struct CorpusRow {
  std::string file;
  std::string features;
  bool Has(const char* feature) const { return features.find(feature) != std::string::npos; }
  bool Encrypted() const { return Has("encrypted"); }
};

// The rows of corpus/MANIFEST.tsv in order; none when it cannot be read.
inline std::vector<CorpusRow> CorpusRows(const std::string& corpus) {
  std::vector<CorpusRow> rows;
  std::ifstream manifest(corpus + "/MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string f[6];
    for (std::string& field : f) std::getline(fields, field, '\t');
    rows.push_back({f[0], f[5]});
  }
  return rows;
}

// The documents (paths below the corpus folder) whose features name
// feature, encrypted ones left out.
inline std::vector<std::string> CorpusDocuments(const std::string& corpus, const char* feature) {
  std::vector<std::string> docs;
  for (const CorpusRow& row : CorpusRows(corpus))
    if (!row.file.empty() && row.Has(feature) && !row.Encrypted()) docs.push_back(row.file);
  return docs;
}

// The same documents as paths (the corpus folder, a slash, the file); with
// the feature "" every document that is not encrypted.
inline std::vector<std::string> CorpusPaths(const std::string& corpus, const char* feature = "") {
  std::vector<std::string> paths = CorpusDocuments(corpus, feature);
  for (std::string& path : paths) path = corpus + "/" + path;
  return paths;
}

}  // namespace zavtest

#endif
