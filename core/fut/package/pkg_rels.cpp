// Relationship parts: finding a handle's relationships part, reading it into
// the handle's table and pool, ordering the table by Id, and the two lookups
// (by Id, by Type) that every part opening rests on.
#include <algorithm>
#include <cstring>

#include "pkg.h"
#include "pkg_local.h"
#include "zavut_xml.h"

namespace {

// Namespaces of relationships parts: ECMA-376 and the pre-standard 2005/06
// form; both map into tag group 1.
constexpr const char* kRelsNamespace = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kRelsNamespace2005 = "http://schemas.microsoft.com/package/2005/06/relationships";
constexpr uint32_t kRelsGroup = 1;
constexpr uint64_t kTagRelationship = 2;
constexpr UTXMLMAPENTRY kRelsTags[] = {
    {kTagRelationship, "Relationship"},
    {1, "Relationships"},
};

const char16_t kEmpty[1] = {0};

bool EqualsAscii(const char16_t* w, uint32_t wl, const char* s) {
  uint32_t n = static_cast<uint32_t>(std::strlen(s));
  if (n != wl) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (w[i] != static_cast<unsigned char>(s[i])) return false;
  return true;
}

// One attribute of the current Relationship element. The reader answers 0
// for a present attribute and kFutNotFound for an absent one; any other
// answer (out of memory decoding the value) leaves the value unknown.
enum class AttrRead { kPresent, kAbsent, kUnknown };

AttrRead ReadAttr(UTXMLREADER* r, const char* name, const char16_t** value) {
  *value = nullptr;
  uint32_t len = 0;
  uint32_t s = FutStatusWord(UTXMLGetAttribute(r, kRelsGroup, name, value, &len));
  if (s == kFutOk) return *value ? AttrRead::kPresent : AttrRead::kUnknown;
  return s == kFutNotFound ? AttrRead::kAbsent : AttrRead::kUnknown;
}

// Reads one Relationship element into a new entry. A relationship whose
// entry, TargetMode, Type or Id cannot be had is left out; one whose target
// cannot be had keeps an empty target. Answers false when either happened.
bool ReadRelationship(UTXMLREADER* r, PKGFile* h, const char* folder, uint32_t folderLength,
                      uint32_t folderStatus) {
  if (PkgTableReserveOne(h) != kFutOk) return false;
  PKGRel e;
  std::memset(&e, 0, sizeof e);
  uint32_t poolMark = h->poolUsed;
  const char16_t* v = nullptr;

  // An unknown TargetMode could turn an External link into a part.
  AttrRead a = ReadAttr(r, "TargetMode", &v);
  if (a == AttrRead::kUnknown) return false;
  if (a == AttrRead::kPresent && EqualsAscii(v, PkgUnitsLength(v), "External")) e.external = 1;

  a = ReadAttr(r, "Type", &v);
  if (a == AttrRead::kUnknown) return false;
  if (a == AttrRead::kPresent) {
    uint32_t n = PkgUnitsLength(v);
    if (PKGPoolAppend(h, v, n, &e.typeOffset) != kFutOk) {
      h->poolUsed = poolMark;
      return false;
    }
    e.typeLength = n;
  }

  bool whole = true;
  a = ReadAttr(r, "Target", &v);
  if (a == AttrRead::kUnknown) whole = false;
  if (a == AttrRead::kPresent) {
    uint32_t n = PkgUnitsLength(v);
    bool hyperlink = e.typeLength && EqualsAscii(h->pool + e.typeOffset, e.typeLength, kPKGHyperlinkType);
    uint32_t s;
    if (!e.external && !hyperlink && n != 0) {
      s = (v[0] == u'/' || v[0] == u'\\' || folderStatus == kFutOk)
              ? PkgResolveAgainst(v, n, folder, folderLength, h, &e.targetOffset, &e.targetLength)
              : folderStatus;
    } else {
      s = PKGPoolAppend(h, v, n, &e.targetOffset);
      e.targetLength = n;
    }
    if (s != kFutOk) {
      e.targetOffset = e.targetLength = 0;
      whole = false;
    }
  }

  a = ReadAttr(r, "Id", &v);
  if (a == AttrRead::kUnknown) {
    h->poolUsed = poolMark;
    return false;
  }
  if (a == AttrRead::kPresent) {
    uint32_t n = PkgUnitsLength(v);
    if (PKGPoolAppend(h, v, n, &e.idOffset) != kFutOk) {
      h->poolUsed = poolMark;
      return false;
    }
    e.idLength = n;
  }
  h->rels[h->relsFilled++] = e;
  return whole;
}

// Orders the published entries by Id. Entries of equal Id keep document
// order: their strings were appended in that order, so pool offsets break
// the tie.
void SortById(PKGFile* h) {
  if (h->relCount < 2) return;
  const char16_t* pool = h->pool;
  std::sort(h->rels, h->rels + h->relCount, [pool](const PKGRel& a, const PKGRel& b) {
    int c = PkgCompareUnits(pool + a.idOffset, a.idLength, pool + b.idOffset, b.idLength);
    if (c != 0) return c < 0;
    if (a.idOffset != b.idOffset) return a.idOffset < b.idOffset;
    if (a.typeOffset != b.typeOffset) return a.typeOffset < b.typeOffset;
    return a.targetOffset < b.targetOffset;
  });
}

}  // namespace

