// Loading a legacy text part and parsing its paragraph and character runs.
#include "legacy_text_read.h"

#include <cstring>

#include "legacy_records.h"

namespace fut::legacy {
namespace {

// Loads the text into memory but leaves the runs in the stream. ReadTextRecords walks the part,
// keeps the last text record and notes where the paragraph and character runs begin. The caller
// then parses one run at a time with ReadParaRun and ReadCharRun, passing each returned position
// to the next call. Character runs follow the paragraph runs without a marker, so SkipParaRuns
// finds them by counting covered text; the text record therefore has to come before the style
// record.
inline constexpr uint32_t kNoMemory = 13;
inline constexpr size_t kTextBlock = 256;  // bytes read at a time
// Bits 0, 5 and 13: bullet flags, bullet colour and space before, read in that order.
inline constexpr uint32_t kShortBulletMasks = 0x2021;

constexpr bool Bit(uint32_t masks, int bit) { return (masks >> bit) & 1u; }

// The result is sent to the host unchanged as the alignment attribute. Values 1, 4 and 5 all
// become 3, and an unknown value is treated like 0.
uint16_t AlignmentCode(uint16_t v) {
  switch (v) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    case 3: return 4;
    case 4:
    case 5: return 3;
    default: return 1;
  }
}

// Reads the text of a text atom, 8-bit units widened or UTF-16 units.
uint32_t ReadText(HIOFILE f, const RecordHeader& h, bool wide, TextData* data) {
  // An earlier text is released first, so a second text record replaces it; the length is zeroed
  // so that a failed allocation leaves no units claimed.
  FUTFreeImp(&data->text.handle, &data->text.pointer);
  data->length = 0;
  // An odd last byte of UTF-16 text is dropped: 7 bytes give 3 units.
  const size_t units = wide ? h.length / 2 : h.length;
  // One unit more than the text, left 0 by the memset as a terminator.
  const size_t bytes = (units + 1) * sizeof(char16_t);
  if (bytes > UINT32_MAX ||
      (FUTAllocImp(&data->text.handle, &data->text.pointer, static_cast<uint32_t>(bytes)) & 0xFFFF) != 0)
    return kNoMemory;
  auto* out = static_cast<char16_t*>(data->text.pointer);
  std::memset(out, 0, bytes);
  data->length = static_cast<uint32_t>(units);
  Cursor c(f, h.body(), h.end);
  const size_t unitBytes = wide ? 2 : 1;
  uint8_t block[kTextBlock];
  for (size_t done = 0; done < units;) {
    size_t n = (units - done) * unitBytes;
    // The block size is even, so a UTF-16 unit is not split between two blocks.
    if (n > sizeof block) n = sizeof block;
    const size_t got = c.Bytes(block, n) / unitBytes;
    for (size_t k = 0; k < got; ++k)
      out[done + k] = wide ? static_cast<char16_t>(block[2 * k] | block[2 * k + 1] << 8) : block[k];
    done += got;
    if (got * unitBytes < n) return kMalformed;  // the record lies in the stream: a read failed
  }
  return 0;
}

// The position after the paragraph runs that cover the text, reading no
// further than the record's end and stopping at a run that makes no
// progress.
uint64_t SkipParaRuns(HIOFILE f, const TextData& data, uint64_t from) {
  if (data.length == 0) return from;
  uint64_t covered = 0;
  uint64_t pos = from;
  // Counts may add up to more than the text: for 10 units, runs of 6 and 5 cover 11 and end the
  // loop after the second.
  while (covered < data.length && pos < data.runsEnd) {
    ParaRun run;
    uint64_t next = pos;
    const uint32_t s = ReadParaRun(f, data, pos, &run, &next);
    if (next <= pos) break;
    covered += run.count;
    pos = next;
    // A short run has already put the position at the record's end, so no character runs will be
    // found after it.
    if (s != 0) break;
  }
  return pos;
}

}  // namespace

