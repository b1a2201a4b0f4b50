// vml_package.h: the package the VML harnesses read their input through.
// The input is one VML part, d.vml, reached from the package by rId1; the
// part refers to an image member (rId2) and an external image (rId3).
#ifndef ZAV_FUZZ_VML_PACKAGE_H
#define ZAV_FUZZ_VML_PACKAGE_H

#include <string>

#include "common/zipbuild.h"
#include "pkg.h"
#include "zavut_io.h"

namespace vmlfuzz {

class VmlPackage {
 public:
  explicit VmlPackage(const std::string& vml) {
    const std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/vmlDrawing\" Target=\"d.vml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/image\" Target=\"i.png\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/image\" Target=\"http://e.example/i.png\" TargetMode=\"External\"/></Relationships>";
    zip_ = zavtest::BuildZip({{"_rels/.rels", rels}, {"d.vml", vml}, {"_rels/d.vml.rels", rels}, {"i.png", "png"}});
    if (IOOpenMemory(&file_, zip_.data(), zip_.size(), 0) != 0) {
      file_ = nullptr;
      return;
    }
    if (PKGInit(file_, &pkg_) != 0) pkg_ = nullptr;
    if (pkg_ && PKGOpenFileByRelId(&part_, u"rId1", pkg_) != 0) part_ = nullptr;
  }
  ~VmlPackage() {
    PKGCloseFile(part_);
    PKGDeinit(pkg_);
    if (file_) file_->Close(file_);
  }
  VmlPackage(const VmlPackage&) = delete;
  VmlPackage& operator=(const VmlPackage&) = delete;

  HIOFILE file() const { return file_; }
  // The VML part; null when the package did not open.
  PKGFile* part() const { return part_; }

 private:
  std::string zip_;
  HIOFILE file_ = nullptr;
  PKGFile* pkg_ = nullptr;
  PKGFile* part_ = nullptr;
};

}  // namespace vmlfuzz

#endif
