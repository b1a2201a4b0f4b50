// corpus_archive.h: the members of one corpus package, read through the
// library's own ZIP view (tests that compare a family's reading with an
// independent count of the same members).
#ifndef ZAV_TESTS_COMMON_CORPUS_ARCHIVE_H
#define ZAV_TESTS_COMMON_CORPUS_ARCHIVE_H

#include <stdio.h>

#include <string>
#include <vector>

#include "zavut_io.h"

namespace zavtest {

class Archive {
 public:
  explicit Archive(const std::string& path) {
    if (IOOpenFilePath(&file_, path.c_str()) != 0 || !file_) return;
    if (file_->Open(file_, &view_, kIOTypeZipView, nullptr, 0) != 0) view_ = nullptr;
  }
  ~Archive() {
    if (view_) view_->Close(view_);
    if (file_) file_->Close(file_);
  }
  bool ok() const { return view_ != nullptr; }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    uint32_t count = 0;
    if (IOZipGetEntryCount(view_, &count) != 0) return names;
    for (uint32_t i = 0; i < count; ++i) {
      char buf[kIOMaxPath] = {};
      IOZipGetEntryName(view_, i, buf, sizeof buf, nullptr);
      names.push_back(buf);
    }
    return names;
  }
  // The bytes of a member.
  bool Read(const std::string& name, std::string* bytes) {
    IOSPECZIPNODEtag spec{};
    spec.archive = view_;
    snprintf(spec.path, sizeof spec.path, "%s", name.c_str());
    spec.index = kIOZipIndexByPath;
    HIOFILE member = nullptr;
    if (view_->Open(view_, &member, kIOTypeZipMember, &spec, 0) != 0 || !member) return false;
    bytes->clear();
    char buf[65536];
    uint32_t got = 0;
    while (member->Read(member, buf, sizeof buf, &got) == 0 && got > 0) bytes->append(buf, got);
    member->Close(member);
    return true;
  }

 private:
  HIOFILE file_ = nullptr;
  HIOFILE view_ = nullptr;
};

}  // namespace zavtest

#endif
