// Paragraphs: their formatting (alignment, margins, spacing, tab stops), their
// bullet object and list level, their runs and end-of-paragraph properties.

#include <stdint.h>
#include <string.h>

#include "drawingml/shared/host_output.h"
#include "drawingml/text/text_output_internal.h"
#include "oa12textout.h"

namespace {

// Spacing value modes of codes 98 and 99 (14 uses 4 and 3).
enum { kSpacingTwips = 1, kSpacingLines = 2, kLineSpacingTwips = 3, kLineSpacingLines = 4 };

// Tab stop kinds of HostTabStop.
enum { kTabLeft = 1, kTabRight = 2, kTabCentre = 3, kTabDecimal = 4 };
constexpr uint32_t kDecimalChar = 46;  // '.'

// One line in 240ths: the reduction is clamped so that (240 - r) stays >= 0.
constexpr int64_t kLine = 240;

// Number style and affixes of each automatic numbering scheme.
struct NumberScheme {
  // The key that SchemeOf compares with the bullet's scheme value; the order of the rows does not
  // matter, since no value appears twice.
  uint32_t scheme;
  // PutBullet sends this character before the list marker and the next one after it, so the number
  // lands between the two.
  char16_t before;   // 0: none
  char16_t after;    // 0: none
  // Handed to the host as it stands, in the numberStyle of the list level record.
  uint32_t style;
};

// Values without a row, such as 7, 8 or 10, end up with kOtherScheme. A new scheme needs only a
// row here.
constexpr NumberScheme kSchemes[] = {
    {1, u'(', u')', 0x20002},  {2, 0, u')', 0x20002},    {3, 0, u'.', 0x20002},
    {4, u'(', u')', 0x10002},  {5, 0, u')', 0x10002},    {6, 0, u'.', 0x10002},
    {9, 0, u'.', 10},          {11, u'(', u')', 1},      {12, 0, u')', 1},
    {13, 0, u'.', 1},          {14, 0, 0, 1},            {18, 0, u'.', 21},
    {19, 0, 0, 21},            {20, 0, u'.', 21},        {21, 0, 0, 21},
    {22, 0, u'.', 13},         {30, u'(', u')', 0x20003}, {31, 0, u')', 0x20003},
    {32, 0, u'.', 0x20003},    {33, u'(', u')', 0x10003}, {34, 0, u')', 0x10003},
    {35, 0, u'.', 0x10003},
};
// The fallback for schemes without a row: no affixes, so only the marker itself goes into the
// bullet.
constexpr NumberScheme kOtherScheme = {0, 0, 0, 10};

// Returns a reference to a constant table row or to the fallback, so there is no failure to handle
// and nothing to release.
const NumberScheme& SchemeOf(uint32_t scheme) {
  for (const NumberScheme& s : kSchemes)
    if (s.scheme == scheme) return s;
  return kOtherScheme;
}

void SendTabStop(const HostFunctionTable* table, uint32_t kind, uint32_t decimal, int32_t position) {
  HostTabStop stop;
  // Clears the fields that are not set below, so that the host never reads leftover stack
  // contents.
  memset(&stop, 0, sizeof stop);
  stop.kind = kind;
  stop.decimalChar = decimal;
  stop.position = position;
  FUT_HOST_CALL(table, HostPutTabStop, &stop);
}

// Stops go out only between a begin and an end attribute. A paragraph with stops sends them in
// list order; one without any still gets its left margin as a single stop; with neither stops nor
// a positive margin nothing is sent at all.
void SendTabs(const Oa12ParaFormat& format, const Oa12State* state, const HostFunctionTable* table) {
  // The state may be NULL here, because Oa12OutputPara passes it on unchecked. The flags are
  // merged into the kind of the paragraph's own stops, not into that of the margin stop.
  const uint32_t tabFlags = state ? state->tabFlags : 0;
  const Oa12List& tabs = format.tabs;
  if (tabs.count > 0 && tabs.items) {
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrTabsBegin, 0u, 0u, 0u);
    // Keeps the margin stop to one per paragraph. With marL 720 and stops at 360 and 1440 the host
    // gets 360, 720, 1440; with a single stop at 360 no stop lies beyond the margin and only 360
    // is sent.
    bool marginSent = false;
    for (int32_t i = 0; i < tabs.count; ++i) {
      const Oa12TabStop* tab = OA12_LIST_AT(&tabs, const Oa12TabStop, i);
      // The left margin goes in as a stop of its own before the first stop
      // that lies beyond it.
      if (format.marL > 0 && !marginSent && format.marL < tab->position) {
        SendTabStop(table, kTabLeft, 0, format.marL);
        marginSent = true;
      }
      uint32_t kind = kTabLeft, decimal = 0;
      // The list's alignment values differ from the host's kinds and have to be translated: 1
      // becomes 3, 2 becomes 4 and 5 becomes 2. Everything else is a left stop.
      switch (tab->alignment) {
        case 1: kind = kTabCentre; break;
        case 2: kind = kTabDecimal; decimal = kDecimalChar; break;
        case 5: kind = kTabRight; break;
        default: break;  // left, not given
      }
      SendTabStop(table, kind | tabFlags, decimal, tab->position);
    }
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrTabsEnd, 0u, 0u, 0u);
  } else if (format.marL >= 1) {
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrTabsBegin, 0u, 0u, 0u);
    SendTabStop(table, kTabLeft, 0, format.marL);
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrTabsEnd, 0u, 0u, 0u);
  }
}

