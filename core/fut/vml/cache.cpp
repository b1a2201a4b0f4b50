// The part cache: the string pool, cache entries, shape and shapetype
// entries, the id maps, relationships of the VML, and VMLFileCache with the
// lookups that the filter calls.
#include <cstring>
#include <memory>
#include <new>

#include "heap.h"
#include "package/pkg_local.h"
#include "vml_internal.h"

namespace {

// Reads VML drawing parts into cached entries and answers later lookups of shapes, shape types and
// relationships from them. Caching a part opens the archive view on first use, resolves the part's
// target path, and then either selects the entry with that path or opens the member, starts a
// reader on it and scans the drawing. Strings sit in one pool shared by all entries and are named
// by offset, while records sit in growable blocks and are named by index, so both survive a block
// that moves. The shape and relationship helpers work on the state's current entry, so a part has
// to be selected before they are called.
constexpr uint32_t kPoolStep = 256;
constexpr uint32_t kEntryStep = 4;
constexpr uint32_t kShapeStep = 8;
constexpr uint32_t kTypeStep = 8;
constexpr uint32_t kRelStep = 8;
constexpr uint32_t kControlStep = 4;
constexpr uint32_t kMapBuckets = 128;

// The block pointer is fetched anew at each use, because growing the block can replace it.
VMLImageRel* RelsOf(VMLFileEntry* e) { return static_cast<VMLImageRel*>(e->imageRels.pointer); }
VMLShapeTypeEntry* TypesOf(VMLFileEntry* e) {
  return static_cast<VMLShapeTypeEntry*>(e->shapeTypes.pointer);
}

// The pooled string at offset equals count units of text (and ends there).
bool PoolEquals(uint32_t offset, const char16_t* text, uint32_t count, const VMLState* state) {
  // The first test keeps the subtraction from wrapping; the second guarantees that p[count] still
  // lies in the used part of the pool. The NUL test at the end rejects a pooled string that merely
  // begins with the text.
  if (offset >= state->poolUsed || count >= state->poolUsed - offset) return false;
  const char16_t* p = static_cast<const char16_t*>(state->pool.pointer) + offset;
  return (count == 0 || std::memcmp(p, text, count * sizeof(char16_t)) == 0) && p[count] == 0;
}

// An attribute value with its length in units without the NUL; false when
// the attribute is absent.
bool Attribute(UTXMLREADER* reader, uint32_t group, const char* name, const char16_t** value,
               uint32_t* units) {
  const char16_t* v = nullptr;
  uint32_t length = 0;
  // The reader's length includes the NUL. An attribute that is present but empty succeeds with
  // zero units, which callers must tell apart from an absent one.
  if (UTXMLGetAttribute(reader, group, name, &v, &length) != 0 || !v) return false;
  *value = v;
  *units = length ? length - 1 : 0;
  return true;
}

// Stores key (text followed by suffix) -> value in map; a key already
// present keeps its string and takes the new value. Throws bad_alloc.
void StoreKey(void* mapWord, const char16_t* text, uint32_t units, const char16_t* suffix,
              uint32_t suffixUnits, unsigned long value) {
  VMLIdMap* map = static_cast<VMLIdMap*>(mapWord);
  auto key = std::make_unique<qel::WString>(text, units);
  if (suffix) key->Append(suffix, suffixUnits);
  // When Put returns true the map has kept the key pointer, and FreeMap deletes it later.
  // Otherwise the key already in the map stays and this one is freed on return.
  if (map->Put(key.get(), value)) key.release();
}

int32_t Lookup(void* mapWord, const char16_t* text, const char16_t* suffix) {
  if (!mapWord || !text) return -1;
  try {
    qel::WString key(text);
    if (suffix) key.Append(qel::WString(suffix));
    // Stored values are the shape index plus one, which leaves 0 to mean absent: shape 0 is stored
    // as 1 and comes back as 0, while a missing key gives -1.
    const unsigned long v = static_cast<VMLIdMap*>(mapWord)->Get(&key);
    return v ? static_cast<int32_t>(v - 1) : -1;
  } catch (const std::bad_alloc&) {
    return -1;  // a key that cannot be built is not found
  }
}

// The map holds the keys that StoreKey released to it, so they are deleted here before the map
// itself. Clearing the word makes a repeated call return early.
void FreeMap(void** mapWord) {
  VMLIdMap* map = static_cast<VMLIdMap*>(*mapWord);
  if (!map) return;
  // Walking the map allocates nothing, so the tear-down cannot fail.
  map->ForEach([](const qel::WString* key, unsigned long) { delete key; });
  delete map;
  *mapWord = nullptr;
}

}  // namespace

