// Reading the table-style part: the style list, each style, its parts, cell
// borders and text styles.

#include <string.h>

#include "drawingml/shared/list_grow.h"
#include "drawingml/shared/read_steps.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12state.h"
#include "oa12table.h"
#include "oa12tags.h"

namespace {

// The part index of a part element, or -1.
int PartOf(const O12TagRecord& tag) {
  // The result is used directly as an index into a style's parts array, so callers test it with >=
  // 0 before using it. An element from another group gets -1 whatever its id.
  if (tag.group != kOa12GroupMain) return -1;
  switch (tag.id) {
    case kOa12TagWholeTbl: return kOa12PartWholeTbl;
    case kOa12TagBand1H: return kOa12PartBand1H;
    case kOa12TagBand2H: return kOa12PartBand2H;
    case kOa12TagBand1V: return kOa12PartBand1V;
    case kOa12TagBand2V: return kOa12PartBand2V;
    case kOa12TagFirstCol: return kOa12PartFirstCol;
    case kOa12TagLastCol: return kOa12PartLastCol;
    case kOa12TagFirstRow: return kOa12PartFirstRow;
    case kOa12TagLastRow: return kOa12PartLastRow;
    case kOa12TagNeCell: return kOa12PartNeCell;
    case kOa12TagNwCell: return kOa12PartNwCell;
    case kOa12TagSeCell: return kOa12PartSeCell;
    case kOa12TagSwCell: return kOa12PartSwCell;
    default: return -1;
  }
}

// A border element of tcBdr: its flag, and the line in style; 0 for others.
uint32_t BorderOf(const O12TagRecord& tag, Oa12CellStyle* style, Oa12Line** line) {
  // The line pointer is written only when a flag is returned. With 0 the caller's pointer keeps
  // its old value, so the flag has to be tested first.
  if (tag.group != kOa12GroupMain) return 0;
  switch (tag.id) {
    case kOa12TagLeft: *line = &style->left; return kOa12CellLeft;
    case kOa12TagRight: *line = &style->right; return kOa12CellRight;
    case kOa12TagTop: *line = &style->top; return kOa12CellTop;
    case kOa12TagBottom: *line = &style->bottom; return kOa12CellBottom;
    case kOa12TagInsideH: *line = &style->insideH; return kOa12CellInsideH;
    case kOa12TagInsideV: *line = &style->insideV; return kOa12CellInsideV;
    default: return 0;
  }
}

// An attribute shorter than 48 units (terminator counted) into id; *length
// its units. False when absent or too long.
bool ReadId(UTXMLREADER* reader, const char* name, char16_t id[48], uint32_t* length,
            uint16_t* failure) {
  uint32_t n = 0;
  const char16_t* text = Oa12ReadAttr(reader, kOa12GroupMain, name, &n, failure);
  // 47 units plus the terminator just fit: n = 47 puts the zero in id[47], while n = 48 is
  // refused, not cut short. On false, id and the length are left as they were, and a read error
  // shows only in failure, so callers check that separately.
  if (!text || n >= 48) return false;
  memcpy(id, text, n * sizeof(char16_t));
  id[n] = 0;
  *length = n;
  return true;
}

// The fill of a tcStyle or tblBg: fill (the fill element's content) or
// fillRef (the theme's style), each only while the fill has no kind.
uint16_t ReadStyleFill(UTXMLREADER* reader, const O12TagRecord& tag, Oa12Fill* fill,
                       Oa12State* state, bool* read) {
  *read = false;
  // The test on kind makes the first fill win. Once a fill element has set a kind, a later fillRef
  // drops to the skip below with read still false, and the caller learns that nothing new was
  // taken.
  if (Oa12ReadIsMain(tag, kOa12TagFill) && fill->kind == kOa12FillNotGiven) {
    *read = true;
    return Oa12ParseFILL(reader, fill, state);
  }
  if (Oa12ReadIsMain(tag, kOa12TagFillRef) && fill->kind == kOa12FillNotGiven) {
    *read = true;
    return Oa12ParseFILLREF(reader, fill, state);
  }
  return Oa12ReadSkip(reader, state);
}

uint16_t ParseTCSTYLE(UTXMLREADER* reader, Oa12CellStyle* style, Oa12State* state) {
  // The stack height on entry, with this element's own tag already pushed, lets Oa12ReadStep tell
  // the end of this element from the end of a child. The other readers below use entryTop the same
  // way.
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTcStyle)) return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagTcBdr)) {
      s = Oa12ParseTCBDR(reader, style, state);
    } else {
      bool read = false;
      s = ReadStyleFill(reader, tag, &style->fill, state, &read);
      // Text and border flags share this word, so the bit is added and nothing is cleared. A
      // failed read sets it too, but the error then ends the parse.
      if (read) style->flags |= kOa12CellFill;
    }
    if (s) return s;
  }
}

}  // namespace

