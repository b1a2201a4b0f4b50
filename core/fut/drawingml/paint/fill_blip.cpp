// Readers of the picture fill: blipFill, the blip with its image effects,
// stretch, tile and the colour change.

#include <string.h>

#include "drawingml/shared/read_steps.h"
#include "drawingml/shared/host_output.h"
#include "drawingml/shared/list_grow.h"
#include "heap.h"
#include "oa12paint.h"
#include "oa12tags.h"
#include "pkg.h"

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The groups in which a blipFill element may stand.
bool IsBlipFillGroup(uint32_t group) {
  return group == kOa12GroupMain || group == kOa12GroupPicture ||
         group == kOa12GroupChartDrawing || group == kOa12GroupDiagramDrawing ||
         group == kOa12GroupFilter || group == kOa12GroupFilter2;
}

// The four sides of a rectangle element; the status when a value could not
// be decoded for want of memory.
uint16_t ReadRect(UTXMLREADER* reader, int32_t* rect) {
  // Sides are stored in the order left, top, right, bottom. A side that is not given keeps what
  // rect already holds, which is 0 in a newly allocated picture block.
  static const char* const kSides[4] = {"l", "t", "r", "b"};
  uint16_t failure = 0;
  for (int i = 0; i < 4; ++i) Oa12PaintInt(reader, kOa12GroupMain, kSides[i], &rect[i], &failure);
  return failure;
}

// The picture reference of a blip: the embedded part's byte range, or else
// a copy of an external link's target.
uint16_t ReadReference(UTXMLREADER* reader, Oa12PictureBlock* picture, Oa12State* state) {
  // Without a package there is nothing to resolve the reference against; the blip is still read
  // for its effects.
  if (!state->pkgFile) return 0;
  uint16_t failure = 0;
  const char16_t* embed = Oa12PaintAttr(reader, kOa12GroupRelationships, "embed", &failure);
  if (failure) return failure;
  if (embed) {
    IOByteRange range{};
    // The range is inclusive at both ends, hence the + 1 below: first 100 and last 299 give a
    // length of 200. Keeping the difference under UINT32_MAX lets that + 1 fit in 32 bits. A range
    // that fails these tests leaves the picture without image bytes but is no error, so the rest
    // of the fill is still read.
    if (FutStatusWord(PKGGetFileRange(&range, embed, state->pkgFile)) == 0 &&
        range.last > range.first && range.last - range.first < UINT32_MAX &&
        range.first <= UINT32_MAX) {
      picture->imageOffset = static_cast<uint32_t>(range.first);
      picture->imageLength = static_cast<uint32_t>(range.last - range.first + 1);
      if (range.compressed) picture->flags |= kOa12PicRangeFlag;
    }
    return 0;
  }
  // The link is consulted only when there is no embed attribute; an embed that could not be
  // resolved does not fall back to it.
  const char16_t* link = Oa12PaintAttr(reader, kOa12GroupRelationships, "link", &failure);
  if (!link) return failure;
  PKGRelAttr rel{};
  if (FutStatusWord(PKGGetRelAttr(&rel, link, state->pkgFile)) != 0) return 0;
  if (rel.external != 1 || !rel.target || rel.targetLength == 0) return 0;
  // With this bound the copy, terminator included, takes at most 4294967292 bytes, so its size
  // still fits in 32 bits.
  if (rel.targetLength >= UINT32_MAX / 2 - 1) return kFutNoMemoryStack;
  char16_t* copy = static_cast<char16_t*>(HeapAlloc(
      GetProcessHeap(), 0, (static_cast<size_t>(rel.targetLength) + 1) * sizeof(char16_t)));
  if (!copy) return kFutNoMemoryStack;
  memcpy(copy, rel.target, static_cast<size_t>(rel.targetLength) * sizeof(char16_t));
  copy[rel.targetLength] = 0;
  // A second blip in the same picture fill replaces the first one's target.
  Oa12HeapFree(picture->linkTarget);
  // The picture owns this copy, and linkTargetView is a second pointer to the same memory, not
  // another allocation. The old target is released only once the new one is complete, so a failed
  // allocation leaves the earlier link usable.
  picture->linkTarget = copy;
  picture->linkTargetView = copy;
  picture->linkLength = rel.targetLength;
  return 0;
}

// The first two colour elements of a duotone; later ones are skipped.
uint16_t ReadDuotone(UTXMLREADER* reader, Oa12PictureBlock* picture, Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  int count = 0;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) break;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagDuotone)) return kFutMalformed;
    // Oa12ParseColorType reads through the colour's own end tag, so that end is not seen by this
    // loop. From the third colour on, elements take the skip branch, which keeps the index inside
    // the two entries used here.
    if (Oa12PaintIsColor(&tag) && count < 2) {
      s = Oa12ParseColorType(reader, tag.id, &picture->duotone[count], state);
      if (s) return s;
      ++count;
    } else {
      s = Oa12ReadSkip(reader, state);
      if (s) return s;
    }
  }
  // The effect is switched on only with both colours read. After a single colour duotone[0] is
  // filled but the flag stays as it was.
  if (count == 2) picture->flags |= kOa12PicDuotone;
  return 0;
}

