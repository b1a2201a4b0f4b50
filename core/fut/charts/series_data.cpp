// Series data: texts copied into UTF-16 pools, numeric caches and literals
// read into point arrays (numbered and sorted afterwards), and the cell
// ranges the filter resolves for a formula. Every count and index comes from
// the file: ptCount is only a hint, reservations are capped, and every
// growth is computed in 64 bits.

#include <string.h>

#include "charts/chart_internal.h"
#include "charts/series_data.h"
#include "heap.h"

namespace {

// The pool's capacity starts from whatever the block holds and moves in multiples of this step, so
// small texts do not cause a reallocation apiece.
constexpr uint32_t kPoolStep = 512;  // units
// One less than a power of two: the buffer for a point's value has kValueUnits + 1 units, which
// leaves the last one for the terminating zero.
constexpr uint32_t kValueUnits = 511;

// Grows a block to hold at least want entries of size bytes (never shrinks):
// doubling, capped at cap entries and at 4 GB.
uint16_t GrowBlock(FUTBlock* block, uint32_t* capacity, uint64_t want, uint32_t size, uint64_t cap) {
  // A request that already fits leaves the block alone. With capacity 16, a want of 17 doubles it
  // to 32, while a want of 100 goes straight to 100 because doubling would not reach it.
  if (want <= *capacity) return 0;
  if (want > cap) return kFutNoMemoryStack;
  uint64_t next = *capacity ? static_cast<uint64_t>(*capacity) * 2 : 16;
  if (next < want) next = want;
  // Doubling may overshoot the cap although want is within it, so the size is cut back to the cap
  // rather than refused.
  if (next > cap) next = cap;
  const uint64_t bytes = next * size;
  if (bytes > 0xFFFFFFF0u) return kFutNoMemoryStack;
  // Capacity is updated only after the allocation succeeds, so on failure it still holds the old
  // figure. Success may move the block: callers have to fetch entry pointers again after any
  // growth.
  if (FUTAllocImp(&block->handle, &block->pointer, static_cast<uint32_t>(bytes)) != 0)
    return kFutNoMemoryStack;
  *capacity = static_cast<uint32_t>(next);
  return 0;
}

// The offset, not the returned pointer, is what may be kept: the pointer is good only until the
// pool grows again.
char16_t* PoolAt(Oa12ChartPool* pool, uint32_t offset) {
  return static_cast<char16_t*>(pool->block.pointer) + offset;
}

// A decimal attribute, or false when absent or not a number.
bool AttrNumber(UTXMLREADER* reader, const char* name, uint32_t* value) {
  // When the attribute is absent, value is not written, so a caller's default stays in force; the
  // string parser relies on this for a point without idx.
  const char16_t* text = nullptr;
  if (UTXMLGetAttribute(reader, kOa12GroupChart, name, &text, nullptr) != 0 || !text) return false;
  return UTXMLGetDecDWord(text, value, nullptr) == 0;
}

Oa12ChartPoint* Points(Oa12ChartNumData* d) { return static_cast<Oa12ChartPoint*>(d->points.pointer); }

// Room for n more units, in whole 512-unit steps; with byHalf, at least half
// the pool's size more (while that stays within 4 GB).
uint16_t PoolSteps(Oa12ChartPool* pool, uint64_t n, bool byHalf) {
  // Summed in 64 bits, because used plus a large n could wrap 32 bits and then look as if it
  // fitted.
  const uint64_t want = static_cast<uint64_t>(pool->used) + n;
  if (want <= pool->capacity) return 0;
  // Rounds the shortfall up to whole steps. With capacity 4096, used 4090 and n 10, want is 4100,
  // the shortfall 4 units and steps 1. By half, the pool would gain 2048 units, so half is 4 steps
  // and the new capacity is 6144 instead of 4608.
  uint64_t steps = (want - pool->capacity + kPoolStep - 1) / kPoolStep;
  const uint64_t half = pool->capacity / 2 / kPoolStep;
  // Growing by half is only a speed-up. Near the 4 GB limit it is given up for the exact number of
  // steps, so a request that can still be met does not fail because of it.
  if (byHalf && half > steps && (pool->capacity + half * kPoolStep) * sizeof(char16_t) <= 0xFFFFFFF0u)
    steps = half;
  const uint64_t units = pool->capacity + steps * kPoolStep;
  if (units * sizeof(char16_t) > 0xFFFFFFF0u) return kFutNoMemoryStack;
  if (FUTAllocImp(&pool->block.handle, &pool->block.pointer,
                  static_cast<uint32_t>(units * sizeof(char16_t))) != 0)
    return kFutNoMemoryStack;
  pool->capacity = static_cast<uint32_t>(units);
  return 0;
}

}  // namespace

