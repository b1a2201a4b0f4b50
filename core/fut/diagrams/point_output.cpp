// The points of a diagram's semantic model as host objects: kind and links,
// labels, fill and line, then either the presentation values and preset
// shape (presentation points) or the text with its own paragraph and
// character attributes. The preset shape record also serves the layout
// shapes of the layout definition.

#include <string.h>

#include "diagrams/dgm_output.h"
#include "drawingml/shared/host_output.h"
#include "drawingml/text/text_output_internal.h"
#include "oa12adjust.h"
#include "oa12shaperead.h"
#include "oa12textout.h"

namespace {

// Host point types by Oa12DgmPoint.type (kOa12DgmPt*).
constexpr uint32_t kHostPointType[] = {0, 6, 4, 1, 2, 5, 3};

// Preset ids whose records differ from the shape content output's.
enum : uint32_t {
  // The arc, ellipse, line, rectangle, round rectangle and straight connector go out as primitive
  // records without adjust values. The inverse line and pie wedge keep the preset record but take
  // a code from the constants below instead of from Oa12PresetHostCode.
  kArc = 19,
  kEllipse = 64,
  kLine = 121,
  kLineInv = 122,
  kPieWedge = 137,
  kRect = 143,
  kRoundRect = 153,
  kStraightConnector1 = 171
};
constexpr uint32_t kLineInvCode = 1000;
constexpr uint32_t kPieWedgeCode = 1006;
constexpr uint32_t kConnectorCode = 989;

// Field types of Oa12Run.fieldType.
enum { kFieldSlideNumber = 1, kFieldLast = 15 };

// Without a default style label the runs take no text style.
constexpr uint32_t kNoTextStyle = 0xFFFFFFFFu;

// The paragraph alignment sent when the format gives none.
constexpr uint32_t kDefaultAlignment = 0x30003;

// The host call takes three operands for any attribute, so callers pass 0 for those an attribute
// does not use.
void SetAttr(const HostFunctionTable* table, uint32_t code, uint32_t a, uint32_t b, uint32_t c) {
  FUT_HOST_CALL(table, HostSetAttribute, code, a, b, c);
}

void SetChar(const HostFunctionTable* table, uint32_t attribute, uint32_t on) {
  SetAttr(table, kOa12AttrCharacter, attribute, on, 0);
}

// Only this script's font is set here; the run's base font is selected separately through
// HostSelectFont.
void ScriptFont(const HostFunctionTable* table, uint32_t id, uint32_t script) {
  FUT_HOST_CALL(table, HostSetScriptFont, kOa12ScriptFontKind, id, script, 0u);
}

// A primitive record with zero data.
void PutPrimitive(const HostFunctionTable* table, uint32_t code, uint32_t size) {
  // The array must be at least as long as the largest size passed in, now 24 for the arc and round
  // rectangle, because size bytes are announced to the host from it.
  const uint8_t zero[24] = {};
  FUT_HOST_CALL(table, HostPutGraphicsRecord, code, size, zero);
}

// Space before, after or line spacing (codes 98, 99, 14); nothing for a
// value of 0.
void SendSpacing(const HostFunctionTable* table, uint32_t code, uint32_t value, int64_t r,
                 uint32_t linesMode, uint32_t twipsMode) {
  if (value != 0) Oa12SendSpacing(table, code, value, r, linesMode, twipsMode);
}

void PutTabStops(const Oa12ParaFormat& format, const HostFunctionTable* table) {
  const Oa12List& tabs = format.tabs;
  // Returning before the begin attribute means that a paragraph without tab stops sends no empty
  // begin and end pair.
  if (tabs.count <= 0 || !tabs.items) return;
  SetAttr(table, kOa12AttrTabsBegin, 0, 0, 0);
  for (int32_t i = 0; i < tabs.count; ++i) {
    const Oa12TabStop* tab = OA12_LIST_AT(&tabs, const Oa12TabStop, i);
    HostTabStop stop;
    // Clearing the record leaves decimalChar 0 for all but decimal tabs.
    memset(&stop, 0, sizeof stop);
    switch (tab->alignment) {
      case 1: stop.kind = 3; break;                      // centre
      case 2: stop.kind = 4; stop.decimalChar = 46; break;  // decimal, '.'
      case 5: stop.kind = 2; break;                      // right
      default: stop.kind = 1; break;                     // left
    }
    stop.position = tab->position;
    FUT_HOST_CALL(table, HostPutTabStop, &stop);
  }
  SetAttr(table, kOa12AttrTabsEnd, 0, 0, 0);
}

// An external hyperlink of a run opens its object (Oa12OutputHyperlink
// opens one only for a target that is not empty).
bool OpensLink(const Oa12Hyperlink& link) {
  // PutParagraphs ends the hyperlink object whenever this is true, so the test must agree with the
  // one in Oa12OutputHyperlink. If the two differ, an object is left open or an end is sent
  // without a begin.
  return link.mode == kOa12LinkExternal && link.target && link.length > 0;
}

// The bullet prefix before the first run of a paragraph: U+2022 U+0020 in
// an object of its own.
void PutBulletPrefix(Oa12State* state, const HostFunctionTable* table) {
  // The array has no terminating NUL; the host gets its length, 2, explicitly.
  static const char16_t kPrefix[2] = {0x2022, 0x0020};
  const uint32_t id = Oa12DgmBegin(state, table, kDgmObjBullet, nullptr);
  FUT_HOST_CALL(table, HostPutChars, kPrefix, 2u, kOa12Charset);
  FUT_HOST_CALL(table, HostEndObject, kDgmObjBullet, id);
}

void PutSlideNumber(Oa12State* state, const HostFunctionTable* table) {
  // The number is formatted into the state's shared scratch buffer, overwriting what was there. A
  // result of 0 or less sends nothing.
  const int32_t n = O12ltowstr(static_cast<int32_t>(state->slideNumber), state->scratch,
                               static_cast<int32_t>(kOa12ScratchUnits));
  if (n > 0) Oa12PutTextThroughBuffer(table, state->scratch, static_cast<uint32_t>(n));
}

// A run's content: a line break, a field, or its text in chunks with tabs
// as specials (a run without characters sends one space).
void PutRunContent(const Oa12Run& run, Oa12State* state, const HostFunctionTable* table) {
  // The kind is tested before the field type, and both before the text, so a break or a recognised
  // field never sends the characters stored in its run.
  if (run.kind == 1) {
    FUT_HOST_CALL(table, HostPutSpecialChar, kOa12SpecialLineBreak);
    return;
  }
  if (run.fieldType == kFieldSlideNumber) {
    PutSlideNumber(state, table);
    return;
  }
  // Types 2 to 15 all become the same date special. Type 0 and types above 15 fall through and are
  // sent as plain text.
  if (run.fieldType > kFieldSlideNumber && run.fieldType <= kFieldLast) {
    FUT_HOST_CALL(table, HostPutSpecialChar, kOa12SpecialDate);
    return;
  }
  Oa12TextWriter writer;
  Oa12TextBegin(&writer, table);
  if (run.text.count <= 0 || !run.text.items) {
    const char16_t space = u' ';
    Oa12TextPut(&writer, &space, 1);
  } else {
    const char16_t* text = static_cast<const char16_t*>(run.text.items);
    const uint32_t count = static_cast<uint32_t>(run.text.count);
    // start marks the first unit not yet sent. For "a", tab, "b" the loop meets the tab at 1,
    // sends "a" and the tab special and moves start to 2; the put after the loop then sends "b".
    // Adjacent tabs give puts of length 0 between them.
    uint32_t start = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (text[i] != u'\t') continue;
      Oa12TextPut(&writer, text + start, i - start);
      Oa12TextPutSpecial(&writer, kOa12SpecialTab);
      start = i + 1;
    }
    Oa12TextPut(&writer, text + start, count - start);
  }
  Oa12TextFlush(&writer);
}

