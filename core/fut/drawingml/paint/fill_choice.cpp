// The choice among the fill elements, shared by every fill-bearing reader.

#include "drawingml/paint/fill_choice.h"

#include "drawingml/shared/read_steps.h"
#include "oa12paint.h"
#include "oa12tags.h"

namespace {

// The take bit of a main-group element id, or 0 when it is no fill element.
uint32_t TakeBit(uint32_t id) {
  switch (id) {
    case kOa12TagSolidFill: return kOa12TakeSolid;
    case kOa12TagGradFill: return kOa12TakeGrad;
    case kOa12TagPattFill: return kOa12TakePatt;
    case kOa12TagBlipFill: return kOa12TakeBlip;
    // Both noFill bits are returned together, so a caller that gave either 16 or 32 gets a match;
    // which of the two it gave only matters later, in Oa12ReadFillChoice.
    case kOa12TagNoFill: return kOa12TakeNoFill | kOa12TakeNoFillSkip;
    default: return 0;
  }
}

}  // namespace

bool Oa12IsFillChoice(const O12TagRecord& tag, uint32_t take) {
  return tag.group == kOa12GroupMain && (TakeBit(tag.id) & take) != 0;
}

uint16_t Oa12ReadFillChoice(UTXMLREADER* reader, const O12TagRecord& tag, uint32_t take,
                            Oa12Fill* fill, Oa12State* state, int* met) {
  *met = kOa12FillNotMet;
  // The caller still has to consume a tag that was not met, as Oa12ParseFILL does with
  // Oa12ReadSkip.
  if (!Oa12IsFillChoice(tag, take)) return 0;
  uint16_t (*read)(UTXMLREADER*, Oa12Fill*, Oa12State*) = nullptr;
  switch (tag.id) {
    case kOa12TagSolidFill: read = Oa12ParseSOLIDFILL; break;
    case kOa12TagGradFill: read = Oa12ParseGRADFILL; break;
    case kOa12TagPattFill: read = Oa12ParsePATTFILL; break;
    case kOa12TagBlipFill: read = Oa12ParseBLIPFILL; break;
    // The test above lets through only ids that have a take bit, so noFill is the one id that
    // lands here.
    default:
      Oa12ParseNOFILL(fill);
      // Only the skip bit is tested, so it wins when a caller passes both noFill bits.
      if (!(take & kOa12TakeNoFillSkip)) {
        *met = kOa12FillLeftOpen;
        return 0;
      }
      *met = kOa12FillConsumed;
      return Oa12ReadSkip(reader, state);
  }
  *met = kOa12FillConsumed;
  return read(reader, fill, state);
}
