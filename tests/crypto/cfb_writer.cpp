// A minimal compound-file writer: header, FAT, mini FAT, mini stream and a
// directory whose streams hang off the root as a chain of right siblings in
// the format's name order.
#include "cfb_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace cryptofix {
namespace {

// Lays out a compound file in one pass over sector numbers and then fills it in. Every chain of
// sectors is contiguous, so the plan only needs a first sector and a count for each, and the FAT
// and mini FAT are written from those pairs. Streams under 4096 bytes share the mini stream, which
// the root entry owns; larger ones get sectors of their own. The plan must be complete before the
// buffer is allocated, since every offset written afterwards depends on it.
constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kMini = 64, kCutoff = 4096;

void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// Rounds up: Ceil(65, 64) is 2. Ceil(0, b) is 0, so a structure without content takes no sectors.
uint64_t Ceil(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

// Name order of siblings: shorter first, then by upper-cased units.
bool NameLess(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    int x = toupper(static_cast<unsigned char>(a[i])), y = toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return false;
}

}  // namespace

Bytes BuildCompoundFile(const std::vector<NamedStream>& input, int sectorShift) {
  const uint32_t S = 1u << sectorShift;
  // Sorting pointers leaves the caller's vector and the stream bytes where they are. From here on,
  // index i means the position in name order, in start, miniStart and the directory alike.
  std::vector<const NamedStream*> streams;
  for (const auto& s : input) streams.push_back(&s);
  std::sort(streams.begin(), streams.end(),
            [](const NamedStream* a, const NamedStream* b) { return NameLess(a->first, b->first); });

  // Sector plan: big streams, mini stream container, mini FAT, directory, FAT.
  std::vector<uint32_t> start(streams.size(), kEnd);
  uint32_t next = 0;
  std::vector<std::pair<uint32_t, uint32_t>> chains;  // first, count
  uint64_t miniBytes = 0;
  std::vector<uint32_t> miniStart(streams.size(), kEnd);
  std::vector<std::pair<uint32_t, uint32_t>> miniChains;
  uint32_t miniNext = 0;
  for (size_t i = 0; i < streams.size(); ++i) {
    uint64_t size = streams[i]->second.size();
    // An empty stream keeps kEnd as its start and takes part in no chain.
    if (size == 0) continue;
    if (size < kCutoff) {
      uint32_t n = static_cast<uint32_t>(Ceil(size, kMini));
      miniStart[i] = miniNext;
      miniChains.push_back({miniNext, n});
      miniNext += n;
    } else {
      uint32_t n = static_cast<uint32_t>(Ceil(size, S));
      start[i] = next;
      chains.push_back({next, n});
      next += n;
    }
  }
  // The container is sized in whole mini sectors: streams of 10 and 100 bytes take 1 and 2 of
  // them, which makes 192 bytes.
  miniBytes = uint64_t(miniNext) * kMini;
  uint32_t miniContainer = static_cast<uint32_t>(Ceil(miniBytes, S));
  uint32_t miniContainerStart = miniContainer ? next : kEnd;
  if (miniContainer) chains.push_back({next, miniContainer});
  next += miniContainer;
  uint32_t miniFat = static_cast<uint32_t>(Ceil(uint64_t(miniNext) * 4, S));
  uint32_t miniFatStart = miniFat ? next : kEnd;
  if (miniFat) chains.push_back({next, miniFat});
  next += miniFat;
  // One entry more than there are streams, for the root. At 128 bytes each, three streams and the
  // root just fill a 512-byte sector.
  uint32_t dirCount = static_cast<uint32_t>(Ceil(uint64_t(streams.size() + 1) * 128, S));
  uint32_t dirStart = next;
  chains.push_back({next, dirCount});
  next += dirCount;
  // The FAT also has to describe its own sectors, so it grows until its entries cover both. With
  // 512-byte sectors of 128 entries, 127 other sectors need one FAT sector, but 128 need two.
  uint32_t fat = 1;
  while (uint64_t(next + fat) > uint64_t(fat) * (S / 4)) ++fat;
  // The header lists the FAT sectors itself and has 109 places for them.
  if (fat > 109) throw std::runtime_error("compound file too large for a header-only DIFAT");
  uint32_t fatStart = next;
  uint32_t total = next + fat;

  // The header takes the first S bytes, so sector 0 starts at offset S. The zero fill supplies
  // every field that is not written below.
  Bytes out(uint64_t(total + 1) * S, 0);
  auto sector = [&](uint32_t id) { return uint64_t(id + 1) * S; };

  // Header.
  static const uint8_t kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  memcpy(out.data(), kSig, 8);
  Put16(out, 24, 0x3E);
  Put16(out, 26, sectorShift == 12 ? 4 : 3);
  Put16(out, 28, 0xFFFE);
  Put16(out, 30, static_cast<uint16_t>(sectorShift));
  Put16(out, 32, 6);
  Put32(out, 40, sectorShift == 12 ? dirCount : 0);
  Put32(out, 44, fat);
  Put32(out, 48, dirStart);
  Put32(out, 56, kCutoff);
  Put32(out, 60, miniFatStart);
  Put32(out, 64, miniFat);
  Put32(out, 68, kEnd);
  Put32(out, 72, 0);
  for (uint32_t i = 0; i < 109; ++i) Put32(out, 76 + 4 * i, i < fat ? fatStart + i : kFree);

  // FAT.
  std::vector<uint32_t> table(uint64_t(fat) * (S / 4), kFree);
  // Each sector's entry names the next one: first 5 and count 3 give 5 to 6, 6 to 7, and 7 the end
  // mark.
  for (auto [first, count] : chains)
    for (uint32_t k = 0; k < count; ++k) table[first + k] = k + 1 < count ? first + k + 1 : kEnd;
  for (uint32_t k = 0; k < fat; ++k) table[fatStart + k] = kFatSect;
  for (size_t i = 0; i < table.size(); ++i) Put32(out, sector(fatStart) + 4 * i, table[i]);

  // Mini FAT.
  std::vector<uint32_t> mini(uint64_t(miniFat) * (S / 4), kFree);
  for (auto [first, count] : miniChains)
    for (uint32_t k = 0; k < count; ++k) mini[first + k] = k + 1 < count ? first + k + 1 : kEnd;
  // Without small streams the table is empty, so the kEnd in miniFatStart is never turned into an
  // offset.
  for (size_t i = 0; i < mini.size(); ++i) Put32(out, sector(miniFatStart) + 4 * i, mini[i]);

  // Stream data.
  for (size_t i = 0; i < streams.size(); ++i) {
    const Bytes& data = streams[i]->second;
    if (data.empty()) continue;
    // A mini start counts 64-byte units inside the container, so 3 means byte 192 of it. Plain
    // addition works because the container's sectors are contiguous.
    uint64_t at = data.size() < kCutoff ? sector(miniContainerStart) + uint64_t(miniStart[i]) * kMini
                                        : sector(start[i]);
    memcpy(out.data() + at, data.data(), data.size());
  }

  // Directory.
  auto entry = [&](uint32_t index, const std::string& name, uint8_t type, uint32_t right,
                   uint32_t child, uint32_t first, uint64_t size) {
    uint64_t at = sector(dirStart) + uint64_t(index) * 128;
    for (size_t k = 0; k < name.size() && k < 31; ++k) Put16(out, at + 2 * k, static_cast<uint8_t>(name[k]));
    // The length is in bytes and includes the terminating zero unit: "Root Entry" gives 22.
    Put16(out, at + 64, static_cast<uint16_t>(2 * (name.size() + 1)));
    out[at + 66] = type;
    out[at + 67] = 1;  // black
    Put32(out, at + 68, kNoStream);
    Put32(out, at + 72, right);
    Put32(out, at + 76, child);
    Put32(out, at + 116, first);
    Put32(out, at + 120, static_cast<uint32_t>(size));
    Put32(out, at + 124, static_cast<uint32_t>(size >> 32));
  };
  // The root's start and size describe the mini stream, and its child is entry 1, the first stream
  // in name order.
  entry(0, "Root Entry", 5, kNoStream, streams.empty() ? kNoStream : 1, miniContainerStart,
        miniBytes);
  for (size_t i = 0; i < streams.size(); ++i) {
    uint64_t size = streams[i]->second.size();
    uint32_t first = size == 0 ? kEnd : size < kCutoff ? miniStart[i] : start[i];
    // Entry i + 1 points right to entry i + 2, and left links stay empty. A lookup that compares
    // names finds every stream only because the entries were sorted first.
    entry(static_cast<uint32_t>(i + 1), streams[i]->first, 2,
          i + 1 < streams.size() ? static_cast<uint32_t>(i + 2) : kNoStream, kNoStream, first, size);
  }
  // Entries that fill up the last sector need explicit empty links, since a zero there would refer
  // to entry 0, the root.
  for (uint64_t i = streams.size() + 1; i < uint64_t(dirCount) * (S / 128); ++i) {
    uint64_t at = sector(dirStart) + i * 128;
    Put32(out, at + 68, kNoStream);
    Put32(out, at + 72, kNoStream);
    Put32(out, at + 76, kNoStream);
  }
  return out;
}

}  // namespace cryptofix