// The first run with text, or NULL.
const Oa12Run* FirstTextRun(const Oa12Para& para) {
  // A list without items ends the loop at once, whatever its count says.
  for (int32_t i = 0; para.runs.items && i < para.runs.count; ++i) {
    const Oa12Run* run = OA12_LIST_AT(&para.runs, const Oa12Run, i);
    if (run->text.count > 0 && run->text.items) return run;
  }
  return nullptr;
}

// Completes the bullet's size, font and colour from the first run with
// text, writing them into the bullet.
void CompleteBullet(Oa12Bullet* bullet, const Oa12Para& para, const Oa12State* state) {
  // A size with the percent bit is relative to the text and still has to be worked out, so it does
  // not count as complete.
  const bool sizeInTwips = bullet->size != 0 && !(bullet->size & kOa12Percent);
  // Size, font and colour are all present, so there is nothing to take from a run.
  if (sizeInTwips && bullet->font != 0 && (bullet->flags & kOa12BulletColor)) return;
  const Oa12Run* run = FirstTextRun(para);
  if (!run) return;
  const uint32_t s = run->props.size;
  if (s != 0) {
    // 64 bits, because a percentage in 1000ths times a run size can exceed 32 bits.
    uint64_t size = bullet->size;
    if (size == 0) {
      size = s;
    } else if (size & kOa12Percent) {
      // The percent bit is removed before the multiplication. For example, 75% is stored as 75000,
      // and with a run size of 240 this gives 75000 * 240 / 100000 = 180.
      size = (size & ~static_cast<uint64_t>(kOa12Percent)) * s / 100000;
    }
    bullet->size = Oa12ScaleTextSize(size, state);
  }
  if (bullet->font == 0 && run->props.fonts.latin != 0) bullet->font = run->props.fonts.latin;
  // The run's own fill colour wins over the colour of its font reference, and black is the last
  // resort. Setting the flag afterwards is what makes PutBullet send the colour.
  if (!(bullet->flags & kOa12BulletColor)) {
    if (run->props.fill.flags & kOa12FillHasColor) {
      bullet->color = run->props.fill.color;
    } else if (run->props.fonts.flags & kOa12FontRefColor) {
      bullet->color = run->props.fonts.color;
    } else {
      memset(&bullet->color, 0, sizeof bullet->color);  // black
    }
    bullet->flags |= kOa12BulletColor;
  }
}

}  // namespace

// Callers compute (240 - r) with the result, so it has to stay within 0..240: a stored 300 comes
// back as 240 and a negative value as 0.
int64_t Oa12LineReduction(const Oa12TextBody* body) {
  if (!body || !(body->flags & kOa12BodyLnSpcReduction)) return 0;
  if (body->lnSpcReduction <= 0) return 0;
  return body->lnSpcReduction > kLine ? kLine : body->lnSpcReduction;
}

namespace {

// Oa12SendSpacing through a known HostSetAttribute and its contexts.
inline void SendSpacing(HostSetAttributeFn set, void* c1, void* c2, uint32_t code, uint32_t value, int64_t r,
                        uint32_t linesMode, uint32_t twipsMode) {
  // The percent bit tells a value in lines from one in twips. With a reduction of 48, a line value
  // of 240 goes out as 192, and 200 twips go out as 200 * 192 / 240 = 160.
  if (value & kOa12Percent) {
    const int64_t v = static_cast<int64_t>(value & ~kOa12Percent) - r;
    // When the reduction exceeds the value nothing is sent, and the host keeps the spacing it had.
    if (v >= 0) set(code, linesMode, static_cast<uint32_t>(v), 0u, c1, c2);
  } else {
    // Without a reduction the twips stay as they are (value * 240 / 240).
    const uint32_t twips =
        r == 0 ? value
               : static_cast<uint32_t>(static_cast<uint64_t>(value) * static_cast<uint64_t>(kLine - r) /
                                       static_cast<uint64_t>(kLine));
    set(code, twipsMode, twips, 0u, c1, c2);
  }
}

}  // namespace

