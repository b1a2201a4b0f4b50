// cfb_builder.h: writes small compound files in memory for the tests, and
// records where each structure went so that a test can break it on purpose.
#ifndef ZAV_TESTS_CFB_BUILDER_H
#define ZAV_TESTS_CFB_BUILDER_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cfbtest {

// Sector marks as the FAT and mini FAT store them. kEnd closes a chain and also serves as the
// start of anything that owns no sectors. kFatSect and kDifSect label the sectors that hold the
// tables themselves, which belong to no chain.
constexpr uint32_t kEnd = 0xFFFFFFFEu;
constexpr uint32_t kFree = 0xFFFFFFFFu;
constexpr uint32_t kFatSect = 0xFFFFFFFDu;
constexpr uint32_t kDifSect = 0xFFFFFFFCu;
// The same bits as kFree, but used for directory links: no sibling on that side, or no child.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// One storage or stream of the tree handed to Builder::Build. Build keeps pointers to these nodes
// while it runs, so the tree must stay unchanged until it returns; the Layout receives copies.
struct Node {
  std::u16string name;
  bool storage = false;
  std::string data;            // streams only
  std::vector<Node> children;  // storages only
};

inline Node Stream(std::u16string name, std::string data) {
  Node n;
  n.name = std::move(name);
  n.data = std::move(data);
  return n;
}
inline Node Storage(std::u16string name, std::vector<Node> children) {
  Node n;
  n.name = std::move(name);
  n.storage = true;
  n.children = std::move(children);
  return n;
}

struct Options {
  uint32_t sectorShift = 9;  // 9 (version 3) or 12 (version 4)
  bool shuffle = false;      // scatter the sectors of the streams and the mini stream
  bool unsortedTree = false; // sibling trees as a chain in reverse name order
  // Start of the number sequence behind shuffle; without shuffle it changes nothing.
  uint32_t seed = 1;
};

// Where things went.
struct Layout {
  uint32_t sectorSize = 512;
  // Sector numbers in the order the reader should meet them, so element k holds the k-th part of
  // that table or directory.
  std::vector<uint32_t> fatSectors, difatSectors, dirSectors, miniFatSectors;
  // The tables as Build wrote them, padded to whole sectors. Breaking the bytes leaves these
  // intact, so a test can still find the original chain.
  std::vector<uint32_t> fat, miniFat;
  struct Entry {
    std::u16string path;  // '/'-joined
    uint32_t index = 0;
    // When mini is set, start counts 64-byte mini sectors inside the mini stream, not sectors of
    // the file.
    bool storage = false, mini = false;
    // Stays kEnd for storages, empty streams and the root, whose real start is in rootStart.
    uint32_t start = kEnd;
    std::string data;
  };
  std::vector<Entry> entries;  // directory order, entry 0 the root
  uint32_t rootStart = kEnd;
  uint64_t rootSize = 0;

  // The header fills one whole sector, so sector s begins at (s + 1) sectors: with 512 bytes,
  // sector 3 is at 2048.
  uint64_t SectorOffset(uint32_t s) const { return ((uint64_t)s + 1) * sectorSize; }
  // Entries are 128 bytes, four to a 512-byte sector: index 6 is in dirSectors[1], 256 bytes in.
  // The index must lie within the directory's sectors.
  uint64_t EntryOffset(uint32_t index) const {
    uint32_t per = sectorSize / 128;
    return SectorOffset(dirSectors[index / per]) + (uint64_t)(index % per) * 128;
  }
  // Finds the place in the file of the FAT slot for a sector. With 512-byte sectors a FAT sector
  // has 128 slots, so sector 130 is slot 2 of fatSectors[1], 8 bytes in.
  uint64_t FatEntryOffset(uint32_t sector) const {
    uint32_t per = sectorSize / 4;
    return SectorOffset(fatSectors[sector / per]) + (uint64_t)(sector % per) * 4;
  }
  uint64_t MiniFatEntryOffset(uint32_t mini) const {
    uint32_t per = sectorSize / 4;
    return SectorOffset(miniFatSectors[mini / per]) + (uint64_t)(mini % per) * 4;
  }
  // Compares paths exactly, case included. The root has the empty path. The pointer leads into
  // entries and lasts only as long as that vector is unchanged.
  const Entry* Find(const std::u16string& path) const {
    for (const Entry& e : entries)
      if (e.path == path) return &e;
    return nullptr;
  }
};

