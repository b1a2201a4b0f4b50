// Chart data at save points. Each of the four blocks goes into its own
// dynamic variable as {entry size, count} followed by the entries, so that a
// restore takes its counts from what was actually saved under the key, not
// from a record that may have been saved at another time.
//
// A snapshot holds no pointers: a save point may be restored more than
// once, and two restored copies must not share blocks. The one block a
// group owns, its label text body, is left out of the snapshot and read
// again at the restore from its bookmark in the chart part. The live blocks
// are freed only once every snapshot, the record's last, is written, so a
// save that fails leaves the chart as it was.

#include <string.h>

#include "charts/chart_internal.h"
#include "drawingml/state/related_parts.h"
#include "heap.h"
#include "oa12textread.h"

namespace {

struct BlockHeader {
  uint32_t entrySize;
  uint32_t count;
};

// Saves count entries of a block (nothing when it has none); prepare may
// change the copy of the entries before it is written.
template <typename Prepare>
uint16_t SaveBlock(Oa12State* state, uint16_t var, uint16_t key, const FUTBlock& block, uint32_t entrySize,
                   uint32_t count, Prepare prepare) {
  if (!block.pointer) return 0;
  const uint64_t bytes = sizeof(BlockHeader) + static_cast<uint64_t>(entrySize) * count;
  if (bytes > 0xFFFFFFFFu) return kFutNoMemoryStore;
  auto* buffer = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, static_cast<size_t>(bytes)));
  if (!buffer) return kFutNoMemoryStore;
  const BlockHeader header{entrySize, count};
  memcpy(buffer, &header, sizeof header);
  if (count) memcpy(buffer + sizeof header, block.pointer, static_cast<size_t>(bytes - sizeof header));
  prepare(buffer + sizeof header);
  const uint16_t s = FutStatusWord(
      FUTSaveDynamicVar(&state->store, state->vars[var], key, buffer, static_cast<uint32_t>(bytes)));
  HeapFree(GetProcessHeap(), 0, buffer);
  return s;
}

void Unchanged(uint8_t*) {}

// Brings a block back; *count is what the snapshot holds (0 when none).
uint16_t RestoreBlock(Oa12State* state, uint16_t var, uint16_t key, FUTBlock* block, uint32_t entrySize,
                      uint32_t* count) {
  block->handle = block->pointer = nullptr;
  *count = 0;
  void* copy = nullptr;
  const uint16_t s = FutStatusWord(FUTRestoreDynamicVar(&state->store, state->vars[var], key, &copy));
  if (!copy) return s;
  BlockHeader header;
  memcpy(&header, copy, sizeof header);
  if (header.entrySize != entrySize || header.count == 0) {
    HeapFree(GetProcessHeap(), 0, copy);
    return s;
  }
  // The entries move to the front of the copy, which becomes the block.
  auto* bytes = static_cast<uint8_t*>(copy);
  memmove(bytes, bytes + sizeof header, static_cast<size_t>(header.count) * entrySize);
  block->handle = block->pointer = copy;
  *count = header.count;
  return s;
}

// The chart record variable of the store, or null.
const FUTDynamicVar* RecordVar(const Oa12State* state) {
  const uint16_t index = state->vars[kOa12VarChart];
  if (!state->store.variables || index >= state->store.count) return nullptr;
  return &state->store.variables[index];
}

// The groups' label text read again from its bookmarks (the reader is put
// back); a group whose text cannot be read loses its label-text flag.
uint16_t ReadLabelTexts(Oa12Chart* chart, Oa12State* state) {
  auto* groups = static_cast<Oa12ChartGroup*>(chart->groups.block.pointer);
  UTXMLREADER* reader = Oa12PartReader(Oa12PartAt(state, chart->part));
  uint16_t status = 0;
  UTXMLBOOKMARK back;
  const bool kept = reader && UTXMLGetStateInfo(reader, &back) == 0;
  for (uint16_t i = 0; groups && i < chart->groups.count; ++i) {
    Oa12ChartGroup& g = groups[i];
    memset(&g.labelText, 0, sizeof g.labelText);
    if (!(g.flags & kOa12GroupLabelText)) continue;
    uint16_t s = kFutBadArgument;
    if (kept && UTXMLRestoreStateInfo(reader, &g.labelTextMark) == 0) {
      const O12TagRecord txPr{kOa12NsChart, kOa12ChTagTxPr, 0, kOa12GroupChart};
      s = Oa12WithChartTagPushed(txPr, state, [&] { return Oa12ParseTXBODY(reader, &g.labelText, 0, state); });
    }
    if (s) {
      Oa12DestroyTextBody(&g.labelText);
      g.flags &= ~kOa12GroupLabelText;
      if (s != kFutBadArgument && !status) status = s;
    }
  }
  if (kept) UTXMLRestoreStateInfo(reader, &back);
  return status;
}

}  // namespace

