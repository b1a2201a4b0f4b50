// dgm_fixture.h: what the diagram tests share: snippets inside a root that
// declares the diagram, DrawingML, relationships and diagram-drawing
// prefixes, a reader over them with the diagram-drawing vocabulary
// registered, and a theme with one fill and one line style.
#ifndef ZAV_TESTS_DIAGRAMS_DGM_FIXTURE_H
#define ZAV_TESTS_DIAGRAMS_DGM_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/corpus_manifest.h"
#include "common/dml_reader_fixture.h"
#include "common/zipbuild.h"
#include "diagrams/dgm_part_reader.h"
#include "drawingml/paint/paint_fixture.h"
#include "oa12.h"
#include "oa12diagram.h"
#include "pkg.h"

namespace dgmtest {

using dmlreader::HeapBalance;
using dmlreader::State;

constexpr const char* kNsDgm = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
constexpr const char* kNsDsp = "http://schemas.microsoft.com/office/drawing/2008/diagram";

// The namespace declarations of every fixture's root.
inline std::string Declarations() {
  return std::string(" xmlns:dgm=\"") + kNsDgm + "\" xmlns:a=\"" + dmlreader::kNsA +
         "\" xmlns:r=\"" + dmlreader::kNsR + "\" xmlns:dsp=\"" + kNsDsp + "\"";
}

// A snippet inside a root that declares the prefixes.
inline std::string Doc(const std::string& body) {
  return "<root" + Declarations() + ">" + body + "</root>";
}

// A part of the diagram vocabulary: root dgm:name around body.
inline std::string Root(const char* name, const std::string& body) {
  return std::string("<dgm:") + name + Declarations() + ">" + body + "</dgm:" + name + ">";
}

// A reader over a snippet with the DrawingML maps, relationships and the
// diagram-drawing vocabulary.
class Reader : public dmlreader::Reader {
 public:
  explicit Reader(const std::string& body) : dmlreader::Reader(Doc(body)) {
    AddTagMap(kNsDsp, kOa12NsDiagramDrawing, kOa12GroupDiagramDrawing, kOa12DspTagMap,
              kOa12DspTagRows);
  }
};

// A theme whose first fill style is solid green and whose first line style
// is 2 pt blue and dashed, made current.
inline void LoadTheme(Oa12State* state) {
  const std::string fmt =
      "<a:fillStyleLst><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:fillStyleLst>"
      "<a:lnStyleLst><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>"
      "<a:prstDash val=\"dash\"/></a:ln></a:lnStyleLst><a:bgFillStyleLst/>";
  ASSERT_EQ(painttest::LoadTheme(painttest::ThemeXml("", fmt, ""), u"T", state), 0);
}

// UTF-8 of a field of at most n units (up to its terminator).
inline std::string Narrow(const char16_t* field, size_t n) {
  std::string s;
  for (size_t i = 0; i < n && field[i]; ++i) s += static_cast<char>(field[i]);
  return s;
}

// A package in memory built from (member, bytes) pairs, with package
// relationships, and parts opened from it by target (closed with it).
class Package {
 public:
  explicit Package(std::vector<std::pair<std::string, std::string>> members) {
    members.emplace_back("_rels/.rels",
                         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                         "relationships\"/>");
    bytes_ = zavtest::BuildZip(members);
    ok_ = IOOpenMemory(&file_, bytes_.data(), bytes_.size(), 0) == 0 && PKGInit(file_, &pkg_) == 0;
  }
  ~Package() {
    for (PKGFile* p : parts_) PKGDeinit(p);
    PKGDeinit(pkg_);
    if (file_) file_->Close(file_);
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;
  bool ok() const { return ok_; }
  // The part at target (from the package root), or NULL.
  PKGFile* Open(const char16_t* target) {
    PKGFile* part = nullptr;
    if (!ok_ || PKGOpenFileByTarget(&part, target, pkg_) != 0) return nullptr;
    parts_.push_back(part);
    return part;
  }

 private:
  std::string bytes_;
  HIOFILE file_ = nullptr;
  PKGFile* pkg_ = nullptr;
  std::vector<PKGFile*> parts_;
  bool ok_ = false;
};

// A data-model part holding body.
inline std::string DataPart(const std::string& body) {
  return "<dgm:dataModel" + Declarations() + ">" + body + "</dgm:dataModel>";
}

// Reads a data-model part text into diagram (zero-filled first) through the
// part reader; the state's package part and tag stack must be as before.
inline uint16_t ReadDataPart(const std::string& xml, Oa12Diagram* diagram, Oa12State* state) {
  Package pkg({{"d/data.xml", xml}});
  PKGFile* part = pkg.Open(u"d/data.xml");
  EXPECT_NE(part, nullptr);
  if (!part) return 0xFFFF;
  memset(diagram, 0, sizeof *diagram);
  UTXMLREADER reader;
  memset(&reader, 0, sizeof reader);
  PKGFile* const before = state->pkgFile;
  const int32_t top = state->tagStack.top;
  const uint16_t s = Oa12ParseDgmDataPart(&reader, diagram, part, state);
  EXPECT_EQ(state->pkgFile, before);
  EXPECT_EQ(state->tagStack.top, top);
  return s;
}

// The documents of the shared corpus with the diagram feature (encrypted
// ones left out), full paths.
inline std::vector<std::string> DiagramDocuments() {
  return zavtest::CorpusPaths(std::string(ZAV_SHARED_DIR) + "/corpus", "diagram");
}

// Runs a Python oracle over the documents; its output split into lines of
// tab-separated fields.
inline std::vector<std::vector<std::string>> RunOracle(const char* script,
                                                       const std::vector<std::string>& docs) {
  std::vector<std::vector<std::string>> rows;
  std::string cmd = std::string(ZAV_PYTHON3) + " " + script;
  for (const std::string& d : docs) cmd += " '" + d + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return rows;
  std::string out;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0) << cmd;
  std::stringstream ss(out);
  for (std::string line; std::getline(ss, line);) {
    std::vector<std::string> f;
    std::stringstream ls(line);
    for (std::string col; std::getline(ls, col, '\t');) f.push_back(col);
    rows.push_back(f);
  }
  return rows;
}

}  // namespace dgmtest

#endif
