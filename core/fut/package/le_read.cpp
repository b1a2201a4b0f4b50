// Little-endian integer reads through an IO object.
#include "fut_io.h"

namespace {

// Reads `bytes` bytes one at a time into the low bytes of *value.
uint32_t ReadLittleEndian(uint64_t* value, HIOFILE file, unsigned bytes) {
  *value = 0;
  uint32_t status = 0;
  for (unsigned k = 0; k < bytes; ++k) {
    uint8_t b = 0;
    uint32_t got = 0;
    status = file->Read(file, &b, 1, &got);
    if (got == 1) *value |= (uint64_t)b << (8 * k);
  }
  return status;
}

}  // namespace

FUT_EXPORT uint32_t O12GetDword(uint32_t* value, HIOFILE file) {
  if (!value || !file) return 0xFFFFFFFFu;
  uint64_t v = 0;
  uint32_t status = ReadLittleEndian(&v, file, 4);
  *value = (uint32_t)v;
  return status;
}

FUT_EXPORT uint32_t O12GetWord(uint16_t* value, HIOFILE file) {
  if (!value || !file) return 0xFFFFFFFFu;
  uint64_t v = 0;
  uint32_t status = ReadLittleEndian(&v, file, 2);
  *value = (uint16_t)v;
  return status;
}
