// Fuzzes the number and UTF-16 text conversions: counted reads never pass n
// (the text sits in an exactly sized heap copy, so an over-read trips ASan),
// writes never pass the buffer, and what O12ltowstr writes reads back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fut_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  uint32_t value;
  std::memcpy(&value, data, 4);
  int32_t n = static_cast<int8_t>(data[4]);  // buffer size for the writers, may be <= 0
  uint32_t count = data[5];                  // units the readers may read
  data += 8;
  size -= 8;

  // The text: the remaining bytes as UTF-16 units, at least one unit (the
  // reader always examines the first).
  size_t units = size / 2 ? size / 2 : 1;
  std::unique_ptr<char16_t[]> text(new char16_t[units]());
  std::memcpy(text.get(), data, (size / 2) * 2);
  uint32_t readable = count < units ? count : static_cast<uint32_t>(units);

  volatile int32_t sink = O12wstrtol(text.get(), readable);
  sink = static_cast<int32_t>(O12wstrtod(text.get(), readable));
  uint32_t len = O12wstrnlen(text.get(), readable);
  if (len > readable) std::abort();
  (void)sink;

  // Writers into exactly sized buffers.
  if (n >= 1) {
    std::unique_ptr<char16_t[]> buf(new char16_t[static_cast<size_t>(n)]);
    int32_t written = O12ltowstr(static_cast<int32_t>(value), buf.get(), n);
    if (written < 0 || written > n - 1 || buf[written] != 0) std::abort();
    if (n >= 12 && O12wstrtol(buf.get(), static_cast<uint32_t>(written)) != static_cast<int32_t>(value))
      std::abort();
  }
  size_t cells = n > 0 ? static_cast<size_t>(n) : 1;
  std::unique_ptr<char16_t[]> field(new char16_t[cells]);
  for (size_t i = 0; i < cells; ++i) field[i] = u'x';
  O12dtowstr(value, field.get(), n);
  if (n <= 0 && field[0] != u'x') std::abort();
  // With room for all ten digits the field reads back (the reader wraps
  // modulo 2^32, so the unsigned value returns whole).
  if (n >= 10 && static_cast<uint32_t>(O12wstrtol(field.get(), static_cast<uint32_t>(n))) != value) std::abort();
  return 0;
}
