// Readers of paragraph properties: pPr, the list-style levels, bullets,
// spacing and tab stops.

#include <stdint.h>

#include "drawingml/shared/read_steps.h"
#include "drawingml/shared/list_grow.h"
#include "drawingml/text/text_attrs.h"
#include "oa12paint.h"
#include "oa12tags.h"
#include "oa12textread.h"

namespace {

// Margins and indents are kept within 56 inches.
constexpr int64_t kMaxMargin = 80640;
// The default tab size, in twips, stays within the 32-bit range of EMU.
constexpr int64_t kMaxDefaultTab = 3381864;

// Attributes of pPr and of a list-style level, read in one walk
// (Oa12TextEachAttr); lvl and rtl belong to pPr, defTabSz to a level.
// Ids of the attributes read (0: any other).
constexpr uint32_t kParaAttrLvl = 1;
constexpr uint32_t kParaAttrMarL = 2;
constexpr uint32_t kParaAttrMarR = 3;
constexpr uint32_t kParaAttrIndent = 4;
constexpr uint32_t kParaAttrAlgn = 5;
constexpr uint32_t kParaAttrRtl = 6;
constexpr uint32_t kParaAttrDefTab = 7;

uint32_t ParaAttrId(const char16_t* n) {
  // The first letter picks the one or two names worth comparing, so most other attributes are
  // turned away without a string comparison. An empty name falls to the default.
  switch (n[0]) {
    case u'l': return Oa12ReadTextIs(n, "lvl") ? kParaAttrLvl : 0;
    case u'm':
      return Oa12ReadTextIs(n, "marL") ? kParaAttrMarL : Oa12ReadTextIs(n, "marR") ? kParaAttrMarR : 0;
    case u'i': return Oa12ReadTextIs(n, "indent") ? kParaAttrIndent : 0;
    case u'a': return Oa12ReadTextIs(n, "algn") ? kParaAttrAlgn : 0;
    case u'r': return Oa12ReadTextIs(n, "rtl") ? kParaAttrRtl : 0;
    case u'd': return Oa12ReadTextIs(n, "defTabSz") ? kParaAttrDefTab : 0;
    default: return 0;
  }
}

void ReadParaAttribute(uint32_t id, const char16_t* value, Oa12ParaProps* props, bool styleLevel) {
  Oa12ParaFormat* f = &props->format;
  switch (id) {
    case kParaAttrLvl:
      if (!styleLevel) {
        const int64_t v = Oa12ReadToInt(value);
        // Levels are stored from 1, with 0 for a value out of range: "0" becomes 1, "8" becomes 9
        // and "9" becomes 0.
        props->level = (v >= 0 && v <= 8) ? static_cast<uint32_t>(v + 1) : 0;
      }
      break;
    case kParaAttrMarL:
      // A twip is 635 EMU, so 342900 becomes 540. A negative margin is raised to 0 but still
      // marked present, so it overrides an inherited one.
      f->marL = static_cast<int32_t>(Oa12Clamp64(Oa12EmuToTwips(Oa12ReadToInt(value)), 0, kMaxMargin));
      f->present |= kOa12ParaMarL;
      break;
    case kParaAttrMarR:
      f->marR = static_cast<int32_t>(Oa12Clamp64(Oa12EmuToTwips(Oa12ReadToInt(value)), 0, kMaxMargin));
      f->present |= kOa12ParaMarR;
      break;
    case kParaAttrIndent:
      // Unlike the margins, an indent may be negative, for a hanging first line: -342900 becomes
      // -540.
      f->indent = static_cast<int32_t>(
          Oa12Clamp64(Oa12EmuToTwips(Oa12ReadToInt(value)), -kMaxMargin, kMaxMargin));
      f->present |= kOa12ParaIndent;
      break;
    case kParaAttrAlgn:
      // Any value other than r, ctr and just, including an unknown one, counts as left and is
      // marked present.
      f->alignment = Oa12ReadTextIs(value, "r") ? 2 : Oa12ReadTextIs(value, "ctr") ? 3
                   : Oa12ReadTextIs(value, "just") ? 4 : 1;
      f->present |= kOa12ParaAlign;
      break;
    case kParaAttrRtl:
      if (!styleLevel) {
        uint32_t n = 0;
        // The presence bit itself holds the direction, so "0" clears it and looks the same as no
        // attribute. A value that does not parse leaves the bit unchanged.
        if (UTXMLGetDecDWord(value, &n) == 0) {
          if (n) f->present |= kOa12ParaRtl;
          else f->present &= ~static_cast<uint32_t>(kOa12ParaRtl);
        }
      }
      break;
    case kParaAttrDefTab:
      if (styleLevel) {
        // The value is taken as unsigned (a negative one is a huge size) and
        // converted in 64 bits, then held to the largest size that EMU can give.
        const int64_t v = Oa12ReadToInt(value);
        // For example, -1 becomes 4294967295, about 6763728 twips, and is then held to 3381864.
        const int64_t unsignedValue = v < 0 ? v + (INT64_C(1) << 32) : v;
        f->defaultTab = static_cast<uint32_t>(
            Oa12Clamp64(Oa12EmuToTwips(Oa12Clamp64(unsignedValue, 0, UINT32_MAX)), 0, kMaxDefaultTab));
        f->present |= kOa12ParaDefTab;
      }
      break;
    default:
      break;
  }
}

uint16_t ReadParaAttributes(UTXMLREADER* reader, Oa12ParaProps* props, bool styleLevel) {
  return Oa12TextEachAttr(reader, ParaAttrId, [props, styleLevel](uint32_t id, const char16_t* value) {
    ReadParaAttribute(id, value, props, styleLevel);
  });
}

// pPr and the list-style levels differ only in their attributes.
uint16_t ReadParaProps(UTXMLREADER* reader, Oa12ParaProps* props, Oa12State* state,
                       bool styleLevel) {
  if (!reader || !props || !state) [[unlikely]] return kFutNullArgument;
  // The attributes are on the start tag the reader stands at, so they must be read before the
  // first step moves on to the children.
  uint16_t failure = ReadParaAttributes(reader, props, styleLevel);
  if (failure) [[unlikely]] return failure;
  Oa12ParaFormat* f = &props->format;
  Oa12Bullet* b = &f->bullet;
  const int32_t entryTop = state->tagStack.top;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    // Some cases below leave their element open, so its children come through this loop. The child
    // test keeps a nested element from being taken as a property of the paragraph.
    if (tag.group != kOa12GroupMain || !Oa12TextIsChild(state, entryTop)) {
      if ((s = Oa12ReadSkip(reader, state)) != 0) [[unlikely]] return s;
      continue;
    }
    // Taken afresh for each element, so the first element that sets a kind makes later buAutoNum,
    // buChar, buBlip and buNone elements be skipped.
    const bool kindGiven = (b->flags & kOa12BulletKind) != 0;
    switch (tag.id) {
      case kOa12TagPPr:
        // An element may not contain its own sort: a pPr inside a pPr is malformed, but inside a
        // level it is only skipped. The level elements below follow the same rule the other way
        // round.
        if (!styleLevel) [[unlikely]] return kFutMalformed;
        s = Oa12ReadSkip(reader, state);
        break;
      case kOa12TagDefPPr:
      case kOa12TagLvl1pPr: case kOa12TagLvl2pPr: case kOa12TagLvl3pPr:
      case kOa12TagLvl4pPr: case kOa12TagLvl5pPr: case kOa12TagLvl6pPr:
      case kOa12TagLvl7pPr: case kOa12TagLvl8pPr: case kOa12TagLvl9pPr:
        if (styleLevel) [[unlikely]] return kFutMalformed;
        s = Oa12ReadSkip(reader, state);
        break;
      // Bullet elements: the first of each bullet property counts; the
      // element is left to this loop (its end tag popped, anything inside
      // skipped), except where a reader consumes it.
      case kOa12TagBuAutoNum:
        if (kindGiven) { s = Oa12ReadSkip(reader, state); break; }
        // An unknown numbering type leaves the kind unset, so a later bullet element can still
        // supply it, although the paragraph is already marked as having bullet data.
        s = Oa12ParseBUAUTONUM(reader, b);
        if (!s) f->present |= kOa12ParaBullet;
        break;
      case kOa12TagBuChar:
        if (kindGiven) { s = Oa12ReadSkip(reader, state); break; }
        // Only the first UTF-16 unit of the text is kept. Without the attribute no kind is set,
        // but the bullet bit still is, and that keeps a parent's kind from being inherited.
        if (const char16_t* ch = Oa12ReadMainAttr(reader, "char", &failure)) {
          b->ch = ch[0];
          b->kind = 3;
          b->flags |= kOa12BulletKind;
        }
        f->present |= kOa12ParaBullet;
        break;
      case kOa12TagBuBlip:
        if (kindGiven) { s = Oa12ReadSkip(reader, state); break; }
        // A picture bullet is read as a round bullet in the text's font.
        b->kind = 3;
        b->ch = 0x2022;
        b->flags |= kOa12BulletKind | kOa12BulletFont | kOa12BulletFontFollowsText;
        s = Oa12ReadSkip(reader, state);
        if (!s) f->present |= kOa12ParaBullet;
        break;
      case kOa12TagBuNone:
        if (kindGiven) { s = Oa12ReadSkip(reader, state); break; }
        // Kind 0 together with the flag means "no bullet" was stated; without the flag it means
        // only that nothing was said.
        b->kind = 0;
        b->flags |= kOa12BulletKind;
        f->present |= kOa12ParaBullet;
        break;
      case kOa12TagBuClr:
        if (b->flags & kOa12BulletColor) { s = Oa12ReadSkip(reader, state); break; }
        // The reader sets the color flag itself, and only if it finds a color, so an empty buClr
        // leaves the property open. The bullet bit is not needed for color, font or size, since
        // inheritance looks at their own flags.
        s = Oa12ParseBUCLR(reader, b, state);
        break;
      case kOa12TagBuClrTx:
        if (b->flags & kOa12BulletColor) { s = Oa12ReadSkip(reader, state); break; }
        b->flags |= kOa12BulletColorFollowsText | kOa12BulletColor;
        break;
      case kOa12TagBuFont:
        if (b->flags & kOa12BulletFont) { s = Oa12ReadSkip(reader, state); break; }
        s = Oa12ParseFontFace(reader, &b->font, state);
        if (!s) b->flags |= kOa12BulletFont;
        break;
      case kOa12TagBuFontTx:
        if (b->flags & kOa12BulletFont) { s = Oa12ReadSkip(reader, state); break; }
        b->flags |= kOa12BulletFontFollowsText | kOa12BulletFont;
        break;
      case kOa12TagBuSzPct:
        if (b->flags & kOa12BulletSize) { s = Oa12ReadSkip(reader, state); break; }
        s = Oa12ParseBUSZPCT(reader, b);
        break;
      case kOa12TagBuSzPts:
        if (b->flags & kOa12BulletSize) { s = Oa12ReadSkip(reader, state); break; }
        s = Oa12ParseBUSZPTS(reader, b);
        break;
      case kOa12TagBuSzTx:
        if (b->flags & kOa12BulletSize) { s = Oa12ReadSkip(reader, state); break; }
        b->flags |= kOa12BulletSizeFollowsText | kOa12BulletSize;
        break;
      case kOa12TagLnSpc:
        // Spacing has no first-one-wins test: a repeated lnSpc is read over the earlier value.
        s = Oa12ParseSpacing(reader, &f->lineSpacing, state);
        if (!s) f->present |= kOa12ParaLineSpacing;
        break;
      case kOa12TagSpcBef:
        s = Oa12ParseSpacing(reader, &f->spaceBefore, state);
        if (!s) f->present |= kOa12ParaSpaceBefore;
        break;
      case kOa12TagSpcAft:
        s = Oa12ParseSpacing(reader, &f->spaceAfter, state);
        if (!s) f->present |= kOa12ParaSpaceAfter;
        break;
      case kOa12TagTabLst:
        // Stops are added to the list already there, so a second tabLst extends the first. An
        // empty tabLst still sets the bit, which keeps a parent's tabs out.
        s = Oa12ParseTABLST(reader, &f->tabs, state);
        if (!s) f->present |= kOa12ParaTabs;
        break;
      case kOa12TagDefRPr:
        s = Oa12ParseRPR(reader, &props->defaults, state);
        break;
      default:
        s = Oa12ReadSkip(reader, state);
        break;
    }
    // Attribute errors raised inside the switch are in failure, not in s; this joins the two so
    // neither is lost.
    if (!s) s = failure;
    if (s) [[unlikely]] return s;
  }
}

}  // namespace

