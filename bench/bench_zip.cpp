// Reading the members of a generated package through the ZIP view, against
// zlib inflating the same members straight from the same bytes in the same
// run. The package holds deflated XML-like parts, large (exported
// worksheets of 26 MB and compact ones of 1.5 MB) and small (a few KB, as
// relationships, slides and styles are), and stored media, as office
// packages hold them.
//
//   zip_read_ratio         large parts, each read whole in one read (as the
//                          XML reader reads a part) / zlib inflating each whole
//   zip_read_ratio_small   the same over the small parts
//   zip_stream_ratio       every member read in 64 KB chunks / zlib in 64 KB
//                          chunks
//
// Each side hashes what it delivered (CRC-32 of every member, outside the
// timed calls), and every round must give the CRC-32 of the bytes that were
// written: a reader that skipped work or delivered wrong bytes fails. The
// library's own CRC-32 check of each member is inside its time. The two
// sides read each member in turns, so that both meet the same machine load;
// each figure is the median of the rounds' ratios (0 when bytes differ).
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "io/zip_fixture.h"
#include "report.h"
#include "zavut_io.h"

namespace {

using ziptest::Bytes;
using ziptest::Writer;

constexpr uint32_t kChunk = 64 * 1024;

struct Part {
  std::string name;
  uint64_t data, csize, usize;
  int method;
  uint32_t crc;  // of the bytes written
};

// Compact rows of random values: the hard case for an inflater.
std::string XmlPart(size_t n, std::mt19937& rng) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet>";
  char buf[160];
  while (s.size() < n) {
    int len = std::snprintf(buf, sizeof buf, "<row r=\"%u\"><c r=\"A%u\" t=\"n\"><v>%u.%u</v></c><c s=\"%u\"><v>%u</v></c></row>",
                            (unsigned)(rng() % 100000), (unsigned)(rng() % 100000), (unsigned)(rng() % 1000000),
                            (unsigned)(rng() % 1000), (unsigned)(rng() % 40), (unsigned)rng());
    s.append(buf, (size_t)len);
  }
  s.resize(n);
  return s;
}

std::string Column(unsigned c) {
  std::string s;
  for (++c; c; c = (c - 1) / 26) s.insert(s.begin(), (char)('A' + (c - 1) % 26));
  return s;
}

// A worksheet as spreadsheet writers export large ones: indented rows of 30
// cells with their references, a third of the values random.
std::string SheetPart(size_t n, std::mt19937& rng) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\""
                  "http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n   <sheetData>";
  char buf[200];
  for (unsigned r = 1; s.size() < n; ++r) {
    s += "\n      <row r=\"" + std::to_string(r) + "\" spans=\"1:30\">";
    for (unsigned c = 0; c < 30; ++c) {
      unsigned v = c % 3 == 2 ? (unsigned)(rng() % 100000) : r * 30 + c;
      int len = std::snprintf(buf, sizeof buf, "\n         <c r=\"%s%u\" t=\"n\">\n            <v>%u</v>\n         </c>",
                              Column(c).c_str(), r, v);
      s.append(buf, (size_t)len);
    }
    s += "\n      </row>";
  }
  s.resize(n);
  return s;
}