uint16_t Oa12AddTableStyle(Oa12List* styles) {
  if (!styles) return kFutNullArgument;
  void* entry = nullptr;
  // The new entry's address is not handed back; the caller finds it at count - 1.
  return Oa12ListAppend(styles, sizeof(Oa12TableStyle), kFutNoMemoryList, &entry);
}

uint16_t Oa12ParseTableStyles(UTXMLREADER* reader, Oa12State* state) {
  if (!reader || !state) return kFutNullArgument;
  // Up to the root's start tag.
  O12TagRecord tag{};
  // Text, end tags and unrelated elements ahead of the root are passed over. Input that ends
  // before a tblStyleLst returns 0, with the style list and its default index untouched.
  for (;;) {
    const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader, &tag, nullptr));
    if (s == kFutXmlText) continue;
    if (s == kFutXmlEnd) return 0;
    if (s != 0 && s != kFutXmlTag) return s;
    if (tag.flags & kO12TagEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTblStyleLst)) break;
  }
  // The root was read without Oa12ReadStep, so it is pushed by hand onto an emptied stack. Without
  // this push, entryTop would not count the root and its end tag could not be matched.
  O12TagStackReset(&state->tagStack);
  uint16_t s = FutStatusWord(O12TagStackPush(&tag, &state->tagStack));
  if (s) return s;
  char16_t def[48];
  uint32_t defLength = 0;
  uint16_t failure = 0;
  // Attributes belong to the current start tag, so def is read before the first step moves the
  // reader on. If it is absent or too long, the buffer holds nothing usable and the zero length is
  // what tells the lookup so.
  if (!ReadId(reader, "def", def, &defLength, &failure)) defLength = 0;
  if (failure) return failure;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    int step = 0;
    s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) break;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTblStyleLst)) return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagTblStyle)) {
      // The entry is appended first and then filled in place. If its parse fails, the partly read
      // style stays in the list and the default index is not set.
      s = Oa12AddTableStyle(&state->tableStyles);
      if (s) return s;
      s = Oa12ParseTBLSTYLE(
          reader, OA12_LIST_AT(&state->tableStyles, Oa12TableStyle, state->tableStyles.count - 1),
          state);
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) return s;
  }
  // The lookup waits until the whole list is read, because def may name a style that comes later.
  // The index is stored unsigned, so a negative result such as -1 is kept as 0xFFFFFFFF and has to
  // be cast back.
  const int32_t index = Oa12FindTableStyle(&state->tableStyles, def, defLength, state);
  state->tableStyles.word = static_cast<uint32_t>(index);
  return 0;
}

uint16_t Oa12ParseTBLSTYLE(UTXMLREADER* reader, Oa12TableStyle* style, Oa12State* state) {
  if (!reader || !style || !state) return kFutNullArgument;
  uint16_t failure = 0;
  uint32_t length = 0;
  // The result is ignored on purpose: a missing or overlong styleId leaves id as it was and the
  // style is still read. Only a read error stops here.
  ReadId(reader, "styleId", style->id, &length, &failure);
  if (failure) return failure;
  const int32_t entryTop = state->tagStack.top;
  int32_t backgroundTop = -1;  // the tag-stack top inside tblBg, -1 outside
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) {
      // For example, with the style at height 2, tblBg raises the top to 3 and backgroundTop
      // becomes 3. The end of a child leaves the top at 3 or more; the end of tblBg brings it back
      // to 2, which closes the background.
      if (backgroundTop >= 0 && state->tagStack.top < backgroundTop) backgroundTop = -1;
      continue;
    }
    if (Oa12ReadIsMain(tag, kOa12TagTblStyle)) return kFutMalformed;
    // Inside tblBg only a fill or fillRef is taken; a part element here is skipped, not stored as
    // a part.
    if (backgroundTop >= 0) {
      if (Oa12ReadIsMain(tag, kOa12TagTblBg)) return kFutMalformed;
      bool read = false;
      s = ReadStyleFill(reader, tag, &style->background, state, &read);
    } else if (Oa12ReadIsMain(tag, kOa12TagTblBg)) {
      // There is no separate reader for tblBg: its children arrive through this same loop, and
      // backgroundTop is what marks them.
      backgroundTop = state->tagStack.top;
      continue;
    } else if (PartOf(tag) >= 0) {
      // A repeated part element reads into the same record, so the fill and borders from the first
      // one stand.
      s = Oa12ParseCellStyle(reader, &style->parts[PartOf(tag)], state);
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) return s;
  }
}