void PutParagraphs(const Oa12DgmPoint& point, const Oa12Diagram& diagram, Oa12State* state,
                   const HostFunctionTable* table) {
  const Oa12TextBody& body = point.shape.textBody;
  // A body without the text flag or without paragraphs sends nothing at all, not even a paragraph
  // break.
  if (!(body.flags & kOa12BodyHasText) || body.paras.count <= 0 || !body.paras.items) return;
  uint32_t textStyle = kNoTextStyle;
  // The index is -1 when linking found no label named "node1", so it has to be checked before it
  // is used on the list.
  if (diagram.defaultStyleLabel >= 0 && diagram.defaultStyleLabel < diagram.styleLabels.count &&
      diagram.styleLabels.items)
    textStyle = OA12_LIST_AT(&diagram.styleLabels, const Oa12DgmStyleLabel, diagram.defaultStyleLabel)
                    ->textStyleId;
  for (int32_t p = 0; p < body.paras.count; ++p) {
    const Oa12Para* para = OA12_LIST_AT(&body.paras, const Oa12Para, p);
    Oa12OutputDgmParaProps(&para->props.format, &body, state, table);
    // The items test sits in the loop condition so that a paragraph without runs still reaches the
    // end size and the break below. It gets no bullet prefix, since that is tied to the first run.
    for (int32_t i = 0; para->runs.items && i < para->runs.count; ++i) {
      const Oa12Run* run = OA12_LIST_AT(&para->runs, const Oa12Run, i);
      FUT_HOST_CALL(table, HostSetTextStyle, textStyle);
      if (i == 0) PutBulletPrefix(state, table);
      const bool link = OpensLink(run->props.hyperlink);
      // The link object opens before the run's attributes and closes after its content, so both
      // lie inside it. The bullet prefix has already been sent and stays outside the link.
      if (link) Oa12OutputHyperlink(&run->props.hyperlink, state, table);
      Oa12OutputDgmRunProps(&run->props, &body, state, table);
      PutRunContent(*run, state, table);
      if (link) FUT_HOST_CALL(table, HostEndObject, kOa12ObjHyperlink, kOa12HyperlinkEndId);
    }
    const Oa12CharProps& end = para->endProps;
    // Sent after the last run and just before the break, so this is the size in force when the
    // break goes out, whatever size the runs set.
    if ((end.present & kOa12CharSize) && end.size != 0) SetAttr(table, kOa12AttrSize, end.size, 0, 0);
    FUT_HOST_CALL(table, HostPutBreak, 1u, 0u);
  }
}

