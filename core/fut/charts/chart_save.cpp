// Chart data at save points. Each of the four blocks goes into its own
// dynamic variable as {entry size, count} followed by the entries, so that a
// restore takes its counts from what was actually saved under the key, not
// from a record that may have been saved at another time.
//
// A snapshot holds no pointers: a save point may be restored more than
// once, and two restored copies must not share blocks. The one block a
// group owns, its label text body, is freed at the save (the group's
// label-text flag is cleared with it).

#include <string.h>

#include "charts/chart_internal.h"
#include "heap.h"

namespace {

struct BlockHeader {
  uint32_t entrySize;
  uint32_t count;
};

// Saves count entries of a block (nothing when it has none) and frees the
// block once its snapshot is written.
uint16_t SaveBlock(Oa12State* state, uint16_t var, uint16_t key, FUTBlock* block, uint32_t entrySize,
                   uint32_t count) {
  if (!block->pointer) return 0;
  const uint64_t bytes = sizeof(BlockHeader) + static_cast<uint64_t>(entrySize) * count;
  if (bytes > 0xFFFFFFFFu) return kFutNoMemoryStore;
  auto* buffer = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, static_cast<size_t>(bytes)));
  if (!buffer) return kFutNoMemoryStore;
  const BlockHeader header{entrySize, count};
  memcpy(buffer, &header, sizeof header);
  if (count) memcpy(buffer + sizeof header, block->pointer, static_cast<size_t>(bytes - sizeof header));
  const uint16_t s = FutStatusWord(
      FUTSaveDynamicVar(&state->store, state->vars[var], key, buffer, static_cast<uint32_t>(bytes)));
  HeapFree(GetProcessHeap(), 0, buffer);
  if (s) return s;
  FUTFreeImp(&block->handle, &block->pointer);
  return 0;
}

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

}  // namespace

uint16_t Oa12SaveChart(Oa12Shape* shape, uint16_t key, Oa12State* state) {
  Oa12Chart* chart = Oa12ChartOf(shape);
  if (!chart || !state) return 0;
  if (auto* groups = static_cast<Oa12ChartGroup*>(chart->groups.block.pointer)) {
    for (uint16_t i = 0; i < chart->groups.count; ++i) {
      Oa12DestroyTextBody(&groups[i].labelText);
      groups[i].flags &= ~kOa12GroupLabelText;
    }
  }
  uint16_t s = SaveBlock(state, kOa12VarChartGroups, key, &chart->groups.block, sizeof(Oa12ChartGroup),
                         chart->groups.count);
  if (s) return s;
  s = SaveBlock(state, kOa12VarChartStrings, key, &chart->pool.block, sizeof(char16_t), chart->pool.used);
  if (s) return s;
  chart->pool.capacity = chart->pool.used;
  s = SaveBlock(state, kOa12VarSeriesNames, key, &chart->names.block, sizeof(Oa12ChartString),
                chart->names.count);
  if (s) return s;
  chart->names.capacity = chart->names.count;
  s = SaveBlock(state, kOa12VarCategoryLabels, key, &chart->labels.block, sizeof(Oa12ChartLabel),
                chart->labels.count);
  if (s) return s;
  return FutStatusWord(FUTSaveDynamicVar(&state->store, state->vars[kOa12VarChart], key, chart,
                                         sizeof(Oa12Chart)));
}

uint16_t Oa12RestoreChart(Oa12Shape* shape, uint16_t key, Oa12State* state) {
  if (!shape || !state) return 0;
  if (shape->graphicData && shape->kind != kOa12KindChart) return kFutBadArgument;
  // What the shape's record still owns is freed before the saved one takes
  // its place.
  if (shape->kind == kOa12KindChart) Oa12DestroyChart(shape);
  uint16_t s = FutStatusWord(
      FUTRestoreDynamicVar(&state->store, state->vars[kOa12VarChart], key, &shape->graphicData));
  if (s) return s;
  auto* chart = static_cast<Oa12Chart*>(shape->graphicData);
  if (!chart) return kFutNotFound;
  uint32_t n = 0;
  s = RestoreBlock(state, kOa12VarChartGroups, key, &chart->groups.block, sizeof(Oa12ChartGroup), &n);
  chart->groups.count = static_cast<uint16_t>(n < chart->groups.count ? n : chart->groups.count);
  if (chart->groups.current > chart->groups.count) chart->groups.current = chart->groups.count;
  if (!s) s = RestoreBlock(state, kOa12VarChartStrings, key, &chart->pool.block, sizeof(char16_t), &n);
  chart->pool.used = chart->pool.capacity = chart->pool.block.pointer ? n : 0;
  if (!s) s = RestoreBlock(state, kOa12VarSeriesNames, key, &chart->names.block, sizeof(Oa12ChartString), &n);
  chart->names.count = chart->names.capacity = chart->names.block.pointer ? n : 0;
  if (!s) s = RestoreBlock(state, kOa12VarCategoryLabels, key, &chart->labels.block, sizeof(Oa12ChartLabel), &n);
  chart->labels.count = static_cast<uint16_t>(chart->labels.block.pointer ? (n > 0xFFFF ? 0xFFFF : n) : 0);
  shape->kind = kOa12KindChart;
  return s;
}