// Makes sure that an element can be written at index count. The block pointer may change, so
// element pointers taken before the call must be fetched again after it.
uint16_t VMLGrowBlock(FUTBlock* block, uint32_t* capacity, uint32_t count, uint32_t step,
                      uint32_t elementSize, uint32_t cap) {
  if (count < *capacity && block->pointer) return 0;
  // At least doubles once past the first step, so that appending one entry
  // at a time costs linear time however the heap reallocates.
  uint64_t grown = static_cast<uint64_t>(*capacity) + (step > *capacity ? step : *capacity);
  // With a step of 8 the capacity runs 0, 8, 16, 32 and so on; the last growth is cut to the cap
  // instead of being refused.
  if (grown > cap) grown = cap;
  // A result no larger than count means that the cap is used up. The byte size is worked out in 64
  // bits, so an excessive one is caught before it is narrowed.
  if (grown <= count || grown * elementSize > 0xFFFFFFFFull) return kFutNoMemoryStore;
  const uint32_t s = FUTAllocImp(&block->handle, &block->pointer,
                                 static_cast<uint32_t>(grown * elementSize));
  // The capacity is raised only after this test, so a failed allocation never claims room that
  // does not exist.
  if (FutStatusWord(s) != 0) return FutStatusWord(s);
  *capacity = static_cast<uint32_t>(grown);
  return 0;
}

uint16_t VMLGrowBlock16(FUTBlock* block, uint16_t* capacity, uint16_t count, uint16_t step,
                        uint32_t elementSize, uint16_t cap) {
  // The growth is computed in 32 bits; since cap is a uint16_t, the result always fits when it is
  // narrowed again.
  uint32_t c = *capacity;
  const uint16_t s = VMLGrowBlock(block, &c, count, step, elementSize, cap);
  if (s == 0) *capacity = static_cast<uint16_t>(c);
  return s;
}

// Reads at most max units and never text[max], so the text needs no NUL within that range. Null
// counts as empty.
uint32_t VMLTextLength(const char16_t* text, uint32_t max) {
  uint32_t n = 0;
  if (text) {
    while (n < max && text[n]) ++n;
  }
  return n;
}

// Here count is the room to reserve, NUL included, not the text length. At most count - 1 units
// are copied and the rest is zeroed, so the string always ends: count 5 with "ab" copies 2 units
// and clears 3. The offset is written only on success.
uint16_t VMLAddPoolString(uint32_t* offset, const char16_t* text, uint32_t count, VMLState* state) {
  if (!offset) return kFutNullArgument;
  if (count == 0) count = 1;
  const uint64_t need = static_cast<uint64_t>(state->poolUsed) + count;
  if (need >= 0x7FFFFFFFull) return kFutNoMemory;
  if (state->poolCapacity <= need || !state->pool.pointer) {
    // Twice the old room or what is needed, in whole steps; never past what
    // the 32-bit byte size can hold.
    uint64_t capacity = static_cast<uint64_t>(state->poolCapacity) * 2;
    // From capacity 0 a need of 10 gives 11, rounded up to 256; from 256 a need of 300 is met by
    // the doubled 512.
    if (capacity <= need) capacity = need + 1;
    capacity = (capacity + kPoolStep - 1) / kPoolStep * kPoolStep;
    // The exact size always fits, because need is below 0x7FFFFFFF here and need + 1 units of two
    // bytes stay within 32 bits.
    if (capacity * sizeof(char16_t) > 0xFFFFFFFFull) capacity = need + 1;
    const uint32_t s = FUTAllocImp(&state->pool.handle, &state->pool.pointer,
                                   static_cast<uint32_t>(capacity * sizeof(char16_t)));
    if (FutStatusWord(s) != 0) return FutStatusWord(s);
    state->poolCapacity = static_cast<uint32_t>(capacity);
  }
  // Taken after any growth, since that can replace the pool block.
  char16_t* dest = static_cast<char16_t*>(state->pool.pointer) + state->poolUsed;
  const uint32_t units = VMLTextLength(text, count - 1);
  if (units) std::memcpy(dest, text, units * sizeof(char16_t));
  std::memset(dest + units, 0, (count - units) * sizeof(char16_t));
  *offset = state->poolUsed;
  state->poolUsed += count;
  return 0;
}