uint16_t Oa12ChartPoolRoom(Oa12ChartPool* pool, uint64_t n) {
  // Each growth may move the whole pool: one 512-unit step at a time, a
  // chart of many texts cost the square of their length.
  return PoolSteps(pool, n, true);
}

uint16_t Oa12GrowChartStringPool(Oa12ChartPool* pool) {
  if (!pool) return kFutBadArgument;
  // Guarantees at least 512 free units for a caller that writes into the pool itself. With
  // capacity 1024 and used 1000, one step is added and 536 units are free.
  if (pool->capacity - pool->used >= kPoolStep) return 0;
  return PoolSteps(pool, kPoolStep, false);
}

// Appends the current content of the reader to the pool as a zero-terminated text, in as many
// pieces as the room requires. Offset is where it starts and length excludes the terminator: "abc"
// read at used 10 gives offset 10, length 3 and leaves used at 14. A limit of 0xFFFFFFFF is no
// limit in practice, as the pool's 4 GB bound comes first.
uint16_t Oa12ReadChartTextInto(Oa12ChartPool* pool, UTXMLREADER* reader, uint32_t limit,
                               uint32_t* offset, uint32_t* length) {
  *offset = pool->used;
  *length = 0;
  // Room for the terminator is secured before anything is read, so that even an empty text or a
  // later failed growth can be closed with a zero.
  uint16_t s = Oa12ChartPoolRoom(pool, 1);
  if (s) return s;
  const uint32_t start = pool->used;
  for (;;) {
    if (*length >= limit) break;
    // Two units: one for content and one for the terminator. With fewer, room below could be 0 and
    // the loop would end with content still unread.
    s = Oa12ChartPoolRoom(pool, 2);
    if (s) break;
    // The subtraction of 1 keeps the terminator's unit out of what the reader may fill; this holds
    // on every pass, which is why the write after the loop needs no check.
    uint32_t room = pool->capacity - pool->used - 1;
    if (room > limit - *length) room = limit - *length;
    uint32_t got = 0;
    // A read error and the end of the content both end the loop here and leave s at 0; only a
    // failed growth is reported as a status.
    if (UTXMLReadContent(reader, 0, PoolAt(pool, pool->used), room, &got) != 0 || got == 0) break;
    pool->used += got;
    *length += got;
  }
  *PoolAt(pool, pool->used) = 0;
  // Counting the terminator as used makes the next text start behind it.
  pool->used += 1;
  (void)start;
  return s;
}

uint32_t Oa12ReadChartText(Oa12ChartPool* pool, UTXMLREADER* reader, uint32_t* length) {
  uint32_t offset = 0, n = 0;
  if (!pool || !reader) return 0;
  Oa12ReadChartTextInto(pool, reader, 0xFFFFFFFFu, &offset, &n);
  if (length) *length = n;
  return offset;
}

// Adds up the cells of the valid ranges: one of 3 rows by 2 columns and one of 1 by 4 give 10. Too
// many cells yield 0, the same as none, so callers then work from the cached points alone.
uint32_t Oa12CountChartRangeCells(const Oa12ChartCellRanges* ranges) {
  if (!ranges) return 0;
  constexpr uint32_t kMost = kOa12ChartMaxRanges;
  const uint32_t count = ranges->count < kMost ? ranges->count : kMost;
  uint64_t cells = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const auto& r = ranges->ranges[k];
    // A range over several sheets or with reversed bounds is skipped, not an error. AppendCells
    // applies the same test, and the two must stay alike or the total checked here would not match
    // the entries made there.
    if (r.sheet != r.lastSheet || r.firstRow > r.lastRow || r.firstColumn > r.lastColumn) continue;
    // Bounds are inclusive, hence the 1; the cast comes first because a full 32-bit span plus 1
    // would wrap to 0.
    const uint64_t rows = static_cast<uint64_t>(r.lastRow) - r.firstRow + 1;
    const uint64_t columns = static_cast<uint64_t>(r.lastColumn) - r.firstColumn + 1;
    // Each factor is checked first: two full 32-bit spans would wrap 64 bits.
    if (rows > kOa12ChartMaxPoints || columns > kOa12ChartMaxPoints) return 0;
    cells += rows * columns;
    if (cells > kOa12ChartMaxPoints) return 0;  // beyond the cap: no references
  }
  return static_cast<uint32_t>(cells);
}