// For callers that hold only the table. The table itself must not be NULL; a host without
// HostSetAttribute simply gets nothing.
void Oa12SendSpacing(const HostFunctionTable* table, uint32_t code, uint32_t value, int64_t r,
                     uint32_t linesMode, uint32_t twipsMode) {
  if (table->HostSetAttribute)
    SendSpacing(table->HostSetAttribute, table->context1, table->context2, code, value, r, linesMode,
                twipsMode);
}

// The size is clamped before the multiplication, which keeps the product within 64 bits, and the
// result is clamped again after it. Adding 50000 rounds to nearest: a size of 220 at a scale of
// 92500 is 203.5 and becomes 204.
uint32_t Oa12ScaleTextSize(uint64_t size, const Oa12State* state) {
  const Oa12TextBody* body = Oa12CurrentTextBody(state);
  if (body && (body->flags & kOa12BodyFontScale)) {
    const int64_t scaled =
        (static_cast<int64_t>(size > 0x7FFFFFFFu ? 0x7FFFFFFFu : size) * body->fontScale + 50000) /
        100000;
    return Oa12ClampTwips(scaled);
  }
  return Oa12ClampTwips(static_cast<int64_t>(size > 0x7FFFFFFFu ? 0x7FFFFFFFu : size));
}

void Oa12OutputParaProps(const Oa12ParaFormat* format, Oa12State* state,
                         const HostFunctionTable* table) {
  if (!format || !table) return;
  // One reduction serves space before, space after and line spacing alike; it is 0 when there is
  // no state or no current shape.
  const int64_t r = Oa12LineReduction(Oa12CurrentTextBody(state));
  // Nine attributes in a row: the position and contexts are read once.
  const HostSetAttributeFn set = table->HostSetAttribute;
  if (set) {
    void* const c1 = table->context1;
    void* const c2 = table->context2;
    // An alignment of 0 means none was given, so the host's current one stays in force.
    if (format->alignment != 0) set(kOa12AttrAlignment, format->alignment, 0u, 0u, c1, c2);
    set(kOa12AttrMargin, 0u, 0u, static_cast<uint32_t>(format->marL), c1, c2);
    set(kOa12AttrMargin, 1u, 0u, static_cast<uint32_t>(format->marR), c1, c2);
    // The indent is relative to the left margin, while the host takes the first line's absolute
    // position. Margin 720 with indent -360 gives 360; margin 360 with indent -720 would be
    // negative and is sent as 0. The sum is formed in 64 bits so that it cannot overflow.
    const int64_t first = static_cast<int64_t>(format->marL) + format->indent;
    set(kOa12AttrMargin, 2u, 0u, static_cast<uint32_t>(first < 0 ? 0 : first > INT32_MAX ? INT32_MAX : first),
        c1, c2);
    set(kOa12AttrDefaultTab, format->defaultTab, 0u, 0u, c1, c2);
    SendSpacing(set, c1, c2, kOa12AttrSpaceBefore, format->spaceBefore, r, kSpacingLines, kSpacingTwips);
    SendSpacing(set, c1, c2, kOa12AttrSpaceAfter, format->spaceAfter, r, kSpacingLines, kSpacingTwips);
    SendSpacing(set, c1, c2, kOa12AttrLineSpacing, format->lineSpacing, r, kLineSpacingLines,
                kLineSpacingTwips);
    set(kOa12AttrRightToLeft, (format->present & kOa12ParaRtl) ? 1u : 0u, 0u, 0u, c1, c2);
  }
  // Outside the check above, since tab stops also go through HostPutTabStop.
  SendTabs(*format, state, table);
}

namespace {

// The bullet object and list level of a paragraph with text and a bullet.
// Out of line: most paragraphs have none.
__attribute__((noinline)) void PutBullet(Oa12Para* para, Oa12State* state, const HostFunctionTable* table) {
  // Points into the paragraph, so what CompleteBullet fills in stays there after the call.
  Oa12Bullet* bullet = &para->props.format.bullet;
  const uint32_t level = para->props.level;
  // The same id opens the bullet object and goes into the level record, which is how the host ties
  // the two together. The counter therefore moves on only after both are sent.
  const uint32_t id = state->objectCounter;
  FUT_HOST_CALL(table, HostBeginObject, kOa12ObjBullet, id, nullptr);
  if (bullet->kind == 1 || bullet->kind == 3) CompleteBullet(bullet, *para, state);

  // Size and colour go out before any character of the bullet, so that they apply to it.
  if (bullet->size != 0) FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrSize, bullet->size, 0u, 0u);
  if ((bullet->flags & kOa12BulletColor) && !(bullet->flags & kOa12BulletColorFollowsText))
    FUT_HOST_CALL(table, HostSetTextColor, 0u, Oa12ResolveTextColor(&bullet->color, state));

