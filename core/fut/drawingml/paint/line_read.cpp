// Reading an outline (ln and the table cell borders) and its line ends.

#include "drawingml/paint/fill_choice.h"
#include "drawingml/shared/read_steps.h"
#include "drawingml/shared/host_output.h"
#include "oa12paint.h"
#include "oa12tags.h"

// Reads an outline element into an Oa12Line: width and cap from its attributes, then join, dash,
// line ends and fill from its children. Names are turned into numbers through the two maps, whose
// ids are what the line stores. Every property that was given also sets its bit in present, which
// Oa12InheritLine later uses to tell given values from defaults. The fill goes through
// Oa12ReadFillChoice; line ends are read from attributes alone.
const UTXMLMAPENTRY kOa12DashMap[kOa12DashMapRows] = {
    {1, "dash"},   {2, "dashDot"}, {3, "dot"},        {4, "lgDash"},
    {5, "lgDashDot"}, {6, "lgDashDotDot"}, {7, "solid"}, {8, "sysDash"},
    {9, "sysDashDot"}, {10, "sysDashDotDot"}, {11, "sysDot"},
};

// An explicit "none" has its own id 3, so it stays distinct from type 0, which means no known type
// was given.
const UTXMLMAPENTRY kOa12LineEndMap[kOa12LineEndMapRows] = {
    {1, "arrow"}, {2, "diamond"}, {3, "none"}, {4, "oval"}, {5, "stealth"}, {6, "triangle"},
};

namespace {

// The fill elements an outline takes.
constexpr uint32_t kLineFills = kOa12TakeSolid | kOa12TakeGrad | kOa12TakePatt | kOa12TakeNoFill;

// Used to reject an outline inside an outline, whichever of the five element names either one has.
bool IsOutline(const O12TagRecord& tag) {
  if (tag.group != kOa12GroupMain) return false;
  return tag.id == kOa12TagLn || tag.id == kOa12TagLnL || tag.id == kOa12TagLnR ||
         tag.id == kOa12TagLnT || tag.id == kOa12TagLnB;
}

// "lg" 1, "sm" 3, anything else medium (2).
uint32_t EndSize(const char16_t* text) {
  if (Oa12ReadTextIs(text, "lg")) return 1;
  if (Oa12ReadTextIs(text, "sm")) return 3;
  return 2;
}

}  // namespace

uint16_t Oa12ParseLineEnd(UTXMLREADER* reader, Oa12LineEnd* end) {
  if (!reader || !end) return 0;
  // Defaults come first because the line may hold an earlier line end; an unknown type then leaves
  // 0, and both sizes are medium.
  end->type = 0;
  end->length = 2;
  end->width = 2;
  uint16_t failure = 0;
  const char16_t* type = Oa12PaintAttr(reader, kOa12GroupMain, "type", &failure);
  uint64_t id = 0;
  if (type && UTXMLFindStringInMap(type, kOa12LineEndMap, kOa12LineEndMapRows, &id) == 0)
    end->type = static_cast<uint32_t>(id);
  end->length = EndSize(Oa12PaintAttr(reader, kOa12GroupMain, "len", &failure));
  end->width = EndSize(Oa12PaintAttr(reader, kOa12GroupMain, "w", &failure));
  return failure;
}