uint16_t Oa12GrowChartPoints(Oa12ChartNumData* data, uint32_t count) {
  if (!data) return kFutBadArgument;
  // The extra entry above the point maximum is the same cap that the numbering step uses, so both
  // grow the block under one bound.
  return GrowBlock(&data->points, &data->capacity, count, sizeof(Oa12ChartPoint), kOa12ChartMaxPoints + 1);
}

uint16_t Oa12GrowChartRanges(Oa12ChartRangeList* list, uint32_t count) {
  if (!list) return kFutBadArgument;
  return GrowBlock(&list->block, &list->capacity, count, sizeof(Oa12ChartCellRange), kOa12ChartMaxPoints);
}

// Puts the formula's text into the pool for the moment, hands it to the element callback and lets
// that fill in the ranges. With no callback, or when it returns nonzero, resolved stays false;
// that is not an error and s remains 0.
uint16_t Oa12AskChartFormula(Oa12ChartCellRanges* ranges, Oa12ChartPool* pool, UTXMLREADER* reader,
                             Oa12ChartCtx* ctx, bool* resolved) {
  *resolved = false;
  uint32_t offset = 0, length = 0;
  const uint16_t s = Oa12ReadChartTextInto(pool, reader, 0xFFFFFFFFu, &offset, &length);
  if (!s && ctx->state->elementCallback) {
    // Cleared first so that no ranges of an earlier formula remain where the callback writes
    // nothing.
    memset(ranges, 0, sizeof *ranges);
    Oa12ChartFormulaInfo info{ctx->state->elementContext, PoolAt(pool, offset), ctx->chart->textFlags};
    if (ctx->state->elementCallback(2, ranges, &info) == 0) {
      // The count comes from the callback, so it is cut to the size of the range table before
      // anyone loops over it.
      if (ranges->count > kOa12ChartMaxRanges) ranges->count = kOa12ChartMaxRanges;
      *resolved = true;
    } else {
      ranges->count = 0;
    }
  }
  // Giving back the units means the next text overwrites the formula; the callback's pointer to it
  // must not be kept.
  pool->used = offset;  // the formula stays only for the call
  return s;
}