int PkgCompareUnits(const char16_t* a, uint32_t al, const char16_t* b, uint32_t bl) {
  uint32_t n = al < bl ? al : bl;
  for (uint32_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return al == bl ? 0 : (al < bl ? -1 : 1);
}

const char16_t* PkgPoolString(const PKGFile* h, uint32_t offset, uint32_t length) {
  if (length == 0 || !h->pool) return kEmpty;
  return h->pool + offset;
}

uint32_t PkgOpenMember(IOSPECZIPNODEtag* spec, HIOFILE* out) {
  *out = nullptr;
  HIOFILE archive = spec->archive;
  if (!archive || !archive->Open) return kFutPkgOpenFailed;
  HIOFILE m = nullptr;
  uint32_t s = archive->Open(archive, &m, kIOTypeZipMember, spec, 0);
  if (FutStatusWord(s) == 0 && m) {
    *out = m;
    return kFutOk;
  }
  if (FutStatusWord(s) != kPkgNoSuchMember) return kFutPkgOpenFailed;
  // No member of that name: the part may be stored in interleaved pieces.
  if (PKGOpenPieceFile(*spec, &m) != 0 || !m) return kFutPkgAbsent;
  *out = m;
  return kFutOk;
}

uint32_t PKGOpenRelsPart(PKGFile* h, HIOFILE* out) {
  if (!out) return kFutNullArgument;
  *out = nullptr;
  if (!h) return kFutNullArgument;
  char path[kIOMaxPath];
  uint32_t s = PkgMemberPath(h, path);
  if (s != kFutOk) return s;
  uint32_t pathLength = static_cast<uint32_t>(std::strlen(path));
  if (pathLength + 12 > kIOMaxPath) return kFutPkgNameTooLong;
  uint32_t folder = PkgFolderLength(path);
  IOSPECZIPNODEtag spec;
  std::memset(&spec, 0, sizeof spec);
  spec.archive = h->archive;
  spec.index = -1;
  std::memcpy(spec.path, path, folder);
  std::memcpy(spec.path + folder, "_rels/", 6);
  std::memcpy(spec.path + folder + 6, path + folder, pathLength - folder);
  std::memcpy(spec.path + pathLength + 6, ".rels", 6);
  return PkgOpenMember(&spec, out);
}

uint32_t PKGReadRels(HIOFILE stream, PKGFile* h) {
  if (!stream || !h) return kFutNullArgument;
  uint32_t status = kFutOk;
  UTXMLREADER reader;
  std::memset(&reader, 0, sizeof reader);
  bool started = false;
  if (FutStatusWord(UTXMLInit(&reader, stream)) != 0) {
    status = kFutPkgReaderSetup;
  } else {
    started = true;
    if (FutStatusWord(UTXMLAddTagMap(&reader, kRelsNamespace, 1, kRelsGroup, kRelsTags, 2)) != 0 ||
        FutStatusWord(UTXMLAddTagMap(&reader, kRelsNamespace2005, 2, kRelsGroup, kRelsTags, 2)) != 0)
      status = kFutPkgReaderSetup;
  }
  if (status == kFutOk) {
    // The folder that relative targets resolve against, asked for once.
    char path[kIOMaxPath];
    uint32_t folderStatus = PkgMemberPath(h, path);
    uint32_t folderLength = folderStatus == kFutOk ? PkgFolderLength(path) : 0;
    // A relationship left out (or kept without its target) reads on, but
    // the part then counts as partly read.
    bool lost = false;
    for (;;) {
      O12TagRecord tag;
      std::memset(&tag, 0, sizeof tag);
      uint32_t s = FutStatusWord(UTXMLReadNextTag(&reader, &tag, nullptr));
      if (s == kFutOk || s == kFutXmlTag) {
        if (!(tag.flags & kO12TagEnd) && tag.group == kRelsGroup && tag.id == kTagRelationship)
          if (!ReadRelationship(&reader, h, path, folderLength, folderStatus)) lost = true;
      } else if (s == kFutXmlText) {
        continue;
      } else {
        if (s != kFutXmlEnd || lost) status = kFutPkgUnreadable;
        break;
      }
    }
  }
  if (started) UTXMLDeInit(&reader);
  h->relCount = h->relsFilled;
  SortById(h);
  h->relsLoaded = 1;
  return status;
}

uint32_t PKGLoadRels(PKGFile* h) {
  if (!h) return kFutNullArgument;
  if (h->relsLoaded) return kFutOk;
  HIOFILE rels = nullptr;
  uint32_t s = PKGOpenRelsPart(h, &rels);
  if (s != kFutOk) return s;
  s = PKGReadRels(rels, h);
  rels->Close(rels);
  return s;
}

uint32_t PKGFindRelById(uint32_t* index, const char16_t* id, PKGFile* h) {
  if (!index || !id || !h) return kFutNullArgument;
  uint32_t s = PKGLoadRels(h);
  if (s != kFutOk) return s;
  uint32_t idLength = PkgUnitsLength(id);
  const char16_t* pool = h->pool;
  // The first entry whose Id is not below id.
  uint32_t lo = 0, hi = h->relCount;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    const PKGRel& e = h->rels[mid];
    if (PkgCompareUnits(pool + e.idOffset, e.idLength, id, idLength) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < h->relCount) {
    const PKGRel& e = h->rels[lo];
    if (PkgCompareUnits(pool + e.idOffset, e.idLength, id, idLength) == 0) {
      *index = lo;
      return kFutOk;
    }
  }
  return kFutRelAbsent;
}

uint32_t PKGFindRelByType(uint32_t* index, const char* type, PKGFile* h) {
  if (!index || !type || !h) return kFutNullArgument;
  uint32_t s = PKGLoadRels(h);
  if (s != kFutOk) return s;
  for (uint32_t i = *index; i < h->relCount; ++i) {
    const PKGRel& e = h->rels[i];
    if (EqualsAscii(h->pool + e.typeOffset, e.typeLength, type)) {
      *index = i;
      return kFutOk;
    }
  }
  return kFutRelAbsent;
}
