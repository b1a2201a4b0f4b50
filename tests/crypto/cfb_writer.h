// cfb_writer.h: a minimal compound-file writer for test fixtures: streams in
// the root storage only, small ones in the mini stream, no DIFAT sectors.
#ifndef ZAV_TESTS_CRYPTO_CFB_WRITER_H
#define ZAV_TESTS_CRYPTO_CFB_WRITER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cryptofix {

using Bytes = std::vector<uint8_t>;
using NamedStream = std::pair<std::string, Bytes>;

// The compound file holding streams (ASCII names). sectorShift 9 gives a
// version 3 file (512-byte sectors, up to about 7 MB of data), 12 a version
// 4 file (4096-byte sectors, up to about 450 MB).
Bytes BuildCompoundFile(const std::vector<NamedStream>& streams, int sectorShift = 9);

}  // namespace cryptofix

#endif