// Reads tags up to the next numRef or numLit tag, the caller having consumed the opening one.
// Points are appended in file order; indexes may be missing, repeated or out of order until
// Oa12NumberChartPoints and Oa12SortChartPoints have run.
uint16_t Oa12ParseChartNumData(Oa12ChartNumData* data, Oa12ChartPool* pool, const O12TagRecord* tag,
                               UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!data || !pool || !tag || !reader || !ctx) return kFutBadArgument;
  uint64_t limit = kOa12ChartMaxPoints;  // indexes at or above are dropped
  bool inPoint = false;
  for (;;) {
    O12TagRecord t;
    const uint16_t r = Oa12NextChartTag(reader, &t);
    if (r) return r;
    if (t.group != kOa12GroupChart) continue;
    const bool end = (t.flags & kO12TagEnd) != 0;
    uint16_t s = 0;
    switch (t.id) {
      case kOa12ChTagNumRef:
      case kOa12ChTagNumLit:
        return 0;
      case kOa12ChTagF:
        if (!end) {
          bool resolved = false;
          s = Oa12AskChartFormula(&data->ranges, pool, reader, ctx, &resolved);
        }
        break;
      case kOa12ChTagFormatCode:
        if (!end) s = Oa12ReadChartTextInto(pool, reader, 0xFFFFFFFFu, &data->formatOffset, &data->formatLength);
        break;
      case kOa12ChTagPtCount: {
        uint32_t n = 0;
        if (!end && AttrNumber(reader, "val", &n)) {
          // The count can only lower the limit. A ptCount of 5 therefore admits indexes 0 to 4,
          // and a huge one leaves the built-in maximum in force.
          if (n < limit) limit = n;
          // A hint: room for what it names, within the cap.
          const uint32_t want = n < kOa12ChartReserveHint ? n : kOa12ChartReserveHint;
          // The status is ignored on purpose of the hint: if this reservation fails, the growth at
          // the individual point still decides.
          Oa12GrowChartPoints(data, data->count + want);
        }
        break;
      }
      case kOa12ChTagPt:
        if (end) {
          inPoint = false;
          break;
        }
        {
          uint32_t idx = 0;
          const bool given = AttrNumber(reader, "idx", &idx);
          if (given && idx >= limit) break;  // dropped, with its value
          // Points without an index pass the limit test above, so the number of points needs this
          // bound of its own.
          if (data->count >= kOa12ChartMaxPoints) break;
          s = Oa12GrowChartPoints(data, data->count + 1);
          if (s) return s;
          // The pointer is taken after the growth, which may have moved the block; count goes up
          // only once the slot exists.
          Oa12ChartPoint* p = Points(data) + data->count++;
          memset(p, 0, sizeof *p);
          if (given) {
            p->index = idx;
            p->flags = kOa12PointIndexed;
            // The first indexed point sets maxIndex whatever its value; the flag tells a real
            // maximum of 0 from no index at all.
            if (idx > data->maxIndex || !(data->flags & kOa12NumDataIndexed)) data->maxIndex = idx;
            data->flags |= kOa12NumDataIndexed;
          }
          inPoint = true;
        }
        break;
      case kOa12ChTagV:
        // A value belongs to the last point appended, so one outside an open point is ignored and
        // cannot overwrite its predecessor.
        if (!end && inPoint && data->count > 0) {
          char16_t text[kValueUnits + 1];
          uint32_t got = 0;
          UTXMLReadContent(reader, 0, text, kValueUnits, &got);
          text[got] = 0;
          Oa12ChartPoint* p = Points(data) + data->count - 1;
          double v = 0;
          // Text that is no number leaves the value at the 0 set when the point was cleared, yet
          // the point is still marked as a double.
          if (UTXMLGetDouble(text, &v, nullptr) == 0) p->value = v;
          p->valueKind = kOa12ValueDouble;
        }
        break;
      default:
        break;
    }
    if (s) return s;
  }
}

// Gives an index to the points that have none, after padding the array up to the highest index.
// Points given as 0 and 3 become four: the two zeroed additions carry no flag and receive 1 and 2.
// Repeated indexes are kept as they are. Run it before sorting, since the additions stand at the
// end.
uint16_t Oa12NumberChartPoints(Oa12ChartNumData* data) {
  if (!data) return kFutBadArgument;
  if (data->count == 0) return 0;  // an empty cache has no points
  if (data->flags & kOa12NumDataIndexed) {
    const uint64_t want = static_cast<uint64_t>(data->maxIndex) + 1;
    if (want > data->count) {
      if (GrowBlock(&data->points, &data->capacity, want, sizeof(Oa12ChartPoint), kOa12ChartMaxPoints + 1))
        return kFutNoMemoryStore;
      memset(Points(data) + data->count, 0, static_cast<size_t>(want - data->count) * sizeof(Oa12ChartPoint));
      data->count = static_cast<uint32_t>(want);
    }
  }
  const uint32_t n = data->count;
  // One bit per possible index, rounded up to whole words: 33 points take 2 words.
  const uint32_t words = (n + 31) / 32;
  auto* marked = static_cast<uint32_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, words * 4u + 4u));
  if (!marked) return kFutNoMemoryStore;
  Oa12ChartPoint* p = Points(data);
  for (uint32_t k = 0; k < n; ++k)
    if ((p[k].flags & kOa12PointIndexed) && p[k].index < n) marked[p[k].index / 32] |= 1u << (p[k].index % 32);
  // The free index only moves forward, so the whole pass is linear. It cannot run out: at most as
  // many bits are marked as there are indexed points, which leaves a free one for every other
  // point.
  uint32_t next = 0;
  for (uint32_t k = 0; k < n; ++k) {
    if (p[k].flags & kOa12PointIndexed) continue;
    while (next < n && (marked[next / 32] & (1u << (next % 32)))) ++next;
    p[k].index = next++;
    p[k].flags |= kOa12PointIndexed;
  }
  HeapFree(GetProcessHeap(), 0, marked);
  return 0;
}