// Out-of-range offsets give an empty string, so callers need no null check. The pointer holds only
// until the pool grows; keep the offset, not the pointer.
const char16_t* VMLPoolString(uint32_t offset, const VMLState* state) {
  if (!state || !state->pool.pointer || offset >= state->poolUsed) return u"";
  return static_cast<const char16_t*>(state->pool.pointer) + offset;
}

// The length is in units without the NUL. The comparison is exact, so paths that differ in letter
// case are separate entries.
uint16_t VMLFindFileEntry(uint16_t* index, const char16_t* name, uint32_t length, VMLState* state) {
  if (!index) return kFutBadArgument;
  const VMLFileEntry* entries = static_cast<const VMLFileEntry*>(state->entries.pointer);
  for (uint16_t i = 0; i < state->entryCount; ++i) {
    if (PoolEquals(entries[i].name, name, length, state)) {
      *index = i;
      return 0;
    }
  }
  return kFutNotFound;
}

// Builds the entry in a local record and counts it last, so a failure on the way leaves the list
// of entries unchanged. Room already gained in the block or the pool simply stays.
uint16_t VMLAddFileEntry(uint16_t* index, const char16_t* name, uint32_t length, VMLState* state) {
  *index = kVMLNoIndex;
  const uint16_t g = VMLGrowBlock16(&state->entries, &state->entryCapacity, state->entryCount,
                                    kEntryStep, sizeof(VMLFileEntry), kVMLMaxCacheEntries);
  if (g != 0) return g;
  VMLFileEntry entry;
  std::memset(&entry, 0, sizeof entry);
  // Keeps length + 1 from wrapping to 0 in the next call.
  if (length >= 0x7FFFFFFFu) return kFutNoMemory;
  const uint16_t p = VMLAddPoolString(&entry.name, name, length + 1, state);
  if (p != 0) return p;
  try {
    // Both maps are held by unique_ptr until both exist, so the first is freed if creating the
    // second throws.
    std::unique_ptr<VMLIdMap> ids(new VMLIdMap(kMapBuckets));
    std::unique_ptr<VMLIdMap> spids(new VMLIdMap(kMapBuckets));
    entry.idMap = ids.release();
    entry.spidMap = spids.release();
  } catch (const std::bad_alloc&) {
    return kFutNoMemoryStore;
  }
  static_cast<VMLFileEntry*>(state->entries.pointer)[state->entryCount] = entry;
  *index = state->entryCount++;
  return 0;
}

// Releases what the entry owns but does not take it out of the array; the caller has to adjust
// entryCount.
void VMLFreeFileEntry(VMLFileEntry* e) {
  FUTFreeImp(&e->imageRels.handle, &e->imageRels.pointer);
  FUTFreeImp(&e->shapeTypes.handle, &e->shapeTypes.pointer);
  FUTFreeImp(&e->shapes.handle, &e->shapes.pointer);
  FUTFreeImp(&e->controls.handle, &e->controls.pointer);
  // The reader was started on the member, so it is shut down before the member is closed.
  if (e->reader) {
    UTXMLDeInit(e->reader);  // a reader never started is a zero record
    HeapFree(GetProcessHeap(), 0, e->reader);
    e->reader = nullptr;
  }
  if (e->member) {
    if (e->member->Close) e->member->Close(e->member);
    e->member = nullptr;
  }
  FreeMap(&e->idMap);
  FreeMap(&e->spidMap);
}

