// Opening parts by relationship Id, Type or target, and the members stored
// in interleaved pieces.
#include <cstring>

#include "pkg.h"
#include "pkg_local.h"

namespace {

// Copies relationship e of source into dest's pool (Id, Type, Target, each
// with its NUL) and dest's relationship fields.
uint32_t CopyRel(PKGFile* dest, const PKGFile* source, const PKGRel& e) {
  // The first operand is widened, so the whole sum is done in 64 bits and cannot wrap;
  // PkgPoolReserve then refuses a total beyond its ceiling. An Id of 4 units, a Type of 10 and a
  // Target of 6 need 4 + 10 + 6 + 3 = 23 units, and in an empty pool they start at 0, 5 and 16.
  uint64_t units = static_cast<uint64_t>(e.idLength) + e.typeLength + e.targetLength + 3;
  uint32_t s = PkgPoolReserve(dest, units);
  if (s != kFutOk) return s;
  // The room is there for the three strings and their NULs.
  PkgPoolPut(dest, PkgPoolString(source, e.idOffset, e.idLength), e.idLength, &dest->idOffset);
  PkgPoolPut(dest, PkgPoolString(source, e.typeOffset, e.typeLength), e.typeLength, &dest->typeOffset);
  PkgPoolPut(dest, PkgPoolString(source, e.targetOffset, e.targetLength), e.targetLength,
             &dest->targetOffset);
  dest->idLength = e.idLength;
  dest->typeLength = e.typeLength;
  dest->targetLength = e.targetLength;
  dest->external = e.external;
  return kFutOk;
}

// Opens the member that dest's target names and hands dest out; on failure
// frees dest. emptyAbsent: an empty target answers 0xFFFA.
uint32_t FinishOpen(PKGFile* dest, PKGFile* source, bool emptyAbsent, PKGFile** out) {
  dest->archive = source->archive;
  // A source the library did not make has no record behind it: dest then gets no root from it and
  // no child is counted. Otherwise root and count are set together, before the first exit below.
  PkgHandleExt* sourceExt = PkgExt(source);
  PKGFile* root = sourceExt ? sourceExt->root : nullptr;
  if (PkgHandleExt* ext = PkgExt(dest); ext && root) {
    ext->root = root;
    ++PkgExt(root)->children;
  }
  dest->ownsStream = 1;
  // Only the open by Type asks for this; for the others an empty target goes on to the archive as
  // an empty path.
  if (emptyAbsent && dest->targetLength == 0) {
    PKGDeinit(dest);
    return kFutPkgAbsent;
  }
  IOSPECZIPNODEtag spec;
  PkgPathSpec(&spec, dest->archive);
  uint32_t length = 0;
  uint32_t s = PkgEncodeMemberPathLength(PkgPoolString(dest, dest->targetOffset, dest->targetLength),
                                         dest->targetLength, spec.path, sizeof spec.path, &length);
  // PkgOpenMember nulls partStream before it tries, so a failed open leaves no stale stream in
  // dest.
  if (s == kFutOk) s = PkgOpenMember(&spec, &dest->partStream);
  if (s != kFutOk) {
    PKGDeinit(dest);
    return s;
  }
  // Lets LoadRelsNow rule out a relationships part by length alone, without asking the stream for
  // its path. For "word/document.xml" (17 bytes) it looks for a gathered name that fits 17 + 11 =
  // 28 bytes, the length of "word/_rels/document.xml.rels".
  if (PkgHandleExt* ext = PkgExt(dest)) {
    ext->pathStream = dest->partStream;
    ext->pathLength = length;
  }
  *out = dest;
  return kFutOk;
}

// Opens relationship `index` of source (found by Id or Type).
uint32_t OpenRel(PKGFile* dest, PKGFile* source, uint32_t index, bool emptyAbsent, PKGFile** out) {
  // e stays valid while dest's pool grows, since it lies in source's table.
  const PKGRel& e = source->rels[index];
  if (e.external) {
    PKGDeinit(dest);
    return kFutPkgExternal;
  }
  uint32_t s = CopyRel(dest, source, e);
  if (s != kFutOk) {
    PKGDeinit(dest);
    return s;
  }
  return FinishOpen(dest, source, emptyAbsent, out);
}

// Clamps instead of truncating: 70000 gives 65535, where a plain cast would give 4464. The text
// itself is not cut, so a length of 65535 may mean a longer string.
uint16_t Saturated(uint32_t length) { return length > 0xFFFFu ? 0xFFFFu : static_cast<uint16_t>(length); }

// The strings are pointers into h's pool, not copies: they hold only until that pool is moved by
// growth or freed. An absent string gives "" rather than null.
void Describe(PKGRelAttr* out, const PKGFile* h, const PKGRel& e) {
  std::memset(out, 0, sizeof *out);
  out->external = e.external;
  out->id = PkgPoolString(h, e.idOffset, e.idLength);
  out->type = PkgPoolString(h, e.typeOffset, e.typeLength);
  out->target = PkgPoolString(h, e.targetOffset, e.targetLength);
  out->idLength = Saturated(e.idLength);
  out->typeLength = Saturated(e.typeLength);
  out->targetLength = Saturated(e.targetLength);
}

}  // namespace