// Orders the points by index and keeps file order among equal ones. Input already in order returns
// at once without allocating.
uint16_t Oa12SortChartPoints(Oa12ChartNumData* data) {
  if (!data || data->count < 2) return 0;
  const uint32_t n = data->count;
  Oa12ChartPoint* a = Points(data);
  bool sorted = true;
  for (uint32_t k = 1; k < n && sorted; ++k) sorted = a[k - 1].index <= a[k].index;
  if (sorted) return 0;
  auto* b = static_cast<Oa12ChartPoint*>(HeapAlloc(GetProcessHeap(), 0, static_cast<size_t>(n) * sizeof *a));
  if (!b) return kFutNoMemoryStack;
  uint32_t top = 0;
  for (uint32_t k = 0; k < n; ++k) top = a[k].index > top ? a[k].index : top;
  // Compared in 64 bits, as doubling n could wrap. The bound also keeps the counting table at no
  // more than 2n + 1 slots.
  if (top < 2ull * n) {
    // Numbered points have dense indexes: a stable counting sort, linear in
    // the points.
    const size_t slots = static_cast<size_t>(top) + 2;
    auto* at = static_cast<uint32_t*>(HeapAlloc(GetProcessHeap(), 0, slots * sizeof(uint32_t)));
    if (!at) {
      HeapFree(GetProcessHeap(), 0, b);
      return kFutNoMemoryStack;
    }
    memset(at, 0, slots * sizeof(uint32_t));
    // Counting one slot higher makes the running sums below the start position of each index.
    // Indexes 2, 0, 2 give counts 0, 1, 0, 2 and sums 0, 1, 1, 3: index 0 starts at position 0 and
    // index 2 at position 1.
    for (uint32_t k = 0; k < n; ++k) ++at[a[k].index + 1];
    for (size_t k = 1; k < slots; ++k) at[k] += at[k - 1];
    // The start position advances with each copy, so equal indexes land side by side in their old
    // order.
    for (uint32_t k = 0; k < n; ++k) b[at[a[k].index]++] = a[k];
    memcpy(a, b, static_cast<size_t>(n) * sizeof *a);
    HeapFree(GetProcessHeap(), 0, at);
    HeapFree(GetProcessHeap(), 0, b);
    return 0;
  }
  // Sparse indexes: a stable bottom-up merge sort through the scratch block.
  Oa12ChartPoint* from = a;
  Oa12ChartPoint* to = b;
  // Merges runs of 1, 2, 4 and so on between the two blocks, which swap roles after each pass. The
  // 64-bit counters keep lo + 2 * width from wrapping, and mid and hi are cut to n for a short
  // last run.
  for (uint64_t width = 1; width < n; width *= 2) {
    for (uint64_t lo = 0; lo < n; lo += 2 * width) {
      const uint64_t mid = lo + width < n ? lo + width : n;
      const uint64_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      uint64_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) to[k++] = from[j].index < from[i].index ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
    }
    Oa12ChartPoint* t = from;
    from = to;
    to = t;
  }
  // After an odd number of passes the result lies in the scratch block and has to go back to the
  // caller's array.
  if (from != a) memcpy(a, from, static_cast<size_t>(n) * sizeof *a);
  HeapFree(GetProcessHeap(), 0, b);
  return 0;
}

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// Entries of a string list still waiting for their text, by point index:
// per index the first and last waiting entry, per entry the next one with
// the same index, so that a cache point finds its entry in constant time.
class Waiting {
 public:
  // Start is the number of strings present before this parse. Positions passed in are absolute,
  // while next_ is indexed relative to it, so earlier strings take no room.
  explicit Waiting(uint32_t start) : start_(start) {}
  ~Waiting() {
    FUTFreeImp(&head_.handle, &head_.pointer);
    FUTFreeImp(&tail_.handle, &tail_.pointer);
    FUTFreeImp(&next_.handle, &next_.pointer);
  }
  // Appends entry pos (absolute) under point index idx.
  uint16_t Add(uint32_t pos, uint32_t idx) {
    // Room for both tables is made before they are read, so a new index finds kNone in them.
    uint16_t s = Room(idx);
    if (s) return s;
    const uint32_t rel = pos - start_;
    s = GrowWords(&next_, &nextCap_, static_cast<uint64_t>(rel) + 1, 0xFF);
    if (s) return s;
    Words(next_)[rel] = kNone;
    // An empty chain takes the entry as its head, otherwise the old tail links to it. With start
    // 10, adding 10 and 12 under index 0 gives head 10, next of 10 is 12, tail 12; after Done for
    // 10 the head is 12.
    if (Words(tail_)[idx] == kNone) Words(head_)[idx] = pos;
    else Words(next_)[Words(tail_)[idx] - start_] = pos;
    Words(tail_)[idx] = pos;
    return 0;
  }
  // The first waiting entry of idx, or kNone.
  uint32_t First(uint32_t idx) const {
    return idx < cap_ ? Words(head_)[idx] : kNone;
  }
  // Entry pos of idx has its text: the next one waits first.
  void Done(uint32_t pos, uint32_t idx) {
    // Only the head of a chain can be taken off; for any other entry the call does nothing.
    if (idx >= cap_ || Words(head_)[idx] != pos) return;
    const uint32_t n = Words(next_)[pos - start_];
    Words(head_)[idx] = n;
    // The tail must be cleared together with the head, or the next Add would link to a finished
    // entry and First would not find the new one.
    if (n == kNone) Words(tail_)[idx] = kNone;
  }