uint16_t Oa12SaveChart(Oa12Shape* shape, uint16_t key, Oa12State* state) {
  Oa12Chart* chart = Oa12ChartOf(shape);
  if (!chart || !state) return 0;
  // The store keeps one snapshot per key in increasing order and would drop
  // a second one silently: a chart saved at a save point that already holds
  // one is refused, before anything changes.
  if (key == 0) return kFutBadArgument;
  const FUTDynamicVar* record = RecordVar(state);
  if (record && record->count && key <= record->lastKey) return kFutBadArgument;

  uint16_t s = SaveBlock(state, kOa12VarChartGroups, key, chart->groups.block, sizeof(Oa12ChartGroup),
                         chart->groups.count, [&](uint8_t* entries) {
                           auto* g = reinterpret_cast<Oa12ChartGroup*>(entries);
                           for (uint16_t i = 0; i < chart->groups.count; ++i) {
                             Oa12ChartGroup copy;
                             memcpy(&copy, g + i, sizeof copy);
                             memset(&copy.labelText, 0, sizeof copy.labelText);
                             memcpy(g + i, &copy, sizeof copy);
                           }
                         });
  if (!s) s = SaveBlock(state, kOa12VarChartStrings, key, chart->pool.block, sizeof(char16_t), chart->pool.used,
                        Unchanged);
  if (!s) s = SaveBlock(state, kOa12VarSeriesNames, key, chart->names.block, sizeof(Oa12ChartString),
                        chart->names.count, Unchanged);
  if (!s) s = SaveBlock(state, kOa12VarCategoryLabels, key, chart->labels.block, sizeof(Oa12ChartLabel),
                        chart->labels.count, Unchanged);
  if (s) return s;
  // The record as it stays after the save: no blocks, counts 0.
  Oa12Chart kept;
  memcpy(&kept, chart, sizeof kept);
  memset(&kept.pool, 0, sizeof kept.pool);
  memset(&kept.names, 0, sizeof kept.names);
  memset(&kept.groups.block, 0, sizeof kept.groups.block);
  kept.groups.count = 0;
  memset(&kept.labels, 0, sizeof kept.labels);
  s = FutStatusWord(FUTSaveDynamicVar(&state->store, state->vars[kOa12VarChart], key, &kept, sizeof kept));
  if (s) return s;
  Oa12DestroyChart(shape);
  return 0;
}

uint16_t Oa12RestoreChart(Oa12Shape* shape, uint16_t key, Oa12State* state) {
  if (!shape || !state) return 0;
  if (key == 0) return kFutBadArgument;
  if (shape->graphicData && shape->kind != kOa12KindChart) return kFutBadArgument;
  // What the shape's record still owns is freed before the saved one takes
  // its place (the store frees the record itself).
  if (shape->kind == kOa12KindChart) Oa12DestroyChart(shape);
  uint16_t s = FutStatusWord(
      FUTRestoreDynamicVar(&state->store, state->vars[kOa12VarChart], key, &shape->graphicData));
  if (s) return s;
  auto* chart = static_cast<Oa12Chart*>(shape->graphicData);
  if (!chart) return kFutNotFound;
  memset(&chart->pool, 0, sizeof chart->pool);
  memset(&chart->names, 0, sizeof chart->names);
  memset(&chart->groups.block, 0, sizeof chart->groups.block);
  chart->groups.count = 0;
  memset(&chart->labels, 0, sizeof chart->labels);
  shape->kind = kOa12KindChart;
  uint32_t n = 0;
  s = RestoreBlock(state, kOa12VarChartGroups, key, &chart->groups.block, sizeof(Oa12ChartGroup), &n);
  chart->groups.count = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
  if (chart->groups.current > chart->groups.count) chart->groups.current = chart->groups.count;
  uint16_t status = s;
  s = RestoreBlock(state, kOa12VarChartStrings, key, &chart->pool.block, sizeof(char16_t), &n);
  chart->pool.used = chart->pool.capacity = n;
  if (!status) status = s;
  s = RestoreBlock(state, kOa12VarSeriesNames, key, &chart->names.block, sizeof(Oa12ChartString), &n);
  chart->names.count = chart->names.capacity = n;
  if (!status) status = s;
  s = RestoreBlock(state, kOa12VarCategoryLabels, key, &chart->labels.block, sizeof(Oa12ChartLabel), &n);
  chart->labels.count = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
  if (!status) status = s;
  s = ReadLabelTexts(chart, state);
  return status ? status : s;
}