uint16_t Oa12ParsePPR(UTXMLREADER* reader, Oa12ParaProps* props, Oa12State* state) {
  return ReadParaProps(reader, props, state, false);
}

uint16_t Oa12ParseStyleLevel(UTXMLREADER* reader, Oa12ParaProps* props, Oa12State* state) {
  return ReadParaProps(reader, props, state, true);
}

uint16_t Oa12ParseBUAUTONUM(UTXMLREADER* reader, Oa12Bullet* bullet) {
  if (!reader || !bullet) [[unlikely]] return kFutNullArgument;
  uint16_t failure = 0;
  // The start number is set to 1 before anything can fail, so a missing startAt counts from 1.
  // Values are held to 1 to 32767: 0 becomes 1 and 40000 becomes 32767.
  bullet->startAt = 1;
  const uint32_t scheme = Oa12TextLookup(Oa12ReadMainAttr(reader, "type", &failure), kOa12AutoNumMap,
                                         kOa12AutoNumRows);
  if (scheme) {
    bullet->scheme = scheme;
    bullet->kind = 1;
    bullet->flags |= kOa12BulletKind;
  }
  int64_t v = 0;
  if (Oa12ReadMainInt(reader, "startAt", &v, &failure)) {
    bullet->startAt = static_cast<uint16_t>(Oa12Clamp64(v, 1, 32767));
  }
  return failure;
}

