// The legacy document text information: the fonts of its font collections
// are declared to the host, numbered from 0.
#include <cstring>

#include "legacy_records.h"
#include "msbin.h"

namespace fut::legacy {
namespace {

inline constexpr uint32_t kFontIdBit = 0x10000000u;
inline constexpr uint32_t kCharset = 0x14B00000u;
inline constexpr uint32_t kMaxFaceUnits = 31;   // the face name field is 32 units with its NUL
inline constexpr uint32_t kMaxFonts = 0xFFFF;   // the count is a 16-bit field

// Declares the fonts of one collection; answers how many.
uint32_t DeclareCollection(HIOFILE f, const RecordHeader& collection, const HostFunctionTable& t) {
  uint32_t count = 0;
  WalkRecords(f, collection.body(), collection.end, [&](const RecordHeader& h) {
    if (h.type != kRecFontEntity) return Visit::kEnter;
    if (count >= kMaxFonts) return Visit::kStop;
    uint32_t units = h.length / 2;
    if (units > kMaxFaceUnits) units = kMaxFaceUnits;
    char16_t name[kMaxFaceUnits + 1] = {};
    uint8_t raw[kMaxFaceUnits * 2];
    Cursor c(f, h.body(), h.end);
    c.Bytes(raw, units * 2);
    uint32_t n = 0;
    while (n < units) {
      const char16_t u = static_cast<char16_t>(raw[2 * n] | raw[2 * n + 1] << 8);
      if (u == 0) break;
      name[n++] = u;
    }
    FUT_HOST_CALL(&t, HostDeclareFont, count | kFontIdBit, 1, name, n, kCharset);
    ++count;
    return Visit::kNext;
  });
  return count;
}

}  // namespace
}  // namespace fut::legacy

using namespace fut::legacy;

uint32_t MSBINCreateLegacyDocTextInfoImp(HIOFILE textInfo, MSBINLegacyDocTextInfo* info,
                                         const HostFunctionTable* host, void* context1,
                                         void* context2) {
  if (!info || !host) return 15;
  uint64_t size = 0;
  if (StreamSize(textInfo, &size) != 0) return kMalformed;
  HostFunctionTable t = *host;
  t.context1 = context1;
  t.context2 = context2;
  WalkRecords(textInfo, 0, size, [&](const RecordHeader& env) {
    if (env.type != kRecEnvironment) return Visit::kEnter;
    WalkRecords(textInfo, env.body(), env.end, [&](const RecordHeader& h) {
      if (h.type != kRecFontCollection) return Visit::kEnter;
      FUT_HOST_CALL(&t, HostBeginFontTable);
      info->fontCount = static_cast<uint16_t>(DeclareCollection(textInfo, h, t));
      FUT_HOST_CALL(&t, HostEndFontTable);
      return Visit::kNext;
    });
    return Visit::kNext;
  });
  return 0;
}

void MSBINDestroyLegacyDocTextInfo(MSBINLegacyDocTextInfo* info) {
  if (info) std::memset(info, 0, sizeof *info);
}
