// ZIP view (open type 39): the archive's central directory over a source
// stream, which the view reads through like the source itself. Members open
// through the view (type 40) by path or index; type 47 opens a member kept
// in interleaved pieces ("name/[0].piece" ... "name/[n].last.piece").
#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "io_internal.h"

namespace zavut {
namespace {

class ZipView final : public IoStream {
 public:
  explicit ZipView(ZipArchive* zip) : zip_(zip) {}
  ~ZipView() override { zip_->Release(); }

  ZipArchive* zip() { return zip_; }

  uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
    HIOFILE src = zip_->source();
    uint32_t st = IoReadAt(src, pos_, buffer, count, got);
    pos_ += *got;
    return st;
  }
  uint32_t Seek(uint16_t origin, int64_t offset) override {
    uint64_t size = 0;
    if (origin == kIOSeekEnd) {
      uint32_t st = IoSizeOf(zip_->source(), &size);
      if (FutStatusWord(st) != 0) return st;
    }
    return IoResolveSeek(origin, offset, pos_, size, &pos_);
  }
  uint32_t Tell(uint64_t* position) override {
    *position = pos_;
    return 0;
  }

 private:
  ZipArchive* zip_;
  uint64_t pos_ = 0;
};

// ZipView is final: the exact type check answers what a dynamic cast would.
ZipView* AsView(HIOFILE h) {
  IoStream* s = IoFromHandle(h);
  return s && typeid(*s) == typeid(ZipView) ? static_cast<ZipView*>(s) : nullptr;
}

// "[digits].piece" or "[digits].last.piece" (ASCII case-insensitive): the
// piece number (any width) and whether it is the last. Numbers beyond the
// entry cap cannot be part of a complete sequence.
bool ParsePiece(const char* s, size_t n, uint32_t* number, bool* last) {
  if (n < 3 || s[0] != '[') return false;
  size_t i = 1;
  uint64_t v = 0;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (uint64_t)(s[i] - '0');
    if (v > kZipMaxEntries) return false;
    ++i;
  }
  if (i == 1 || i >= n || s[i] != ']') return false;
  ++i;
  static const char kPiece[] = ".piece";
  static const char kLast[] = ".last.piece";
  size_t rest = n - i;
  if (ZipCompareFolded(s + i, rest, kPiece, sizeof kPiece - 1) == 0) {
    *last = false;
  } else if (ZipCompareFolded(s + i, rest, kLast, sizeof kLast - 1) == 0) {
    *last = true;
  } else {
    return false;
  }
  *number = (uint32_t)v;
  return true;
}

struct Piece {
  uint32_t number;
  bool last;
  uint32_t index;
};

// Finds the pieces of path. 0 with *count 0 when there are none; 0 with the
// entries in order for a complete sequence; kIOErrZipPieces otherwise.
uint32_t FindPieces(ZipArchive* zip, const char* path, size_t length,
                    std::vector<uint32_t, HeapAllocator<uint32_t>>* out) {
  if (!zip->mayHavePieces()) return 0;
  std::vector<Piece, HeapAllocator<Piece>> found;
  zip->ForEachInFolder(path, length, [&](uint32_t i) {
    Piece p{0, false, i};
    if (ParsePiece(zip->name(i) + length + 1, zip->entry(i).nameLength - length - 1, &p.number, &p.last))
      found.push_back(p);
  });
  if (found.empty()) return 0;
  std::sort(found.begin(), found.end(), [](const Piece& a, const Piece& b) { return a.number < b.number; });
  for (size_t k = 0; k < found.size(); ++k) {
    bool shouldBeLast = k + 1 == found.size();
    if (found[k].number != k || found[k].last != shouldBeLast) return kIOErrZipPieces;
  }
  out->reserve(found.size());
  for (const Piece& p : found) out->push_back(p.index);
  return 0;
}

}  // namespace

uint32_t ZipOpenView(HIOFILE source, HIOFILE* out) {
  *out = nullptr;
  ZipArchive* zip = nullptr;
  if (ZipView* over = AsView(source)) {
    // A view reads as its archive's source, so a view over it would parse
    // the same directory again: it shares the parsed archive instead.
    zip = over->zip();
    zip->AddRef();
  } else {
    uint32_t st = ZipArchive::Load(source, &zip);
    if (FutStatusWord(st) != 0) return st;
  }
  ZipView* v = IoNew<ZipView>(zip);
  if (!v) {
    zip->Release();
    return kIOErrNoMemory;
  }
  *out = v->handle();
  return 0;
}

uint32_t ZipOpenMember(const IOSPECZIPNODEtag* spec, bool pieces, HIOFILE* out) {
  *out = nullptr;
  ZipView* view = AsView(spec->archive);
  if (!view) return kIOErrArgument;
  ZipArchive* zip = view->zip();
  IoStream* s = nullptr;
  uint32_t st;
  if (spec->index != kIOZipIndexByPath) {
    if (spec->index < 0 || spec->index >= (int64_t)zip->count()) return kIOErrArgument;
    st = ZipNewMemberStream(zip, (uint32_t)spec->index, &s);
  } else {
    const void* nul = std::memchr(spec->path, 0, sizeof spec->path);
    if (!nul) return kIOErrArgument;
    size_t length = (size_t)(static_cast<const char*>(nul) - spec->path);
    if (pieces) {
      std::vector<uint32_t, HeapAllocator<uint32_t>> list;
      st = FindPieces(zip, spec->path, length, &list);
      if (FutStatusWord(st) != 0) return st;
      if (!list.empty()) {
        st = ZipNewPiecesStream(zip, list.data(), (uint32_t)list.size(), spec->path, &s);
        if (FutStatusWord(st) != 0) return st;
        *out = s->handle();
        return 0;
      }
    }
    const int64_t i = zip->Find(spec->path, length);
    if (i < 0) return kIOErrNoSuchMember;
    st = ZipNewMemberStream(zip, (uint32_t)i, &s);
  }
  if (FutStatusWord(st) != 0) return st;
  *out = s->handle();
  return 0;
}

}  // namespace zavut

using namespace zavut;

FUT_EXTERN_C ZAVUT_API uint32_t IOZipGetEntryCount(HIOFILE view, uint32_t* count) {
  ZipView* v = AsView(view);
  if (!v || !count) return kIOErrArgument;
  *count = v->zip()->count();
  return 0;
}

FUT_EXTERN_C ZAVUT_API uint32_t IOZipGetEntryName(HIOFILE view, uint32_t index, char* buffer,
                                                  uint32_t cap, uint32_t* length) {
  ZipView* v = AsView(view);
  if (!v || (cap && !buffer)) return kIOErrArgument;
  ZipArchive* zip = v->zip();
  if (index >= zip->count()) return kIOErrArgument;
  uint32_t n = zip->entry(index).nameLength;
  if (length) *length = n;
  if (cap) {
    uint32_t k = n < cap - 1 ? n : cap - 1;
    std::memcpy(buffer, zip->name(index), k);
    buffer[k] = 0;
  }
  return 0;
}
