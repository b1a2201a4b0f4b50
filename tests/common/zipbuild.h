// zipbuild.h: a small in-memory ZIP writer for test fixtures. Members are
// added in order, stored or deflated; Finish gives the archive's bytes.
//
//   zavtest::ZipBuilder z;
//   z.Add("_rels/.rels", rels);
//   z.Add("word/media/image1.png", png, zavtest::ZipBuilder::kStored);
//   std::string bytes = z.Finish();
#ifndef ZAVTEST_ZIPBUILD_H
#define ZAVTEST_ZIPBUILD_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zavtest {

class ZipBuilder {
 public:
  enum Method { kStored = 0, kDeflated = 8 };

  // Adds a member; name is its 8-bit (UTF-8) path as it goes into the archive.
  void Add(std::string_view name, std::string_view bytes, Method method = kDeflated);
  // The archive: local headers and data, central directory, end record.
  std::string Finish() const;

  // Offset of a member's data in the finished archive (after Finish is
  // called the offsets do not change), or -1 for an unknown name.
  int64_t DataOffset(std::string_view name) const;

 private:
  struct Member {
    std::string name;
    std::string data;  // as stored (compressed for kDeflated)
    uint32_t crc = 0;
    uint32_t size = 0;
    Method method = kDeflated;
    uint32_t headerOffset = 0;
  };
  std::vector<Member> members_;
  std::string body_;
};

// Builds a package from (name, bytes) pairs, every member deflated.
std::string BuildZip(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace zavtest

#endif
