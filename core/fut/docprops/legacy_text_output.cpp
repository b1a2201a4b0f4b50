// Sending a legacy text part to the host: its characters, and at each run
// boundary the attributes of the paragraph or character run that starts
// there.
#include <cstring>

#include "drawingml/shared/host_output.h"
#include "legacy_text_read.h"
#include "msbin.h"

namespace fut::legacy {
namespace {

inline constexpr uint32_t kCharset = 0x14B00000u;
inline constexpr uint32_t kFontIdBit = 0x10000000u;
inline constexpr uint32_t kBufferUnits = 2048;
inline constexpr uint32_t kScriptFontKind = 119;

// Host attribute codes.
enum : uint32_t {
  kAttrStyle = 8,
  kAttrSize = 9,
  kAttrAlignment = 12,
  kAttrParaEnd = 13,
  kAttrLineSpacing = 14,
  kAttrTabsBegin = 21,
  kAttrTabsEnd = 23,
  kAttrOffset = 94,
  kAttrSpaceBefore = 98,
  kAttrSpaceAfter = 99,
  kAttrEastAsian = 136
};

// What HostPutTabStop receives.
struct TabStopRecord {
  uint32_t kind;
  uint32_t decimalChar;
  uint32_t zero;
  int32_t position;
};
static_assert(sizeof(TabStopRecord) == 16, "tab-stop record is 16 bytes");

// A 64-bit value clamped into a signed 16-bit or 32-bit field, sent as the
// host's 32-bit word.
uint32_t Clamp16(int64_t v) {
  if (v > INT16_MAX) v = INT16_MAX;
  if (v < INT16_MIN) v = INT16_MIN;
  return static_cast<uint32_t>(static_cast<int32_t>(v));
}
uint32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<uint32_t>(static_cast<int32_t>(v));
}

class TextOutput {
 public:
  TextOutput(HIOFILE f, const MSBINLegacyDocTextInfo& info, const HostFunctionTable& t)
      : f_(f), info_(info), t_(t) {}

  void Run() {
    if (ReadTextRecords(f_, &data_) == 0) {
      const auto* text = static_cast<const char16_t*>(data_.text.pointer);
      for (uint64_t i = 0; i < data_.length; ++i) {
        if (data_.paraEnd == i) {
          Flush();
          NextParaRun();
        }
        if (data_.charEnd == i) {
          Flush();
          NextCharRun();
        }
        Put(text[i]);
        if (used_ == kBufferUnits) FlushFull(i + 1 < data_.length ? text[i + 1] : 0);
      }
      Flush();
    }
    FreeTextData(&data_);
  }

 private:
  void Flush() {
    if (used_) FUT_HOST_CALL(&t_, HostPutChars, buffer_, used_, kCharset);
    used_ = 0;
  }

  // The full buffer, whose last unit is followed in the text by next: a
  // surrogate pair that it would cut goes out whole in the next piece.
  void FlushFull(char16_t next) {
    used_ = Oa12PutFullBuffer(&t_, buffer_, used_, Oa12CutsPair(buffer_[used_ - 1], next));
  }

  void Put(char16_t u) {
    switch (u) {
      case 0: return;
      case 9:
        Flush();
        FUT_HOST_CALL(&t_, HostPutSpecialChar, 1);
        return;
      case 10:
      case 13:
        Flush();
        FUT_HOST_CALL(&t_, HostPutBreak, 1, 0);
        return;
      case 11:
        Flush();
        FUT_HOST_CALL(&t_, HostPutSpecialChar, 5);
        return;
      default: buffer_[used_++] = u;
    }
  }

  void Attr(uint32_t code, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
    FUT_HOST_CALL(&t_, HostSetAttribute, code, a, b, c);
  }

  // Reads the run at *offset with read and moves end and offset past it: the
  // offset stays only while the runs read well and have not yet covered the
  // text. Answers false when there is no run left.
  template <class Run, class Reader>
  bool NextRun(int64_t* offset, uint64_t* end, Run* run, Reader read) {
    if (*offset < 0) return false;
    uint64_t next = 0;
    const uint32_t s = read(f_, data_, static_cast<uint64_t>(*offset), run, &next);
    *end += run->count;
    *offset = s == 0 && *end < data_.length ? static_cast<int64_t>(next) : -1;
    return true;
  }

  // A spacing value v: negative values are sent as they are (kind negKind),
  // others scaled by 12 / 5 (kind posKind).
  void Spacing(uint32_t code, int16_t v, uint32_t negKind, uint32_t posKind) {
    if (v < 0)
      Attr(code, negKind, static_cast<uint32_t>(-static_cast<int32_t>(v)));
    else
      Attr(code, posKind, Clamp16(12 * static_cast<int64_t>(v) / 5));
  }

