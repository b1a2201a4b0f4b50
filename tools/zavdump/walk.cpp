// The package walk shared by --list and the trace.
#include "walk.h"

#include <emmintrin.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace {

bool SameId(const PKGFile* h, uint32_t a, uint32_t b) {
  const PKGRel& x = h->rels[a];
  const PKGRel& y = h->rels[b];
  return x.idLength == y.idLength &&
         std::memcmp(h->pool + x.idOffset, h->pool + y.idOffset, x.idLength * sizeof(char16_t)) == 0;
}


// A string of a handle's table where it lies (its NUL follows it). The
// table stays put once loaded: opening a part adds to the part's own pool.
std::u16string_view PoolString(const PKGFile* h, uint32_t offset, uint32_t length) {
  if (!h->pool) return u"";
  return {h->pool + offset, length};
}

uint64_t StreamSize(HIOFILE s) {
  uint64_t size = 0;
  if ((s->Seek(s, kIOSeekEnd, 0) & 0xFFFF) != 0 || (s->Tell(s, &size) & 0xFFFF) != 0) size = 0;
  s->Seek(s, kIOSeekStart, 0);
  return size;
}

// The names of the parts reached: copies in blocks that never move (so a
// name handed out stays valid for the walk) under an open-addressed index.
// A package reaches a few dozen parts; this takes a handful of blocks where
// a set of strings took two per part.
class Reached {
 public:
  struct Found {
    std::string_view name;  // the stored copy
    uint32_t order;         // how many names were added before it
    bool added;             // added now
  };
  Found Insert(std::string_view name) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Slot* slot = SlotOf(name, Hash(name));
    if (slot->name.data()) return {slot->name, slot->order, false};
    *slot = {Copy(name), static_cast<uint32_t>(count_)};
    ++count_;
    return {slot->name, slot->order, true};
  }

 private:
  static constexpr size_t kBlock = 4096;

  // Eight bytes a step, seeded from the set's address so that a package
  // cannot choose names that pile into one run of slots.
  size_t Hash(std::string_view name) const {
    const char* s = name.data();
    const size_t n = name.size();
    uint64_t h = (0x9E3779B97F4A7C15ull ^ reinterpret_cast<uintptr_t>(this)) + n;
    auto mix = [&h](uint64_t w) {
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    };
    uint64_t w = 0;
    if (n >= 8) {
      // Whole words, then the last eight bytes (which may overlap them).
      for (size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&w, s + i, 8);
        mix(w);
      }
      std::memcpy(&w, s + n - 8, 8);
    } else {
      for (size_t i = 0; i < n; ++i) w |= uint64_t(static_cast<unsigned char>(s[i])) << (8 * i);
    }
    mix(w);
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(h ^ (h >> 32));
  }

  struct Slot {
    std::string_view name;
    uint32_t order;
  };

  Slot* SlotOf(std::string_view name, size_t hash) {
    const size_t mask = slots_.size() - 1;
    for (size_t k = hash & mask;; k = (k + 1) & mask)
      if (!slots_[k].name.data() || slots_[k].name == name) return &slots_[k];
  }
  void Grow() {
    // At first room for 64 names, so that most packages never grow it.
    std::vector<Slot> old(slots_.empty() ? 128 : slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& v : old)
      if (v.name.data()) *SlotOf(v.name, Hash(v.name)) = v;
  }
  std::string_view Copy(std::string_view name) {
    // Never a null pointer, even for "", so that an empty slot is told by it.
    const size_t n = name.size() + 1;
    if (n > kBlock - used_) {
      blocks_.emplace_back(new char[n > kBlock ? n : kBlock]);
      used_ = n > kBlock ? kBlock : 0;
      if (n > kBlock) {
        char* big = blocks_.back().get();
        name.copy(big, name.size());
        return {big, name.size()};
      }
    }
    char* at = blocks_.back().get() + used_;
    name.copy(at, name.size());
    used_ += n;
    return {at, name.size()};
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = kBlock;  // of the last block
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// A part waiting for its relationships to be walked, and the handle it was
// reached with when that one is kept for the walk (else null: it is opened
// again by its name).
struct Queued {
  std::string_view name;  // in the parts reached, whose copies stay put
  PKGFile* part;
  uint32_t order;         // its number in the order the parts were reached
};

// Handles kept in the queue at most, so that a package of many parts holds
// few open at once.
constexpr size_t kKeptMost = 256;

// Whether the handle a part was reached with can stand for the one opening
// it again by its name would give: the name is ASCII and the target as it
// stands, so that the name opens the same member by the same path.
bool OpensAlike(std::string_view name, std::u16string_view target) {
  if (name.size() != target.size()) return false;
  // Eight at a time: the bytes widened equal the units, none of them NUL or
  // beyond ASCII.
  size_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= name.size(); i += 8) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(name.data() + i));
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target.data() + i));
    const __m128i wide = _mm_unpacklo_epi8(bytes, zero);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, units)) != 0xFFFF) return false;
    if (_mm_movemask_epi8(bytes) & 0xFF) return false;                  // a byte >= 0x80
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)) & 0xFF) return false;  // a NUL
  }
  for (; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == 0 || c >= 0x80 || target[i] != c) return false;
  }
  return true;
}