 private:
  static uint32_t* Words(const FUTBlock& b) { return static_cast<uint32_t*>(b.pointer); }
  static uint16_t GrowWords(FUTBlock* b, uint32_t* cap, uint64_t want, int fill) {
    if (want <= *cap) return 0;
    uint64_t next = *cap ? static_cast<uint64_t>(*cap) * 2 : 64;
    if (next < want) next = want;
    if (next > kOa12ChartMaxPoints + 1) next = kOa12ChartMaxPoints + 1;
    if (want > next) return kFutNoMemoryStack;
    if (FUTAllocImp(&b->handle, &b->pointer, static_cast<uint32_t>(next * 4)) != 0) return kFutNoMemoryStack;
    // Only the added part is filled, so existing links stay. Callers pass 0xFF, and four such
    // bytes make a word equal to kNone.
    memset(Words(*b) + *cap, fill, static_cast<size_t>(next - *cap) * 4);
    *cap = static_cast<uint32_t>(next);
    return 0;
  }
  uint16_t Room(uint32_t idx) {
    // Head and tail share cap_, and growing the head already raises it. The old value is kept here
    // so that the tail sees its own capacity and grows too.
    uint32_t tailCap = cap_;
    uint16_t s = GrowWords(&head_, &cap_, static_cast<uint64_t>(idx) + 1, 0xFF);
    if (!s) s = GrowWords(&tail_, &tailCap, static_cast<uint64_t>(idx) + 1, 0xFF);
    return s;
  }
  uint32_t start_;
  FUTBlock head_{}, tail_{}, next_{};
  uint32_t cap_ = 0, nextCap_ = 0;
};

Oa12ChartString* Entries(Oa12ChartStrings* s) { return static_cast<Oa12ChartString*>(s->block.pointer); }

uint16_t AppendString(Oa12ChartStrings* strings, uint32_t point, uint32_t* pos) {
  // The cap is four times the point maximum because the list collects entries of more than one
  // parse until the caller resets it.
  const uint16_t s = GrowBlock(&strings->block, &strings->capacity, static_cast<uint64_t>(strings->count) + 1,
                               sizeof(Oa12ChartString), 4 * static_cast<uint64_t>(kOa12ChartMaxPoints));
  if (s) return s;
  *pos = strings->count++;
  Oa12ChartString* e = Entries(strings) + *pos;
  memset(e, 0, sizeof *e);
  e->point = point;
  return 0;
}