void PutPresentation(Oa12DgmPoint& point, const HostFunctionTable* table) {
  Oa12Shape& shape = point.shape;
  // Kind 0 means no shape. The shape is passed along with its adjust list because a custom kind is
  // drawn from the shape's paths.
  if (shape.kind != 0) Oa12OutputDgmPresetShape(shape.kind, &shape.adjusts, &shape, table);
  if (point.custom.flags != 0)
    FUT_HOST_CALL(table, HostPutGraphicsAttribute, kDgmAttrCustom,
                  static_cast<uint32_t>(sizeof point.custom), &point.custom);
  // Sent without a test because Oa12OutputDgmPoints has already skipped presentation points whose
  // presAssoc is -1.
  Oa12DgmPutWord(table, kDgmAttrPresAssoc, static_cast<uint32_t>(point.presAssoc));
  // Only negative values count as absent here and for the index below; 0 is a real value and is
  // sent.
  if (point.presStyleCnt >= 0)
    Oa12DgmPutWord(table, kDgmAttrPresStyleCnt, static_cast<uint32_t>(point.presStyleCnt));
  if (point.presStyleIdx >= 0)
    Oa12DgmPutWord(table, kDgmAttrPresStyleIdx, static_cast<uint32_t>(point.presStyleIdx));
  Oa12DgmPutName(table, kDgmAttrPresName, point.presName);
}

}  // namespace

// The value travels as 4 bytes read from the address of this parameter, so it need only live for
// the length of the call.
void Oa12DgmPutWord(const HostFunctionTable* table, uint32_t code, uint32_t value) {
  FUT_HOST_CALL(table, HostPutGraphicsAttribute, code, 4u, &value);
}

