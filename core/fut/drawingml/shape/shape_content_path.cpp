// Custom-geometry paths: the path header, segments of lines, curves and
// arcs, figure ends and the paint records.

#include <string.h>

#include "drawingml/shared/host_output.h"
#include "heap.h"
#include "oa12shaperead.h"

namespace {

// Sends one custom path to the host as a sequence of graphics records. A header opens the path,
// the commands are then walked in step with a shared point list, and an end record and the paint
// records follow. Walker gathers the points of neighbouring commands of one segment type and sends
// them as one segment when the type changes or the figure ends. Flush must therefore come before
// SetType, or the gathered points would go out under the new type.
enum : uint32_t { kSegLines = 7, kSegCurves = 9, kSegArc = 11, kPointsPerRecord = 128 };

// W and cx (or H and cy) halved together until both fit in 15 bits; a
// result of 0 becomes 1 when halving took place.
uint32_t Packed(int32_t size, int32_t frame) {
  int64_t s = size, f = frame;
  bool halved = false;
  while (s > 32767 || f > 32767) {
    s /= 2;
    f /= 2;
    halved = true;
  }
  if (halved) {
    if (s == 0) s = 1;
    if (f == 0) f = 1;
  }
  return (static_cast<uint32_t>(f) << 16) | static_cast<uint32_t>(s);
}

// Gathers the points of the current segment in a heap buffer that it owns and frees on
// destruction. A segment is open only when it has both a type and at least one point, so Flush,
// which clears the count but keeps the type, leaves nothing open.
class Walker {
 public:
  explicit Walker(const HostFunctionTable* table) : table_(table) {}
  ~Walker() {
    if (points_) HeapFree(GetProcessHeap(), 0, points_);
  }
  bool failed() const { return failed_; }
  bool Open() const { return type_ != 0 && count_ > 0; }
  uint32_t type() const { return type_; }
  void SetType(uint32_t t) { type_ = t; }
  // Keeps the buffer and its capacity for the next figure.
  void Reset() {
    type_ = 0;
    count_ = 0;
  }

  bool Add(const Oa12PathPoint& p) {
    if (count_ == capacity_) {
      const uint32_t grown = capacity_ + 10;
      void* block = points_ ? HeapReAlloc(GetProcessHeap(), 0, points_, grown * sizeof(Oa12PathPoint))
                            : HeapAlloc(GetProcessHeap(), 0, grown * sizeof(Oa12PathPoint));
      // A failed HeapReAlloc leaves the old block valid, and points_ still holds it, so gathered
      // points survive and the destructor frees them. The failed flag stops the command loop.
      if (!block) {
        failed_ = true;
        return false;
      }
      points_ = static_cast<Oa12PathPoint*>(block);
      capacity_ = grown;
    }
    points_[count_++] = p;
    return true;
  }

  void Flush() {
    if (!Open()) return;
    const uint32_t head[2] = {type_, count_};
    FUT_HOST_CALL(table_, HostPutGraphicsRecord, kOa12RecSegmentBegin, sizeof head, head);
    // One begin and end pair encloses all the point records, and the begin record carries the
    // total: 300 points go out as 128, 128 and 44.
    for (uint32_t i = 0; i < count_; i += kPointsPerRecord) {
      const uint32_t n = count_ - i < kPointsPerRecord ? count_ - i : kPointsPerRecord;
      FUT_HOST_CALL(table_, HostPutGraphicsRecord, kOa12RecPoints,
                    static_cast<uint32_t>(n * sizeof(Oa12PathPoint)), points_ + i);
    }
    FUT_HOST_CALL(table_, HostPutGraphicsRecord, kOa12RecSegmentEnd, 0, nullptr);
    count_ = 0;
  }

  void Record(uint32_t code) { FUT_HOST_CALL(table_, HostPutGraphicsRecord, code, 0, nullptr); }

 private:
  const HostFunctionTable* table_;
  Oa12PathPoint* points_ = nullptr;
  uint32_t count_ = 0, capacity_ = 0, type_ = 0;
  bool failed_ = false;
};

}  // namespace