// Each mask bit announces a field, but the fields do not lie in bit order (7, 4, 6, 5 and so on).
// The order of the reads below is the file's layout; moving one would misread all that follow.
uint32_t ReadParaRun(HIOFILE f, const TextData& data, uint64_t pos, ParaRun* run, uint64_t* next) {
  *run = ParaRun{};
  Cursor c(f, pos, data.runsEnd);
  run->count = c.U32();
  run->indentLevel = c.U16();
  if (!data.master) {
    const uint32_t m = c.U32();
    if (m == kShortBulletMasks) {
      run->bulletFlags = c.U16() & (m & 0xF);
      run->bulletColor = c.U32();
      run->spaceBefore = static_cast<int16_t>(c.U16());
      run->flags |= kParaSpaceBefore;
    } else {
      // One word serves all four low bits, and only the flags the mask announces are kept: mask
      // 0x3 with word 0xF gives 0x3.
      if (m & 0xF) run->bulletFlags = c.U16() & (m & 0xF);
      if (Bit(m, 7)) run->bulletChar = c.U16();
      if (Bit(m, 4)) run->bulletFont = c.U16();
      if (Bit(m, 6)) run->bulletSize = c.U16();
      if (Bit(m, 5)) run->bulletColor = c.U32();
      if (Bit(m, 11)) {
        run->alignment = AlignmentCode(c.U16());
        run->flags |= kParaAlignment;
      }
      if (Bit(m, 12)) {
        run->lineSpacing = static_cast<int16_t>(c.U16());
        run->flags |= kParaLineSpacing;
      }
      if (Bit(m, 13)) {
        run->spaceBefore = static_cast<int16_t>(c.U16());
        run->flags |= kParaSpaceBefore;
      }
      if (Bit(m, 14)) {
        run->spaceAfter = static_cast<int16_t>(c.U16());
        run->flags |= kParaSpaceAfter;
      }
      // Unused fields still have to be passed over, or the next field and the next run would start
      // too early.
      if (Bit(m, 8)) c.Skip(2);   // left margin
      if (Bit(m, 9)) c.Skip(2);
      if (Bit(m, 10)) c.Skip(2);  // indent
      if (Bit(m, 15)) c.Skip(2);  // default tab size
      if (Bit(m, 20)) {
        const uint32_t count = c.U16();
        run->flags |= kParaTabs;
        uint32_t i = 0;
        // Stops at the array's capacity or at the first short read, since count comes from the
        // file.
        for (; i < count && i < kMaxTabStops && !c.shortRead(); ++i) {
          run->tabs[i].position = static_cast<int16_t>(c.U16());
          run->tabs[i].type = c.U16();
        }
        run->tabCount = static_cast<uint16_t>(i);
        // Tab stops beyond those kept take 4 bytes each, position and type.
        if (count > i) c.Skip(static_cast<uint64_t>(count - i) * 4);
      }
      if (Bit(m, 16)) c.Skip(2);                                  // font alignment
      // Three mask bits share a single word, so it is skipped once however many are set.
      if (Bit(m, 17) || Bit(m, 18) || Bit(m, 19)) c.Skip(2);      // wrap flags
      if (Bit(m, 21)) c.Skip(2);                                  // text direction
    }
  }
  *next = c.pos();
  return c.shortRead() ? kMalformed : 0;
}

// As with paragraphs, the read order is the layout: the font fields of bits 21 to 23 come before
// size, colour and position of bits 17 to 19.
uint32_t ReadCharRun(HIOFILE f, const TextData& data, uint64_t pos, CharRun* run, uint64_t* next) {
  *run = CharRun{};
  Cursor c(f, pos, data.runsEnd);
  run->count = c.U32();
  const uint32_t m = c.U32();
  // Any of the low 16 bits brings the one style word, which is kept whole.
  if (m & 0xFFFF) run->fontStyle = c.U16();
  if (Bit(m, 16)) {
    run->font = c.U16();
    if (run->font == 0xFFFF) run->font = 0;
    run->flags |= kCharFont;
  }
  if (Bit(m, 21)) {
    const uint16_t v = c.U16();
    // A 0 here counts as a font reference only if the run's own font, read just above, is not 0.
    if (v != 0 || run->font != 0) {
      run->hasEastAsianFont = true;
      run->eastAsianFont = v;
    }
  }
  if (Bit(m, 22)) {
    const uint16_t v = c.U16();
    // 0xFFFF means no font and leaves a value taken from bit 21 in place; any other value replaces
    // it.
    if (v != 0xFFFF) {
      run->hasEastAsianFont = true;
      run->eastAsianFont = v;
    }
  }
  if (Bit(m, 23)) {
    const uint16_t v = c.U16();
    if (v != 0xFFFF) {
      run->hasSymbolFont = true;
      run->symbolFont = v;
    }
  }
  if (Bit(m, 17)) {
    run->size = c.U16();
    run->flags |= kCharSize;
  }
  if (Bit(m, 18)) {
    run->color = c.U32();
    run->flags |= kCharColor;
  }
  if (Bit(m, 19)) {
    // Signed, because the output sends negative and other positions under different codes, each
    // scaled by the run's size.
    run->position = static_cast<int16_t>(c.U16());
    run->flags |= kCharPosition;
  }
  // Extension, East Asian and complex-script fonts: consumed, not used.
  if (Bit(m, 20)) c.Skip(4);
  if (Bit(m, 24)) c.Skip(2);
  if (Bit(m, 25)) c.Skip(2);
  if (Bit(m, 26)) c.Skip(4);
  *next = c.pos();
  return c.shortRead() ? kMalformed : 0;
}

uint32_t ReadTextRecords(HIOFILE f, TextData* data) {
  uint64_t size = 0;
  if (StreamSize(f, &size) != 0) return kMalformed;
  uint32_t status = 0;
  WalkRecords(f, 0, size, [&](const RecordHeader& h) {
    switch (h.type) {
      case kRecTextChars:
      case kRecTextBytes:
        status = ReadText(f, h, h.type == kRecTextChars, data);
        return status ? Visit::kStop : Visit::kNext;
      case kRecStyleText:
        // The limit and the master flag are set before SkipParaRuns, which reads both through
        // data.
        data->runsEnd = h.end;
        data->master = false;
        data->styled = true;
        data->paraOffset = static_cast<int64_t>(h.body());
        data->charOffset = static_cast<int64_t>(SkipParaRuns(f, *data, h.body()));
        return Visit::kNext;
      case kRecMasterText:
        // Style runs win in either order: a master record after them is ignored, and one before
        // them is overwritten.
        if (!data->styled) {
          data->runsEnd = h.end;
          data->master = true;
          data->paraOffset = static_cast<int64_t>(h.body());
          // A negative offset tells the output that there are no character runs.
          data->charOffset = -1;
        }
        return Visit::kNext;
      default:
        return Visit::kEnter;
    }
  });
  // Only a failure to load text is reported. A refused header just ends the walk, and what was
  // found before it is kept.
  return status;
}

void FreeTextData(TextData* data) {
  FUTFreeImp(&data->text.handle, &data->text.pointer);
  data->length = 0;
}

}  // namespace fut::legacy
