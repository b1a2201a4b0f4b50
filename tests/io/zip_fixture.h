// zip_fixture.h: a small ZIP writer for tests, benchmarks and fuzz seeds.
// It writes ordinary archives (stored or deflated members, data descriptors,
// ZIP64 records) and records where each structure lies so that a test can
// then damage exactly one field.
#ifndef ZAV_TESTS_IO_ZIP_FIXTURE_H
#define ZAV_TESTS_IO_ZIP_FIXTURE_H

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ziptest {

using Bytes = std::vector<uint8_t>;

// Returns a bare deflate stream: the negative window bits make zlib leave out its own header and
// trailer, which a ZIP member must not contain.
inline Bytes RawDeflate(const void* data, size_t size, int level = 6) {
  z_stream zs{};
  deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound depends on the level and window set by deflateInit2, so it comes after it. A
  // buffer of at least this size lets the single Z_FINISH call below take in the whole input.
  Bytes out(deflateBound(&zs, (uLong)size) + 16);
  zs.next_in = (Bytes::value_type*)data;
  zs.avail_in = (uInt)size;
  zs.next_out = out.data();
  zs.avail_out = (uInt)out.size();
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

struct Member {
  // Written unchanged into both headers; its size has to fit their 16-bit length field.
  std::string name;
  std::string data;
  int method = 8;           // 0 stored, 8 deflated, anything else written as is
  bool descriptor = false;  // sizes and CRC after the data (flag bit 3)
  bool zip64 = false;       // 64-bit sizes and offset in ZIP64 extra fields
};

// Offsets count from the first byte of the built archive, and the vectors run in the order of the
// Add calls, so one index names the same member in each.
struct Layout {
  std::vector<uint64_t> local;    // offset of each local header
  std::vector<uint64_t> data;     // offset of each member's data
  std::vector<uint64_t> csize;    // compressed size of each member
  std::vector<uint64_t> central;  // offset of each central-directory entry
  uint64_t cdOffset = 0, cdSize = 0;
  uint64_t end64 = 0, locator = 0;  // ZIP64 end record and locator (0: none)
  uint64_t end = 0;                 // end-of-central-directory record
};

// Collects members through Add and serialises them in Build. Build keeps the members, so the same
// writer can build again with other options.
class Writer {
 public:
  void Add(const Member& m) { members_.push_back(m); }
  void Add(const std::string& name, const std::string& data, int method = 8) {
    Member m;
    m.name = name;
    m.data = data;
    m.method = method;
    members_.push_back(m);
  }
  // Writes the archive; force64 adds the ZIP64 end records.
  Bytes Build(bool force64 = false, const std::string& comment = std::string()) {
    Bytes z;
    // Starts afresh, or a second Build would append its offsets behind those of the first.
    layout_ = Layout();
    // Kept for the second loop, since the directory repeats each CRC after the payloads are gone.
    std::vector<uint32_t> crcs;
    for (const Member& m : members_) {
      Bytes payload = m.method == 8 ? RawDeflate(m.data.data(), m.data.size())
                                    : Bytes(m.data.begin(), m.data.end());
      uint32_t crc = (uint32_t)crc32(0, (const Bytef*)m.data.data(), (uInt)m.data.size());
      crcs.push_back(crc);
      layout_.local.push_back(z.size());
      layout_.csize.push_back(payload.size());
      Put32(z, 0x04034b50);
      // Version needed to extract: 4.5 for ZIP64, otherwise 2.0.
      Put16(z, m.zip64 ? 45 : 20);
      // Bit 3 announces a data descriptor and bit 11 marks the name as UTF-8.
      Put16(z, (m.descriptor ? 8 : 0) | 0x800);
      Put16(z, (uint16_t)m.method);
      // Modification time and date, two bytes each, fixed at zero so that the clock does not
      // change the output.
      Put32(z, 0);
      Put32(z, m.descriptor ? 0 : crc);
      if (m.zip64) {
        // All ones sends the reader to the ZIP64 extra field. This branch goes before the
        // descriptor's zeros, so a member with both flags has its real sizes in the extra field
        // too.
        Put32(z, 0xFFFFFFFFu);
        Put32(z, 0xFFFFFFFFu);
      } else {
        Put32(z, m.descriptor ? 0 : (uint32_t)payload.size());
        Put32(z, m.descriptor ? 0 : (uint32_t)m.data.size());
      }
      Put16(z, (uint16_t)m.name.size());
      // Two 16-bit fields (id and length) and two 64-bit sizes: 4 + 16 = 20 bytes.
      Put16(z, m.zip64 ? 20 : 0);
      z.insert(z.end(), m.name.begin(), m.name.end());
      if (m.zip64) {
        Put16(z, 1);
        Put16(z, 16);
        // The extra field puts the uncompressed size first; the descriptor below puts the
        // compressed size first.
        Put64(z, m.data.size());
        Put64(z, payload.size());
      }
      layout_.data.push_back(z.size());
      z.insert(z.end(), payload.begin(), payload.end());
      if (m.descriptor) {
        Put32(z, 0x08074b50);
        Put32(z, crc);
        if (m.zip64) {
          Put64(z, payload.size());
          Put64(z, m.data.size());
        } else {
          Put32(z, (uint32_t)payload.size());
          Put32(z, (uint32_t)m.data.size());
        }
      }
    }
    layout_.cdOffset = z.size();
    for (size_t i = 0; i < members_.size(); ++i) {
      const Member& m = members_[i];
      layout_.central.push_back(z.size());
      Put32(z, 0x02014b50);
      Put16(z, 0x031E);
      Put16(z, m.zip64 ? 45 : 20);
      Put16(z, (m.descriptor ? 8 : 0) | 0x800);
      Put16(z, (uint16_t)m.method);
      Put32(z, 0);
      // The directory holds the real CRC and sizes even when the local header left them zero for a
      // descriptor.
      Put32(z, crcs[i]);
      Put32(z, m.zip64 ? 0xFFFFFFFFu : (uint32_t)layout_.csize[i]);
      Put32(z, m.zip64 ? 0xFFFFFFFFu : (uint32_t)m.data.size());
      Put16(z, (uint16_t)m.name.size());
      // Here the local header offset joins the two sizes: 4 + 24 = 28 bytes.
      Put16(z, m.zip64 ? 28 : 0);
      Put16(z, 0);
      Put16(z, 0);
      Put16(z, 0);
      Put32(z, 0);
      Put32(z, m.zip64 ? 0xFFFFFFFFu : (uint32_t)layout_.local[i]);
      z.insert(z.end(), m.name.begin(), m.name.end());
      if (m.zip64) {
        Put16(z, 1);
        Put16(z, 24);
        Put64(z, m.data.size());
        Put64(z, layout_.csize[i]);
        Put64(z, layout_.local[i]);
      }
    }
    layout_.cdSize = z.size() - layout_.cdOffset;
    uint64_t n = members_.size();
    // A 16-bit count of 0xFFFF is itself the ZIP64 marker, so 65,535 members already need the
    // 64-bit records.
    bool z64 = force64 || n >= 0xFFFF;
    if (z64) {
      layout_.end64 = z.size();
      Put32(z, 0x06064b50);
      // Counts the bytes after this field: the record's 56 less 12 for signature and size.
      Put64(z, 44);
      Put16(z, 45);
      Put16(z, 45);
      Put32(z, 0);
      Put32(z, 0);
      Put64(z, n);
      Put64(z, n);
      Put64(z, layout_.cdSize);
      Put64(z, layout_.cdOffset);
      layout_.locator = z.size();
      Put32(z, 0x07064b50);
      Put32(z, 0);
      // The locator directly precedes the end record, so a reader coming from the end of the
      // archive finds the ZIP64 record through it.
      Put64(z, layout_.end64);
      Put32(z, 1);
    }
    layout_.end = z.size();
    Put32(z, 0x06054b50);
    Put16(z, 0);
    Put16(z, 0);
    Put16(z, z64 ? 0xFFFF : (uint16_t)n);
    Put16(z, z64 ? 0xFFFF : (uint16_t)n);
    Put32(z, z64 ? 0xFFFFFFFFu : (uint32_t)layout_.cdSize);
    Put32(z, z64 ? 0xFFFFFFFFu : (uint32_t)layout_.cdOffset);
    Put16(z, (uint16_t)comment.size());
    z.insert(z.end(), comment.begin(), comment.end());
    return z;
  }
  // Describes the latest Build; the reference stays, but its contents change with the next one.
  const Layout& layout() const { return layout_; }

  static void Put16(Bytes& z, uint16_t v) {
    z.push_back((uint8_t)v);
    z.push_back((uint8_t)(v >> 8));
  }
  // Low half first: 0x04034b50 becomes the bytes 50 4B 03 04.
  static void Put32(Bytes& z, uint32_t v) {
    Put16(z, (uint16_t)v);
    Put16(z, (uint16_t)(v >> 16));
  }
  static void Put64(Bytes& z, uint64_t v) {
    Put32(z, (uint32_t)v);
    Put32(z, (uint32_t)(v >> 32));
  }

 private:
  std::vector<Member> members_;
  Layout layout_;
};

// Overwrites a little-endian field of an archive in place.
inline void Poke16(Bytes& z, uint64_t at, uint16_t v) {
  // The caller keeps the whole field inside the archive, since indexing neither checks nor grows
  // the vector.
  z[at] = (uint8_t)v;
  z[at + 1] = (uint8_t)(v >> 8);
}
inline void Poke32(Bytes& z, uint64_t at, uint32_t v) {
  Poke16(z, at, (uint16_t)v);
  Poke16(z, at + 2, (uint16_t)(v >> 16));
}
inline void Poke64(Bytes& z, uint64_t at, uint64_t v) {
  Poke32(z, at, (uint32_t)v);
  Poke32(z, at + 4, (uint32_t)(v >> 32));
}

}  // namespace ziptest

#endif
