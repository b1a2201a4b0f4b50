// bench_document.cpp: the library's whole road over real documents against
// the floor of the same run.
//
// The road is what zavdump does for a document's trace, with a null host:
// PKGInit over the package in memory, the document properties
// (MSOXPutDocPropsImp) and every drawing part (DumpDrawings), every host
// position answering as a host would and doing nothing else. The floor
// inflates (zlib) and lexes (the XML reader, every tag, attribute and run of
// text) exactly the members the road reads, once each; which members those
// are is found by a first, untimed run of the road in which every XML reader
// it starts names its member (the benchmark is linked with UTXMLInit
// wrapped, so the library's own calls are seen too). The floor inflates
// with libdeflate, as the library does for a member read whole (zlib, three
// times slower on large parts, would give the road an easier floor); the
// zlib floor is printed beside it.
//
// Documents: the largest presentation, spreadsheet and word-processing
// document of the shared corpus (skipped when it is absent) and a generated
// deck of 1,000 slides of 20 shapes each. Figures: road time / floor time
// (the median of the rounds, at least seven and at least a quarter of a
// second of them; target <= 1.5 each), and the road's cost per
// shape of generated decks of 100 and 10,000 slides, whose ratio shows that
// the cost is linear (target <= 1.5).
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/deck_build.h"
#include "docprops.h"
#include "drawings.h"
#include "host.h"
#include "null_host.h"
#include "pkg.h"
#include "recording_host.h"
#include "report.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ---- the road ----

// The members the road starts an XML reader on, with how often, logged
// during the discovery run.
struct XmlLog {
  bool on = false;
  std::map<std::string, int> members;
} g_log;

}  // namespace

extern "C" uint32_t __real_UTXMLInit(UTXMLREADER* reader, HIOFILE stream);
extern "C" uint32_t __wrap_UTXMLInit(UTXMLREADER* reader, HIOFILE stream) {
  if (g_log.on && stream) {
    char path[kIOMaxPath] = {};
    if (stream->GetInfo(stream, kIOInfoMemberPath, path) == 0) ++g_log.members[path];
  }
  return __real_UTXMLInit(reader, stream);
}