uint16_t Oa12ParseLine(UTXMLREADER* reader, Oa12Line* line, Oa12State* state) {
  if (!reader || !line || !state) [[unlikely]] return kFutNullArgument;
  // Dash 7 is "solid" in kOa12DashMap. Neither this nor the width of 20 sets a present bit, so
  // Oa12InheritLine still replaces both with a parent's values.
  line->dash = 7;
  line->width = 20;
  int32_t w = 0;
  uint16_t failure = 0;
  if (Oa12PaintInt(reader, kOa12GroupMain, "w", &w, &failure)) {
    const int32_t twips = Oa12EmuToTwips(w);
    // The clamp runs on the signed value, since a negative one would turn into a huge width in the
    // cast: -5 gives 0 and 40000 gives 31680.
    line->width = static_cast<uint32_t>(twips < 0 ? 0 : (twips > 31680 ? 31680 : twips));
    line->present |= kOa12LineWidth;
  }
  const char16_t* cap = Oa12PaintAttr(reader, kOa12GroupMain, "cap", &failure);
  if (Oa12ReadTextIs(cap, "flat")) line->cap = 1;
  else if (Oa12ReadTextIs(cap, "rnd")) line->cap = 2;
  else if (Oa12ReadTextIs(cap, "sq")) line->cap = 3;
  // An unknown cap name leaves the field as it was and is not an error.
  if (line->cap != 0) line->present |= kOa12LineCap;
  if (failure) [[unlikely]] return failure;

  // Only the first child of each kind counts; "seen" holds the kinds met in
  // this element (a later one is passed through, its children skipped).
  uint32_t seen = 0;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (IsOutline(tag)) [[unlikely]] return kFutMalformed;
    // The switches below compare ids alone, so other groups have to be out of the way first.
    if (tag.group != kOa12GroupMain) {
      s = Oa12ReadSkip(reader, state);
      if (s) [[unlikely]] return s;
      continue;
    }
    uint32_t kind = 0;
    switch (tag.id) {
      // The three joins share one bit, so the first of them wins: miter followed by round leaves
      // join 2.
      case kOa12TagBevel: case kOa12TagMiter: case kOa12TagRound: kind = kOa12LineJoin; break;
      case kOa12TagPrstDash: kind = kOa12LineDash; break;
      case kOa12TagHeadEnd: kind = kOa12LineHead; break;
      case kOa12TagTailEnd: kind = kOa12LineTail; break;
      default:
        if (Oa12IsFillChoice(tag, kLineFills)) kind = kOa12LineFill;
        break;
    }
    // blipFill ends up here as well, as kLineFills leaves it out.
    if (kind == 0) {
      s = Oa12ReadSkip(reader, state);
      if (s) [[unlikely]] return s;
      continue;
    }
    if (seen & kind) continue;
    seen |= kind;
    switch (tag.id) {
      case kOa12TagBevel: line->join = 1; line->present |= kOa12LineJoin; break;
      case kOa12TagMiter: line->join = 2; line->present |= kOa12LineJoin; break;
      case kOa12TagRound: line->join = 3; line->present |= kOa12LineJoin; break;
      case kOa12TagPrstDash: {
        const char16_t* val = Oa12PaintAttr(reader, kOa12GroupMain, "val", &failure);
        if (failure) [[unlikely]] return failure;
        uint64_t id = 0;
        // An unknown dash name keeps the 7 set at the start, and the present bit is set all the
        // same, so a parent's dash does not replace it.
        if (val && UTXMLFindStringInMap(val, kOa12DashMap, kOa12DashMapRows, &id) == 0)
          line->dash = static_cast<uint32_t>(id);
        line->present |= kOa12LineDash;
        break;
      }
      case kOa12TagHeadEnd:
        // Only attributes are read here; the end tag of headEnd, and of tailEnd below, comes back
        // to this loop.
        s = Oa12ParseLineEnd(reader, &line->head);
        if (s) [[unlikely]] return s;
        line->present |= kOa12LineHead;
        break;
      case kOa12TagTailEnd:
        s = Oa12ParseLineEnd(reader, &line->tail);
        if (s) [[unlikely]] return s;
        line->present |= kOa12LineTail;
        break;
      default: {
        // solidFill, gradFill or pattFill is consumed; noFill's end tag comes
        // to this loop.
        int met = 0;
        // The result in met needs no test, because Oa12IsFillChoice has already matched this tag
        // against the same take bits.
        s = Oa12ReadFillChoice(reader, tag, kLineFills, &line->fill, state, &met);
        if (s) [[unlikely]] return s;
        line->present |= kOa12LineFill;
        break;
      }
    }
  }
}