// One entry per cell of the valid ranges, column by column: for a
// multi-level reference the rows of each column from the last to the first,
// each entry's point index the running column number; else point indexes
// 0, 1, 2 ... over all cells.
uint16_t AppendCells(Oa12ChartStrings* strings, const Oa12ChartCellRanges& ranges, bool multi,
                     Waiting* waiting) {
  // Also covers too many cells: then no entries are made, and the cached points append their own.
  if (Oa12CountChartRangeCells(&ranges) == 0) return 0;
  constexpr uint32_t kMost = kOa12ChartMaxRanges;
  const uint32_t count = ranges.count < kMost ? ranges.count : kMost;
  uint32_t point = 0, column = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const auto& r = ranges.ranges[k];
    if (r.sheet != r.lastSheet || r.firstRow > r.lastRow || r.firstColumn > r.lastColumn) continue;
    // 64-bit counters let the loop end even when the last column is 0xFFFFFFFF, which a 32-bit
    // counter could never exceed.
    for (uint64_t c = r.firstColumn; c <= r.lastColumn; ++c, ++column) {
      for (uint64_t n = 0; n <= static_cast<uint64_t>(r.lastRow) - r.firstRow; ++n) {
        // For a multi-level range of rows 2 to 4 the first column yields rows 4, 3, 2, all under
        // point 0. The first cached text for point 0 thus goes to row 4, the second to row 3 and
        // the third to row 2.
        const uint32_t row = multi ? static_cast<uint32_t>(r.lastRow - n) : static_cast<uint32_t>(r.firstRow + n);
        uint32_t pos = 0;
        const uint32_t idx = multi ? column : point++;
        uint16_t s = AppendString(strings, idx, &pos);
        if (s) return s;
        Oa12ChartString* e = Entries(strings) + pos;
        e->flags = kOa12StringCell;
        e->sheet = r.sheet;
        e->row = row;
        e->column = static_cast<uint32_t>(c);
        // Must follow the append at once: the chain links are indexed by entry position.
        s = waiting->Add(pos, idx);
        if (s) return s;
      }
    }
  }
  return 0;
}

}  // namespace

// Builds the string entries of one reference or literal. Cells resolved from the formula are
// entered first and wait for a text; each cached point then fills the first waiting entry of its
// index, or appends a new one when none waits. Cells without a cached text keep their entry
// without the text flag.
uint16_t Oa12ParseChartStrData(Oa12ChartStrings* strings, Oa12ChartPool* pool, const O12TagRecord* tag,
                               UTXMLREADER* reader, Oa12ChartCtx* ctx) {
  if (!strings || !pool || !tag || !reader || !ctx) return kFutBadArgument;
  const uint32_t start = strings->count;
  const bool multi = tag->id == kOa12ChTagMultiLvlStrRef;
  Waiting waiting(start);
  uint64_t limit = kOa12ChartMaxPoints;
  uint32_t current = kNone, currentIdx = 0;
  uint16_t s = 0;
  for (bool going = true; going && !s;) {
    O12TagRecord t;
    s = Oa12NextChartTag(reader, &t);
    if (s) break;
    if (t.group != kOa12GroupChart) continue;
    const bool end = (t.flags & kO12TagEnd) != 0;
    switch (t.id) {
      case kOa12ChTagStrRef: case kOa12ChTagStrLit: case kOa12ChTagMultiLvlStrRef:
        going = false;
        break;
      case kOa12ChTagF:
        if (!end) {
          Oa12ChartCellRanges ranges;
          memset(&ranges, 0, sizeof ranges);
          bool resolved = false;
          s = Oa12AskChartFormula(&ranges, pool, reader, ctx, &resolved);
          if (!s && resolved) s = AppendCells(strings, ranges, multi, &waiting);
        }
        break;
      case kOa12ChTagPtCount: {
        uint32_t n = 0;
        if (!end && AttrNumber(reader, "val", &n) && n < limit) limit = n;
        break;
      }
      case kOa12ChTagPt:
        // Reset at both the start and the end tag, so a text outside a point, or in a dropped one,
        // finds no entry.
        current = kNone;
        if (!end) {
          uint32_t idx = 0;
          // The result is not tested: a point without idx counts as index 0.
          AttrNumber(reader, "idx", &idx);
          if (idx >= limit) break;  // dropped, with its text
          current = waiting.First(idx);
          if (current == kNone) {
            s = AppendString(strings, idx, &current);
            // The new entry waits as well, so if its point brings no text, a later point of the
            // same index reuses it.
            if (!s) s = waiting.Add(current, idx);
          }
          currentIdx = idx;
        }
        break;
      case kOa12ChTagV:
        if (!end && current != kNone) {
          uint32_t offset = 0, length = 0;
          s = Oa12ReadChartTextInto(pool, reader, 0xFFFFFFFFu, &offset, &length);
          // The text stays in the pool, unlike a formula, and the entry stores its offset because
          // the pool may move as it grows.
          Oa12ChartString* e = Entries(strings) + current;
          e->text = offset;
          e->flags |= kOa12StringText;
          waiting.Done(current, currentIdx);
          // One text per point: a second one inside the same point is skipped.
          current = kNone;
        }
        break;
      default:
        break;
    }
  }
  // Marks where this parse's entries begin within the shared list, also when it ended with an
  // error; a parse that added none marks nothing.
  if (strings->count > start) Entries(strings)[start].flags |= kOa12StringFirst;
  return s;
}

