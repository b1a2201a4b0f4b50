// Shape style references (style: fillRef, lnRef, fontRef).

#include <string.h>

#include "drawingml/shared/read_steps.h"
#include "drawingml/shape/shape_read_links.h"
#include "drawingml/shape/shape_read_steps.h"
#include "drawingml/state/state_internal.h"
#include "oa12shaperead.h"
#include "oa12tags.h"

namespace {

// Applies a shape's style references to its fill, line and font. Oa12ParseSTYLE walks the children
// and passes each reference to its reader, setting the matching flag once that has succeeded. A
// fontRef is resolved here: the theme's major or minor font is copied and a colour child is then
// laid over it. Explicit fills have to be in the shape before the style is read, because whichever
// sets the fill flag first wins.
const uint32_t kStyleGroups[] = {kOa12GroupFilter,       kOa12GroupMain,
                                 kOa12GroupPicture,      kOa12GroupFilter2,
                                 kOa12GroupChartDrawing, kOa12GroupDiagramDrawing};

// The diagram group has its own id for the style element, so it is tested apart from the six
// groups that share the other id.
bool IsStyle(const O12TagRecord& tag) {
  if (tag.group == kOa12GroupDiagram) return tag.id == kOa12DgmTagStyle;
  return tag.id == kOa12TagStyle && Oa12GroupIn(tag.group, kStyleGroups, 6);
}

// The theme whose font scheme a fontRef names: the current override when it
// has a font scheme, else the current theme.
const Oa12Theme* FontTheme(const Oa12State* state) {
  const Oa12Theme* o = Oa12StateOverride(state);
  if (o && (o->flags & kOa12ThemeFontScheme)) return o;
  return Oa12StateTheme(state);
}

}  // namespace

// An idx of "major" or "minor" selects the theme font. With any other idx, or without a theme, the
// whole element is skipped, its colour included, and fonts stays unchanged with status 0. Without
// an idx the colour child is still read.
uint16_t Oa12ParseFONTREF(UTXMLREADER* reader, Oa12FontRef* fonts, Oa12State* state) {
  Oa12ShapeLoop loop(reader, state);
  uint16_t failure = 0;
  const char16_t* idx = Oa12ShapeAttr(reader, kOa12GroupMain, "idx", nullptr, &failure);
  if (failure) [[unlikely]] return failure;
  if (idx) {
    const bool major = Oa12ReadTextIs(idx, "major");
    const bool minor = Oa12ReadTextIs(idx, "minor");
    const Oa12Theme* theme = (major || minor) ? FontTheme(state) : nullptr;
    // No child has been pushed yet, so the element on top of the stack, and thus the one skipped,
    // is the fontRef itself.
    if (!theme) return loop.Skip() ? 0 : loop.status();
    // This overwrites the whole record, colour and flags included, so it has to come before the
    // loop that stores the colour child.
    memcpy(fonts, major ? &theme->majorFont : &theme->minorFont, sizeof *fonts);
  }
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (loop.IsMain(kOa12TagFontRef)) [[unlikely]] return 9;
    if (Oa12PaintIsColor(&tag)) {
      const uint16_t s = Oa12ParseColorType(reader, tag.id, &fonts->color, state);
      if (s) [[unlikely]] return s;
      fonts->flags |= kOa12FontRefColor;
      continue;
    }
    if (!loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}

uint16_t Oa12ParseSTYLE(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (IsStyle(tag)) [[unlikely]] return 9;
    uint16_t s = 0;
    bool read = false;
    if (tag.group == kOa12GroupMain) {
      switch (tag.id) {
        case kOa12TagFillRef:
          // A fill or group fill already present takes precedence, and the reference is then
          // skipped unread.
          if ((shape->flags & (kOa12ShapeFill | kOa12ShapeGroupFill))) break;
          s = Oa12ParseFILLREF(reader, &shape->fill, state);
          // The flag is set even if the shape had no fill of its own, so a parent shape's fill is
          // no longer inherited.
          if (!s) shape->flags |= kOa12ShapeFill;
          read = true;
          break;
        case kOa12TagLnRef:
          s = Oa12ParseLNREF(reader, &shape->line, state);
          if (!s) shape->flags |= kOa12ShapeLine;
          read = true;
          break;
        case kOa12TagFontRef:
          s = Oa12ParseFONTREF(reader, &shape->fontRef, state);
          if (!s) shape->flags |= kOa12ShapeFontRef;
          read = true;
          break;
        default:
          break;
      }
    }
    if (s) [[unlikely]] return s;
    // Unknown children and a fillRef that was passed over end up here, so that the next step
    // starts at a sibling.
    if (!read && !loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}