void Oa12DgmPutName(const HostFunctionTable* table, uint32_t code, const char16_t* name) {
  // The length is capped at kOa12DgmNameUnits, so a name that fills its whole array without a NUL
  // is not read past its end.
  const uint32_t length = O12wstrnlen(name, kOa12DgmNameUnits);
  if (length == 0) return;
  // The attribute carries the id of the registered string, not its text. The id starts as all
  // ones, which is what goes out if the host call does not set it.
  uint32_t id = 0xFFFFFFFFu;
  FUT_HOST_CALL(table, HostRegisterString, name, kOa12Charset, length, &id);
  Oa12DgmPutWord(table, code, id);
}

uint32_t Oa12DgmBegin(Oa12State* state, const HostFunctionTable* table, uint32_t code,
                      const void* data) {
  // Each call takes a fresh id from the counter in the state. The caller must keep the returned
  // id, since HostEndObject needs the same code and id.
  const uint32_t id = state->objectCounter++;
  FUT_HOST_CALL(table, HostBeginObject, code, id, data);
  return id;
}

void Oa12OutputDgmPresetShape(uint32_t kind, const Oa12List* adjusts, const Oa12Shape* shape,
                              const HostFunctionTable* table) {
  // A kind ends in one of three ways: a primitive record, the paths of a custom shape, or a preset
  // record with adjust values. Only the custom case reads shape, so it may be NULL for the others.
  if (!table) return;
  switch (kind) {
    case kArc: PutPrimitive(table, kOa12RecArc, 24); return;
    case kEllipse: PutPrimitive(table, kOa12RecEllipse, 16); return;
    case kLine:
    case kStraightConnector1: PutPrimitive(table, kOa12RecLine, 16); return;
    case kRect: PutPrimitive(table, kOa12RecRectangle, 16); return;
    case kRoundRect: PutPrimitive(table, kOa12RecRoundRect, 24); return;
    case kOa12KindCustom:
      // A NULL shape or an empty path list sends nothing, and paths not marked valid are skipped.
      for (int32_t i = 0; shape && shape->paths.items && i < shape->paths.count; ++i) {
        const Oa12Path* path = OA12_LIST_AT(&shape->paths, const Oa12Path, i);
        if (path->valid) Oa12OutputPath(shape, path, table);
      }
      return;
    default: break;
  }
  uint32_t code = 0;
  if (kind == kLineInv)
    code = kLineInvCode;
  else if (kind == kPieWedge)
    code = kPieWedgeCode;
  else if (kind == kOa12DgmShapeConn)
    code = kConnectorCode;
  else
    code = Oa12PresetHostCode(kind);  // 0 outside the presets
  // A kind without a host code is dropped silently, before any record is built.
  if (code == 0) return;
  HostPresetShape record;
  memset(&record, 0, sizeof record);
  record.size = sizeof record;
  // adj and adj1 both fill the first slot; a later entry overwrites.
  for (int32_t i = 0; adjusts && adjusts->items && i < adjusts->count; ++i) {
    const Oa12Adjust* a = OA12_LIST_AT(adjusts, const Oa12Adjust, i);
    // Besides skipping other names, this range test bounds the slot written below. An entry at
    // kOa12AdjustNameAdj1 + 2 goes to slot 2; slots that no entry names keep present at 0.
    if (a->nameIndex < kOa12AdjustNameAdj || a->nameIndex > kOa12AdjustNameAdj8) continue;
    const uint32_t slot = a->nameIndex <= kOa12AdjustNameAdj1 ? 0 : a->nameIndex - kOa12AdjustNameAdj1;
    record.adjust[slot].present = 1;
    record.adjust[slot].value = a->value;
  }
  FUT_HOST_CALL(table, HostPutGraphicsRecord, code, static_cast<uint32_t>(sizeof record), &record);
}

