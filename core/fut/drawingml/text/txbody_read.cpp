// Readers of text bodies: txBody, bodyPr, list styles and txSp.

#include <stdint.h>
#include <string.h>

#include "drawingml/shared/read_steps.h"
#include "drawingml/shared/list_grow.h"
#include "drawingml/text/text_attrs.h"
#include "oa12shaperead.h"
#include "oa12tags.h"
#include "oa12textread.h"


namespace {

// Insets, rotations and column counts as the body properties give them.
constexpr int64_t kMaxFontScale = 100000;
// Lower bound of the font scale: ReadAutofit raises a stated 500 to 1000, so a body never ends up
// with a scale of zero or less from this attribute.
constexpr int64_t kMinFontScale = 1000;
// Bounds the reduction before it is converted: 13200000 * 3 / 1250 is 31680, which fits the 32-bit
// field it is stored in.
constexpr int64_t kMaxLineReduction = 13200000;

// Narrows by clamping, so a value beyond 32 bits lands on the nearer end instead of wrapping:
// 3000000000 becomes 2147483647.
int32_t Saturate32(int64_t v) { return static_cast<int32_t>(Oa12Clamp64(v, INT32_MIN, INT32_MAX)); }

// The body's attributes, read in one walk (Oa12TextEachAttr).
// Ids of the attributes read (0: any other).
constexpr uint32_t kBodyAttrAnchor = 1;
constexpr uint32_t kBodyAttrLIns = 2;
constexpr uint32_t kBodyAttrTIns = 3;
constexpr uint32_t kBodyAttrRIns = 4;
constexpr uint32_t kBodyAttrBIns = 5;
constexpr uint32_t kBodyAttrAnchorCtr = 6;
constexpr uint32_t kBodyAttrSpcFirstLast = 7;
constexpr uint32_t kBodyAttrWrap = 8;
constexpr uint32_t kBodyAttrVert = 9;
constexpr uint32_t kBodyAttrRot = 10;
constexpr uint32_t kBodyAttrNumCol = 11;

// The first character picks the case, so a name costs at most two text comparisons. An empty name
// has a terminator as its first character and falls to the default, 0. The name must not be null.
uint32_t BodyAttrId(const char16_t* n) {
  switch (n[0]) {
    case u'a':
      return Oa12ReadTextIs(n, "anchor") ? kBodyAttrAnchor : Oa12ReadTextIs(n, "anchorCtr") ? kBodyAttrAnchorCtr : 0;
    case u'l': return Oa12ReadTextIs(n, "lIns") ? kBodyAttrLIns : 0;
    case u't': return Oa12ReadTextIs(n, "tIns") ? kBodyAttrTIns : 0;
    case u'r':
      return Oa12ReadTextIs(n, "rIns") ? kBodyAttrRIns : Oa12ReadTextIs(n, "rot") ? kBodyAttrRot : 0;
    case u'b': return Oa12ReadTextIs(n, "bIns") ? kBodyAttrBIns : 0;
    case u's': return Oa12ReadTextIs(n, "spcFirstLastPara") ? kBodyAttrSpcFirstLast : 0;
    case u'w': return Oa12ReadTextIs(n, "wrap") ? kBodyAttrWrap : 0;
    case u'v': return Oa12ReadTextIs(n, "vert") ? kBodyAttrVert : 0;
    case u'n': return Oa12ReadTextIs(n, "numCol") ? kBodyAttrNumCol : 0;
    default: return 0;
  }
}

// The bit records that the document stated this inset. The defaults written by Oa12ParseBODYPR set
// no bit, so the two can be told apart later even when the numbers are equal.
void ReadInset(const char16_t* value, int32_t* inset, uint32_t bit, Oa12TextBody* body) {
  *inset = Saturate32(Oa12ReadToInt(value));
  body->flags |= bit;
}

void ReadBodyAttribute(uint32_t id, const char16_t* v, Oa12TextBody* body) {
  switch (id) {
    case kBodyAttrAnchor:
      // The top anchor is 2, the same code Oa12ParseBODYPR writes as its default. A text that
      // matches none of these leaves the anchor as it was.
      if (Oa12ReadTextIs(v, "t")) body->anchor = 2;
      else if (Oa12ReadTextIs(v, "ctr")) body->anchor = 1;
      else if (Oa12ReadTextIs(v, "b")) body->anchor = 3;
      else if (Oa12ReadTextIs(v, "just") || Oa12ReadTextIs(v, "justify")) body->anchor = 4;
      body->flags |= kOa12BodyAnchor;
      break;
    case kBodyAttrLIns: ReadInset(v, &body->lIns, kOa12BodyLIns, body); break;
    case kBodyAttrTIns: ReadInset(v, &body->tIns, kOa12BodyTIns, body); break;
    case kBodyAttrRIns: ReadInset(v, &body->rIns, kOa12BodyRIns, body); break;
    case kBodyAttrBIns: ReadInset(v, &body->bIns, kOa12BodyBIns, body); break;
    case kBodyAttrAnchorCtr:
      // Both outcomes write the bit, because the body may already carry it when the attributes are
      // read: a stated false has to clear it.
      if (Oa12ReadIsTrue(v)) body->flags |= kOa12BodyAnchorCtr;
      else body->flags &= ~static_cast<uint32_t>(kOa12BodyAnchorCtr);
      break;
    case kBodyAttrSpcFirstLast:
      if (Oa12ReadIsTrue(v)) body->flags |= kOa12BodySpcFirstLast;
      break;
    case kBodyAttrWrap:
      // Any value other than "none" clears the bit, so wrapping is what an unknown text gives.
      if (Oa12ReadTextIs(v, "none")) body->flags |= kOa12BodyNoWrap;
      else body->flags &= ~static_cast<uint32_t>(kOa12BodyNoWrap);
      break;
    case kBodyAttrVert:
      // Oa12TextLookup gives 0 for a text it does not find, and the ids of the map start at 1. An
      // unknown direction therefore leaves both the field and its bit untouched.
      if (const uint32_t vert = Oa12TextLookup(v, kOa12VertMap, kOa12VertRows)) {
        body->vert = vert;
        body->flags |= kOa12BodyVert;
      }
      break;
    case kBodyAttrRot:
      // The rotation is added to the one the transform already holds. The stated value is clamped
      // first and the sum is formed in 64 bits, so the addition can't overflow; the total is then
      // clamped again. 5400000 on top of 5400000 gives 10800000.
      body->xfrm.rot = Saturate32(static_cast<int64_t>(body->xfrm.rot) + Saturate32(Oa12ReadToInt(v)));
      break;
    case kBodyAttrNumCol: {
      const int64_t n = Oa12ReadToInt(v);
      // Just 2 to 16 columns are taken. A count of 1 or 17 leaves both the field and its bit as
      // they were.
      if (n >= 2 && n <= 16) {
        body->numCol = static_cast<uint32_t>(n);
        body->flags |= kOa12BodyColumns;
      }
      break;
    }
    default:
      break;
  }
}

// The handler reports nothing, so the result is the walk's own failure code.
uint16_t ReadBodyAttributes(UTXMLREADER* reader, Oa12TextBody* body) {
  return Oa12TextEachAttr(reader, BodyAttrId,
                          [body](uint32_t id, const char16_t* v) { ReadBodyAttribute(id, v, body); });
}

// Must run while the reader still stands on the autofit element's start tag, which is why
// Oa12ParseBODYPR calls it before skipping the element. Both attributes are tried before a failure
// is returned.
uint16_t ReadAutofit(UTXMLREADER* reader, Oa12TextBody* body) {
  uint16_t failure = 0;
  int64_t v = 0;
  if (Oa12ReadMainInt(reader, "fontScale", &v, &failure)) {
    body->fontScale = static_cast<int32_t>(Oa12Clamp64(v, kMinFontScale, kMaxFontScale));
    body->flags |= kOa12BodyFontScale;
  }
  // 3 / 1250 is 240 / 100000 in lowest terms: 20000, or 20 percent, gives 48, a fifth of 240. The
  // clamp comes before the multiplication.
  if (Oa12ReadMainInt(reader, "lnSpcReduction", &v, &failure)) {
    // 1000ths of a percent to 240ths of a line.
    body->lnSpcReduction = static_cast<int32_t>(Oa12Clamp64(v, 0, kMaxLineReduction) * 3 / 1250);
    body->flags |= kOa12BodyLnSpcReduction;
  }
  return failure;
}

// Index of a list-style level element, or -1.
int LevelOf(uint32_t id) {
  // The default properties take slot 0 and levels 1 to 9 take slots 1 to 9, so a list style needs
  // ten entries. The subtraction relies on the nine level tags having consecutive ids.
  if (id == kOa12TagDefPPr) return 0;
  if (id >= kOa12TagLvl1pPr && id <= kOa12TagLvl9pPr) return static_cast<int>(id - kOa12TagLvl1pPr) + 1;
  return -1;
}

}  // namespace