// The Put functions write little-endian whatever the host is, and overwrite bytes in place: the
// vector must already reach past the last byte written.
inline void Put16(std::vector<uint8_t>& b, uint64_t at, uint16_t v) {
  b[at] = (uint8_t)v;
  b[at + 1] = (uint8_t)(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, uint64_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}
inline void Put64(std::vector<uint8_t>& b, uint64_t at, uint64_t v) {
  Put32(b, at, (uint32_t)v);
  Put32(b, at + 4, (uint32_t)(v >> 32));
}
// Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 as a plain int
// would run into the sign bit.
inline uint32_t Get32(const std::vector<uint8_t>& b, uint64_t at) {
  return (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

// Directory entry field offsets.
constexpr uint32_t kEntLeft = 68, kEntRight = 72, kEntChild = 76, kEntStart = 116, kEntSize = 120;
constexpr uint32_t kEntType = 66, kEntNameLen = 64;

// Folds ASCII letters only; other units compare by their own value.
inline char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? (char16_t)(c - 32) : c; }
// The directory's order: a shorter name comes first, and only equal lengths are compared unit by
// unit. "Small" therefore sorts before "EncryptionInfo", although S follows E.
inline bool NameLess(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return Upper(a[i]) < Upper(b[i]);
  return false;
}

class Builder {
 public:
  // The generator state lives in the Builder, so a second shuffled Build on the same object
  // scatters differently, while a new Builder with the same seed repeats the first result.
  explicit Builder(Options o = {}) : o_(o), rng_(o.seed) {}

  // Works in three passes: flatten the tree into directory entries, compute how many sectors each
  // region needs and number them, then write the bytes. The numbers must all be settled before
  // writing, because the header and tables refer to sectors anywhere in the file. Layout must not
  // be null; its old content is dropped.
  std::vector<uint8_t> Build(const std::vector<Node>& top, Layout* layout) {
    Layout& L = *layout;
    L = Layout{};
    const uint32_t ss = 1u << o_.sectorShift;
    L.sectorSize = ss;
    const uint32_t per = ss / 4;

    // Directory: flatten, root first.
    struct Flat {
      // Null for the root, which is why the loops over streams begin at 1.
      const Node* node;
      std::u16string path;
      uint32_t left = kNone, right = kNone, child = kNone;
    };
    std::vector<Flat> flat;
    flat.push_back({nullptr, u""});
    // A queue of storages still to expand, so entries are numbered level by level: A, Sub{Inner},
    // B become 1, 2, 3 and Inner becomes 4.
    std::vector<std::pair<size_t, const std::vector<Node>*>> work{{0, &top}};
    for (size_t w = 0; w < work.size(); ++w) {
      size_t parent = work[w].first;
      // Refers to the caller's vector, not to the queue element, so it stays valid when work grows
      // inside the loop.
      const std::vector<Node>& kids = *work[w].second;
      std::vector<uint32_t> ids;
      for (const Node& k : kids) {
        uint32_t id = (uint32_t)flat.size();
        std::u16string path = flat[parent].path.empty() ? k.name : flat[parent].path + u"/" + k.name;
        flat.push_back({&k, path});
        ids.push_back(id);
        if (k.storage) work.push_back({id, &k.children});
      }
      std::sort(ids.begin(), ids.end(),
                [&](uint32_t a, uint32_t b) { return NameLess(flat[a].node->name, flat[b].node->name); });
      if (o_.unsortedTree) {
        // A chain to the left in ascending order: a descent by name fails.
        for (size_t i = 0; i + 1 < ids.size(); ++i) flat[ids[i]].left = ids[i + 1];
        flat[parent].child = ids.empty() ? kNone : ids[0];
      } else {
        // Entry numbers keep the input order; only the links express the name order, so ids is
        // sorted and flat is not.
        flat[parent].child = Balance(flat, ids, 0, ids.size());
      }
    }
    // Sizes of each region in sectors.
    std::string mini;
    std::vector<uint32_t> miniStart(flat.size(), kEnd);
    std::vector<uint32_t> miniChainSlots;
    for (size_t i = 1; i < flat.size(); ++i) {
      const Node* n = flat[i].node;
      // Streams below 4096 bytes go to the mini stream, matching the cutoff written in the header.
      // Empty ones get no sectors at all.
      if (n->storage || n->data.empty() || n->data.size() >= 4096) continue;
      miniStart[i] = (uint32_t)(mini.size() / 64);
      mini += n->data;
      // Pads to a whole mini sector so the next stream starts on a boundary: 300 bytes grow to
      // 320, and the next stream starts at mini sector 5.
      mini.resize((mini.size() + 63) / 64 * 64, '\0');
    }
    uint32_t miniSectors = (uint32_t)(mini.size() / 64);
    uint32_t dirSectors = (uint32_t)((flat.size() * 128 + ss - 1) / ss);
    uint32_t miniFatSectors = (miniSectors + per - 1) / per;
    uint32_t miniStreamSectors = (uint32_t)((mini.size() + ss - 1) / ss);
    uint64_t dataSectors = 0;
    for (size_t i = 1; i < flat.size(); ++i) {
      const Node* n = flat[i].node;
      if (!n->storage && n->data.size() >= 4096) dataSectors += (n->data.size() + ss - 1) / ss;
    }
    // Everything except the FAT and DIFAT, whose sizes depend on each other and on this sum.
    uint64_t others = dirSectors + miniFatSectors + miniStreamSectors + dataSectors;
    uint32_t fatCount = 1, difatCount = 0;
    // The FAT must also cover its own sectors and the DIFAT's, so the count grows until it fits.
    // With 128 slots per sector, 127 other sectors fit one FAT sector, but 128 others need 129
    // slots and so a second.
    for (;;) {
      // The header lists 109 FAT sectors. Each DIFAT sector lists per - 1 more, its last slot
      // being the link: at 512 bytes, 110 FAT sectors need one DIFAT sector and 237 need two.
      difatCount = fatCount > 109 ? (fatCount - 109 + per - 2) / (per - 1) : 0;
      if ((uint64_t)fatCount * per >= others + fatCount + difatCount) break;
      ++fatCount;
    }
    uint32_t total = (uint32_t)(others + fatCount + difatCount);
    L.fat.assign((size_t)fatCount * per, kFree);

    uint32_t next = 0;
    // Hands out the next n sector numbers. The order of the calls below is the order of the
    // regions in the file.
    auto take = [&](uint32_t n) {
      std::vector<uint32_t> v;
      for (uint32_t i = 0; i < n; ++i) v.push_back(next++);
      return v;
    };
    L.fatSectors = take(fatCount);
    for (uint32_t s : L.fatSectors) L.fat[s] = kFatSect;
    L.difatSectors = take(difatCount);
    for (uint32_t s : L.difatSectors) L.fat[s] = kDifSect;
    L.dirSectors = take(dirSectors);
    Chain(L, L.dirSectors);
    L.miniFatSectors = take(miniFatSectors);
    Chain(L, L.miniFatSectors);
    // The mini stream and the streams share a pool that may be shuffled.
    std::vector<uint32_t> pool = take(miniStreamSectors + (uint32_t)dataSectors);
    // Only the order of the numbers changes. The chains built from them afterwards record where
    // each piece lies, so the file stays valid.
    if (o_.shuffle) Shuffle(pool);
    size_t poolAt = 0;
    // Cuts the next n numbers off the pool. The requests add up to its size because they use the
    // same roundings as the counts above.
    auto fromPool = [&](uint32_t n) {
      std::vector<uint32_t> v(pool.begin() + poolAt, pool.begin() + poolAt + n);
      poolAt += n;
      return v;
    };
    std::vector<uint32_t> miniStreamChain = fromPool(miniStreamSectors);
    Chain(L, miniStreamChain);
    std::vector<uint32_t> start(flat.size(), kEnd);
    std::vector<std::vector<uint32_t>> chains(flat.size());
    for (size_t i = 1; i < flat.size(); ++i) {
      const Node* n = flat[i].node;
      if (n->storage || n->data.size() < 4096) continue;
      chains[i] = fromPool((uint32_t)((n->data.size() + ss - 1) / ss));
      Chain(L, chains[i]);
      start[i] = chains[i][0];
    }
    // Mini FAT: each mini stream's mini sectors are consecutive.
    L.miniFat.assign((size_t)miniFatSectors * per, kFree);
    for (size_t i = 1; i < flat.size(); ++i) {
      if (miniStart[i] == kEnd) continue;
      uint32_t count = (uint32_t)((flat[i].node->data.size() + 63) / 64);
      // Three mini sectors starting at 5 give slot 5 the value 6, slot 6 the value 7 and slot 7
      // the end mark.
      for (uint32_t k = 0; k < count; ++k) L.miniFat[miniStart[i] + k] = k + 1 < count ? miniStart[i] + k + 1 : kEnd;
      start[i] = miniStart[i];
    }

    // One sector more than total, for the header. Zero filling supplies the padding and the fields
    // not written below.
    std::vector<uint8_t> b(((size_t)total + 1) * ss, 0);
    // Header.
    static const uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    memcpy(b.data(), sig, 8);
    Put16(b, 24, 0x3E);
    Put16(b, 26, o_.sectorShift == 12 ? 4 : 3);
    Put16(b, 28, 0xFFFE);
    Put16(b, 30, (uint16_t)o_.sectorShift);
    Put16(b, 32, 6);
    // The number of directory sectors is recorded only in version 4; version 3 keeps zero here.
    Put32(b, 40, o_.sectorShift == 12 ? dirSectors : 0);
    Put32(b, 44, fatCount);
    Put32(b, 48, L.dirSectors[0]);
    Put32(b, 56, 4096);
    Put32(b, 60, miniFatSectors ? L.miniFatSectors[0] : kEnd);
    Put32(b, 64, miniFatSectors);
    Put32(b, 68, difatCount ? L.difatSectors[0] : kEnd);
    Put32(b, 72, difatCount);
    for (uint32_t i = 0; i < 109; ++i) Put32(b, 76 + 4 * i, i < fatCount ? L.fatSectors[i] : kFree);
    // DIFAT sectors.
    for (uint32_t d = 0; d < difatCount; ++d) {
      uint64_t at = L.SectorOffset(L.difatSectors[d]);
      for (uint32_t i = 0; i + 1 < per; ++i) {
        // Continues the list where the header or the previous DIFAT sector stopped: at 512 bytes
        // the second DIFAT sector begins with FAT sector 236.
        uint32_t f = 109 + d * (per - 1) + i;
        Put32(b, at + 4 * i, f < fatCount ? L.fatSectors[f] : kFree);
      }
      Put32(b, at + ss - 4, d + 1 < difatCount ? L.difatSectors[d + 1] : kEnd);
    }
    // FAT and mini FAT.
    for (size_t i = 0; i < L.fat.size(); ++i) Put32(b, L.FatEntryOffset((uint32_t)i), L.fat[i]);
    for (size_t i = 0; i < L.miniFat.size(); ++i) Put32(b, L.MiniFatEntryOffset((uint32_t)i), L.miniFat[i]);
    // Mini stream and stream data.
    for (size_t k = 0; k < miniStreamChain.size(); ++k) {
      // The last piece may be shorter than a sector; the rest of that sector stays zero.
      size_t n = std::min<size_t>(ss, mini.size() - k * ss);
      memcpy(&b[L.SectorOffset(miniStreamChain[k])], mini.data() + k * ss, n);
    }
    for (size_t i = 1; i < flat.size(); ++i) {
      const Node* n = flat[i].node;
      for (size_t k = 0; k < chains[i].size(); ++k) {
        size_t len = std::min<size_t>(ss, n->data.size() - k * ss);
        memcpy(&b[L.SectorOffset(chains[i][k])], n->data.data() + k * ss, len);
      }
    }
    // Directory entries (unused slots stay zero: type 0).
    L.rootStart = miniStreamSectors ? miniStreamChain[0] : kEnd;
    L.rootSize = mini.size();
    for (size_t i = 0; i < flat.size(); ++i) {
      uint64_t at = L.EntryOffset((uint32_t)i);
      std::u16string name = i == 0 ? u"Root Entry" : flat[i].node->name;
      for (size_t c = 0; c < name.size() && c < 31; ++c) Put16(b, at + 2 * c, name[c]);
      // The length is in bytes and counts the closing zero: "Root Entry" gives 22. Names are cut
      // at 31 units to leave room for that zero in the 64-byte field.
      Put16(b, at + kEntNameLen, (uint16_t)((std::min<size_t>(name.size(), 31) + 1) * 2));
      bool storage = i == 0 || flat[i].node->storage;
      b[at + kEntType] = i == 0 ? 5 : (storage ? 1 : 2);
      b[at + 67] = 1;  // black
      Put32(b, at + kEntLeft, flat[i].left);
      Put32(b, at + kEntRight, flat[i].right);
      Put32(b, at + kEntChild, flat[i].child);
      // The root's start and size describe the mini stream, which holds the data of all the small
      // streams.
      if (i == 0) {
        Put32(b, at + kEntStart, L.rootStart);
        Put64(b, at + kEntSize, L.rootSize);
      } else if (!storage) {
        Put32(b, at + kEntStart, flat[i].node->data.empty() ? kEnd : start[i]);
        Put64(b, at + kEntSize, flat[i].node->data.size());
      }
      Layout::Entry e;
      e.path = flat[i].path;
      e.index = (uint32_t)i;
      e.storage = storage;
      e.mini = miniStart[i] != kEnd;
      e.start = start[i];
      if (i && !storage) e.data = flat[i].node->data;
      L.entries.push_back(e);
    }
    // The links of unused slots must say "none", because a zero link would name entry 0, the root.
    for (size_t i = flat.size(); i < (size_t)dirSectors * ss / 128; ++i) {
      uint64_t at = L.EntryOffset((uint32_t)i);
      Put32(b, at + kEntLeft, kNone);
      Put32(b, at + kEntRight, kNone);
      Put32(b, at + kEntChild, kNone);
    }
    return b;
  }

 private:
  template <class F>
  static uint32_t Balance(F& flat, const std::vector<uint32_t>& ids, size_t lo, size_t hi) {
    // Takes the middle of the half-open range as the subtree's root and recurses on both sides,
    // which keeps the sorted order. Seven ids put the fourth on top; an empty range gives no link.
    if (lo >= hi) return kNone;
    size_t mid = (lo + hi) / 2;
    uint32_t id = ids[mid];
    flat[id].left = Balance(flat, ids, lo, mid);
    flat[id].right = Balance(flat, ids, mid + 1, hi);
    return id;
  }
  // Links the listed sectors in the order given and ends the last one. An empty list writes
  // nothing. L.fat must already have its full size.
  static void Chain(Layout& L, const std::vector<uint32_t>& c) {
    for (size_t i = 0; i < c.size(); ++i) L.fat[c[i]] = i + 1 < c.size() ? c[i + 1] : kEnd;
  }
  // Swaps each position, from the last down, with one at or before it. The sequence is fixed by
  // the seed, so a failing case can be repeated; the low bits are dropped because they repeat
  // soonest in this kind of generator.
  void Shuffle(std::vector<uint32_t>& v) {
    for (size_t i = v.size(); i > 1; --i) {
      rng_ = rng_ * 1103515245u + 12345u;
      std::swap(v[i - 1], v[(rng_ >> 8) % i]);
    }
  }

  Options o_;
  uint32_t rng_;
};

// Bytes that are easy to tell apart: a pattern seeded per stream.
inline std::string Pattern(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  // Unsigned arithmetic wraps, so the bytes depend on the seed alone and are the same on each
  // platform. A shorter pattern is the beginning of a longer one with the same seed.
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    s[i] = (char)(x >> 24);
  }
  return s;
}

}  // namespace cfbtest

#endif
