// vml_fixture.h: what the VML suites share: a VML state over the recording
// host, a small package built in memory with one VML part, an XML reader
// over text, and a test-only scan that registers top-level shapes the way
// the pre-scan does (for the cache and lookup tests).
#ifndef ZAV_TESTS_VML_FIXTURE_H
#define ZAV_TESTS_VML_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/dml_reader_fixture.h"
#include "common/zipbuild.h"
#include "heap.h"
#include "pkg.h"
#include "recording_host.h"
#include "vml.h"
#include "vml/vml_internal.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace vmltest {

using dmlreader::HeapBalance;

constexpr const char* kVmlDrawingType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing";
constexpr const char* kImageType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char* kNamespaces =
    " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
    " xmlns:w10=\"urn:schemas-microsoft-com:office:word\""
    " xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\"";

inline std::string Xml(const std::string& body) {
  return std::string("<xml") + kNamespaces + ">" + body + "</xml>";
}

// A VML state over a recording host.
class State {
 public:
  explicit State(uint16_t kind = 1) {
    std::memset(&handle, 0, sizeof handle);
    std::memset(&info, 0, sizeof info);
    status = VMLInitImp(&handle, &info, kind, host.table(), host.context1(), host.context2());
  }
  ~State() { VMLDeinit(&handle); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  VMLState* get() { return handle.state; }

  zavhost::RecordingHost host;
  VMLHandle handle;
  VMLDrawInfo info;
  uint16_t status = 0;
};

// A package whose sheet refers to one VML part (rId1) and an image (rId2
// of the VML part); the VML part's name may be given.
class VmlPackage {
 public:
  explicit VmlPackage(const std::string& vml, const std::string& vmlName = "vmlDrawing1.vml") {
    zavtest::ZipBuilder z;
    z.Add("_rels/.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships/officeDocument\" Target=\"xl/sheet1.xml\"/></Relationships>");
    z.Add("xl/sheet1.xml", "<worksheet/>");
    z.Add("xl/_rels/sheet1.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"" + std::string(kVmlDrawingType) +
              "\" Target=\"drawings/" + vmlName + "\"/></Relationships>");
    z.Add("xl/drawings/" + vmlName, vml);
    z.Add("xl/drawings/_rels/" + vmlName + ".rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId2\" Type=\"" + std::string(kImageType) +
              "\" Target=\"../media/image1.png\"/>"
              "<Relationship Id=\"rId3\" Type=\"" + std::string(kImageType) +
              "\" Target=\"http://example.com/a.png\" TargetMode=\"External\"/></Relationships>");
    z.Add("xl/media/image1.png", "png");
    bytes_ = z.Finish();
    Open();
  }
  ~VmlPackage() { Close(); }
  VmlPackage(const VmlPackage&) = delete;
  VmlPackage& operator=(const VmlPackage&) = delete;

  HIOFILE file() const { return file_; }
  PKGFile* sheet() const { return sheet_; }
  PKGFile* vml() const { return vml_; }
  bool ok() const { return vml_ != nullptr; }

 private:
  void Open() {
    if (IOOpenMemory(&file_, bytes_.data(), bytes_.size(), 0) != 0) return;
    if (PKGInit(file_, &pkg_) != 0) return;
    if (PKGOpenFileByRelId(&sheet_, u"rId1", pkg_) != 0) return;
    PKGOpenFileByRelId(&vml_, u"rId1", sheet_);
  }
  void Close() {
    PKGCloseFile(vml_);
    PKGCloseFile(sheet_);
    PKGDeinit(pkg_);
    if (file_) file_->Close(file_);
  }
  std::string bytes_;
  HIOFILE file_ = nullptr;
  PKGFile* pkg_ = nullptr;
  PKGFile* sheet_ = nullptr;
  PKGFile* vml_ = nullptr;
};

// An XML reader over text with the VML vocabularies registered.
class Reader {
 public:
  explicit Reader(const std::string& xml) : xml_(xml) {
    std::memset(&reader_, 0, sizeof reader_);
    ok_ = IOOpenMemory(&stream_, xml_.data(), xml_.size(), 0) == 0 &&
          UTXMLInit(&reader_, stream_) == 0 && VMLAddTagMaps(&reader_) == 0;
  }
  ~Reader() {
    UTXMLDeInit(&reader_);
    if (stream_) stream_->Close(stream_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  UTXMLREADER* get() { return &reader_; }
  bool ok() const { return ok_; }

 private:
  std::string xml_;
  HIOFILE stream_ = nullptr;
  UTXMLREADER reader_;
  bool ok_ = false;
};

// Adds a cache entry for an inline part named name and makes it current.
inline uint16_t AddInlinePart(VMLState* state, const std::u16string& name) {
  uint16_t index = kVMLNoIndex;
  EXPECT_EQ(VMLAddFileEntry(&index, name.data(), static_cast<uint32_t>(name.size()), state), 0);
  VMLSelectPart(index, state);
  return index;
}

// Calls f(reader) on every v:shape start tag at depth 1 below the root of
// xml.
template <class F>
void ForEachTopShape(const std::string& xml, F f) {
  Reader r(xml);
  EXPECT_TRUE(r.ok());
  int depth = 0;
  O12TagRecord tag;
  while (UTXMLReadNextTag(r.get(), &tag, nullptr) == 0) {
    if (tag.flags & kO12TagEnd) {
      --depth;
      continue;
    }
    if (++depth == 2 && tag.group == kVMLGroupVml && tag.id == kVMLTagShape) f(r.get());
  }
}

// Test-only scan: registers every top-level v:shape of xml in the current
// part (the style appended to the key when withStyle); answers the statuses
// of VMLAddShapeEntry.
inline std::vector<uint16_t> RegisterShapes(VMLState* state, const std::string& xml,
                                            uint32_t withStyle = 0) {
  std::vector<uint16_t> statuses;
  ForEachTopShape(xml, [&](UTXMLREADER* reader) {
    uint32_t index = 0;
    statuses.push_back(VMLAddShapeEntry(&index, reader, withStyle, state));
  });
  return statuses;
}

// The i32 words of a host record, each after a space.
inline std::string Words(const void* data, uint32_t size) {
  std::string s;
  const int32_t* w = static_cast<const int32_t*>(data);
  for (uint32_t i = 0; i + 4 <= size; i += 4) s += " " + std::to_string(w[i / 4]);
  return s;
}

inline std::string Narrow(const char16_t* s) {
  std::string o;
  for (; s && *s; ++s) o += static_cast<char>(*s < 0x80 ? *s : '?');
  return o;
}

}  // namespace vmltest

#endif