  void NextParaRun() {
    ParaRun run;
    if (!NextRun(&data_.paraOffset, &data_.paraEnd, &run, ReadParaRun)) return;
    Attr(kAttrAlignment, run.alignment);
    Spacing(kAttrSpaceBefore, run.spaceBefore, 1, 2);
    Spacing(kAttrSpaceAfter, run.spaceAfter, 1, 2);
    if (run.lineSpacing != 0) Spacing(kAttrLineSpacing, run.lineSpacing, 3, 4);
    Attr(kAttrParaEnd, 0);
    if (run.tabCount == 0) return;
    Attr(kAttrTabsBegin, 0);
    for (uint32_t k = 0; k < run.tabCount; ++k) {
      TabStopRecord rec{};
      switch (run.tabs[k].type) {
        case 1: rec.kind = 3; break;
        case 2: rec.kind = 2; break;
        case 3: rec.kind = 4; rec.decimalChar = u'.'; break;
        default: rec.kind = 1; break;
      }
      rec.position = static_cast<uint16_t>(run.tabs[k].position);
      FUT_HOST_CALL(&t_, HostPutTabStop, &rec);
    }
    Attr(kAttrTabsEnd, 0);
  }

  uint32_t Color(uint32_t c) const {
    const uint32_t index = c >> 24;
    if (index < 8) return info_.schemeColors[index];
    if (index == 8) {
      uint32_t low = c & 0xFF;
      if (low == 77) low = 1;
      // A low byte naming none of the eight scheme colours takes colour 1.
      return info_.schemeColors[low < 8 ? low : 1];
    }
    return c;
  }

  // The declared id of font reference ref: references past the fonts take
  // the last one; a negative reference or no fonts give none.
  bool FontId(uint16_t ref, uint32_t* id) const {
    const int32_t r = static_cast<int16_t>(ref);
    if (r < 0 || info_.fontCount == 0) return false;
    const int32_t last = info_.fontCount - 1;
    *id = static_cast<uint32_t>(r > last ? last : r) | kFontIdBit;
    return true;
  }

  void NextCharRun() {
    CharRun run;
    if (!NextRun(&data_.charOffset, &data_.charEnd, &run, ReadCharRun)) return;
    FUT_HOST_CALL(&t_, HostSetTextColor, 0, Color(run.color) & 0xFFFFFF);
    uint32_t font = 0, eastAsian = 0, symbol = 0;
    const bool hasFont = FontId(run.font, &font);
    if (run.hasEastAsianFont && FontId(run.eastAsianFont, &eastAsian)) {
      FUT_HOST_CALL(&t_, HostSetScriptFont, kScriptFontKind, eastAsian, 1, 0);
      FUT_HOST_CALL(&t_, HostSetScriptFont, kScriptFontKind, eastAsian, 4, 0);
      FUT_HOST_CALL(&t_, HostSetScriptFont, kScriptFontKind, eastAsian, 2, 0);
      Attr(kAttrEastAsian, 0);
    } else if (hasFont) {
      FUT_HOST_CALL(&t_, HostSetScriptFont, kScriptFontKind, font, 2, 0);
    }
    if (run.hasSymbolFont && FontId(run.symbolFont, &symbol))
      FUT_HOST_CALL(&t_, HostSetScriptFont, kScriptFontKind, symbol, 5, 0);
    if (hasFont) FUT_HOST_CALL(&t_, HostSelectFont, font);
    const int64_t size = run.size;
    Attr(kAttrSize, Clamp32(size * 20));
    Attr(kAttrStyle, 2, run.fontStyle & 1);
    Attr(kAttrStyle, 3, (run.fontStyle >> 1) & 1);
    Attr(kAttrStyle, 4, (run.fontStyle >> 2) & 1);
    if (run.flags & kCharPosition) {
      const int64_t p = run.position;
      if (p >= 0) {
        Attr(kAttrOffset, 0, Clamp32(p * size * 20 / 100));
        Attr(kAttrStyle, 11, 1);
      } else {
        Attr(kAttrOffset, 1, Clamp32(p * size * -20 / 100));
        Attr(kAttrStyle, 10, 1);
      }
    } else {
      Attr(kAttrOffset, 0, 0);
      Attr(kAttrOffset, 1, 0);
      Attr(kAttrStyle, 11, 0);
      Attr(kAttrStyle, 10, 0);
    }
  }

  HIOFILE f_;
  const MSBINLegacyDocTextInfo& info_;
  const HostFunctionTable& t_;
  TextData data_;
  char16_t buffer_[kBufferUnits];
  uint32_t used_ = 0;
};

}  // namespace
}  // namespace fut::legacy

uint32_t MSBINOutputTextDataImp(HIOFILE textPart, const MSBINLegacyDocTextInfo* info,
                                const VMLState* vml, void* context1, void* context2) {
  if (!info || !vml) return 15;
  // The state starts with its copy of the 150 host positions.
  HostFunctionTable t;
  std::memcpy(&t, vml, kHostPositionCount * sizeof(void*));
  t.context1 = context1;
  t.context2 = context2;
  if (!textPart) return 0;
  fut::legacy::TextOutput out(textPart, *info, t);
  out.Run();
  return 0;
}
