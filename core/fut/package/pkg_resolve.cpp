// Target resolution: relationship targets and caller targets become member
// paths of the archive. A relative target is taken against the folder of
// its source part, with "./" and "../" segments consumed; member paths are
// UTF-8 on the archive side and UTF-16 in the pools.
#include <emmintrin.h>

#include <cstring>

#include "pkg.h"
#include "pkg_local.h"

namespace {

bool IsSlash(char16_t c) { return c == u'/' || c == u'\\'; }

// Whether target[0, n) resolves by being appended to its folder as it
// stands: no backslash (a separator rewritten) and no segment that starts
// with '.' (which could be "." or ".."). Eight units at a time.
bool PlainTarget(const char16_t* t, uint32_t n) {
  uint32_t k = 0;
  const __m128i backslash = _mm_set1_epi16(u'\\'), dot = _mm_set1_epi16(u'.');
  for (; k + 8 <= n; k += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + k));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, backslash))) return false;
    for (unsigned dots = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(v, dot))) & 0x5555u; dots;
         dots &= dots - 1) {
      const uint32_t at = k + static_cast<uint32_t>(__builtin_ctz(dots)) / 2;
      if (at == 0 || t[at - 1] == u'/') return false;
    }
  }
  for (; k < n; ++k)
    if (t[k] == u'\\' || (t[k] == u'.' && (k == 0 || t[k - 1] == u'/'))) return false;
  return true;
}

// Decodes UTF-8 into UTF-16 units; a byte that does not start a valid
// sequence becomes the unit of the same value. Answers the units written
// (never more than the bytes read).
uint32_t DecodeUtf8(const char* s, uint32_t n, char16_t* out) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(s);
  uint32_t i = 0, o = 0;
  while (i < n) {
    uint32_t c = b[i];
    uint32_t need = 0, cp = 0;
    if (c < 0x80) {
      out[o++] = static_cast<char16_t>(c);
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) { need = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { need = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { need = 3; cp = c & 0x07; }
    bool ok = need != 0;
    if (ok) {
      for (uint32_t k = 1; k <= need; ++k) {
        if (i + k >= n || (b[i + k] & 0xC0) != 0x80) { ok = false; break; }
        cp = (cp << 6) | (b[i + k] & 0x3F);
      }
    }
    if (ok) {
      // Overlong forms, surrogates and values past U+10FFFF are invalid.
      if ((need == 2 && cp < 0x800) || (need == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
          (cp >= 0xD800 && cp <= 0xDFFF))
        ok = false;
    }
    if (!ok) {
      out[o++] = static_cast<char16_t>(c);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out[o++] = static_cast<char16_t>(cp);
    }
    i += need + 1;
  }
  return o;
}

}  // namespace

uint32_t PkgUnitsLength(const char16_t* text) {
  uint32_t n = 0;
  while (text[n] && n != 0xFFFFFFFFu) ++n;
  return n;
}

uint32_t PkgFolderLength(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? static_cast<uint32_t>(slash - path) + 1 : 0;
}

uint32_t PkgMemberPath(PKGFile* h, char* buffer) {
  buffer[0] = 0;
  if (h->partStream == h->archive) return kFutOk;
  HIOFILE s = h->partStream;
  if (!s || !s->GetInfo) return kFutPkgNoRange;
  if (FutStatusWord(s->GetInfo(s, kIOInfoMemberPath, buffer)) != 0) {
    buffer[0] = 0;
    return kFutPkgNoRange;
  }
  buffer[kIOMaxPath - 1] = 0;
  return kFutOk;
}

uint32_t PkgEncodeMemberPath(const char16_t* u, uint32_t count, char* path, uint32_t capacity) {
  uint32_t length = 0;
  return PkgEncodeMemberPathLength(u, count, path, capacity, &length);
}

uint32_t PkgEncodeMemberPathLength(const char16_t* u, uint32_t count, char* path, uint32_t capacity,
                                   uint32_t* length) {
  // ASCII units, the usual case, are their bytes: copied while they fit
  // with room for the NUL.
  const uint32_t fits = capacity == 0 ? 0 : count < capacity - 1 ? count : capacity - 1;
  uint32_t o = 0;
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; o + 8 <= fits; o += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + o));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xFFFF) break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(path + o), _mm_packus_epi16(v, v));
  }
  if (o < fits && o + 8 > fits && fits >= 8) {
    // The last units in one block that ends where the copy ends (it
    // overlaps bytes already written with the same bytes).
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + fits - 8));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) == 0xFFFF) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(path + fits - 8), _mm_packus_epi16(v, v));
      o = fits;
    }
  }
  while (o < fits && u[o] < 0x80) {
    path[o] = static_cast<char>(u[o]);
    ++o;
  }
  auto put = [&](uint32_t byte) {
    if (o + 1 >= capacity) return false;  // keep room for the NUL
    path[o++] = static_cast<char>(byte);
    return true;
  };
  for (uint32_t i = o; i < count; ++i) {
    uint32_t c = u[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate names nothing; keep the path well formed
    }
    bool ok;
    if (c < 0x80) {
      ok = put(c);
    } else if (c < 0x800) {
      ok = put(0xC0 | (c >> 6)) && put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      ok = put(0xE0 | (c >> 12)) && put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
    } else {
      ok = put(0xF0 | (c >> 18)) && put(0x80 | ((c >> 12) & 0x3F)) &&
           put(0x80 | ((c >> 6) & 0x3F)) && put(0x80 | (c & 0x3F));
    }
    if (!ok) {
      path[0] = 0;
      return kFutPkgNameTooLong;
    }
  }
  path[o] = 0;
  *length = o;
  return kFutOk;
}