void Oa12OutputDgmParaProps(const Oa12ParaFormat* format, const Oa12TextBody* body,
                            Oa12State* state, const HostFunctionTable* table) {
  (void)state;
  if (!format || !table) return;
  // The reduction is worked out once from the body and applied to all three spacings below.
  const int64_t r = Oa12LineReduction(body);
  const uint32_t present = format->present;
  // Unlike the other attributes, alignment is sent for every paragraph, so one without its own
  // does not keep that of the paragraph before. A stored 0 counts as none.
  SetAttr(table, kOa12AttrAlignment,
          (present & kOa12ParaAlign) && format->alignment != 0 ? format->alignment : kDefaultAlignment, 0,
          0);
  if (present & kOa12ParaMarL) SetAttr(table, kOa12AttrMargin, 0, 0, static_cast<uint32_t>(format->marL));
  if (present & kOa12ParaMarR) SetAttr(table, kOa12AttrMargin, 1, 0, static_cast<uint32_t>(format->marR));
  // The indent is stored relative to the left margin but sent as a position: marL 720 with indent
  // -360 gives 360. The sum is made in 64 bits so that it cannot overflow before the cast.
  if (present & kOa12ParaIndent)
    SetAttr(table, kOa12AttrMargin, 2, 0,
            static_cast<uint32_t>(static_cast<int64_t>(format->indent) + format->marL));
  // The third argument is the same distance divided by 8, rounded down: 720 is sent with 90.
  if ((present & kOa12ParaDefTab) && format->defaultTab != 0)
    SetAttr(table, kOa12AttrDefaultTab, format->defaultTab, format->defaultTab >> 3, 0);
  if (present & kOa12ParaSpaceBefore) SendSpacing(table, kOa12AttrSpaceBefore, format->spaceBefore, r, 2, 1);
  if (present & kOa12ParaSpaceAfter) SendSpacing(table, kOa12AttrSpaceAfter, format->spaceAfter, r, 2, 1);
  if (present & kOa12ParaLineSpacing) SendSpacing(table, kOa12AttrLineSpacing, format->lineSpacing, r, 4, 3);
  if (present & kOa12ParaTabs) PutTabStops(*format, table);
}

void Oa12OutputDgmRunProps(const Oa12CharProps* props, const Oa12TextBody* body, Oa12State* state,
                           const HostFunctionTable* table) {
  // A present bit decides whether an attribute is sent at all, and the values bit whether it is
  // turned on or off. Attributes that are not present send nothing.
  if (!props || !table) return;
  const uint32_t present = props->present, values = props->values;
  if (present & kOa12CharBold) SetChar(table, kOa12CharAttrBold, (values & kOa12CharValueBold) ? 1 : 0);
  if (present & kOa12CharItalic)
    SetChar(table, kOa12CharAttrItalic, (values & kOa12CharValueItalic) ? 1 : 0);
  // A run with an opened link is underlined even if its own value is off, provided the underline
  // bit is present.
  if (present & kOa12CharUnderline)
    SetChar(table, kOa12CharAttrUnderline,
            (values & kOa12CharValueUnderline) || OpensLink(props->hyperlink) ? 1 : 0);
  if (present & kOa12CharStrike) {
    if (props->strike == 0) {
      SetChar(table, kOa12CharAttrStrike, 0);
      SetChar(table, kOa12CharAttrDoubleStrike, 0);
    } else {
      // A strike value other than 0 is itself the character attribute code to turn on. Zero turns
      // off both kinds, since either may be in force.
      SetChar(table, props->strike, 1);
    }
  }
  if (present & kOa12CharBaseline) {
    // The offset is a share of the size, truncated toward zero, in 64 bits.
    const int64_t offset = static_cast<int64_t>(props->size) * props->baseline / 1000;
    // The first operand gives the direction and the offset is sent as a magnitude. Size 200 with
    // baseline 300 gives 60 upward; baseline -250 gives -50, sent as 50 with direction 1.
    if (props->baseline >= 1) {
      SetChar(table, kOa12CharAttrSuperscript, 1);
      SetAttr(table, kOa12AttrBaselineOffset, 0, Oa12ClampTwips(offset), 0);
    } else if (props->baseline < 0) {
      SetChar(table, kOa12CharAttrSubscript, 1);
      SetAttr(table, kOa12AttrBaselineOffset, 1, Oa12ClampTwips(-offset), 0);
    } else {
      SetChar(table, kOa12CharAttrSuperscript, 0);
      SetChar(table, kOa12CharAttrSubscript, 0);
    }
  }
  if (present & kOa12CharFill) {
    uint32_t colour = 0;
    Oa12GetRunColor(&colour, props, state);
    FUT_HOST_CALL(table, HostSetTextColor, 0u, colour);
  }
  const Oa12FontRef& fonts = props->fonts;
  // The Latin font is also selected as the run's base font; the other scripts only set their
  // script entry. A font id of 0 means none.
  if ((present & kOa12CharLatin) && fonts.latin != 0) {
    FUT_HOST_CALL(table, HostSelectFont, fonts.latin);
    ScriptFont(table, fonts.latin, kOa12ScriptLatin);
  }
  if ((present & kOa12CharEastAsian) && fonts.eastAsian != 0)
    ScriptFont(table, fonts.eastAsian, kOa12ScriptEastAsian);
  if ((present & kOa12CharComplex) && fonts.complexScript != 0)
    ScriptFont(table, fonts.complexScript, kOa12ScriptComplex);
  if ((present & kOa12CharSymbol) && fonts.symbol != 0) ScriptFont(table, fonts.symbol, kOa12ScriptSymbol);
  if ((present & kOa12CharSize) && props->size != 0) {
    // A scale of 100000 leaves the size as it is, and adding 50000 rounds to nearest: 220 at 92500
    // is 203.5 and becomes 204. The product can exceed 32 bits, hence the 64-bit type.
    uint64_t s = props->size;
    if (body && (body->flags & kOa12BodyFontScale) && body->fontScale > 0)
      s = (s * static_cast<uint64_t>(body->fontScale) + 50000) / 100000;
    SetAttr(table, kOa12AttrSize, static_cast<uint32_t>(s), 0, 0);
  }
}