// The new entry's address is dropped here. Callers reach the entry through the list at count - 1,
// as Oa12ParseTXBODY does.
uint16_t Oa12AddPara(Oa12List* paras) {
  void* entry = nullptr;
  return Oa12ListAppend(paras, sizeof(Oa12Para), kFutNoMemoryList, &entry);
}

uint16_t Oa12AddRun(Oa12List* runs) {
  void* entry = nullptr;
  return Oa12ListAppend(runs, sizeof(Oa12Run), kFutNoMemoryList, &entry);
}

// Expects the reader on the element's start tag: the attributes are read first, because the step
// loop moves on from it. The loop then looks at the direct children and skips each one whole.
uint16_t Oa12ParseBODYPR(UTXMLREADER* reader, Oa12TextBody* body, uint32_t withDefaults,
                         Oa12State* state) {
  if (!reader || !body || !state) [[unlikely]] return kFutNullArgument;
  // Defaults go in before the attributes, so that a stated value overwrites them. In EMU, 91440 is
  // a tenth of an inch and 45720 half of that.
  if (withDefaults) {
    body->anchor = 2;
    body->lIns = body->rIns = 91440;
    body->tIns = body->bIns = 45720;
  }
  const uint16_t failure = ReadBodyAttributes(reader, body);
  if (failure) [[unlikely]] return failure;
  // The depth of the tag stack on entry. It tells the step function where this element ends, and
  // Oa12TextIsChild which tags lie directly below it.
  const int32_t entryTop = state->tagStack.top;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    const bool child = tag.group == kOa12GroupMain && Oa12TextIsChild(state, entryTop);
    if (child && tag.id == kOa12TagBodyPr) [[unlikely]] return kFutMalformed;
    if (child && tag.id == kOa12TagNormAutofit && (s = ReadAutofit(reader, body)) != 0) [[unlikely]]
      return s;
    // Only the presence of these elements is noted; their content is skipped below.
    if (child && (tag.id == kOa12TagScene3d || tag.id == kOa12TagSp3d)) {
      body->flags |= kOa12BodyEffects;
    }
    if ((s = Oa12ReadSkip(reader, state)) != 0) [[unlikely]] return s;
  }
}