namespace {

// Drops the last folder component of the n units at out ("a/b/" -> "a/"),
// never below keep units.
void DropLastComponent(const char16_t* out, uint32_t* n, uint32_t keep) {
  --*n;
  while (*n > keep && out[*n - 1] != u'/') --*n;
}

// Ends the n units at out with a NUL and publishes them as dest's next
// pool string.
uint32_t PublishTarget(char16_t* out, uint32_t n, PKGFile* dest, uint32_t* offset, uint32_t* lengthOut) {
  out[n] = 0;
  *offset = dest->poolUsed;
  *lengthOut = n;
  dest->poolUsed += n + 1;
  return kFutOk;
}

// Finishes a resolution whose folder's n units lie at out (room reserved in
// dest's pool for them, the target and a NUL): appends target t, consuming
// "./" and "../" segments, and publishes the result.
uint32_t AppendTarget(const char16_t* t, uint32_t length, char16_t* out, uint32_t n, PKGFile* dest,
                      uint32_t* offset, uint32_t* lengthOut) {
  // Leading "../" segments (a slide's layout or media: "../slideLayouts/..")
  // drop the folder's last components first, while there are any. In a rest
  // without a backslash or a segment that starts with '.', no segment is "."
  // or ".." and every separator stays as it is: it follows the folder
  // unchanged (the usual case), as the segment loop below would give.
  uint32_t i = 0;
  while (n > 0 && length - i >= 3 && t[i] == u'.' && t[i + 1] == u'.' && t[i + 2] == u'/') {
    DropLastComponent(out, &n, 0);
    i += 3;
  }
  if (PlainTarget(t + i, length - i)) {
    std::memcpy(out + n, t + i, (length - i) * sizeof(char16_t));
    return PublishTarget(out, n + (length - i), dest, offset, lengthOut);
  }
  uint32_t keep = 0;  // leading "../" segments that met the package root
  while (i < length) {
    uint32_t j = i;
    while (j < length && !IsSlash(t[j])) ++j;
    bool slash = j < length;
    uint32_t segLen = j - i;
    if (segLen == 1 && t[i] == u'.') {
      // "./": the same folder.
    } else if (segLen == 2 && t[i] == u'.' && t[i + 1] == u'.') {
      if (n > keep) {
        DropLastComponent(out, &n, keep);
      } else {
        // Above the package root: the segment stays, the open finds nothing.
        out[n++] = u'.';
        out[n++] = u'.';
        if (slash) out[n++] = u'/';
        keep = n;
      }
    } else {
      for (uint32_t k = i; k < j; ++k) out[n++] = t[k];
      if (slash) out[n++] = u'/';
    }
    i = slash ? j + 1 : j;
  }
  return PublishTarget(out, n, dest, offset, lengthOut);
}

// Whether target[0, n) has a "." or ".." segment.
bool HasDotSegment(const char16_t* t, uint32_t n) {
  for (uint32_t k = 0; k < n; ++k) {
    if (t[k] != u'.' || (k > 0 && !IsSlash(t[k - 1]))) continue;
    const uint32_t end = k + 1 < n && t[k + 1] == u'.' ? k + 2 : k + 1;
    if (end == n || IsSlash(t[end])) return true;
  }
  return false;
}

// Absolute: the text after the leading separator, as written, unless it
// has "." or ".." segments: those are consumed from the package root
// ("/ppt/../ppt/a.xml" names "ppt/a.xml"), as in a relative target.
uint32_t AppendAbsolute(const char16_t* t, uint32_t length, PKGFile* dest, uint32_t* offset,
                        uint32_t* lengthOut) {
  if (HasDotSegment(t + 1, length - 1)) {
    const uint32_t s = PkgPoolReserve(dest, length);
    if (s != kFutOk) return s;
    return AppendTarget(t + 1, length - 1, dest->pool + dest->poolUsed, 0, dest, offset, lengthOut);
  }
  return PKGPoolAppend(dest, t + 1, length - 1, offset) == kFutOk ? (*lengthOut = length - 1, kFutOk)
                                                                  : kFutNoMemory;
}

// A relative target goes after its folder, which place(out) writes at the
// end of dest's pool (at most folderRoom units) and counts.
template <class Place>
uint32_t Resolve(const char16_t* t, uint32_t length, uint32_t folderRoom, PKGFile* dest, uint32_t* offset,
                 uint32_t* lengthOut, Place place) {
  if (length == 0 || !t) return kFutNullArgument;
  if (IsSlash(t[0])) return AppendAbsolute(t, length, dest, offset, lengthOut);
  uint32_t s = PkgPoolReserve(dest, static_cast<uint64_t>(folderRoom) + length + 1);
  if (s != kFutOk) return s;
  char16_t* out = dest->pool + dest->poolUsed;
  return AppendTarget(t, length, out, place(out), dest, offset, lengthOut);
}

}  // namespace

