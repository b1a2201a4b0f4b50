// Readers of the solid, gradient, pattern, no-fill and fill-wrapper
// elements.

#include "drawingml/paint/fill_choice.h"
#include "drawingml/shared/read_steps.h"
#include "drawingml/shared/list_grow.h"
#include "heap.h"
#include "oa12paint.h"
#include "oa12tags.h"

namespace {

// Turns fill elements into Oa12Fill values, with the kind's details in a zeroed heap block that
// the fill owns. Each reader first takes the attributes, while the reader still stands on the
// start tag, then loops over Oa12ReadStep until its own element ends. In that loop known children
// are parsed, unknown ones are skipped, and an element nested in its own kind is malformed. A
// reader that fails partway leaves the fill partly filled with its block attached, so the owner
// still has to destroy it.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Zeroing gives a new gradient a stop list without a block, which Oa12ParseGSLST takes as empty,
// and gives a pattern preset 0.
void* ZeroBlock(size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }

// The children of one gradient stop: colour elements into its colour.
uint16_t ReadStop(UTXMLREADER* reader, Oa12GradientStop* stop, Oa12State* state) {
  // No flag is asked for, so a stop does not record whether it held a colour.
  return Oa12ReadColorChildren(reader, kOa12TagGs, &stop->color, nullptr, state);
}

// A linear angle into 0..21600000 (21600000 itself stays).
int32_t NormaliseAngle(int32_t angle) {
  const int64_t full = 21600000;
  int64_t a = angle;
  // The division truncates toward zero, so whole turns drop out and one turn is added: -5400000
  // gives 16200000, and -27000000 gives -5400000 and then 16200000 as well. An exact -21600000
  // gives 21600000. Above the range, 27000000 gives 5400000 and 43200000 gives 0.
  if (a < 0) a = a - (a / full) * full + full;
  else if (a > full) a %= full;
  return static_cast<int32_t>(a);
}

}  // namespace

uint16_t Oa12ParseNOFILL(Oa12Fill* fill) {
  if (!fill) return 0;
  if (fill->kind != kOa12FillNotGiven || fill->block) Oa12DestroyFill(fill);
  fill->kind = kOa12FillNone;
  return 0;
}

uint16_t Oa12ParseSOLIDFILL(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state) {
  if (!reader || !fill || !state) [[unlikely]] return kFutNullArgument;
  if (fill->kind != kOa12FillNotGiven) Oa12DestroyFill(fill);
  fill->kind = kOa12FillSolid;
  bool got = false;
  const uint16_t s = Oa12ReadColorChildren(reader, kOa12TagSolidFill, &fill->color, &got, state);
  // The flag is set even when s is a failure, because a colour may have been read before a later
  // child failed.
  if (got) fill->flags |= kOa12FillHasColor;
  return s;
}

uint16_t Oa12ReadColorChildren(UTXMLREADER* reader, uint32_t nestedId, Oa12Color* colour,
                               bool* got, Oa12State* state) {
  // The stack top at entry marks this element's depth; Oa12ReadStep is given it to tell this
  // element's end from the end of a child.
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    // A caller passes kOa12NoNesting to switch this check off.
    if (nestedId != kOa12NoNesting && Oa12ReadIsMain(tag, nestedId)) [[unlikely]]
      return kFutMalformed;
    if (Oa12PaintIsColor(&tag)) {
      // The loop does not stop at the first colour; a further one is parsed into the same
      // Oa12Color.
      s = Oa12ParseColorType(reader, tag.id, colour, state);
      if (!s && got) *got = true;
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) [[unlikely]] return s;
  }
}