// Appends a shape for the element the reader stands on and registers it under its id and spid.
// With withStyle set, the style text is appended to both keys, so shapes that share an id but
// differ in style stay apart.
uint16_t VMLAddShapeEntry(uint32_t* index, UTXMLREADER* reader, uint32_t withStyle,
                          VMLState* state) {
  VMLFileEntry* e = state ? state->currentEntry : nullptr;
  if (!index || !reader || !e) return kFutBadArgument;
  const uint16_t g = VMLGrowBlock(&e->shapes, &e->shapeCapacity, e->shapeCount, kShapeStep,
                                  sizeof(VMLShapeEntry), 0xFFFFFFFEu);
  if (g != 0) return g;
  VMLShapeEntry* entry = static_cast<VMLShapeEntry*>(e->shapes.pointer) + e->shapeCount;
  std::memset(entry, 0, sizeof *entry);
  // The serial runs across all parts of the state, unlike the index, which starts at 0 in each
  // part. A failure below leaves a gap in the serials.
  entry->serial = ++state->shapeSerial;
  entry->shapeType = kVMLNoIndex;
  const char16_t* style = nullptr;
  uint32_t styleUnits = 0;
  const bool hasStyle = Attribute(reader, kVMLGroupVml, "style", &style, &styleUnits);
  try {
    // The hash is kept whatever withStyle says, because VMLFindShapeByIdAndStyle compares it in
    // both cases. It stays 0 for a shape without a style.
    if (hasStyle) entry->styleHash = qel::WString(style, styleUnits).HashCode();
  } catch (const std::bad_alloc&) {
    return kFutNoMemoryStore;  // nothing counted yet
  }
  UTXMLGetStateInfo(reader, &entry->start);
  const uint32_t at = e->shapeCount++;
  *index = at;

  const char16_t* suffix = withStyle && hasStyle ? style : nullptr;
  const char16_t* text = nullptr;
  uint32_t units = 0;
  try {
    if (Attribute(reader, kVMLGroupVml, "id", &text, &units)) {
      StoreKey(e->idMap, text, units, suffix, styleUnits, at + 1ul);
    }
    if (Attribute(reader, kVMLGroupOffice, "spid", &text, &units)) {
      StoreKey(e->spidMap, text, units, suffix, styleUnits, at + 1ul);
    }
  } catch (const std::bad_alloc&) {
    return kFutNoMemoryStore;  // the entry stays, without the key that failed
  }
  return 0;
}

// The suffix must be given as it was when the shape was added: a key stored with its style is not
// found by the id alone.
int32_t VMLFindShapeById(const char16_t* text, const char16_t* suffix, VMLState* state) {
  return state && state->currentEntry ? Lookup(state->currentEntry->idMap, text, suffix) : -1;
}

int32_t VMLFindShapeBySpid(const char16_t* text, const char16_t* suffix, VMLState* state) {
  return state && state->currentEntry ? Lookup(state->currentEntry->spidMap, text, suffix) : -1;
}

int32_t VMLFindShape(const char16_t* text, VMLState* state) {
  // An id match wins over a spid match, even when the two would lead to different shapes.
  const int32_t i = VMLFindShapeById(text, nullptr, state);
  return i >= 0 ? i : VMLFindShapeBySpid(text, nullptr, state);
}