__attribute__((visibility("default"))) int PKGOpenPieceFile(IOSPECZIPNODEtag spec, HIOFILE* out) {
  if (!out) return kFutNullArgument;
  *out = nullptr;
  HIOFILE h = nullptr;
  uint32_t s = IOOpen(&h, kIOTypeZipNode, &spec, 0);  // the parameters passed by value: this call's own copy
  // Only the low word of the status decides success, but the caller gets all 32 bits back.
  if (FutStatusWord(s) == 0) *out = h;
  return static_cast<int>(s);
}

FUT_EXPORT uint32_t PKGOpenFileByRelId(PKGFile** out, const char16_t* id, PKGFile* source) {
  if (!out) return kFutNullArgument;
  *out = nullptr;
  if (!id || !source) return kFutNullArgument;
  PKGFile* dest = nullptr;
  uint32_t s = PkgNewHandle(&dest);
  if (s != kFutOk) return s;
  uint32_t index = 0;
  s = PKGFindRelById(&index, id, source);
  if (s != kFutOk) {
    PKGDeinit(dest);
    // A missing relationship and a missing member both answer 0xFFFA here, so callers cannot tell
    // them apart.
    return s == kFutRelAbsent ? static_cast<uint32_t>(kFutPkgAbsent) : s;
  }
  return OpenRel(dest, source, index, false, out);
}

// *index is where the search starts (0 when index is null) and receives the entry found. With
// matches at entries 2 and 5, starting at 0 finds 2; the caller must pass 3 to reach 5, as passing
// 2 finds 2 again.
FUT_EXPORT uint32_t PKGOpenFileByType(PKGFile** out, uint32_t* index, const char* type,
                                      PKGFile* source) {
  if (!out) return kFutNullArgument;
  *out = nullptr;
  if (!type || !source) return kFutNullArgument;
  PKGFile* dest = nullptr;
  uint32_t s = PkgNewHandle(&dest);
  if (s != kFutOk) return s;
  uint32_t at = index ? *index : 0;
  s = PKGFindRelByType(&at, type, source);
  if (s != kFutOk) {
    PKGDeinit(dest);
    return s == kFutRelAbsent ? static_cast<uint32_t>(kFutPkgAbsent) : s;
  }
  // Stored before the open, so a caller whose entry is external or has no member still knows which
  // entry to step past.
  if (index) *index = at;
  return OpenRel(dest, source, at, true, out);
}

