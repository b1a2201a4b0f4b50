// The package handle: opening a package over its file or its ZIP view, and
// closing any handle.
#include <cstring>

#include "pkg.h"
#include "pkg_local.h"

namespace {

// Allocates a zero-filled handle in its own heap block (the record and what
// lies behind it; the pool's units are written before they are read).
uint32_t NewHandle(PKGFile** out) {
  void* handle = nullptr;
  void* p = nullptr;
  uint32_t s = PkgBlockResize(&handle, &p,
                            sizeof(PKGFile) + sizeof(PkgHandleExt) + kPkgInlinePoolUnits * sizeof(char16_t));
  if (s != kFutOk) return s;
  PkgZero<sizeof(PKGFile) + sizeof(PkgHandleExt)>(p);
  PKGFile* h = static_cast<PKGFile*>(p);
  h->ownBlock = handle;
  h->pool = reinterpret_cast<char16_t*>(reinterpret_cast<PkgHandleExt*>(h + 1) + 1);
  h->poolCapacity = kPkgInlinePoolUnits;
  *out = h;
  return kFutOk;
}

}  // namespace

uint32_t PkgNewHandle(PKGFile** out) { return NewHandle(out); }

namespace {

void FreeHandleBlock(PKGFile* h) {
  void* handle = h->ownBlock;
  void* p = h;
  PkgBlockFree(&handle, &p);
}

// Frees a closed package handle once no handle opened from it is left.
void ReleaseRoot(PKGFile* root) {
  PkgHandleExt* ext = PkgExt(root);
  if (!ext->closed || ext->children) return;
  PkgFreeRelsCache(ext->cache);
  ext->cache = nullptr;
  PkgFreeRelsNames(ext->relsNames);
  ext->relsNames = nullptr;
  FreeHandleBlock(root);
}

}  // namespace

FUT_EXPORT void PKGDeinit(PKGFile* h) {
  if (!h) return;
  PKGFreeTables(h);
  if (h->ownsStream && h->partStream) {
    HIOFILE s = h->partStream;
    h->partStream = nullptr;
    s->Close(s);
  }
  PkgHandleExt* ext = PkgExt(h);
  PKGFile* root = ext ? ext->root : nullptr;
  if (root == h) {
    ext->closed = 1;
    ReleaseRoot(h);
    return;
  }
  FreeHandleBlock(h);
  if (root) {
    --PkgExt(root)->children;
    ReleaseRoot(root);
  }
}

// One operation under two names.
FUT_EXPORT void PKGCloseFile(PKGFile* h) __attribute__((alias("PKGDeinit")));

FUT_EXPORT uint32_t PKGInitEx(HIOFILE archive, PKGFile** out) {
  if (!out) return kFutNullArgument;
  *out = nullptr;
  if (!archive) return kFutNullArgument;
  PKGFile* h = nullptr;
  uint32_t s = NewHandle(&h);
  if (s != kFutOk) return s;
  h->partStream = archive;
  h->archive = archive;
  if (PkgHandleExt* ext = PkgExt(h)) ext->root = h;
  uint32_t zero = 0;
  IOSetInfo(archive, 39, 2, &zero);

  IOSPECZIPNODEtag spec;
  std::memset(&spec, 0, sizeof spec);
  spec.archive = archive;
  spec.index = -1;
  std::memcpy(spec.path, "_rels/.rels", 12);
  HIOFILE rels = nullptr;
  uint32_t o = archive->Open ? archive->Open(archive, &rels, kIOTypeZipMember, &spec, 0) : static_cast<uint32_t>(kFutPkgOpenFailed);
  if (FutStatusWord(o) != 0 || !rels) {
    rels = nullptr;
    if (PKGOpenPieceFile(spec, &rels) != 0 || !rels) {
      PKGDeinit(h);
      return kFutPkgOpenFailed;
    }
  }
  s = PKGReadRels(rels, h);
  rels->Close(rels);
  if (s != kFutOk) {
    PKGDeinit(h);
    return s;
  }
  *out = h;
  return kFutOk;
}

FUT_EXPORT uint32_t PKGInit(HIOFILE file, PKGFile** out) {
  if (!out) return kFutNullArgument;
  *out = nullptr;
  if (!file || !file->Open) return kFutPkgOpenFailed;
  HIOFILE view = file;
  uint32_t s = file->Open(file, &view, kIOTypeZipView, nullptr, 0);
  if (FutStatusWord(s) != 0 || !view || view == file) return kFutPkgOpenFailed;
  PKGFile* h = nullptr;
  s = PKGInitEx(view, &h);
  if (s != kFutOk) {
    view->Close(view);
    return s;
  }
  h->ownsStream = 1;
  *out = h;
  return kFutOk;
}