uint16_t Oa12ParseGRADFILL(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state) {
  if (!reader || !fill || !state) [[unlikely]] return kFutNullArgument;
  if (fill->kind != kOa12FillNotGiven) Oa12DestroyFill(fill);
  fill->kind = kOa12FillGradient;
  fill->block = ZeroBlock(sizeof(Oa12GradientBlock));
  uint16_t failure = 0;
  if (Oa12ReadIsTrue(Oa12PaintAttr(reader, kOa12GroupMain, "rotWithShape", &failure)))
    fill->flags |= kOa12FillRotWithShape;
  // The block is checked after the attribute is read, so a failed allocation is reported ahead of
  // an attribute failure, and the rotWithShape flag may already be set.
  if (!fill->block) return kFutNoMemoryStack;
  if (failure) [[unlikely]] return failure;
  Oa12GradientBlock* grad = static_cast<Oa12GradientBlock*>(fill->block);
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagGradFill)) [[unlikely]] return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagGsLst)) {
      // A second gsLst appends to the same list, so the limit on stops holds for the whole
      // gradient and not for each gsLst.
      s = Oa12ParseGSLST(reader, &grad->stops, state);
    } else if (Oa12ReadIsMain(tag, kOa12TagLin) || Oa12ReadIsMain(tag, kOa12TagPath)) {
      // Only the first of lin and path counts; a later one is passed
      // through (its children are met and skipped one by one).
      if (grad->path != kOa12GradPathNone) continue;
      if (tag.id == kOa12TagLin) {
        // Set before the attributes are read, so this lin counts as the first even when it has no
        // ang.
        grad->path = kOa12GradPathLinear;
        int32_t ang = 0;
        if (Oa12PaintInt(reader, kOa12GroupMain, "ang", &ang, &failure))
          grad->angle = NormaliseAngle(ang);
        if (Oa12ReadIsTrue(Oa12PaintAttr(reader, kOa12GroupMain, "scaled", &failure)))
          grad->flags |= kOa12GradScaled;
        if (failure) [[unlikely]] return failure;
        // lin is not skipped: its end tag comes back to this loop as kOa12ReadEnd, and any child
        // it has is handled here like a child of gradFill.
        continue;
      }
      s = Oa12ParseGradPath(reader, grad, state);
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) [[unlikely]] return s;
  }
}

// Stops a gradient keeps (the corpus has at most 10); later gs elements are
// read into a spare stop and dropped. Every shape and run that inherits a
// fill gets its own copy of the stops, and a shape sends each stop, so an
// unbounded list would cost its length times the shapes and runs.
constexpr int32_t kMaxGradientStops = 64;

// Appends one stop per gs, in document order, to whatever the list already holds.
uint16_t Oa12ParseGSLST(UTXMLREADER* reader, Oa12List* stops, Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagGsLst)) [[unlikely]] return kFutMalformed;
    if (!Oa12ReadIsMain(tag, kOa12TagGs)) {
      s = Oa12ReadSkip(reader, state);
      if (s) [[unlikely]] return s;
      continue;
    }
    // A stop past the limit still has to be parsed, so that its children are consumed and errors
    // in them are noticed. With 70 gs elements, 64 are kept and 6 go through this spare.
    Oa12GradientStop spare{};
    Oa12GradientStop* stop = &spare;
    // Without a block the count means nothing, so the first stop is appended whatever it says.
    if (!stops->block || stops->count < kMaxGradientStops) {
      void* entry = nullptr;
      s = Oa12ListAppend(stops, sizeof(Oa12GradientStop), kFutNoMemoryStack, &entry);
      if (s) [[unlikely]] return s;
      stop = static_cast<Oa12GradientStop*>(entry);
    }
    int32_t pos = 0;
    uint16_t failure = 0;
    Oa12PaintInt(reader, kOa12GroupMain, "pos", &pos, &failure);
    if (failure) [[unlikely]] return failure;
    // The position is read before ReadStop, which moves the reader on from the gs start tag.
    // Values outside the range are pulled in and not rejected: -5 becomes 0 and 120000 becomes
    // 100000.
    stop->position = Clamp(pos, 0, 100000);
    s = ReadStop(reader, stop, state);
    if (s) [[unlikely]] return s;
  }
}