void Oa12OutputPath(const Oa12Shape* shape, const Oa12Path* path, const HostFunctionTable* table) {
  if (!path || !path->valid) return;
  int32_t x = shape->xfrm.x, y = shape->xfrm.y, cx = shape->xfrm.cx, cy = shape->xfrm.cy;
  if (!shape->twips) {
    x = Oa12EmuToTwips(x);
    y = Oa12EmuToTwips(y);
    cx = Oa12EmuToTwips(cx);
    cy = Oa12EmuToTwips(cy);
  }
  // A path without its own width or height takes the shape's, already in twips; both halves of the
  // packed word below are then equal, a scale of one to one.
  const int32_t w = path->w != 0 ? path->w : cx;
  const int32_t h = path->h != 0 ? path->h : cy;
  HostPathHeader header;
  memset(&header, 0, sizeof header);
  header.words[0] = 24;
  header.words[3] = static_cast<uint32_t>(w);
  header.words[4] = static_cast<uint32_t>(h);
  header.words[5] = 1;
  header.words[6] = 60;
  header.words[9] = static_cast<uint32_t>(x);
  header.words[10] = static_cast<uint32_t>(y);
  header.words[11] = Packed(w, cx);
  header.words[12] = Packed(h, cy);
  FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecPathBegin, sizeof header, &header);

  Walker walk(table);
  const Oa12PathPoint* points = static_cast<const Oa12PathPoint*>(path->points.items);
  const int64_t available = path->points.block ? path->points.count : 0;
  int64_t next = 0;  // the first point of the current command
  for (int32_t i = 0; path->commands.block && i < path->commands.count && !walk.failed(); ++i) {
    const Oa12PathCommand* c = OA12_LIST_AT(&path->commands, Oa12PathCommand, i);
    const int64_t first = next;
    // Advances for unknown commands too, so that the commands after them still find their own
    // points. The 64-bit sum cannot wrap. With 5 points and counts 1, 1, 3, 1, the fourth command
    // would need a sixth point and ends the walk.
    next += c->pointCount;
    if (next > available) break;  // the points do not carry this command
    const Oa12PathPoint* p = points + first;
    // A command reads only the points it carries: one short of its points
    // adds none.
    const uint32_t have = c->pointCount;
    switch (c->command) {
      case kOa12PathMoveTo:
        // A figure still open here was never closed, so it is ended as open before the new one
        // starts.
        if (walk.Open()) {
          walk.Flush();
          walk.Record(kOa12RecOpenFigureEnd);
        }
        walk.Reset();
        if (have >= 1) FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecMoveTo, sizeof *p, p);
        break;
      case kOa12PathLnTo:
        if (walk.Open() && walk.type() != kSegLines) walk.Flush();
        walk.SetType(kSegLines);
        if (have >= 1) walk.Add(p[0]);
        break;
      case kOa12PathCubicBezTo:
        if (walk.Open() && walk.type() != kSegCurves) walk.Flush();
        walk.SetType(kSegCurves);
        // The && chain stops at the first point that cannot be stored.
        if (have >= 3) walk.Add(p[0]) && walk.Add(p[1]) && walk.Add(p[2]);
        break;
      case kOa12PathQuadBezTo:
        // The quadratic curve goes out as a cubic one: its end point twice.
        if (walk.Open() && walk.type() != kSegCurves) walk.Flush();
        walk.SetType(kSegCurves);
        if (have >= 2) walk.Add(p[0]) && walk.Add(p[1]) && walk.Add(p[1]);
        break;
      case kOa12PathArcTo:
        // Flushes without comparing types, unlike lines and curves, so two arcs in a row stay
        // separate segments.
        walk.Flush();
        walk.SetType(kSegArc);
        if (have >= 2) walk.Add(p[0]) && walk.Add(p[1]);
        break;
      case kOa12PathClose:
        if (walk.Open()) {
          walk.Flush();
          walk.Record(kOa12RecCloseFigure);
        }
        walk.Reset();
        break;
      default:
        break;
    }
  }
  // Also reached after a break or a failed Add: points gathered so far are still sent, and the
  // path end record always balances the header.
  if (walk.Open()) {
    walk.Flush();
    walk.Record(kOa12RecOpenFigureEnd);
  }
  walk.Record(kOa12RecPathEnd);
  const uint32_t fill = 2, stroke = 1;
  // Paint records follow the path end, fill before stroke. A path with fillMode 5 and no stroke
  // sends neither.
  if (path->fillMode != 5) FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecPaint, 4, &fill);
  if (path->stroke) FUT_HOST_CALL(table, HostPutGraphicsRecord, kOa12RecPaint, 4, &stroke);
}