// Writes the package without keeping every part's text around.
Bytes BuildPackage(std::vector<Part>* parts) {
  std::mt19937 rng(2026);
  Bytes z;
  std::vector<uint64_t> locals;
  auto add = [&](const std::string& name, const std::string& data, int method, int level) {
    Bytes payload = method == 8 ? ziptest::RawDeflate(data.data(), data.size(), level) : Bytes(data.begin(), data.end());
    uint32_t crc = (uint32_t)crc32(0, (const Bytef*)data.data(), (uInt)data.size());
    Part p{name, 0, payload.size(), data.size(), method, crc};
    locals.push_back(z.size());
    Writer::Put32(z, 0x04034b50);
    Writer::Put16(z, 20);
    Writer::Put16(z, 0);
    Writer::Put16(z, (uint16_t)method);
    Writer::Put32(z, 0);
    Writer::Put32(z, crc);
    Writer::Put32(z, (uint32_t)payload.size());
    Writer::Put32(z, (uint32_t)data.size());
    Writer::Put16(z, (uint16_t)name.size());
    Writer::Put16(z, 0);
    z.insert(z.end(), name.begin(), name.end());
    p.data = z.size();
    z.insert(z.end(), payload.begin(), payload.end());
    parts->push_back(p);
  };
  for (int i = 0; i < 4; ++i) add("xl/worksheets/big" + std::to_string(i + 1) + ".xml", SheetPart(26'000'000, rng), 8, 6);
  for (int i = 0; i < 60; ++i) add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", XmlPart(1'500'000, rng), 8, 1);
  for (int i = 0; i < 3000; ++i)
    add("ppt/slides/slide" + std::to_string(i + 1) + ".xml", XmlPart(500 + rng() % 20'000, rng), 8, 6);
  for (int i = 0; i < 30; ++i) {
    std::string media(1'000'000, '\0');
    for (char& ch : media) ch = (char)rng();
    add("xl/media/image" + std::to_string(i + 1) + ".png", media, 0, 0);
  }
  uint64_t cdOffset = z.size();
  for (size_t i = 0; i < parts->size(); ++i) {
    const Part& p = (*parts)[i];
    Writer::Put32(z, 0x02014b50);
    Writer::Put16(z, 20);
    Writer::Put16(z, 20);
    Writer::Put16(z, 0);
    Writer::Put16(z, (uint16_t)p.method);
    Writer::Put32(z, 0);
    Writer::Put32(z, p.crc);
    Writer::Put32(z, (uint32_t)p.csize);
    Writer::Put32(z, (uint32_t)p.usize);
    Writer::Put16(z, (uint16_t)p.name.size());
    Writer::Put16(z, 0);
    Writer::Put16(z, 0);
    Writer::Put16(z, 0);
    Writer::Put16(z, 0);
    Writer::Put32(z, 0);
    Writer::Put32(z, (uint32_t)locals[i]);
    z.insert(z.end(), p.name.begin(), p.name.end());
  }
  uint64_t cdSize = z.size() - cdOffset;
  Writer::Put32(z, 0x06054b50);
  Writer::Put32(z, 0);
  Writer::Put16(z, (uint16_t)parts->size());
  Writer::Put16(z, (uint16_t)parts->size());
  Writer::Put32(z, (uint32_t)cdSize);
  Writer::Put32(z, (uint32_t)cdOffset);
  Writer::Put16(z, 0);
  return z;
}

// Adds up the time spent in a reader's calls only: each reader hashes what
// it was given outside the timed spans, so that the check does not dilute
// the ratio.
class Stopwatch {
 public:
  void Start() { t0_ = std::chrono::steady_clock::now(); }
  void Stop() { total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count(); }
  double total() const { return total_; }

 private:
  std::chrono::steady_clock::time_point t0_;
  double total_ = 0;
};

// One side of a comparison: reads one member into out, gives the CRC-32 of
// what it delivered and the seconds spent in its calls.
using Reader = std::function<double(const Part& p, uint8_t* out, uint32_t* crc)>;

// zlib straight over the package bytes, the member whole into out.
double ZlibWhole(const Bytes& pkg, const Part& p, uint8_t* out, uint32_t* crc) {
  Stopwatch w;
  w.Start();
  z_stream zs{};
  inflateInit2(&zs, -MAX_WBITS);
  zs.next_in = const_cast<uint8_t*>(pkg.data() + p.data);
  zs.avail_in = (uInt)p.csize;
  zs.next_out = out;
  zs.avail_out = (uInt)p.usize;
  inflate(&zs, Z_FINISH);
  uint64_t n = zs.total_out;
  inflateEnd(&zs);
  w.Stop();
  *crc = libdeflate_crc32(0, out, n);
  return w.total();
}

// zlib in 64 KB chunks; a stored member copied in 64 KB chunks.
double ZlibChunks(const Bytes& pkg, const Part& p, uint8_t* out, uint32_t* crc) {
  Stopwatch w;
  *crc = 0;
  if (p.method == 0) {
    for (uint64_t at = 0; at < p.usize; at += kChunk) {
      uint64_t n = std::min<uint64_t>(kChunk, p.usize - at);
      w.Start();
      std::memcpy(out, pkg.data() + p.data + at, n);
      w.Stop();
      *crc = libdeflate_crc32(*crc, out, n);
    }
    return w.total();
  }
  w.Start();
  z_stream zs{};
  inflateInit2(&zs, -MAX_WBITS);
  zs.next_in = const_cast<uint8_t*>(pkg.data() + p.data);
  zs.avail_in = (uInt)p.csize;
  w.Stop();
  for (int r = Z_OK; r == Z_OK;) {
    w.Start();
    zs.next_out = out;
    zs.avail_out = kChunk;
    r = inflate(&zs, Z_NO_FLUSH);
    w.Stop();
    *crc = libdeflate_crc32(*crc, out, kChunk - zs.avail_out);
  }
  w.Start();
  inflateEnd(&zs);
  w.Stop();
  return w.total();
}

// The ZIP view: the member opened by name and read to its end, whole in one
// read (chunk 0) or in chunks. A failing status gives a CRC of 0.
double ViewRead(HIOFILE view, uint32_t chunk, const Part& p, uint8_t* out, uint32_t* crc) {
  IOSPECZIPNODEtag spec;
  std::memset(&spec, 0, sizeof spec);
  spec.archive = view;
  std::strcpy(spec.path, p.name.c_str());
  spec.index = -1;
  Stopwatch w;
  HIOFILE m = nullptr;
  *crc = 0;
  w.Start();
  uint32_t st = view->Open(view, &m, kIOTypeZipMember, &spec, 0);
  w.Stop();
  if (st) return w.total();
  uint32_t step = chunk ? chunk : (uint32_t)p.usize;
  uint32_t sum = 0;
  for (uint64_t total = 0;;) {
    uint32_t got = 0;
    w.Start();
    st = m->Read(m, out, step, &got);
    w.Stop();
    sum = libdeflate_crc32(sum, out, got);
    total += got;
    if (st || got < step || total == p.usize) break;
  }
  w.Start();
  m->Close(m);
  w.Stop();
  if (!st) *crc = sum;
  return w.total();
}

// Rounds over parts in which the two readers take each member in turns (the
// one to go first alternating, so that neither finds the input warm more
// often); each round gives the ratio of the two sides' times, and the median
// round is the figure. False when either side delivered other bytes than
// were written.
bool Compare(const char* what, int rounds, const std::vector<const Part*>& parts, uint8_t* out,
             const Reader& zlibSide, const Reader& viewSide, double* ratio) {
  uint64_t bytes = 0;
  for (const Part* p : parts) bytes += p->usize;
  std::vector<double> ratios;
  double bestZlib = 1e30, bestView = 1e30;
  bool ok = true;
  for (int round = 0; round < rounds; ++round) {
    double z = 0, v = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      const Part& p = *parts[i];
      uint32_t a = 0, b = 0;
      if ((i + round) % 2) {
        z += zlibSide(p, out, &a);
        v += viewSide(p, out, &b);
      } else {
        v += viewSide(p, out, &b);
        z += zlibSide(p, out, &a);
      }
      ok = ok && a == p.crc && b == p.crc;
    }
    ratios.push_back(z / v);
    bestZlib = std::min(bestZlib, z);
    bestView = std::min(bestView, v);
  }
  std::sort(ratios.begin(), ratios.end());
  *ratio = ok ? ratios[ratios.size() / 2] : 0;  // wrong bytes fail the figure
  std::printf("%s: %zu members, %llu bytes: best round zlib %.3f s, ZIP view %.3f s (%.0f MB/s)%s\n", what,
              parts.size(), (unsigned long long)bytes, bestZlib, bestView, bytes / bestView / 1e6,
              ok ? "" : "; CONTENTS DIFFER from the bytes written");
  return ok;
}

}  // namespace