namespace {

// One run of the road over a package in memory: 0, or -1 when the package
// cannot be opened.
int Road(const std::string& bytes) {
  HIOFILE mem = nullptr;
  if (IOOpenMemory(&mem, bytes.data(), bytes.size(), 0) != 0) return -1;
  PKGFile* package = nullptr;
  int result = -1;
  if ((PKGInit(mem, &package) & 0xFFFF) == 0) {
    zavbench::NullHost host;
    MSOXPutDocPropsImp(package, nullptr, nullptr, host.get().table(), host.get().context1(),
                       host.get().context2());
    DumpDrawings(package, host.get());
    result = 0;
    PKGDeinit(package);
  }
  mem->Close(mem);
  return result;
}

// ---- the floor ----

uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t Le32(const std::string& b, size_t at) { return Le16(b, at) | static_cast<uint32_t>(Le16(b, at + 2)) << 16; }

struct Member {
  std::string name;
  uint16_t method = 0;
  uint64_t header = 0, data = 0, compressed = 0, size = 0;
};

// The members of a (non-ZIP64) archive from its central directory.
std::vector<Member> Members(const std::string& b) {
  std::vector<Member> out;
  if (b.size() < 22) return out;
  size_t eocd = b.size() - 22;
  while (eocd > 0 && Le32(b, eocd) != 0x06054b50) --eocd;
  if (Le32(b, eocd) != 0x06054b50) return out;
  size_t at = Le32(b, eocd + 16);
  const uint16_t entries = Le16(b, eocd + 10);
  for (uint16_t i = 0; i < entries && at + 46 <= b.size() && Le32(b, at) == 0x02014b50; ++i) {
    Member m;
    m.method = Le16(b, at + 10);
    m.compressed = Le32(b, at + 20);
    m.size = Le32(b, at + 24);
    const uint16_t nameLen = Le16(b, at + 28), extra = Le16(b, at + 30), comment = Le16(b, at + 32);
    m.header = Le32(b, at + 42);
    m.name = b.substr(at + 46, nameLen);
    if (m.header + 30 <= b.size())
      m.data = m.header + 30 + Le16(b, m.header + 26) + Le16(b, m.header + 28);
    out.push_back(m);
    at += 46 + nameLen + extra + comment;
  }
  return out;
}

// The members of the archive that the road lexed.
std::vector<Member> MembersLexed(const std::string& bytes, const std::map<std::string, int>& lexed) {
  std::vector<Member> read;
  for (const Member& m : Members(bytes))
    if (lexed.count(m.name)) read.push_back(m);
  return read;
}

// Finds the members in the central directory, inflates each whole (with
// libdeflate, or zlib when withZlib), then lexes it; a checksum of what was
// seen so the work is kept.
uint64_t Floor(const std::string& bytes, const std::map<std::string, int>& lexed, bool withZlib) {
  const std::vector<Member> members = MembersLexed(bytes, lexed);
  uint64_t seen = 0;
  std::string plain;
  std::vector<char16_t> text(4096);
  libdeflate_decompressor* inflater = withZlib ? nullptr : libdeflate_alloc_decompressor();
  for (const Member& m : members) {
    if (m.data + m.compressed > bytes.size()) continue;
    if (m.method == 0) {
      plain.assign(bytes.data() + m.data, m.compressed);
    } else if (inflater) {
      plain.resize(m.size);
      size_t produced = 0;
      if (libdeflate_deflate_decompress(inflater, bytes.data() + m.data, m.compressed, plain.data(), m.size,
                                        &produced) != LIBDEFLATE_SUCCESS)
        produced = 0;
      plain.resize(produced);
    } else {
      plain.resize(m.size);
      z_stream z{};
      inflateInit2(&z, -15);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + m.data));
      z.avail_in = static_cast<uInt>(m.compressed);
      z.next_out = reinterpret_cast<Bytef*>(plain.data());
      z.avail_out = static_cast<uInt>(m.size);
      inflate(&z, Z_FINISH);
      plain.resize(z.total_out);
      inflateEnd(&z);
    }
    seen += plain.size();
    HIOFILE mem = nullptr;
    if (IOOpenMemory(&mem, plain.data(), plain.size(), 0) != 0) continue;
    UTXMLREADER rd{};
    if (UTXMLInit(&rd, mem) == 0) {
      for (;;) {
        O12TagRecord t;
        const char16_t* local = nullptr;
        const uint32_t s = UTXMLReadNextTag(&rd, &t, &local);
        if (s == kFutXmlText) {
          uint32_t n = 0;
          while (UTXMLReadContent(&rd, 0, text.data(), static_cast<uint32_t>(text.size()), &n) == 0 && n)
            seen += n;
        } else if (s == 0) {
          seen += t.flags;
          const char16_t *name, *value;
          uint32_t len;
          while (UTXMLGetNextAttribute(&rd, nullptr, &name, &value, nullptr, &len) == 0) seen += len;
        } else {
          break;
        }
      }
      UTXMLDeInit(&rd);
    }
    mem->Close(mem);
  }
  if (inflater) libdeflate_free_decompressor(inflater);
  return seen;
}

// ---- the figures ----

volatile uint64_t g_keep;  // the floor's checksums, so its work is kept