uint16_t Oa12ParseGradPath(UTXMLREADER* reader, Oa12GradientBlock* gradient, Oa12State* state) {
  uint16_t failure = 0;
  const char16_t* path = Oa12PaintAttr(reader, kOa12GroupMain, "path", &failure);
  if (failure) [[unlikely]] return failure;
  // Any other text leaves the path at none, so Oa12ParseGRADFILL still accepts a later lin or
  // path.
  if (Oa12ReadTextIs(path, "circle")) gradient->path = kOa12GradPathCircle;
  else if (Oa12ReadTextIs(path, "rect") || Oa12ReadTextIs(path, "shape"))
    gradient->path = kOa12GradPathRect;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagPath)) [[unlikely]] return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagFillToRect)) {
      static const char* const kSides[4] = {"l", "t", "r", "b"};
      // The slots of fillToRect follow kSides: left 0, top 1, right 2, bottom 3.
      for (int i = 0; i < 4; ++i)
        Oa12PaintInt(reader, kOa12GroupMain, kSides[i], &gradient->fillToRect[i], &failure);
      if (failure) [[unlikely]] return failure;
      continue;  // its end tag is popped by this loop
    }
    s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}

uint16_t Oa12ParsePATTFILL(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state) {
  if (!reader || !fill || !state) [[unlikely]] return kFutNullArgument;
  if (fill->kind != kOa12FillNotGiven) Oa12DestroyFill(fill);
  fill->kind = kOa12FillPattern;
  fill->block = ZeroBlock(sizeof(Oa12PatternBlock));
  if (!fill->block) return kFutNoMemoryStack;
  Oa12PatternBlock* patt = static_cast<Oa12PatternBlock*>(fill->block);
  // These scheme colours stand when fgClr or bgClr is absent, so they must be in place before the
  // children are read.
  patt->foreground.value = kOa12SchemeBit + kOa12SchemeTx1;
  patt->background.value = kOa12SchemeBit + kOa12SchemeBg1;
  uint16_t failure = 0;
  const char16_t* prst = Oa12PaintAttr(reader, kOa12GroupMain, "prst", &failure);
  if (failure) [[unlikely]] return failure;
  uint64_t id = 0;
  // An unknown preset name is no error; preset keeps the 0 of the zeroed block.
  if (prst && UTXMLFindStringInMap(prst, kOa12PresetPatternMap, kOa12PresetPatternRows, &id) == 0)
    patt->preset = static_cast<uint32_t>(id);
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagPattFill)) [[unlikely]] return kFutMalformed;
    // Passing the element's own id makes an fgClr inside an fgClr malformed; bgClr is treated the
    // same way.
    if (Oa12ReadIsMain(tag, kOa12TagFgClr))
      s = Oa12ReadColorChildren(reader, tag.id, &patt->foreground, nullptr, state);
    else if (Oa12ReadIsMain(tag, kOa12TagBgClr))
      s = Oa12ReadColorChildren(reader, tag.id, &patt->background, nullptr, state);
    else s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}

// The fill is not cleared here, so a wrapper without a fill element leaves it as it was. When two
// fills follow each other, such as gradFill and then solidFill, the second reader destroys the
// first one's stops and block, and the last fill stands.
uint16_t Oa12ParseFILL(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state) {
  if (!reader || !fill || !state) [[unlikely]] return kFutNullArgument;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) [[unlikely]] return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagFill)) [[unlikely]] return kFutMalformed;
    // noFill's end tag is popped by this loop.
    int met = 0;
    s = Oa12ReadFillChoice(reader, tag, kOa12TakeFourFills | kOa12TakeNoFill, fill, state, &met);
    // Only a tag that was not met may be skipped. After noFill the element is still open and its
    // end tag must reach Oa12ReadStep, while the other fills are already consumed.
    if (!s && met == kOa12FillNotMet) s = Oa12ReadSkip(reader, state);
    if (s) [[unlikely]] return s;
  }
}