void Oa12OutputDgmPoints(Oa12Diagram* diagram, Oa12State* state, const HostFunctionTable* table) {
  // Labels, parent, order and transitions are read here as Oa12LinkDiagram filled them in, so
  // linking has to come first.
  if (!diagram || !state || !table || !diagram->points.items) return;
  for (int32_t i = 0; i < diagram->points.count; ++i) {
    Oa12DgmPoint& point = *OA12_LIST_AT(&diagram->points, Oa12DgmPoint, i);
    // The upper bound must be tested before the type indexes kHostPointType below.
    if (point.type == kOa12DgmPtOther || point.type > kOa12DgmPtSibTrans) continue;
    const bool pres = point.type == kOa12DgmPtPres;
    // A presentation point that stands for no point is left out before its object opens, so begin
    // and end calls stay paired.
    if (pres && point.presAssoc == -1) continue;
    const int32_t data[5] = {static_cast<int32_t>(kHostPointType[point.type]), point.parent, point.order,
                             point.parTrans, point.sibTrans};
    // Points use their own id rather than the state's counter, because the parent and transition
    // fields of other points hold these ids.
    FUT_HOST_CALL(table, HostBeginObject, kDgmObjPoint, point.id, data);
    // The point stores a position in the label list, or a negative number for none; the host is
    // given the label's id instead.
    if (point.colorLabel >= 0 && point.colorLabel < diagram->colorLabels.count)
      Oa12DgmPutWord(table, kDgmAttrColorLabel,
                     OA12_LIST_AT(&diagram->colorLabels, const Oa12DgmColorLabel, point.colorLabel)->id);
    if (point.styleLabel >= 0 && point.styleLabel < diagram->styleLabels.count)
      Oa12DgmPutWord(table, kDgmAttrStyleLabel,
                     OA12_LIST_AT(&diagram->styleLabels, const Oa12DgmStyleLabel, point.styleLabel)->id);
    if (point.shape.flags & kOa12ShapeFill) Oa12OutputFill(&point.shape.fill, state, table);
    if (point.shape.flags & kOa12ShapeLine) Oa12OutputLine(&point.shape.line, state, table);
    if (pres)
      PutPresentation(point, table);
    else
      PutParagraphs(point, *diagram, state, table);
    FUT_HOST_CALL(table, HostEndObject, kDgmObjPoint, point.id);
  }
}