  HostListLevel record;
  // A character bullet sets none of the numbering fields, so its record goes out with automatic,
  // startAt and numberStyle at 0.
  memset(&record, 0, sizeof record);
  if (bullet->kind == 1) {
    // Scheme 4, for example, sends '(', the list marker and ')', and records style 0x10002.
    const NumberScheme& scheme = SchemeOf(bullet->scheme);
    if (scheme.before) Oa12OutputChar(scheme.before, table);
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrListMarker, kOa12ListKind, level, 0u);
    if (scheme.after) Oa12OutputChar(scheme.after, table);
    record.startAt = bullet->startAt;
    record.automatic = 1;
    record.numberStyle = scheme.style;
  } else if (bullet->kind == 3) {
    if (bullet->font != 0) FUT_HOST_CALL(table, HostSelectFont, bullet->font);
    const char16_t ch = bullet->ch;
    FUT_HOST_CALL(table, HostPutChars, &ch, 1u, kOa12Charset);
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrListMarker, kOa12ListKind, level, 0u);
  }

  FUT_HOST_CALL(table, HostEndObject, kOa12ObjBullet, 0xFFFFFFFFu);
  record.bulletId = id;
  FUT_HOST_CALL(table, HostDefineListLevel, kOa12ListKind, level, &record);
  // The id is used up now; the next object must get a different one.
  state->objectCounter += 1;
  // The bound keeps the shift within the mask's width and the mask within the levels a body may
  // open. Bullet reads the mask to learn whether levels are in use.
  if (level < kOa12ListLevels) state->listLevelMask |= 1u << level;
  FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrListLevel, kOa12ListKind, level, 1u);
}

// Oa12OutputBullet past its checks, inlined into the paragraph output: a
// paragraph without text or bullet only restates its list level, and only
// once levels are in use.
inline void Bullet(Oa12Para* para, Oa12State* state, const HostFunctionTable* table) {
  // hasText is set while the paragraph is read, so a paragraph holding only empty runs or line
  // breaks gets no bullet.
  if (para->hasText && para->props.format.bullet.kind != 0) {
    PutBullet(para, state, table);
  } else if (state->listLevelMask != 0) {
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrListLevel, kOa12ListKind, para->props.level, 0u);
  }
}

}  // namespace

void Oa12OutputBullet(Oa12Para* para, Oa12State* state, const HostFunctionTable* table) {
  if (!para || !state || !table) return;
  Bullet(para, state, table);
}

// The order matters: paragraph formatting first, then the bullet, which stands before the text,
// then the runs, and last the end-of-paragraph properties. Without a state only the formatting and
// the end properties are sent, because Oa12OutputRun returns at once.
void Oa12OutputPara(Oa12Para* para, Oa12State* state, const HostFunctionTable* table) {
  if (!para || !table) return;
  Oa12OutputParaProps(&para->props.format, state, table);
  if (state) Bullet(para, state, table);
  for (int32_t i = 0; para->runs.items && i < para->runs.count; ++i)
    Oa12OutputRun(OA12_LIST_AT(&para->runs, const Oa12Run, i), state, table);

  // An empty paragraph has no run to set a size, so its default size is sent to give the line its
  // height.
  if (para->runs.count <= 0 && para->props.defaults.size != 0)
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrSize, para->props.defaults.size, 0u, 0u);
  const Oa12CharProps& end = para->endProps;
  // Sent after the default size, so an explicit end-of-paragraph size overrides it.
  if ((end.present & kOa12CharSize) && end.size != 0)
    FUT_HOST_CALL(table, HostSetAttribute, kOa12AttrSize, end.size, 0u, 0u);
  if (end.fonts.latin != 0) FUT_HOST_CALL(table, HostSelectFont, end.fonts.latin);
  if (end.fonts.eastAsian != 0)
    FUT_HOST_CALL(table, HostSetScriptFont, kOa12ScriptFontKind, end.fonts.eastAsian,
                  kOa12ScriptEastAsian, 0u);
  if (end.fonts.complexScript != 0)
    FUT_HOST_CALL(table, HostSetScriptFont, kOa12ScriptFontKind, end.fonts.complexScript,
                  kOa12ScriptComplex, 0u);
  if (end.fonts.symbol != 0)
    FUT_HOST_CALL(table, HostSetScriptFont, kOa12ScriptFontKind, end.fonts.symbol,
                  kOa12ScriptSymbol, 0u);
}