int main() {
  std::vector<Part> parts;
  Bytes pkg = BuildPackage(&parts);
  std::vector<const Part*> large, small, all;
  uint64_t biggest = 0;
  for (const Part& p : parts) {
    all.push_back(&p);
    if (p.method == 8) (p.usize >= 1'000'000 ? large : small).push_back(&p);
    biggest = std::max(biggest, p.usize);
  }
  std::printf("package: %zu bytes, %zu members\n", pkg.size(), parts.size());
  std::vector<uint8_t> out(biggest);
  HIOFILE src = nullptr, view = nullptr;
  if (IOOpenMemory(&src, pkg.data(), pkg.size(), 0)) return 1;
  view = src;
  if (src->Open(src, &view, kIOTypeZipView, nullptr, 0)) return 1;

  using namespace std::placeholders;
  Reader zlibWhole = std::bind(ZlibWhole, std::cref(pkg), _1, _2, _3);
  Reader zlibChunks = std::bind(ZlibChunks, std::cref(pkg), _1, _2, _3);
  Reader viewWhole = std::bind(ViewRead, view, 0, _1, _2, _3);
  Reader viewChunks = std::bind(ViewRead, view, kChunk, _1, _2, _3);
  double ratio = 0;
  bool ok = Compare("large parts, whole", 9, large, out.data(), zlibWhole, viewWhole, &ratio);
  zavbench::Report("zip_read_ratio", ratio, ">=", 2.0);
  ok = Compare("small parts, whole", 9, small, out.data(), zlibWhole, viewWhole, &ratio) && ok;
  zavbench::Report("zip_read_ratio_small", ratio, ">=", 0.95);
  ok = Compare("every member, 64 KB chunks", 7, all, out.data(), zlibChunks, viewChunks, &ratio) && ok;
  zavbench::Report("zip_stream_ratio", ratio, ">=", 0.9);

  view->Close(view);
  src->Close(src);
  return zavbench::Failures() || !ok ? 1 : 0;
}