uint32_t PkgResolveAgainst(const char16_t* t, uint32_t length, const char* folder,
                           uint32_t folderLength, PKGFile* dest, uint32_t* offset,
                           uint32_t* lengthOut) {
  return Resolve(t, length, folderLength, dest, offset, lengthOut,
                 [&](char16_t* out) { return DecodeUtf8(folder, folderLength, out); });
}

uint32_t PkgFolderUnits(const char* folder, uint32_t folderLength, char16_t* units) {
  return DecodeUtf8(folder, folderLength, units);
}

uint32_t PkgResolveAgainstUnits(const char16_t* t, uint32_t length, const char16_t* folder,
                                uint32_t folderUnits, PKGFile* dest, uint32_t* offset,
                                uint32_t* lengthOut) {
  return Resolve(t, length, folderUnits, dest, offset, lengthOut, [&](char16_t* out) {
    if (folderUnits) std::memcpy(out, folder, folderUnits * sizeof(char16_t));
    return folderUnits;
  });
}

uint32_t PKGResolveTarget(const char16_t* target, uint32_t length, PKGFile* source, PKGFile* dest,
                          uint32_t* offset, uint32_t* lengthOut) {
  if (!source || !dest || !offset || !lengthOut) return kFutNullArgument;
  if (length == 0 || !target) return kFutNullArgument;
  char path[kIOMaxPath];
  uint32_t folderLength = 0;
  if (!IsSlash(target[0])) {
    uint32_t s = PkgMemberPath(source, path);
    if (s != kFutOk) return s;
    folderLength = PkgFolderLength(path);
  } else {
    path[0] = 0;
  }
  return PkgResolveAgainst(target, length, path, folderLength, dest, offset, lengthOut);
}