// Fills one slot of the style for each level element and skips the rest. A level element that
// comes twice is read into the same slot again.
uint16_t Oa12ParseStyleList(UTXMLREADER* reader, Oa12ListStyle* style, Oa12State* state) {
  if (!reader || !style || !state) [[unlikely]] return kFutNullArgument;
  const int32_t entryTop = state->tagStack.top;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    const bool child = tag.group == kOa12GroupMain && Oa12TextIsChild(state, entryTop);
    // A tag from another namespace, or one that is not a direct child, gets -1 and is skipped even
    // if its id is that of a level.
    const int level = child ? LevelOf(tag.id) : -1;
    if (child && tag.id == kOa12TagLstStyle) [[unlikely]] return kFutMalformed;
    if (level < 0) {
      if ((s = Oa12ReadSkip(reader, state)) != 0) [[unlikely]] return s;
      continue;
    }
    Oa12ParaProps* props = &style->levels[level];
    props->level = static_cast<uint32_t>(level);
    s = Oa12ParseStyleLevel(reader, props, state);
    // Checked before the failure is returned, so a level that was read in part is still marked as
    // having content.
    if (props->format.present || props->defaults.present) {
      props->hasContent = 1;
      style->present = 1;
    }
    if (s) [[unlikely]] return s;
  }
}

