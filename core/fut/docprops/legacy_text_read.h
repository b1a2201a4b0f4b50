// legacy_text_read.h: one legacy text part loaded for output: its text, and
// where its paragraph and character runs start; the runs are parsed one at a
// time as the output reaches their boundaries.
#ifndef FUT_DOCPROPS_LEGACY_TEXT_READ_H
#define FUT_DOCPROPS_LEGACY_TEXT_READ_H

#include <cstdint>

#include "fut_base.h"
#include "zavut_io.h"

namespace fut::legacy {

struct TextData {
  int64_t paraOffset = -1;  // stream offset of the next paragraph run, -1 none
  int64_t charOffset = -1;  // stream offset of the next character run, -1 none
  uint64_t runsEnd = 0;     // end of the style record: no run is read past it
  uint64_t paraEnd = 0;     // text index where the current paragraph run ends
  uint64_t charEnd = 0;     // text index where the current character run ends
  bool master = false;      // runs of a master record: count and level only
  bool styled = false;      // a full style record was met
  uint32_t length = 0;      // text length in units
  FUTBlock text{};          // length + 1 UTF-16 units, NUL-terminated
};

// Tab stops beyond this many are consumed and dropped.
inline constexpr uint32_t kMaxTabStops = 32;

struct TabStop {
  int16_t position;
  uint16_t type;
};

// Presence flags of a paragraph run.
enum : uint32_t {
  kParaAlignment = 1,
  kParaLineSpacing = 2,
  kParaSpaceBefore = 4,
  kParaSpaceAfter = 8,
  kParaTabs = 16
};

struct ParaRun {
  uint32_t flags = 0;
  uint32_t count = 0;
  uint16_t indentLevel = 0;
  uint16_t bulletFlags = 0;
  uint16_t bulletChar = 0;
  uint16_t bulletFont = 0;
  uint16_t bulletSize = 0;
  uint32_t bulletColor = 0;
  uint16_t alignment = 1;  // host code
  int16_t lineSpacing = 0;
  int16_t spaceBefore = 0;
  int16_t spaceAfter = 0;
  uint16_t tabCount = 0;   // stored stops, at most kMaxTabStops
  TabStop tabs[kMaxTabStops] = {};
};

// Presence flags of a character run.
enum : uint32_t { kCharFont = 1, kCharSize = 2, kCharColor = 4, kCharPosition = 8 };

inline constexpr uint32_t kNoColor = 0x08000001u;

struct CharRun {
  uint32_t flags = 0;
  uint32_t count = 0;
  uint16_t fontStyle = 0;
  bool hasSymbolFont = false;
  uint16_t symbolFont = 0;
  uint16_t font = 0;
  uint16_t size = 0;
  int16_t position = 0;
  uint32_t color = kNoColor;
  bool hasEastAsianFont = false;
  uint16_t eastAsianFont = 0;
};

// Loads the text part into data (cleared first by the caller). Answers 0,
// 9 when the stream's size cannot be taken, 13 when the text buffer cannot
// be allocated, or the status of a failing text read.
uint32_t ReadTextRecords(HIOFILE f, TextData* data);

// Reads one run at pos, never past data.runsEnd; *next receives the position
// after it. Answers 0 when the whole run was there, else 9.
uint32_t ReadParaRun(HIOFILE f, const TextData& data, uint64_t pos, ParaRun* run, uint64_t* next);
uint32_t ReadCharRun(HIOFILE f, const TextData& data, uint64_t pos, CharRun* run, uint64_t* next);

// Frees the text.
void FreeTextData(TextData* data);

}  // namespace fut::legacy

#endif
