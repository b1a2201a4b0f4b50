// table_prefetch.h: asking for the cache lines of table cells before they are
// worked on. A cell record is over four kilobytes, so the records and text
// blocks of a large table lie far out of the caches, while the work on one
// cell is short; the walks over a row ask for what a cell will need a few
// cells ahead, so that the wait on memory overlaps the work. Prefetching
// never faults and changes nothing but timing; only fields of live cells are
// read to follow a pointer.
#ifndef ZAV_DRAWINGML_TABLE_PREFETCH_H
#define ZAV_DRAWINGML_TABLE_PREFETCH_H

#include <stddef.h>
#include <stdint.h>

#include "oa12table.h"

// Asks for the cache lines of bytes at block, to be written.
inline void Oa12PrefetchLines(const void* block, size_t bytes) {
  const char* p = static_cast<const char*>(block);
  for (size_t o = 0; o < bytes; o += 64) __builtin_prefetch(p + o, 1, 3);
  __builtin_prefetch(p + bytes - 1, 1, 3);
}

// The walk of the output and of the destroy over one row's cells: before
// cell c, the record lines of cell c + 4, the borders and first paragraph of
// cell c + 3 (whose record lines came in meanwhile), that paragraph's first
// run for cell c + 2, and its text for cell c + 1. Each stage reads only
// lines asked for a cell earlier, so following a pointer seldom waits. Near
// the end of a row the stages run on into the first cells of the next row
// (live cells the walk reaches next), so that a row does not start cold.
class Oa12CellPrefetch {
 public:
  Oa12CellPrefetch(const Oa12TableCell* cells, int32_t count, const Oa12TableCell* next = nullptr,
                   int32_t nextCount = 0)
      : cells_(cells), count_(count), next_(next), nextCount_(next ? nextCount : 0) {}

  // Always inlined into the walk: out of line, a function whose only effect
  // is prefetching counts as free of side effects, and the compiler drops
  // its calls (the lines were then never asked for).
  [[gnu::always_inline]] void Next(int32_t c) const {
    if (const Oa12TableCell* cell = Ahead(c, 4)) Record(cell);
    if (const Oa12TableCell* cell = Ahead(c, 3)) Pointed(cell);
    if (const Oa12TableCell* cell = Ahead(c, 2)) FirstRun(cell);
    if (const Oa12TableCell* cell = Ahead(c, 1)) RunText(cell);
  }

 private:
  // The live cell `distance` cells after cell c of the row, in this row or
  // the next; NULL past both.
  const Oa12TableCell* Ahead(int32_t c, int32_t distance) const {
    const int32_t at = c + distance;
    if (at < count_) return &cells_[at];
    const int32_t on = at - count_;
    return on >= 0 && on < nextCount_ ? &next_[on] : nullptr;
  }

  static void Line(const void* p) { __builtin_prefetch(p, 1, 3); }

  template <typename T>
  static void Field(const T& field) {
    Oa12PrefetchLines(&field, sizeof field);
  }

  // What each walk reads of the record itself: the flags, the margins and
  // anchor, the body's flags and vertical kind, the list style's presence
  // word and the paragraph list.
  static void Record(const Oa12TableCell* cell) {
    Line(&cell->flags);
    Line(&cell->format.flags);
    Line(&cell->format.marL);
    Line(&cell->body.flags);
    Line(&cell->body.listStyle.present);
    Line(&cell->body.paras);
  }

  static const Oa12Para* FirstPara(const Oa12TableCell* cell) {
    const Oa12List& paras = cell->body.paras;
    return paras.block && paras.count > 0 ? static_cast<const Oa12Para*>(paras.block) : nullptr;
  }

  static const Oa12Run* FirstRunOf(const Oa12TableCell* cell) {
    const Oa12Para* para = FirstPara(cell);
    if (!para || !para->runs.block || para->runs.count <= 0) return nullptr;
    return static_cast<const Oa12Run*>(para->runs.block);
  }

  // The fill and the borders the cell's flags name, and its first paragraph.
  static void Pointed(const Oa12TableCell* cell) {
    const Oa12CellStyle& f = cell->format;
    if (f.flags & kOa12CellFill) Field(f.fill);
    const struct {
      uint32_t flag;
      const Oa12Line* line;
    } borders[] = {{kOa12CellLeft, &f.left},       {kOa12CellTop, &f.top},
                   {kOa12CellRight, &f.right},     {kOa12CellBottom, &f.bottom},
                   {kOa12CellInsideH, &f.insideH}, {kOa12CellInsideV, &f.insideV}};
    for (const auto& b : borders)
      if (f.flags & b.flag) Field(*b.line);
    if (const Oa12Para* para = FirstPara(cell)) Field(*para);
  }

  static void FirstRun(const Oa12TableCell* cell) {
    if (const Oa12Run* run = FirstRunOf(cell)) Field(*run);
  }

  static void RunText(const Oa12TableCell* cell) {
    const Oa12Run* run = FirstRunOf(cell);
    if (run && run->text.block) Line(run->text.block);
  }

  const Oa12TableCell* cells_;
  int32_t count_;
  const Oa12TableCell* next_;
  int32_t nextCount_;
};

#endif
