// In-memory ZIP writer for test fixtures (no ZIP64, no data descriptors).
#include "common/zipbuild.h"

#include <stdexcept>
#include <zlib.h>

namespace zavtest {

namespace {

// Builds ZIP archives in memory. Add writes a member's local header, name and data to body_
// straight away and keeps in members_ the values that the central directory has to repeat. Finish
// copies body_, then appends the directory and the end record, so it leaves the builder unchanged
// and more members may be added before another Finish. Numbers go out one byte at a time, low byte
// first, whatever the byte order of the host.
void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

std::string Deflate(std::string_view in) {
  // Negative window bits ask zlib for raw deflate without its header and checksum, which is the
  // form ZIP method 8 holds.
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // The bound leaves room for the whole result, so one Z_FINISH call is enough; any answer but
  // Z_STREAM_END throws.
  std::string out(deflateBound(&z, in.size()) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int r = deflate(&z, Z_FINISH);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  return out;
}

bool NonAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return true;
  return false;
}

// Local header and central entry share these fields.
void PutCommon(std::string& s, uint32_t method, uint32_t flags, uint32_t crc, uint32_t csize,
               uint32_t size, size_t nameLength) {
  Put16(s, 20);      // version needed
  Put16(s, flags);   // 0x800: the name is UTF-8
  Put16(s, method);
  Put16(s, 0);       // time
  Put16(s, 0x21);    // date: 1980-01-01
  Put32(s, crc);
  Put32(s, csize);
  Put32(s, size);
  Put16(s, static_cast<uint32_t>(nameLength));
  Put16(s, 0);       // extra length
}

}  // namespace

void ZipBuilder::Add(std::string_view name, std::string_view bytes, Method method) {
  Member m;
  m.name = std::string(name);
  m.method = method;
  m.size = static_cast<uint32_t>(bytes.size());
  m.crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                                      static_cast<uInt>(bytes.size())));
  m.data = method == kDeflated ? Deflate(bytes) : std::string(bytes);
  // Taken before the header is appended, so the first member gets offset 0.
  m.headerOffset = static_cast<uint32_t>(body_.size());
  uint32_t flags = NonAscii(name) ? 0x800 : 0;
  Put32(body_, 0x04034b50);
  PutCommon(body_, method, flags, m.crc, static_cast<uint32_t>(m.data.size()), m.size,
            m.name.size());
  body_ += m.name;
  body_ += m.data;
  members_.push_back(std::move(m));
}

int64_t ZipBuilder::DataOffset(std::string_view name) const {
  // 30 is the fixed part of a local header: 4 bytes of signature and 26 from PutCommon. A first
  // member named "a.txt" has its data at 35. With duplicate names the earliest member answers.
  for (const Member& m : members_)
    if (m.name == name) return static_cast<int64_t>(m.headerOffset) + 30 + m.name.size();
  return -1;
}

std::string ZipBuilder::Finish() const {
  std::string out = body_;
  std::string dir;
  for (const Member& m : members_) {
    // Derived from the name again, by the same rule as in Add, so that both headers of a member
    // carry equal flags.
    uint32_t flags = NonAscii(m.name) ? 0x800 : 0;
    Put32(dir, 0x02014b50);
    Put16(dir, 20);  // version made by
    PutCommon(dir, m.method, flags, m.crc, static_cast<uint32_t>(m.data.size()), m.size,
              m.name.size());
    Put16(dir, 0);   // comment length
    Put16(dir, 0);   // disk
    Put16(dir, 0);   // internal attributes
    Put32(dir, 0);   // external attributes
    Put32(dir, m.headerOffset);
    dir += m.name;
  }
  uint32_t dirOffset = static_cast<uint32_t>(out.size());
  out += dir;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(members_.size()));
  Put16(out, static_cast<uint32_t>(members_.size()));
  Put32(out, static_cast<uint32_t>(dir.size()));
  Put32(out, dirOffset);
  Put16(out, 0);
  return out;
}

std::string BuildZip(const std::vector<std::pair<std::string, std::string>>& members) {
  ZipBuilder z;
  for (const auto& [name, bytes] : members) z.Add(name, bytes);
  return z.Finish();
}

}  // namespace zavtest