// What the walk keeps from source to source: the parts reached, the queue,
// and one entry (with a scratch target) that serves every relationship, so
// that their strings keep their room.
struct WalkState {
  Reached seen;
  std::deque<Queued> queue;
  size_t kept = 0;
  WalkEntry w;
  std::u16string absolute;
};

// Loads a part's relationships (any lookup does; the answer for an empty Id
// is 1 once loaded): whether it has a relationships part to walk.
bool HasRelationships(PKGFile* part) {
  PKGRelAttr probe;
  PKGGetRelAttr(&probe, u"", part);
  return part->relsLoaded != 0;
}

// Walks the relationships of one source; queues the parts first reached.
uint32_t WalkSource(PKGFile* package, PKGFile* source, std::string_view name, uint32_t order,
                    WalkState* state, const WalkVisitor& visit, bool sizes) {
  if (!HasRelationships(source)) return 0;  // no relationships part: nothing to walk
  WalkEntry& w = state->w;
  w.source.assign(name.data(), name.size());
  w.sourceOrder = order;
  std::u16string& absolute = state->absolute;
  size_t* kept = &state->kept;
  for (uint32_t i = 0; i < source->relCount; ++i) {
    const PKGRel& e = source->rels[i];
    w.index = i;
    w.id = PoolString(source, e.idOffset, e.idLength);
    w.type = PoolString(source, e.typeOffset, e.typeLength);
    w.target = PoolString(source, e.targetOffset, e.targetLength);
    w.external = e.external != 0;
    w.status = 0;
    w.byId = false;
    w.part.clear();
    w.named = false;
    w.firstVisit = false;
    w.partOrder = kWalkPackage;
    w.size = 0;
    w.rangeStatus = 0;
    w.range = IOByteRange{};
    // Open by Id, unless an earlier entry has the same Id: that one answers
    // the Id, so this one is opened by its (already resolved) target.
    PKGFile* part = nullptr;
    bool firstOfId = i == 0 || !SameId(source, i - 1, i);
    if (w.external && !firstOfId) {
      w.status = 0xFFF4;  // what the Id would answer if it were this one's
    } else if (firstOfId) {
      w.byId = true;
      w.status = PKGOpenFileByRelId(&part, w.id.data(), source) & 0xFFFF;
    } else {
      absolute.assign(1, u'/');
      absolute += w.target;
      w.status = PKGOpenFileByTarget(&part, absolute.c_str(), package) & 0xFFFF;
    }
    PKGFile* keep = nullptr;
    if (part) {
      HIOFILE stream = PKGGetHIOFILE(part);
      char path[kIOMaxPath];  // the stream writes it with its NUL
      path[0] = 0;
      if ((stream->GetInfo(stream, kIOInfoMemberPath, path) & 0xFFFF) == 0) {
        path[kIOMaxPath - 1] = 0;
        w.part = path;
        w.named = true;
      } else {
        w.part = WalkUtf8(w.target);
      }
      if (sizes) {
        w.size = StreamSize(stream);
        if (firstOfId)
          w.rangeStatus = PKGGetFileRange(&w.range, w.id.data(), source) & 0xFFFF;
        else
          w.rangeStatus = (stream->GetInfo(stream, kIOInfoByteRange, &w.range) & 0xFFFF) ? 0xFFF5 : 0;
      }
      const auto reached = state->seen.Insert(w.part);
      w.partOrder = reached.order;
      if (reached.added) {
        w.firstVisit = true;
        if (w.named && *kept < kKeptMost && OpensAlike(w.part, w.target)) {
          keep = part;
          ++*kept;
        }
        state->queue.push_back({reached.name, keep, reached.order});
      }
    }
    int stop = visit(w, part);
    if (!stop && keep && !HasRelationships(keep)) {
      // Its walk would find nothing: it leaves the queue now, so that the
      // walk holds few handles at once (their blocks come back warm).
      state->queue.pop_back();
      --*kept;
      keep = nullptr;
    }
    if (part && part != keep) PKGCloseFile(part);
    if (stop) return static_cast<uint32_t>(stop);
  }
  return 0;
}

}  // namespace

