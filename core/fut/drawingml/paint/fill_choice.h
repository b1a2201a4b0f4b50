// fill_choice.h: the choice among the fill elements (noFill, solidFill,
// gradFill, pattFill, blipFill) that every fill-bearing reader makes
// (library-internal, hidden).
#ifndef ZAV_DRAWINGML_FILL_CHOICE_H
#define ZAV_DRAWINGML_FILL_CHOICE_H

#include <stdint.h>

#include "o12tagrecord.h"
#include "oa12fill.h"
#include "oa12state.h"
#include "zavut_xml.h"

// The fill elements a reader takes, as bits.
enum : uint32_t {
  kOa12TakeSolid = 1u,
  kOa12TakeGrad = 2u,
  kOa12TakePatt = 4u,
  kOa12TakeBlip = 8u,
  kOa12TakeFourFills = 15u,
  // noFill sets the fill to none and leaves the element open: its content
  // and end tag come to the caller's loop.
  kOa12TakeNoFill = 16u,
  // noFill sets the fill to none and the element is skipped whole.
  kOa12TakeNoFillSkip = 32u,
};

// What Oa12ReadFillChoice met.
enum { kOa12FillNotMet = 0, kOa12FillConsumed = 1, kOa12FillLeftOpen = 2 };

// True when tag is a main-group fill element among take.
bool Oa12IsFillChoice(const O12TagRecord& tag, uint32_t take);

// When tag (just pushed) is a fill element among take, reads it into fill;
// *met says whether it was, and whether the element is still open. A tag
// that is not among take is left untouched (kOa12FillNotMet).
uint16_t Oa12ReadFillChoice(UTXMLREADER* reader, const O12TagRecord& tag, uint32_t take,
                            Oa12Fill* fill, Oa12State* state, int* met);

#endif