// The colour element inside clrFrom or clrTo. A failure ends this child's
// reading and the caller reads on, except when memory ran out: that status
// is answered (anything else reads as 0).
uint16_t ReadChangeColor(UTXMLREADER* reader, Oa12Color* colour, Oa12State* state) {
  const uint16_t s = Oa12ReadColorChildren(reader, kOa12NoNesting, colour, nullptr, state);
  // Tags that a failed child leaves open are still on the stack; the loop in Oa12ParseCLRCHANGE
  // pops them, since it measures depth from its own entryTop.
  return Oa12ReadIsNoMemory(s) ? s : 0;
}

}  // namespace

uint16_t Oa12ParseBLIPFILL(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state) {
  if (!reader || !fill || !state) return kFutNullArgument;
  // A fill that already holds something is released first, because kind and block are overwritten
  // next.
  if (fill->kind != kOa12FillNotGiven) Oa12DestroyFill(fill);
  fill->kind = kOa12FillPicture;
  // The block hangs on the fill from here on, so the error returns below do not free it; it stays
  // with the fill along with whatever was read so far. Zeroed memory gives flags, rectangles and
  // the link pointer their "not given" state.
  fill->block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12PictureBlock));
  // Any attribute named rotWithShape, whatever its namespace.
  uint16_t failure = 0;
  // Attributes belong to the start tag the reader stands on, so they are read before the first
  // Oa12ReadStep moves it on.
  for (;;) {
    const char16_t* name = nullptr;
    const char16_t* value = nullptr;
    const uint16_t got =
        FutStatusWord(UTXMLGetNextAttribute(reader, nullptr, &name, &value, nullptr, nullptr));
    if (got != 0) {
      // A nonzero status is also how the list of attributes ends, so only a shortage of memory is
      // kept as a failure.
      if (Oa12ReadIsNoMemory(got)) failure = got;
      break;
    }
    if (Oa12ReadTextIs(name, "rotWithShape") && Oa12ReadIsTrue(value))
      fill->flags |= kOa12FillRotWithShape;
  }
  if (!fill->block) return kFutNoMemoryStack;
  if (failure) return failure;
  Oa12PictureBlock* picture = static_cast<Oa12PictureBlock*>(fill->block);
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    // A blipFill inside a blipFill is refused in whichever of the accepted groups it stands.
    if (tag.id == kOa12TagBlipFill && IsBlipFillGroup(tag.group)) return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagBlip)) {
      s = Oa12ParseBLIP(reader, picture, state);
    } else if (Oa12ReadIsMain(tag, kOa12TagSrcRect)) {
      picture->flags |= kOa12PicSrcRect;
      s = ReadRect(reader, picture->srcRect);
      if (s) return s;
      continue;  // its end tag is popped by this loop
    } else if (Oa12ReadIsMain(tag, kOa12TagStretch)) {
      s = Oa12ParseSTRETCH(reader, picture, state);
    } else if (Oa12ReadIsMain(tag, kOa12TagTile)) {
      // Tile, like srcRect, is read from its attributes alone. Its end tag comes back to this loop
      // as kOa12ReadEnd, whereas the blip and stretch readers consume their own.
      s = Oa12ParseTILE(reader, picture, state);
      if (s) return s;
      continue;
    } else {
      s = Oa12ReadSkip(reader, state);
    }
    if (s) return s;
  }
}