// Finds the entry of the element the reader stands on by building the same keys as
// VMLAddShapeEntry, so withStyle must have the value used when the shape was added.
int32_t VMLFindShapeByIdAndStyle(UTXMLREADER* reader, uint32_t withStyle, VMLState* state) {
  if (!reader || !state || !state->currentEntry) return -1;
  const char16_t* style = nullptr;
  uint32_t styleUnits = 0;
  const bool hasStyle = Attribute(reader, kVMLGroupVml, "style", &style, &styleUnits);
  const char16_t* suffix = withStyle && hasStyle ? style : nullptr;
  const char16_t* text = nullptr;
  uint32_t units = 0;
  int32_t index = -1;
  if (Attribute(reader, kVMLGroupVml, "id", &text, &units)) {
    index = VMLFindShapeById(text, suffix, state);
  }
  if (index < 0 && Attribute(reader, kVMLGroupOffice, "spid", &text, &units)) {
    index = VMLFindShapeBySpid(text, suffix, state);
  }
  // An id can repeat in a part, and the map then holds the later shape. Comparing the style hash
  // rejects an entry that belongs to another element; an element without a style skips this check.
  if (index >= 0 && hasStyle) {
    const VMLShapeEntry* entry = VMLShapeAt(static_cast<uint32_t>(index), state);
    if (entry) {
      try {
        if (qel::WString(style, styleUnits).HashCode() != entry->styleHash) return -1;
      } catch (const std::bad_alloc&) {
        return -1;
      }
    }
  }
  return index;
}

uint16_t VMLFindShapeType(const char16_t* id, VMLState* state) {
  VMLFileEntry* e = state ? state->currentEntry : nullptr;
  if (!e || !id) return kVMLNoIndex;
  const uint32_t units = VMLTextLength(id, 0x7FFFFFFEu);
  // An empty id is refused here, as it would otherwise equal a type whose pooled id is empty.
  if (units == 0) return kVMLNoIndex;
  for (uint16_t i = 0; i < e->shapeTypeCount; ++i) {
    // With duplicate ids the type added first is returned.
    if (PoolEquals(TypesOf(e)[i].id, id, units, state)) return i;
  }
  return kVMLNoIndex;
}

uint16_t VMLAddImageRel(PKGFile* part, const char16_t* id, uint32_t length, uint16_t* index,
                        VMLState* state) {
  if (!part) return 18;
  VMLFileEntry* e = state ? state->currentEntry : nullptr;
  if (!e || !id) return kFutBadArgument;
  // The given length includes the NUL: "rId7" comes with 5 and is read up to 4 units.
  const uint32_t units = VMLTextLength(id, length ? length - 1 : 0);
  // A relationship already stored is reused, so each id takes one slot and its index stays the
  // same.
  for (uint16_t i = 0; i < e->imageRelCount; ++i) {
    if (PoolEquals(RelsOf(e)[i].id, id, units, state)) {
      if (index) *index = i;
      return 0;
    }
  }
  const uint16_t g = VMLGrowBlock16(&e->imageRels, &e->imageRelCapacity, e->imageRelCount,
                                    kRelStep, sizeof(VMLImageRel), kVMLMaxImageRels);
  if (g != 0) return g;
  PKGRelAttr attr;
  // Resolved before anything is put in the pool, so an unknown relationship id leaves no strings
  // behind.
  const uint32_t s = PKGGetRelAttr(&attr, id, part);
  if (s != 0) return FutStatusWord(s);
  VMLImageRel rel = {0, 0, 0};
  uint16_t p = VMLAddPoolString(&rel.id, id, units + 1, state);
  if (p == 0) p = VMLAddPoolString(&rel.target, attr.target, attr.targetLength + 1, state);
  if (p != 0) return p;
  rel.external = attr.external ? 1 : 0;
  // The record is written and counted only when both strings are stored; until then the list does
  // not show it.
  RelsOf(e)[e->imageRelCount] = rel;
  if (index) *index = e->imageRelCount;
  ++e->imageRelCount;
  return 0;
}

uint16_t VMLSetShapeOLE(PKGFile* part, const char16_t* id, uint32_t length, uint32_t shapeIndex,
                        VMLState* state) {
  VMLShapeEntry* entry = VMLShapeAt(shapeIndex, state);
  if (!part || !entry || !id) return kFutBadArgument;
  // A shape keeps the OLE data of the first call; later calls return without touching it.
  if (entry->flags & kVMLShapeOle) return 0;
  entry->flags |= kVMLShapeOle;
  entry->oleImageId = -1;
  entry->oleEffectsId = -1;
  PKGRelAttr attr;
  const uint32_t s = PKGGetRelAttr(&attr, id, part);
  if (s != 0) return FutStatusWord(s);
  const uint32_t units = VMLTextLength(id, length ? length - 1 : 0);
  uint32_t idOffset = 0;
  uint32_t targetOffset = 0;
  uint16_t p = VMLAddPoolString(&idOffset, id, units + 1, state);
  if (p == 0) p = VMLAddPoolString(&targetOffset, attr.target, attr.targetLength + 1, state);
  if (p != 0) return p;
  // The offsets wait in locals until both strings are pooled, so the entry never holds an id
  // without its target.
  entry->oleId = idOffset;
  entry->oleTarget = targetOffset;
  entry->oleExternal = attr.external ? 1 : 0;
  return 0;
}