uint16_t Oa12ParseBUSZPCT(UTXMLREADER* reader, Oa12Bullet* bullet) {
  if (!reader || !bullet) [[unlikely]] return kFutNullArgument;
  uint16_t failure = 0;
  int64_t v = 0;
  // Without val the size flag stays clear, so a parent's size can still be inherited; the returned
  // failure is 0 unless the read itself failed.
  if (!Oa12ReadMainInt(reader, "val", &v, &failure)) [[unlikely]] return failure;
  // The size stays in 1000ths of a percent, from 25% to 400%, so 150000 is kept as it is. The
  // kOa12Percent bit tells it from the point size that Oa12ParseBUSZPTS puts in the same field.
  bullet->size = static_cast<uint32_t>(Oa12Clamp64(v, 25000, 400000)) | kOa12Percent;
  bullet->flags |= kOa12BulletSize;
  return 0;
}

uint16_t Oa12ParseBUSZPTS(UTXMLREADER* reader, Oa12Bullet* bullet) {
  if (!reader || !bullet) [[unlikely]] return kFutNullArgument;
  uint16_t failure = 0;
  int64_t v = 0;
  if (!Oa12ReadMainInt(reader, "val", &v, &failure)) [[unlikely]] return failure;
  // Hundredths of a point become twips: 1800, or 18 points, gives 360. The limits 100 and 400000
  // give 20 and 80000.
  bullet->size = static_cast<uint32_t>(Oa12Clamp64(v, 100, 400000) / 5);
  bullet->flags |= kOa12BulletSize;
  return 0;
}

