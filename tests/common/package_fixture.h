// package_fixture.h: a package built in memory from (member, bytes) pairs
// and opened with PKGInit, with a helper for the relationships parts the
// fixtures need. Torn down at the end of the test.
#ifndef ZAV_TESTS_COMMON_PACKAGE_FIXTURE_H
#define ZAV_TESTS_COMMON_PACKAGE_FIXTURE_H

#include <string>
#include <utility>
#include <vector>

#include "common/zipbuild.h"
#include "pkg.h"
#include "zavut_io.h"

namespace pkgtest {

// A relationships part: (id, target) pairs of one type.
inline std::string Rels(const std::vector<std::pair<std::string, std::string>>& rels,
                        const std::string& type =
                            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart") {
  std::string x =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, target] : rels)
    x += "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
  return x + "</Relationships>";
}

class MemoryPackage {
 public:
  explicit MemoryPackage(const std::vector<std::pair<std::string, std::string>>& members)
      : bytes_(zavtest::BuildZip(members)) {
    if (IOOpenMemory(&file_, bytes_.data(), bytes_.size(), 0) != 0) file_ = nullptr;
    if (file_ && PKGInit(file_, &root_) != 0) root_ = nullptr;
  }
  ~MemoryPackage() {
    for (PKGFile* p : opened_) PKGDeinit(p);
    if (root_) PKGDeinit(root_);
    if (file_) file_->Close(file_);
  }
  MemoryPackage(const MemoryPackage&) = delete;
  MemoryPackage& operator=(const MemoryPackage&) = delete;

  PKGFile* root() { return root_; }
  // A part opened from the root by relationship id (closed with the package).
  PKGFile* Open(const char16_t* id) {
    PKGFile* p = nullptr;
    if (!root_ || PKGOpenFileByRelId(&p, id, root_) != 0) return nullptr;
    opened_.push_back(p);
    return p;
  }

 private:
  std::string bytes_;
  HIOFILE file_ = nullptr;
  PKGFile* root_ = nullptr;
  std::vector<PKGFile*> opened_;
};

}  // namespace pkgtest

#endif