FUT_EXPORT uint16_t VMLFileCache(VMLHandle* handle, uint16_t* cacheIndex, HIOFILE archive,
                                 PKGFile* part) {
  if (cacheIndex) *cacheIndex = kVMLNoIndex;
  VMLState* state = VMLStateOf(handle);
  if (!state || !cacheIndex || !archive || !part) return kFutBadArgument;
  // A scan from inside a reading call would overwrite the read's state.
  if (state->readingFlags & kVMLReadActive) return kFutBadArgument;

  // The view is opened once and kept in the state. On later calls the archive argument has to be
  // non-null but is not otherwise used.
  if (!state->archive) {
    if (!archive->Open) return kFutBadArgument;
    HIOFILE view = nullptr;
    const uint32_t s = archive->Open(archive, &view, kIOTypeZipView, nullptr, 0);
    // An open that reports success yet hands back no view counts as a failure too.
    if (FutStatusWord(s) != 0 || !view) {
      return FutStatusWord(s) ? FutStatusWord(s) : static_cast<uint16_t>(kFutPkgOpenFailed);
    }
    uint32_t zero = 0;
    IOSetInfo(view, 39, 2, &zero);
    state->archive = view;
    state->ownsArchive = 1;
  }

  PKGRelAttr attr;
  const uint32_t rs = PKGGetRelAttrByHandle(&attr, part);
  if (FutStatusWord(rs) != 0) return FutStatusWord(rs);
  if (!attr.target || attr.targetLength == 0) return kFutBadArgument;

  uint16_t found = kVMLNoIndex;
  // Entries are keyed by the resolved target and not by the relationship, so two relationships to
  // the same member share one scan.
  if (VMLFindFileEntry(&found, attr.target, attr.targetLength, state) == 0) {
    VMLSelectPart(found, state);
    return 0;
  }

  IOSPECZIPNODEtag spec;
  std::memset(&spec, 0, sizeof spec);
  spec.archive = state->archive;
  spec.index = kIOZipIndexByPath;
  // Member paths are UTF-8, as the package layer writes them; the limit is
  // on the bytes.
  const uint32_t es = PkgEncodeMemberPath(attr.target, attr.targetLength, spec.path,
                                          sizeof spec.path);
  if (es != 0) return FutStatusWord(es);
  HIOFILE member = nullptr;
  if (!state->archive->Open) return kFutPkgOpenFailed;
  const uint32_t os = state->archive->Open(state->archive, &member, kIOTypeZipMember, &spec, 0);
  if (FutStatusWord(os) != 0 || !member) {
    // A handle can come back along with an error status, and it is closed here so that it does not
    // leak.
    if (member && member->Close) member->Close(member);
    return FutStatusWord(os) ? FutStatusWord(os) : static_cast<uint16_t>(kFutPkgOpenFailed);
  }

  uint16_t index = kVMLNoIndex;
  uint16_t status = VMLAddFileEntry(&index, attr.target, attr.targetLength, state);
  if (status != 0) {
    // No entry owns the member yet, so it is closed by hand. Once it is stored in the entry,
    // VMLFreeFileEntry closes it.
    if (member->Close) member->Close(member);
    return status;
  }
  VMLSelectPart(index, state);
  // Fetched after the append, which may have moved the block of entries.
  VMLFileEntry* e = state->currentEntry;
  e->member = member;
  // The memory is zeroed so that VMLFreeFileEntry can pass the reader to UTXMLDeInit even if
  // UTXMLInit fails.
  e->reader = static_cast<UTXMLREADER*>(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(UTXMLREADER)));
  if (!e->reader) {
    status = kFutNoMemoryStore;
  } else {
    status = FutStatusWord(UTXMLInit(e->reader, member));
  }
  if (status == 0) {
    VMLAddTagMaps(e->reader);
    state->currentShape = -1;
    status = VMLScanDrawing(nullptr, part, e->reader, state);
  }
  if (status != 0) {
    // A part that cannot be read leaves no entry behind: a second call must
    // not find it and answer success.
    VMLFreeFileEntry(e);
    // The failed entry is the one just appended, so lowering the count drops exactly that one. The
    // current selection is cleared as well, because it still points at the freed entry.
    --state->entryCount;
    state->currentEntry = nullptr;
    state->currentCache = kVMLNoIndex;
    state->currentShape = -1;
    return status;
  }
  *cacheIndex = index;
  return 0;
}

