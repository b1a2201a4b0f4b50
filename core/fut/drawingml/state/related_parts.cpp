// The related-part cache: one heap block per slot, reached through a
// growable array of slot pointers, so opening a part while another slot's
// reader is in use never moves that reader.
//
// A part opened again under another slot (many frames naming one chart part)
// reads through the first slot's reader: the reader holds the whole part, so
// sharing it keeps one copy of the member's bytes however many frames name
// it. Every user positions the reader first (the start bookmark, or its own
// bookmark taken on that reader), so the slots do not disturb each other.

#include "drawingml/state/related_parts.h"

#include <string.h>

#include "drawingml/state/tagmaps.h"
#include "heap.h"
#include "oa12state.h"
#include "pkg.h"

namespace {

Oa12Part** Slots(Oa12State* state) { return static_cast<Oa12Part**>(state->parts.pointer); }

// The member path of an opened part; false when the stream cannot say.
bool MemberPath(PKGFile* part, char (&path)[kIOMaxPath]) {
  path[0] = 0;
  if (!part || !part->partStream || !part->partStream->GetInfo) return false;
  if (part->partStream->GetInfo(part->partStream, kIOInfoMemberPath, path) != 0) return false;
  path[kIOMaxPath - 1] = 0;
  return path[0] != 0;
}

bool SameMember(PKGFile* a, const char (&pathA)[kIOMaxPath], PKGFile* b) {
  char pathB[kIOMaxPath];
  return a->archive && a->archive == b->archive && MemberPath(b, pathB) &&
         strcmp(pathA, pathB) == 0;
}

// An earlier slot with its own started reader over the same member. A part
// that names its own member (a chart whose user shapes are the chart part)
// never shares: its reader is the one being read.
Oa12Part* FindShared(Oa12State* state, Oa12Part* slot, PKGFile* package) {
  char path[kIOMaxPath];
  if (!MemberPath(slot->part, path)) return nullptr;
  if (package && SameMember(slot->part, path, package)) return nullptr;
  for (int32_t i = 0; i < state->partCount; ++i) {
    Oa12Part* other = Slots(state)[i];
    if (other != slot && other->status == 0 && other->started && !other->shared &&
        SameMember(slot->part, path, other->part))
      return other;
  }
  return nullptr;
}

// Opens the part into a fresh slot; the status to store.
uint16_t Open(Oa12State* state, Oa12Part* slot, const char16_t* relId, PKGFile* package) {
  if (!package) return kFutNullArgument;
  const uint16_t s = FutStatusWord(PKGOpenFileByRelId(&slot->part, relId, package));
  if (s) return s;
  if (Oa12Part* owner = FindShared(state, slot, package)) {
    slot->shared = owner;
    slot->start = owner->start;
    return 0;
  }
  HIOFILE stream = PKGGetHIOFILE(slot->part);
  if (!stream || UTXMLInit(&slot->reader, stream) != 0) return kOa12PartReaderFailed;
  slot->started = 1;
  if (Oa12AddTagMaps(&slot->reader) != 0 ||
      UTXMLAddTagMap(&slot->reader, kOa12UriRelationships, kOa12NsRelationships,
                     kOa12GroupRelationships, kOa12RelTagMap, kOa12RelTagRows) != 0 ||
      UTXMLGetStateInfo(&slot->reader, &slot->start) != 0)
    return kOa12PartReaderFailed;
  return 0;
}

}  // namespace

Oa12Part* Oa12PartAt(Oa12State* state, int32_t index) {
  if (!state || index < 0 || index >= state->partCount || !Slots(state)) return nullptr;
  return Slots(state)[index];
}

UTXMLREADER* Oa12PartReader(Oa12Part* slot) {
  if (!slot || slot->status != 0) return nullptr;
  if (slot->shared) return &slot->shared->reader;
  return slot->started ? &slot->reader : nullptr;
}

uint16_t Oa12OpenPart(int32_t* index, const char16_t* relId, PKGFile* package, Oa12State* state) {
  if (!state) return kFutBadArgument;
  const int32_t n = state->saved.openPartCounter;
  if (n < 0 || n > state->partCount) return kFutBadArgument;

  if (n < state->partCount) {
    // A replayed opening: the n-th opening meets the n-th slot.
    state->saved.openPartCounter = n + 1;
    Oa12Part* slot = Slots(state)[n];
    if (slot->status) return slot->status;
    UTXMLREADER* reader = Oa12PartReader(slot);
    const uint16_t s = reader ? FutStatusWord(UTXMLRestoreStateInfo(reader, &slot->start))
                              : kOa12PartReaderFailed;
    if (s) return s;
    if (index) *index = n;
    return 0;
  }

  // A new slot at the end: room in the pointer array, then the slot itself.
  const uint64_t bytes = (static_cast<uint64_t>(n) + 1) * sizeof(Oa12Part*);
  if (bytes > 0xFFFFFFFFu) return kFutNoMemory;
  const uint16_t grown = FutStatusWord(
      FUTAllocImp(&state->parts.handle, &state->parts.pointer, static_cast<uint32_t>(bytes)));
  if (grown) return grown;
  auto* slot = static_cast<Oa12Part*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12Part)));
  if (!slot) return kFutNoMemory;
  Slots(state)[n] = slot;
  state->partCount = n + 1;
  state->saved.openPartCounter = n + 1;
  slot->status = Open(state, slot, relId, package);
  if (slot->status == 0 && index) *index = n;
  return slot->status;
}

void Oa12FreeParts(Oa12State* state) {
  Oa12Part** slots = Slots(state);
  for (int32_t i = 0; slots && i < state->partCount; ++i) {
    Oa12Part* slot = slots[i];
    if (!slot) continue;
    if (slot->started) UTXMLDeInit(&slot->reader);
    if (slot->part) PKGDeinit(slot->part);
    HeapFree(GetProcessHeap(), 0, slot);
    slots[i] = nullptr;
  }
  FUTFreeImp(&state->parts.handle, &state->parts.pointer);
  state->partCount = 0;
}