FUT_EXPORT uint32_t PKGOpenFileByTarget(PKGFile** out, const char16_t* target, PKGFile* source) {
  if (!out) return kFutNullArgument;
  *out = nullptr;
  if (!target || !source) return kFutNullArgument;
  PKGFile* dest = nullptr;
  uint32_t s = PkgNewHandle(&dest);
  if (s != kFutOk) return s;
  // A part with no relationships part (0xFFFA) can still open its targets.
  s = PKGLoadRels(source);
  if (s != kFutOk && s != kFutPkgAbsent) {
    PKGDeinit(dest);
    return s;
  }
  s = PKGResolveTarget(target, PkgUnitsLength(target), source, dest, &dest->targetOffset,
                       &dest->targetLength);
  if (s != kFutOk) {
    PKGDeinit(dest);
    return s;
  }
  // The first relationship in table order with that Target, if any.
  const PKGRel* match = nullptr;
  uint32_t at = 0;
  if (PKGFindRelByTarget(&at, dest->pool + dest->targetOffset, dest->targetLength, source) == kFutOk)
    match = &source->rels[at];
  if (match) {
    // The resolved text has served its purpose as the search key. CopyRel brings the same Target
    // from source's pool, so dest's pool can restart at 0.
    dest->poolUsed = 0;
    s = CopyRel(dest, source, *match);
  } else {
    // No relationship names this target: the resolved text stays in the pool, and Type and Id
    // become empty strings behind it. A count of 0 writes just the NUL, so the null units are not
    // read.
    s = PKGPoolAppend(dest, nullptr, 0, &dest->typeOffset);
    if (s == kFutOk) s = PKGPoolAppend(dest, nullptr, 0, &dest->idOffset);
    dest->typeLength = dest->idLength = 0;
    dest->external = 0;
  }
  if (s != kFutOk) {
    PKGDeinit(dest);
    return s;
  }
  return FinishOpen(dest, source, false, out);
}

FUT_EXPORT HIOFILE PKGGetHIOFILE(PKGFile* h) { return h->partStream; }

FUT_EXPORT HIOFILE PKGGetZipHIOFILE(PKGFile* h) { return h->archive; }

// Describes a relationship without opening its part, so external ones are answered too. A missing
// Id gives kFutRelAbsent, not 0xFFFA as the open does, and out is left untouched on failure.
FUT_EXPORT uint32_t PKGGetRelAttr(PKGRelAttr* out, const char16_t* id, PKGFile* source) {
  if (!out || !source || !id) return kFutNullArgument;
  uint32_t index = 0;
  uint32_t s = PKGFindRelById(&index, id, source);
  if (s != kFutOk) return s;
  Describe(out, source, source->rels[index]);
  return kFutOk;
}

FUT_EXPORT uint32_t PKGGetRelAttrByType(PKGRelAttr* out, uint32_t* index, const char* type,
                                        PKGFile* source) {
  if (!out || !source || !type) return kFutNullArgument;
  uint32_t at = index ? *index : 0;
  uint32_t s = PKGFindRelByType(&at, type, source);
  if (s != kFutOk) return s;
  // Both index and out are written only once an entry is found.
  if (index) *index = at;
  Describe(out, source, source->rels[at]);
  return kFutOk;
}

FUT_EXPORT uint32_t PKGGetRelAttrByHandle(PKGRelAttr* out, PKGFile* h) {
  if (!out || !h) return kFutNullArgument;
  std::memset(out, 0, sizeof *out);
  // A handle whose stream is the archive itself has no relationship to describe: the answer is all
  // zeros, with null string pointers rather than "".
  if (h->partStream == h->archive) return kFutOk;
  // The handle's own copy of its relationship is put in table form so that Describe can serve here
  // too; the strings point into h's pool, not into that of the source it was opened from.
  PKGRel e;
  std::memset(&e, 0, sizeof e);
  e.targetOffset = h->targetOffset;
  e.targetLength = h->targetLength;
  e.typeOffset = h->typeOffset;
  e.typeLength = h->typeLength;
  e.idOffset = h->idOffset;
  e.idLength = h->idLength;
  e.external = h->external;
  Describe(out, h, e);
  return kFutOk;
}

FUT_EXPORT uint32_t PKGGetFileRange(IOByteRange* out, const char16_t* id, PKGFile* source) {
  if (!out) return kFutNullArgument;
  PKGFile* part = nullptr;
  uint32_t s = PKGOpenFileByRelId(&part, id, source);
  if (s != kFutOk) return s;
  HIOFILE stream = part->partStream;
  // The range must be asked for before PKGDeinit releases the part. A stream without GetInfo
  // counts as having no range.
  uint32_t info = stream->GetInfo ? stream->GetInfo(stream, kIOInfoByteRange, out) : static_cast<uint32_t>(kFutPkgNoRange);
  PKGDeinit(part);
  // Whatever the stream's failure was, it becomes kFutPkgNoRange; failures of the open above are
  // passed on unchanged.
  return FutStatusWord(info) != 0 ? kFutPkgNoRange : kFutOk;
}