// Hands each direct child to its own reader, which consumes the element, and adjusts the outer
// paragraph spacing once the whole body is read, when the last paragraph is known.
uint16_t Oa12ParseTXBODY(UTXMLREADER* reader, Oa12TextBody* body, uint32_t withDefaults,
                         Oa12State* state) {
  if (!reader || !body || !state) [[unlikely]] return kFutNullArgument;
  const int32_t entryTop = state->tagStack.top;
  O12TagRecord tag;
  uint16_t s = 0;
  for (;;) {
    int step = 0;
    if ((s = Oa12ReadStep(reader, state, entryTop, &tag, &step)) != 0) [[unlikely]] return s;
    if (step == kOa12ReadDone) break;
    if (step == kOa12ReadEnd) continue;
    // Tested before the child check, so a text body nested under any namespace that
    // Oa12IsTextBodyTag accepts is refused.
    if (Oa12IsTextBodyTag(&tag)) [[unlikely]] return kFutMalformed;
    const bool child = tag.group == kOa12GroupMain && Oa12TextIsChild(state, entryTop);
    if (child && tag.id == kOa12TagBodyPr) {
      s = Oa12ParseBODYPR(reader, body, withDefaults, state);
    } else if (child && tag.id == kOa12TagLstStyle) {
      s = Oa12ParseStyleList(reader, &body->listStyle, state);
      if (!s) body->flags |= kOa12BodyListStyle;
    } else if (child && tag.id == kOa12TagP) {
      // The paragraph is appended first and then parsed in place, so its address can only be taken
      // once the count includes it.
      if ((s = Oa12AddPara(&body->paras)) != 0) [[unlikely]] return s;
      Oa12Para* para = OA12_LIST_AT(&body->paras, Oa12Para, body->paras.count - 1);
      s = Oa12ParseP(reader, para, withDefaults, state);
      if (para->hasText) body->flags |= kOa12BodyHasText;
      if (para->hasEffects) body->flags |= kOa12BodyEffects;
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) [[unlikely]] return s;
  }
  // Without "spcFirstLastPara" the space before the first paragraph and
  // after the last is dropped.
  if ((body->flags & kOa12BodyHasText) && !(body->flags & kOa12BodySpcFirstLast) &&
      body->paras.block && body->paras.count > 0) {
    // These values replace whatever the paragraphs stated themselves. With a single paragraph,
    // first and last are the same entry and it gets both changes.
    Oa12ParaFormat* first = &OA12_LIST_AT(&body->paras, Oa12Para, 0)->props.format;
    first->spaceBefore = kOa12Percent;
    first->present |= kOa12ParaSpaceBefore;
    Oa12ParaFormat* last = &OA12_LIST_AT(&body->paras, Oa12Para, body->paras.count - 1)->props.format;
    last->spaceAfter = kOa12Percent;
    last->present |= kOa12ParaSpaceAfter;
  }
  return 0;
}

uint16_t Oa12ParseTXSP(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  if (!reader || !shape || !state) [[unlikely]] return kFutNullArgument;
  Oa12TextBody* body = &shape->textBody;
  const int32_t entryTop = state->tagStack.top;
  O12TagRecord tag;
  for (;;) {
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    // The element's children are accepted from three namespaces; a tag with the same id from
    // another one is skipped.
    const bool ours = (tag.group == kOa12GroupMain || tag.group == kOa12GroupFilter ||
                       tag.group == kOa12GroupFilter2) && Oa12TextIsChild(state, entryTop);
    // Worked out anew at each step: it turns false once a transform is stored, so whichever of the
    // two sources comes first wins and a later one is ignored.
    const bool own = !(body->flags & kOa12BodyXfrm);
    if (ours && tag.id == kOa12TagTxSp) [[unlikely]] return kFutMalformed;
    if (ours && tag.id == kOa12TagUseSpRect) {
      if (own) {
        // Copies the shape's transform as it stands now, so the shape's own has to be read before
        // this element.
        body->xfrm = shape->xfrm;
        body->flags |= kOa12BodyXfrm;
      }
      continue;  // the loop pops its end tag
    }
    // Just the first text body that reads without failure is kept, since the flag is set on
    // success; later ones are skipped.
    if (ours && tag.id == kOa12TagTxBody && !(shape->flags & kOa12ShapeTextBody)) {
      s = Oa12ParseTXBODY(reader, body, 1, state);
      if (!s) shape->flags |= kOa12ShapeTextBody;
    } else if (ours && tag.id == kOa12TagXfrm && own) {
      s = Oa12ParseXFRM(reader, &body->xfrm, state);
      if (!s) body->flags |= kOa12BodyXfrm;
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) [[unlikely]] return s;
  }
}
