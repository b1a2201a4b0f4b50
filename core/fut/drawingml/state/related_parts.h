// related_parts.h: the state's cache of related parts (chart parts and the
// user-shape parts of charts), taken by order of opening (library-internal).
#ifndef ZAV_DRAWINGML_STATE_RELATED_PARTS_H
#define ZAV_DRAWINGML_STATE_RELATED_PARTS_H

#include <stdint.h>

#include "oa12state.h"

// The opening failed to set up the part's reader or tag maps.
#define kOa12PartReaderFailed 0xFFFFu

// Takes the slot numbered by the state's open-part counter and raises the
// counter. A slot that exists is met again whatever relationship id is
// given: its stored status is answered and, when it opened, its reader is
// rewound to the part's start. Otherwise a new slot opens relId against
// package. *index is set only when the whole opening succeeded; a failed
// opening stays in its slot and answers its status again later. When the
// cache cannot grow, the status is answered and the counter put back; a
// counter outside 0..slot count (a foreign saved state) answers 15.
uint16_t Oa12OpenPart(int32_t* index, const char16_t* relId, PKGFile* package, Oa12State* state);

// The slot at index, or NULL when index is not a slot.
Oa12Part* Oa12PartAt(Oa12State* state, int32_t index);

// The reader a slot is read through (its own, or the earlier slot's of the
// same member), or NULL when the slot never opened.
UTXMLREADER* Oa12PartReader(Oa12Part* slot);

// Ends every slot's reader (those that were started) and part and frees the
// cache (Oa12DeInit).
void Oa12FreeParts(Oa12State* state);

#endif