uint16_t Oa12ParseCellStyle(UTXMLREADER* reader, Oa12CellStyle* style, Oa12State* state) {
  if (!reader || !style || !state) return kFutNullArgument;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) {
      // Set at the end tag, so even an empty part element counts as present, while one whose parse
      // fails does not gain the mark.
      style->hasContent = 1;
      return 0;
    }
    if (step == kOa12ReadEnd) continue;
    if (PartOf(tag) >= 0) return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagTcStyle)) s = ParseTCSTYLE(reader, style, state);
    else if (Oa12ReadIsMain(tag, kOa12TagTcTxStyle)) s = Oa12ParseTCTXSTYLE(reader, style, state);
    else s = Oa12ReadSkip(reader, state);
    if (s) return s;
  }
}

uint16_t Oa12ParseTCBDR(UTXMLREADER* reader, Oa12CellStyle* style, Oa12State* state) {
  if (!reader || !style || !state) return kFutNullArgument;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTcBdr)) return kFutMalformed;
    Oa12Line* line = nullptr;
    const uint32_t flag = BorderOf(tag, style, &line);
    // The first element for each side wins; a second left, say, is skipped. The flag is set even
    // when the element holds no line, so an empty border still counts as given.
    if (flag && !(style->flags & flag)) {
      s = Oa12ParseCellBorder(reader, line, state);
      style->flags |= flag;
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) return s;
  }
}

uint16_t Oa12ParseCellBorder(UTXMLREADER* reader, Oa12Line* line, Oa12State* state) {
  if (!reader || !line || !state) return kFutNullArgument;
  const int32_t entryTop = state->tagStack.top;
  // One line per border: whichever of ln and lnRef comes first is read, and later ones are
  // skipped.
  bool filled = false;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    Oa12Line* unused = nullptr;
    // BorderOf needs a style to point into. The scratch record only supplies addresses here; the
    // test uses nothing but the returned flag, to reject a border nested in a border.
    Oa12CellStyle scratch;
    if (BorderOf(tag, &scratch, &unused)) return kFutMalformed;
    if (!filled && Oa12ReadIsMain(tag, kOa12TagLn)) {
      filled = true;
      s = Oa12ParseLine(reader, line, state);
    } else if (!filled && Oa12ReadIsMain(tag, kOa12TagLnRef)) {
      filled = true;
      s = Oa12ParseLNREF(reader, line, state);
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) return s;
  }
}

uint16_t Oa12ParseTCTXSTYLE(UTXMLREADER* reader, Oa12CellStyle* style, Oa12State* state) {
  if (!reader || !style || !state) return kFutNullArgument;
  uint16_t failure = 0;
  // Only "on" sets the bit. "off", another value and a missing attribute all leave it alone, so
  // the flags cannot tell an explicit off from nothing said.
  if (Oa12ReadTextIs(Oa12PaintAttr(reader, kOa12GroupMain, "b", &failure), "on"))
    style->flags |= kOa12CellBold;
  if (Oa12ReadTextIs(Oa12PaintAttr(reader, kOa12GroupMain, "i", &failure), "on"))
    style->flags |= kOa12CellItalic;
  if (failure) return failure;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagTcTxStyle)) return kFutMalformed;
    // Fonts and colors have no first-one-wins guard, unlike borders. A font and a fontRef both
    // read into the same fonts record, so a later one is applied over an earlier one.
    if (Oa12ReadIsMain(tag, kOa12TagFont)) {
      s = Oa12ParseFontCollection(reader, &style->fonts, state);
      style->flags |= kOa12CellFonts;
    } else if (Oa12ReadIsMain(tag, kOa12TagFontRef)) {
      s = Oa12ParseFONTREF(reader, &style->fonts, state);
      style->flags |= kOa12CellFonts;
    } else if (Oa12PaintIsColor(&tag)) {
      s = Oa12ParseColorType(reader, tag.id, &style->textColor, state);
      style->flags |= kOa12CellTextColor;
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) return s;
  }
}
