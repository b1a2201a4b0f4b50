// corpus_packages.h: corpus documents opened as packages, one at a time
// (a file by its path, or bytes in memory) and closed at the end, and the
// sweep that hands every package of the manifest to a callback in turn.
#ifndef ZAV_TESTS_COMMON_CORPUS_PACKAGES_H
#define ZAV_TESTS_COMMON_CORPUS_PACKAGES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "common/corpus_manifest.h"
#include "heap.h"
#include "pkg.h"
#include "zavut_io.h"

namespace zavtest {

// The shared corpus folder; the tests that walk it skip when its manifest
// cannot be read.
inline std::string CorpusDir() { return std::string(ZAV_SHARED_DIR) + "/corpus"; }
inline bool HaveCorpus() { return std::ifstream(CorpusDir() + "/MANIFEST.tsv").good(); }

// A package opened with PKGInit over a file or over bytes in memory.
// status() is the low word of the first call that failed (0 when open).
class CorpusPackage {
 public:
  // The file at path, opened by its path.
  explicit CorpusPackage(const std::string& path) : path_(path) {
    status_ = IOOpenFilePath(&file_, path.c_str()) & 0xFFFF;
    Init("IOOpenFilePath");
  }
  // bytes (kept here), opened in memory; path names them in messages.
  CorpusPackage(const std::string& path, std::string bytes) : path_(path), bytes_(std::move(bytes)) {
    status_ = IOOpenMemory(&file_, bytes_.data(), bytes_.size(), 0) & 0xFFFF;
    Init("IOOpenMemory");
  }
  ~CorpusPackage() {
    if (pkg_) PKGDeinit(pkg_);
    if (file_) file_->Close(file_);
  }
  CorpusPackage(const CorpusPackage&) = delete;
  CorpusPackage& operator=(const CorpusPackage&) = delete;

  HIOFILE file() const { return file_; }
  PKGFile* pkg() const { return pkg_; }
  uint32_t status() const { return status_; }
  // Whether the file itself opened (PKGInit may still have refused it).
  bool fileOpened() const { return file_ != nullptr; }
  // For ASSERT_TRUE / EXPECT_TRUE: names the document and the failed call.
  ::testing::AssertionResult Opened() const {
    if (pkg_) return ::testing::AssertionSuccess();
    char status[16];
    std::snprintf(status, sizeof status, "0x%04X", static_cast<unsigned>(status_));
    return ::testing::AssertionFailure() << path_ << ": " << failed_ << " status " << status;
  }

 private:
  void Init(const char* openCall) {
    if (status_ != 0 || !file_) {
      if (status_ == 0) status_ = 0xFFFF;  // no status, no stream
      failed_ = openCall;
      if (file_) file_->Close(file_);
      file_ = nullptr;
      return;
    }
    status_ = PKGInit(file_, &pkg_) & 0xFFFF;
    if (status_ != 0) {
      pkg_ = nullptr;
      failed_ = "PKGInit";
    }
  }

  std::string path_;
  std::string bytes_;
  HIOFILE file_ = nullptr;
  PKGFile* pkg_ = nullptr;
  uint32_t status_ = 0;
  const char* failed_ = "";
};

// A document of a sweep: its manifest row and path, and its open package.
struct CorpusDocument {
  const CorpusRow& row;
  std::string path;  // the corpus folder, a slash, row.file
  HIOFILE file;      // the stream the package was opened over
  PKGFile* pkg;
};

// Hands every document of the corpus manifest, in manifest order, that is
// not encrypted and that pick accepts (pick(const CorpusRow&)) to
// visit(const CorpusDocument&): each is read into memory and opened with
// PKGInit, and closed after the callback. Documents PKGInit refuses are
// passed over; a file that does not open in memory is a fatal failure. The
// library's heap must stand as it stood before each document. A fatal
// failure, in the opening or in the callback, ends the sweep: it answers
// false then (the caller returns, as after an ASSERT).
template <typename Pick, typename Visit>
[[nodiscard]] bool ForEachCorpusPackage(const std::string& corpus, Pick pick, Visit visit) {
  for (const CorpusRow& row : CorpusRows(corpus)) {
    if (row.file.empty() || row.Encrypted() || !pick(row)) continue;
    const std::string path = corpus + "/" + row.file;
    HeapTestFailAt(0);
    const int64_t live = HeapTestLive();
    {
      std::ifstream in(path, std::ios::binary);
      CorpusPackage package(path, std::string(std::istreambuf_iterator<char>(in), {}));
      if (!package.fileOpened()) {
        ADD_FAILURE() << package.Opened();
        return false;
      }
      if (package.pkg()) visit(CorpusDocument{row, path, package.file(), package.pkg()});
    }
    HeapTestFailAt(0);
    EXPECT_EQ(HeapTestLive(), live) << row.file << ": process-heap blocks leaked";
    if (::testing::Test::HasFatalFailure()) return false;
  }
  return true;
}

template <typename Visit>
[[nodiscard]] bool ForEachCorpusPackage(const std::string& corpus, Visit visit) {
  return ForEachCorpusPackage(corpus, [](const CorpusRow&) { return true; }, visit);
}

}  // namespace zavtest

#endif