uint16_t Oa12ParseBUCLR(UTXMLREADER* reader, Oa12Bullet* bullet, Oa12State* state) {
  if (!reader || !bullet || !state) [[unlikely]] return kFutNullArgument;
  const int32_t entryTop = state->tagStack.top;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (tag.group == kOa12GroupMain && tag.id == kOa12TagBuClr) [[unlikely]] return kFutMalformed;
    // Only a direct child counts as the color. If there are several, each is read into the same
    // field, and the flag is set only after a successful read.
    if (Oa12PaintIsColor(&tag) && Oa12TextIsChild(state, entryTop)) {
      s = Oa12ParseColorType(reader, tag.id, &bullet->color, state);
      if (!s) bullet->flags |= kOa12BulletColor;
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) [[unlikely]] return s;
  }
}

uint16_t Oa12ParseSpacing(UTXMLREADER* reader, uint32_t* value, Oa12State* state) {
  if (!reader || !value || !state) [[unlikely]] return kFutNullArgument;
  const int32_t entryTop = state->tagStack.top;
  uint16_t failure = 0;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    // The branches below do not test failure themselves, so an attribute error is caught here
    // after the next step, before the end of the element can return success.
    if (failure) [[unlikely]] return failure;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    const bool child = tag.group == kOa12GroupMain && Oa12TextIsChild(state, entryTop);
    if (child && tag.id == kOa12TagSpcPct) {
      // v starts at 100%, for an element without val: 100000 * 3 / 1250 = 240, a full line, while
      // 90000 gives 216. The upper limit gives 31680.
      int64_t v = 100000;
      Oa12ReadMainInt(reader, "val", &v, &failure);
      // 1000ths of a percent to 240ths of a line: v * 240 / 100000.
      *value = static_cast<uint32_t>(Oa12Clamp64(v, 0, 13200000) * 3 / 1250) | kOa12Percent;
    } else if (child && tag.id == kOa12TagSpcPts) {
      // The starting value stands for 12 points: 1200 / 5 = 240 twips. The limit of 158400 gives
      // 31680, the same top figure as for percentages, and the missing kOa12Percent bit marks it
      // as a fixed distance.
      int64_t v = 1200;
      Oa12ReadMainInt(reader, "val", &v, &failure);
      *value = static_cast<uint32_t>(Oa12Clamp64(v, 0, 158400) / 5);
    } else if (child && (tag.id == kOa12TagLnSpc || tag.id == kOa12TagSpcBef ||
                         tag.id == kOa12TagSpcAft)) {
      return kFutMalformed;
    } else {
      if ((s = Oa12ReadSkip(reader, state)) != 0) [[unlikely]] return s;
    }
  }
}