FUT_EXPORT uint16_t VMLFileGetDrawingInfo(VMLHandle* handle, uint32_t* shapeIndex,
                                          VMLShapeEntry** entry, uint16_t cacheIndex,
                                          const char16_t* id) {
  // The outputs get their "nothing found" values before any check, so they are defined on every
  // error return.
  if (shapeIndex) *shapeIndex = 0xFFFFFFFFu;
  if (entry) *entry = nullptr;
  VMLState* state = VMLStateOf(handle);
  if (!shapeIndex || !entry || !id || VMLSelectPart(cacheIndex, state) != 0) {
    return kFutBadArgument;
  }
  const int32_t i = VMLFindShape(id, state);
  VMLShapeEntry* found = i >= 0 ? VMLShapeAt(static_cast<uint32_t>(i), state) : nullptr;
  if (!found) return kFutNotFound;
  // The current shape moves only on a hit; a failed search leaves it alone, although the part
  // selection has already changed.
  state->currentShape = i;
  *shapeIndex = static_cast<uint32_t>(i);
  *entry = found;
  return 0;
}

// Here n counts comment shapes from 0 in the order they were added, skipping other shapes. If
// shapes 0 and 2 are comments, n = 1 yields shape index 2. The entry returned points into the
// part's shape block and is valid only while that block stays in place.
FUT_EXPORT uint16_t VMLFileGetCommentInfo(VMLHandle* handle, uint32_t* shapeIndex,
                                          VMLShapeEntry** entry, uint16_t cacheIndex, int16_t n) {
  if (shapeIndex) *shapeIndex = 0xFFFFFFFFu;
  if (entry) *entry = nullptr;
  VMLState* state = VMLStateOf(handle);
  if (!shapeIndex || !entry || VMLSelectPart(cacheIndex, state) != 0) return kFutBadArgument;
  VMLFileEntry* e = state->currentEntry;
  // A negative number is reported as not found, not as a bad argument, just like one past the last
  // comment.
  if (n < 0) return kFutNotFound;
  int32_t seen = 0;
  for (uint32_t i = 0; i < e->shapeCount; ++i) {
    VMLShapeEntry* s = VMLShapeAt(i, state);
    if (!(s->flags & kVMLShapeComment)) continue;
    if (seen++ == n) {
      state->currentShape = static_cast<int32_t>(i);
      *shapeIndex = i;
      *entry = s;
      return 0;
    }
  }
  return kFutNotFound;
}

FUT_EXPORT uint16_t VMLFileSetDrawingOLE(VMLHandle* handle, uint32_t shapeIndex,
                                         uint16_t cacheIndex, const char16_t* id,
                                         uint32_t idLength, PKGFile* part) {
  VMLState* state = VMLStateOf(handle);
  if (!id || VMLSelectPart(cacheIndex, state) != 0) return kFutBadArgument;
  // The current entry may be read only after the selection above has succeeded, so the shape index
  // is checked second.
  if (shapeIndex == 0xFFFFFFFFu || shapeIndex >= state->currentEntry->shapeCount) {
    return kFutBadArgument;
  }
  return VMLSetShapeOLE(part, id, idLength, shapeIndex, state);
}
