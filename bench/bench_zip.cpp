// Reading every member of a ~100 MB package through the ZIP view, against
// zlib inflating the same members straight from the same bytes. The package
// is generated here: deflated XML-like parts and stored media, as office
// packages hold them. Both sides read from memory in 64 KB chunks; the best
// of several rounds of each is compared.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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
};

std::string XmlPart(size_t n, std::mt19937& rng) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet>";
  char buf[160];
  while (s.size() < n) {
    int len = std::snprintf(buf, sizeof buf, "<row r=\"%u\"><c r=\"A%u\" t=\"n\"><v>%u.%u</v></c><c s=\"%u\"><v>%u</v></c></row>",
                            rng() % 100000, rng() % 100000, rng() % 1000000, rng() % 1000, rng() % 40, rng());
    s.append(buf, (size_t)len);
  }
  s.resize(n);
  return s;
}

// Writes the package without keeping every part's text around.
Bytes BuildPackage(std::vector<Part>* parts) {
  std::mt19937 rng(2026);
  Bytes z;
  struct Cd {
    Part p;
    uint32_t crc;
    uint64_t local;
  };
  std::vector<Cd> cds;
  auto add = [&](const std::string& name, const std::string& data, int method) {
    Bytes payload = method == 8 ? ziptest::RawDeflate(data.data(), data.size(), 1) : Bytes(data.begin(), data.end());
    uint32_t crc = (uint32_t)crc32(0, (const Bytef*)data.data(), (uInt)data.size());
    Cd c{{name, 0, payload.size(), data.size(), method}, crc, z.size()};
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
    c.p.data = z.size();
    z.insert(z.end(), payload.begin(), payload.end());
    cds.push_back(c);
  };
  for (int i = 0; i < 160; ++i) add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", XmlPart(1'500'000, rng), 8);
  for (int i = 0; i < 30; ++i) {
    std::string media(1'000'000, '\0');
    for (char& ch : media) ch = (char)rng();
    add("xl/media/image" + std::to_string(i + 1) + ".png", media, 0);
  }
  uint64_t cdOffset = z.size();
  for (const Cd& c : cds) {
    Writer::Put32(z, 0x02014b50);
    Writer::Put16(z, 20);
    Writer::Put16(z, 20);
    Writer::Put16(z, 0);
    Writer::Put16(z, (uint16_t)c.p.method);
    Writer::Put32(z, 0);
    Writer::Put32(z, c.crc);
    Writer::Put32(z, (uint32_t)c.p.csize);
    Writer::Put32(z, (uint32_t)c.p.usize);
    Writer::Put16(z, (uint16_t)c.p.name.size());
    Writer::Put16(z, 0);
    Writer::Put16(z, 0);
    Writer::Put16(z, 0);
    Writer::Put16(z, 0);
    Writer::Put32(z, 0);
    Writer::Put32(z, (uint32_t)c.local);
    z.insert(z.end(), c.p.name.begin(), c.p.name.end());
    parts->push_back(c.p);
  }
  uint64_t cdSize = z.size() - cdOffset;
  Writer::Put32(z, 0x06054b50);
  Writer::Put32(z, 0);
  Writer::Put16(z, (uint16_t)cds.size());
  Writer::Put16(z, (uint16_t)cds.size());
  Writer::Put32(z, (uint32_t)cdSize);
  Writer::Put32(z, (uint32_t)cdOffset);
  Writer::Put16(z, 0);
  return z;
}

// zlib straight over the package bytes. Returns the bytes produced.
uint64_t ReadWithZlib(const Bytes& pkg, const std::vector<Part>& parts, uint8_t* out) {
  uint64_t total = 0;
  for (const Part& p : parts) {
    if (p.method == 0) {
      for (uint64_t at = 0; at < p.usize; at += kChunk) {
        uint64_t n = std::min<uint64_t>(kChunk, p.usize - at);
        std::memcpy(out, pkg.data() + p.data + at, n);
        total += n;
      }
      continue;
    }
    z_stream zs{};
    inflateInit2(&zs, -MAX_WBITS);
    zs.next_in = const_cast<uint8_t*>(pkg.data() + p.data);
    zs.avail_in = (uInt)p.csize;
    int r = Z_OK;
    while (r == Z_OK) {
      zs.next_out = out;
      zs.avail_out = kChunk;
      r = inflate(&zs, Z_NO_FLUSH);
      total += kChunk - zs.avail_out;
    }
    inflateEnd(&zs);
  }
  return total;
}

// The ZIP view: every member opened by name and read to its end.
uint64_t ReadWithView(const Bytes& pkg, const std::vector<Part>& parts, uint8_t* out) {
  HIOFILE src = nullptr, view = nullptr;
  if (IOOpenMemory(&src, pkg.data(), pkg.size(), 0)) return 0;
  view = src;
  if (src->Open(src, &view, kIOTypeZipView, nullptr, 0)) return 0;
  uint64_t total = 0;
  for (const Part& p : parts) {
    IOSPECZIPNODEtag spec;
    std::memset(&spec, 0, sizeof spec);
    spec.archive = view;
    std::strcpy(spec.path, p.name.c_str());
    spec.index = -1;
    HIOFILE m = nullptr;
    if (view->Open(view, &m, kIOTypeZipMember, &spec, 0)) return 0;
    for (;;) {
      uint32_t got = 0;
      if (m->Read(m, out, kChunk, &got)) return 0;
      total += got;
      if (got < kChunk) break;
    }
    m->Close(m);
  }
  view->Close(view);
  src->Close(src);
  return total;
}

template <class F>
double BestSeconds(int rounds, F&& f) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    best = std::min(best, s);
  }
  return best;
}

}  // namespace

int main() {
  std::vector<Part> parts;
  Bytes pkg = BuildPackage(&parts);
  uint64_t expect = 0;
  for (const Part& p : parts) expect += p.usize;
  std::printf("package: %zu bytes, %zu members, %llu bytes uncompressed\n", pkg.size(), parts.size(),
              (unsigned long long)expect);
  std::vector<uint8_t> out(kChunk);
  uint64_t a = 0, b = 0;
  double zlibTime = 0, ourTime = 0;
  // Interleaved rounds, so that both sides meet the same machine load.
  zlibTime = ourTime = 1e30;
  for (int round = 0; round < 5; ++round) {
    zlibTime = std::min(zlibTime, BestSeconds(1, [&] { a = ReadWithZlib(pkg, parts, out.data()); }));
    ourTime = std::min(ourTime, BestSeconds(1, [&] { b = ReadWithView(pkg, parts, out.data()); }));
  }
  if (a != expect || b != expect) {
    std::printf("byte counts differ: zlib %llu, view %llu, expected %llu\n", (unsigned long long)a,
                (unsigned long long)b, (unsigned long long)expect);
    return 1;
  }
  std::printf("zlib %.3f s, ZIP view %.3f s (%.0f MB/s)\n", zlibTime, ourTime, expect / ourTime / 1e6);
  zavbench::Report("zip_read_ratio", zlibTime / ourTime, ">=", 0.9);
  return zavbench::Failures() ? 1 : 0;
}