void CompareWithFloor(const std::string& label, const std::string& bytes) {
  g_log.members.clear();
  g_log.on = true;
  const int opened = Road(bytes);
  g_log.on = false;
  if (opened < 0) {
    std::printf("%s: not a readable package, skipped\n", label.c_str());
    return;
  }
  const std::vector<Member> read = MembersLexed(bytes, g_log.members);
  uint64_t plainBytes = 0;
  int readers = 0;
  for (const Member& m : read) plainBytes += m.size;
  for (const auto& [name, n] : g_log.members) readers += n;
  // Both floors must see the same bytes.
  if (Floor(bytes, g_log.members, false) != Floor(bytes, g_log.members, true))
    zavbench::Report("document_floor_inflaters_agree_" + label, 0, ">=", 1);
  // At least seven rounds, and as many more as fit in a quarter of a
  // second: a small document's road takes a tenth of a millisecond, and the
  // median of seven such rounds moves with every interrupt.
  constexpr int kMinRounds = 7, kMaxRounds = 2001;
  constexpr double kMinSeconds = 0.25;
  std::vector<double> road, floor, zlibFloor;
  const double start = Now();
  for (int i = 0; i < kMaxRounds && (i < kMinRounds || Now() - start < kMinSeconds); ++i) {
    const double t0 = Now();
    Road(bytes);
    const double t1 = Now();
    g_keep = g_keep + Floor(bytes, g_log.members, false);
    const double t2 = Now();
    g_keep = g_keep + Floor(bytes, g_log.members, true);
    const double t3 = Now();
    road.push_back(t1 - t0);
    floor.push_back(t2 - t1);
    zlibFloor.push_back(t3 - t2);
  }
  const double r = Median(road), f = Median(floor), z = Median(zlibFloor);
  std::printf("%s: %zu members lexed (%.2f MB; %d XML readers started), road %.3f ms, floor %.3f ms "
              "(with zlib %.3f ms: %.2f), medians of %zu rounds\n",
              label.c_str(), read.size(), plainBytes / 1048576.0, readers, r * 1e3, f * 1e3, z * 1e3, r / z,
              road.size());
  zavbench::Report("document_road_vs_floor_" + label, r / f, "<=", 1.5);
}

// Seconds of one road over a generated deck.
double RoadSeconds(const std::string& deck) {
  const double t0 = Now();
  Road(deck);
  return Now() - t0;
}

// Seconds per shape of the road over generated decks of small and large
// slide counts (20 shapes a slide), as medians of their roads. The rounds
// take the two decks in turn, each large road beside a few small ones, so
// that a busy or quiet stretch of the machine lifts or lowers both.
void PerShape(int smallSlides, int largeSlides, int rounds, int smallPerRound, double* small,
              double* large) {
  constexpr int kShapes = 20;
  const std::string smallDeck = zavtest::BuildDeck(smallSlides, kShapes);
  const std::string largeDeck = zavtest::BuildDeck(largeSlides, kShapes);
  std::vector<double> s, l;
  for (int i = 0; i < rounds; ++i) {
    l.push_back(RoadSeconds(largeDeck));
    for (int k = 0; k < smallPerRound; ++k) s.push_back(RoadSeconds(smallDeck));
  }
  *small = Median(s) / (static_cast<double>(smallSlides) * kShapes);
  *large = Median(l) / (static_cast<double>(largeSlides) * kShapes);
}

// The largest unencrypted corpus document of each kind, by the manifest.
std::map<std::string, std::string> LargestOfTheCorpus() {
  std::map<std::string, std::string> best;
  std::map<std::string, long long> bestSize;
  const std::string dir = std::string(ZAV_SHARED_DIR) + "/corpus/";
  std::ifstream in(dir + "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string col; std::getline(ss, col, '\t');) f.push_back(col);
    if (f.size() < 2 || (f.size() > 7 && !f[7].empty())) continue;
    if (f.size() > 5 && f[5].find("encrypted") != std::string::npos) continue;
    const size_t dot = f[0].rfind('.');
    if (dot == std::string::npos) continue;
    const std::string ext = f[0].substr(dot + 1);
    if (ext != "pptx" && ext != "xlsx" && ext != "docx") continue;
    const long long size = std::atoll(f[1].c_str());
    if (size > bestSize[ext]) {
      bestSize[ext] = size;
      best[ext] = dir + f[0];
    }
  }
  return best;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main() {
  const auto corpus = LargestOfTheCorpus();
  if (corpus.empty()) std::printf("no shared corpus: the real documents are skipped\n");
  for (const auto& [kind, path] : corpus) {
    const std::string bytes = ReadFile(path);
    std::printf("%s: %s (%zu bytes)\n", kind.c_str(), path.c_str(), bytes.size());
    CompareWithFloor(kind, bytes);
  }
  CompareWithFloor("deck_1000x20", zavtest::BuildDeck(1000, 20));

  double small = 0, large = 0;
  PerShape(100, 10000, 3, 3, &small, &large);
  std::printf("road per shape: %.2f us at 100 slides, %.2f us at 10,000 slides (20 shapes each)\n",
              small * 1e6, large * 1e6);
  zavbench::Report("document_per_shape_10000_vs_100_slides", large / small, "<=", 1.5);
  return zavbench::Failures() ? 1 : 0;
}