namespace {

// Copies the leading units below 0x80 of s[0, n) as bytes to out, eight at
// a time while it can; answers how many there were.
size_t CopyAscii(const char16_t* s, size_t n, char* out) {
  size_t i = 0;
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; i + 8 <= n; i += 8) {
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(u, high), _mm_setzero_si128())) != 0xFFFF) break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(u, u));
  }
  for (; i < n && s[i] < 0x80; ++i) out[i] = static_cast<char>(s[i]);
  return i;
}

}  // namespace

std::string WalkUtf8(std::u16string_view s) {
  // Most names and types are ASCII: their units are copied in one pass.
  const size_t n = s.size();
  std::string o(n, '\0');
  size_t i = CopyAscii(s.data(), n, o.data());
  if (i == n) return o;
  o.resize(i);
  for (; i < n; ++i) {
    uint32_t c = s[i];
    if (c < 0x80) {
      o += static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      o += static_cast<char>(c);
    } else if (c < 0x800) {
      o += static_cast<char>(0xC0 | (c >> 6));
      o += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      o += static_cast<char>(0xE0 | (c >> 12));
      o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      o += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      o += static_cast<char>(0xF0 | (c >> 18));
      o += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      o += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return o;
}

std::u16string WalkUtf16(const std::string& s) {
  std::u16string o;
  WalkUtf16Append(s, &o);
  return o;
}

void WalkUtf16Append(std::string_view s, std::u16string* out) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  // ASCII bytes are copied in one pass, as in WalkUtf8.
  std::u16string& o = *out;
  const size_t base = o.size();
  o.resize(base + n);
  size_t i = 0;
  for (; i < n && b[i] < 0x80; ++i) o[base + i] = b[i];
  if (i == n) return;
  o.resize(base + i);
  while (i < n) {
    uint32_t c = b[i], need = 0;
    if (c >= 0xF0 && c <= 0xF4) { need = 3; c &= 0x07; }
    else if (c >= 0xE0) { need = 2; c &= 0x0F; }
    else if (c >= 0xC2 && c < 0xE0) { need = 1; c &= 0x1F; }
    bool ok = c < 0x80 || need > 0;
    if (b[i] >= 0x80 && need == 0) ok = false;
    for (uint32_t k = 1; ok && k <= need; ++k) {
      if (i + k >= n || (b[i + k] & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (b[i + k] & 0x3F);
    }
    if (!ok) {
      o += static_cast<char16_t>(b[i]);
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      o += static_cast<char16_t>(0xD800 + (c >> 10));
      o += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      o += static_cast<char16_t>(c);
    }
    i += need + 1;
  }
}

uint32_t WalkReadAll(HIOFILE stream, std::string* bytes) {
  bytes->clear();
  uint32_t s = stream->Seek(stream, kIOSeekStart, 0) & 0xFFFF;
  if (s) return s;
  char buf[65536];
  for (;;) {
    uint32_t got = 0;
    s = stream->Read(stream, buf, sizeof buf, &got) & 0xFFFF;
    if (s) return s;
    bytes->append(buf, got);
    if (got < sizeof buf) return 0;
  }
}

uint32_t WalkPackage(PKGFile* package, const WalkVisitor& visit, bool sizes) {
  WalkState state;
  std::deque<Queued>& queue = state.queue;
  std::u16string absolute;
  uint32_t s = WalkSource(package, package, "", kWalkPackage, &state, visit, sizes);
  while (!s && !queue.empty()) {
    const Queued q = queue.front();
    queue.pop_front();
    PKGFile* part = q.part;
    if (part) {
      --state.kept;
    } else {
      absolute.assign(1, u'/');
      WalkUtf16Append(q.name, &absolute);
      if ((PKGOpenFileByTarget(&part, absolute.c_str(), package) & 0xFFFF) != 0) continue;
    }
    s = WalkSource(package, part, q.name, q.order, &state, visit, sizes);
    PKGCloseFile(part);
  }
  for (const Queued& q : queue)
    if (q.part) PKGCloseFile(q.part);
  return s;
}