// Tab stops a list keeps (twice the 32 the schema allows); later tab
// elements are read and dropped. Every paragraph that inherits a list gets
// its own copy and sends each stop, so an unbounded list would cost its
// length times the paragraphs.
constexpr int32_t kMaxTabStops = 64;

uint16_t Oa12ParseTABLST(UTXMLREADER* reader, Oa12List* tabs, Oa12State* state) {
  if (!reader || !tabs || !state) [[unlikely]] return kFutNullArgument;
  const int32_t entryTop = state->tagStack.top;
  uint16_t failure = 0;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (failure) [[unlikely]] return failure;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    const bool child = tag.group == kOa12GroupMain && Oa12TextIsChild(state, entryTop);
    if (child && tag.id == kOa12TagTab) {
      // The count includes stops from an earlier tabLst of the same paragraph. Nothing needs
      // skipping here: the loop itself takes the end tag, and anything nested fails the child test
      // and is skipped.
      if (tabs->count >= kMaxTabStops) continue;
      void* entry = nullptr;
      if ((s = Oa12ListAppend(tabs, sizeof(Oa12TabStop), kFutNoMemoryList, &entry)) != 0) [[unlikely]]
        return s;
      Oa12TabStop* stop = static_cast<Oa12TabStop*>(entry);
      int64_t v = 0;
      if (Oa12ReadMainInt(reader, "pos", &v, &failure)) {
        // The conversion is done in 64 bits and clamped before narrowing, so a huge position ends
        // at the 32-bit limit instead of wrapping round. Negative positions are kept.
        stop->position = static_cast<int32_t>(Oa12Clamp64(Oa12EmuToTwips(v), INT32_MIN, INT32_MAX));
      }
      if (const char16_t* algn = Oa12ReadMainAttr(reader, "algn", &failure)) {
        // Any alignment other than r, ctr and dec is stored as 4, the left tab; without the
        // attribute the field stays as the append left it.
        stop->alignment = Oa12ReadTextIs(algn, "r") ? 5 : Oa12ReadTextIs(algn, "ctr") ? 1
                        : Oa12ReadTextIs(algn, "dec") ? 2 : 4;
      }
    } else if (child && tag.id == kOa12TagTabLst) {
      return kFutMalformed;
    } else {
      if ((s = Oa12ReadSkip(reader, state)) != 0) [[unlikely]] return s;
    }
  }
}