uint16_t Oa12ParseBLIP(UTXMLREADER* reader, Oa12PictureBlock* picture, Oa12State* state) {
  if (!reader || !picture || !state) return kFutNullArgument;
  // The embed and link attributes sit on the blip's start tag, so they are read before the loop
  // below moves the reader to the children.
  uint16_t s = ReadReference(reader, picture, state);
  if (s) return s;
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    // Other namespaces are skipped before the switch, which looks at the id alone.
    if (tag.group != kOa12GroupMain) {
      s = Oa12ReadSkip(reader, state);
      if (s) return s;
      continue;
    }
    int32_t v = 0;
    uint16_t failure = 0;
    switch (tag.id) {
      case kOa12TagBlip:
        return kFutMalformed;
      case kOa12TagAlphaModFix:
        picture->flags |= kOa12PicAlphaAmount;
        Oa12PaintInt(reader, kOa12GroupMain, "amt", &v, &failure);
        if (failure) return failure;
        picture->alphaAmount = Clamp(v, 0, 100000);
        continue;
      case kOa12TagBiLevel:
        // A missing or negative threshold leaves the effect off. The stored value is in tenths of
        // a percent: 50000 becomes 500, and anything above 100000 becomes 1000.
        if (Oa12PaintInt(reader, kOa12GroupMain, "thresh", &v, &failure) && v >= 0) {
          picture->flags |= kOa12PicBiLevel;
          picture->biLevelThreshold = (v > 100000 ? 100000 : v) / 100;
        }
        if (failure) return failure;
        continue;
      case kOa12TagClrChange: {
        Oa12Color from{}, to{};
        s = Oa12ParseCLRCHANGE(reader, &from, &to, state);
        if (s) return s;
        // The one colour change kept is "this colour becomes transparent": both base values equal
        // and an explicit alpha of 0 on the target. With FF0000 to FF0000 at alpha 0 the source
        // colour is stored; a change to another colour is read and dropped. Since both records
        // start zeroed, an empty clrChange has no alpha flag and sets nothing.
        if (to.value == from.value && (to.flags & kOa12ColorAlpha) && to.alpha == 0) {
          picture->flags |= kOa12PicTransparent;
          picture->transparentColor = from;
        }
        continue;
      }
      case kOa12TagDuotone:
        s = ReadDuotone(reader, picture, state);
        if (s) return s;
        continue;
      case kOa12TagGrayscl:
        picture->flags |= kOa12PicGrayscale;
        continue;
      case kOa12TagLum:
        if (Oa12PaintInt(reader, kOa12GroupMain, "bright", &v, &failure)) {
          picture->flags |= kOa12PicBrightness;
          // Thousandths of a percent become whole percent, truncated toward zero: 40500 gives 40,
          // and 250000 is limited to 100.
          picture->brightness = Clamp(v / 1000, -100, 100);
        }
        if (Oa12PaintInt(reader, kOa12GroupMain, "contrast", &v, &failure)) {
          picture->flags |= kOa12PicContrast;
          picture->contrast = Clamp(v / 1000, -100, 100);
        }
        // Checked once for both attributes, so one of the two may already be stored when the
        // failure is returned.
        if (failure) return failure;
        continue;
      default:
        s = Oa12ReadSkip(reader, state);
        if (s) return s;
        continue;
    }
  }
}

// Expects non-null pointers and a reader standing just inside the stretch element, whose start tag
// is already on the stack. Returns 0 once that element's end tag has been popped.
uint16_t Oa12ParseSTRETCH(UTXMLREADER* reader, Oa12PictureBlock* picture, Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagStretch)) return kFutMalformed;
    // A stretch without fillRect changes nothing in the picture, so kOa12PicFillRect records that
    // the element was present, even with no sides given.
    if (Oa12ReadIsMain(tag, kOa12TagFillRect)) {
      picture->flags |= kOa12PicFillRect;
      s = ReadRect(reader, picture->fillRect);
      if (s) return s;
      continue;
    }
    s = Oa12ReadSkip(reader, state);
    if (s) return s;
  }
}

// Does not advance the reader or touch the tag stack; the caller's loop pops the end tag.
uint16_t Oa12ParseTILE(UTXMLREADER* reader, Oa12PictureBlock* picture, Oa12State* state) {
  (void)state;
  if (!reader || !picture) return 0;
  picture->flags |= kOa12PicTile;
  int32_t v = 0;
  uint16_t failure = 0;
  // An offset that is not given leaves its field alone, while the tile flag is set either way.
  if (Oa12PaintInt(reader, kOa12GroupMain, "tx", &v, &failure)) picture->tileX = Oa12EmuToTwips(v);
  if (Oa12PaintInt(reader, kOa12GroupMain, "ty", &v, &failure)) picture->tileY = Oa12EmuToTwips(v);
  return failure;
}

// Fills from and to as their elements turn up, in either order. A missing element leaves its
// record untouched, so the caller has to pass both initialised, as Oa12ParseBLIP does.
uint16_t Oa12ParseCLRCHANGE(UTXMLREADER* reader, Oa12Color* from, Oa12Color* to,
                            Oa12State* state) {
  const int32_t entryTop = state->tagStack.top;
  for (;;) {
    O12TagRecord tag{};
    int step = 0;
    uint16_t s = Oa12ReadStep(reader, state, entryTop, &tag, &step);
    if (s) return s;
    if (step == kOa12ReadDone) return 0;
    if (step == kOa12ReadEnd) continue;
    if (Oa12ReadIsMain(tag, kOa12TagClrChange)) return kFutMalformed;
    if (Oa12ReadIsMain(tag, kOa12TagClrFrom)) s = ReadChangeColor(reader, from, state);
    else if (Oa12ReadIsMain(tag, kOa12TagClrTo)) s = ReadChangeColor(reader, to, state);
    else s = Oa12ReadSkip(reader, state);
    // From the two colour branches only a shortage of memory arrives here; ReadChangeColor turns
    // other failures into 0, so a bad colour does not stop the picture from being read.
    if (s) return s;
  }
}