// Jumps to the bookmarked categories, reads their data into the context and returns the reader to
// where it was. Kinds receives one bit per form found: 0x1 string reference, 0x2 string literal,
// 0x4 number reference, 0x8 number literal, 0x10 multi-level reference.
uint16_t Oa12ReadChartSeriesCategories(uint32_t* kinds, const Oa12ChartGroup* group, UTXMLREADER* reader,
                                       Oa12ChartCtx* ctx) {
  if (!kinds || !reader || !ctx) return kFutBadArgument;
  *kinds = 0;
  // The context's series data start afresh.
  Oa12ChartNumData& d = ctx->numData;
  // Zero is a valid pool offset, so the absence of a format needs a value no text can have.
  d.formatOffset = 0xFFFFFFFFu;
  d.formatLength = 0;
  d.format = -1;
  memset(&d.ranges, 0, sizeof d.ranges);
  d.count = 0;
  d.maxIndex = 0;
  d.flags = 0;
  // Only counts are reset; the blocks and their capacities remain for the next series. Strings and
  // pool go together, as the entries hold offsets into the pool.
  ctx->strings.count = 0;
  ctx->pool.used = 0;
  ctx->stringIndexed = 0xFFFFFFFFu;  // the strings' point lookup is stale now
  // Comes after the reset, so a series without categories does not show those of the one before.
  if (ctx->pointCount == 0 || !(ctx->seriesFlags & kOa12SeriesCategories)) return 0;
  const uint32_t element = group && (group->type == kOa12ChartBubble || group->type == kOa12ChartScatter)
                               ? kOa12ChTagXVal
                               : kOa12ChTagCat;
  UTXMLBOOKMARK back;
  // The present position is saved before the jump; if that fails, the reader has not been moved
  // and the function can simply return.
  uint16_t s = FutStatusWord(UTXMLGetStateInfo(reader, &back));
  if (s) return s;
  s = FutStatusWord(UTXMLRestoreStateInfo(reader, &ctx->categories));
  uint32_t found = 0;
  for (uint64_t depth = 0; !s;) {
    O12TagRecord t;
    s = Oa12NextChartTag(reader, &t);
    if (s) break;
    if (t.group != kOa12GroupChart) continue;
    if (t.id == element) {
      if (!(t.flags & kO12TagEnd)) ++depth;
      else if (depth <= 1) break;
      else --depth;
      continue;
    }
    if (t.flags & kO12TagEnd) continue;
    switch (t.id) {
      case kOa12ChTagNumRef: case kOa12ChTagNumLit:
        // The parser consumes everything through the closing tag, so this loop does not see the
        // points. Numbering has to precede sorting, because it assigns the indexes sorted by.
        s = Oa12ParseChartNumData(&d, &ctx->pool, &t, reader, ctx);
        if (!s) s = Oa12NumberChartPoints(&d);
        if (!s) s = Oa12SortChartPoints(&d);
        found |= t.id == kOa12ChTagNumRef ? 0x4 : 0x8;
        break;
      case kOa12ChTagStrLit: case kOa12ChTagStrRef: case kOa12ChTagMultiLvlStrRef: {
        const uint32_t before = ctx->strings.count;
        s = Oa12ParseChartStrData(&ctx->strings, &ctx->pool, &t, reader, ctx);
        if (t.id == kOa12ChTagStrLit) found |= 0x2;
        else if (t.id == kOa12ChTagMultiLvlStrRef) found |= 0x10;
        else if (ctx->strings.count > before) found |= 0x1;
        break;
      }
      default:
        break;
    }
  }
  *kinds = found;
  // Reached after errors too, so a failed parse does not leave the reader inside the categories.
  UTXMLRestoreStateInfo(reader, &back);
  return s;
}
