// Path strings: the path text buffer, the point buffer and its parsers, the
// rectangle test and the path output as drawing records.
#include <cstring>

#include "vml_internal.h"

namespace {

// Keeps a shape's path as text in the VMLState and turns it either into an answer to "is this a
// rectangle" or into drawing records for the host. VMLSetPathText stores the text, PathWalk steps
// through it command by command, and the numbers of a command go through VMLAddPoint into the
// state's point buffer. That buffer is shared by everything here, so each user empties it before
// and after its own work. Adding points can grow the buffer, so a pointer from Points must be
// fetched again after parsing. The output sets pathLength to 0 when it ends, so stored text is
// drawn once.
constexpr uint32_t kPathStep = 64;
constexpr uint16_t kPointStep = 8;

enum Record : uint32_t {
  kArcPoints = 768, kLine = 773, kPointList = 775, kPointListEnd = 776, kPathStart = 778,
  kPathEnd = 779, kClose = 780, kPaint = 781, kPoints = 787, kArcBox = 788, kArcPointsCw = 799,
  kArcBoxReverse = 800, kNewFigure = 818
};

struct Point {
  int32_t x, y;
};

bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLetter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char16_t Lower(char16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c - 'A' + 'a') : c; }
// Add, Sub and Twice go through unsigned arithmetic because coordinates come straight from the
// document: a sum beyond 32 bits wraps instead of being undefined signed overflow.
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Twice(int32_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) * 2u); }

Point* Points(VMLState* s) { return static_cast<Point*>(s->points.pointer); }

// The path text, walked by the rectangle test and the output.
class PathWalk {
 public:
  explicit PathWalk(VMLState* s)
      : s_(s), text_(static_cast<const char16_t*>(s->pathText.pointer)), n_(s->pathLength) {
    // A state that has had no text stored yet walks as an empty path, whatever pathLength says.
    if (!text_) n_ = 0;
  }

  // The next command letter (lower case), 0 at the end; other characters
  // are passed over.
  char16_t NextLetter() {
    while (i_ < n_ && !IsLetter(text_[i_])) ++i_;
    return i_ < n_ ? Lower(text_[i_++]) : 0;
  }
  // Consumes the second letter of a two-letter command when it is one of
  // letters.
  char16_t Second(const char* letters) {
    // The second letter must follow at once, with no space between. A letter that is not in the
    // list stays unread, so NextLetter returns it as the next command.
    if (i_ >= n_) return 0;
    const char16_t c = Lower(text_[i_]);
    for (const char* l = letters; *l; ++l) {
      if (c == *l) {
        ++i_;
        return c;
      }
    }
    return 0;
  }
  // Parses points until one consumes nothing (each may be followed by a
  // comma); stops at the point cap.
  void ParsePoints() {
    for (;;) {
      uint32_t used = 0;
      // On a failed add i_ stays before the point that did not fit. The rest of the numbers need
      // no clean-up, since NextLetter passes over everything that is not a letter.
      if (ParsePoint(&used) != 0 || used == 0) return;
      i_ += used;
      uint32_t j = i_;
      while (j < n_ && IsSpace(text_[j])) ++j;
      // Takes the comma between two points. Left in place, it would be read as a point with an
      // empty x: in "1,2,3,4" the comma after 2 separates points, while the one after 1 belongs to
      // the first point.
      if (j < n_ && text_[j] == ',') i_ = j + 1;
    }
  }
  // Reads one point at i_ without moving i_; the caller advances by *used if it wants to go on.
  // The result is that of VMLAddPoint, or 0 with *used 0 when there is nothing to read.
  uint16_t ParsePoint(uint32_t* used) {
    uint32_t j = i_;
    int32_t x = 0, y = 0;
    const uint32_t cx = Number(j, &x);
    j += cx;
    uint32_t k = j;
    while (k < n_ && IsSpace(text_[k])) ++k;
    bool comma = false;
    if (k < n_ && text_[k] == ',') {
      comma = true;
      ++k;
      while (k < n_ && IsSpace(text_[k])) ++k;
    }
    uint32_t cy = 0;
    // A y is looked for when there was an x or a comma, so ",5" is a point without an x. "10,20"
    // uses 5 units, and "10 20" also 5, the space serving as separator.
    if (cx || comma) {
      cy = Number(k, &y);
      // Without a comma and without a y, j stays right after x, so the white space looked over is
      // not counted as consumed.
      if (comma || cy) j = k + cy;
    }
    *used = cx || comma || cy ? j - i_ : 0;
    // Nothing consumed means no point is added. ParsePoints relies on this to end its loop.
    if (*used == 0) return 0;
    return VMLAddPoint(x, y, s_);
  }

 private:
  // A number at j: after whitespace, "@" n (formula result n, 0 when out of
  // range) or an integer; the units consumed, 0 when there is none.
  uint32_t Number(uint32_t j, int32_t* value) {
    uint32_t k = j;
    while (k < n_ && IsSpace(text_[k])) ++k;
    if (k < n_ && text_[k] == '@') {
      uint32_t used = 0;
      // Formula references are resolved while parsing, so the formulas of the shape must have been
      // evaluated before its path is walked.
      const int32_t f = VMLReadInteger(text_ + k + 1, n_ - k - 1, &used);
      *value = f >= 0 && f < s_->formulaCount && f < kVMLMaxFormulas ? s_->formulas[f] : 0;
      // The "@" counts as consumed even when no digits follow, so the walk still moves forward.
      return k + 1 + used - j;
    }
    uint32_t used = 0;
    *value = VMLReadInteger(text_ + k, n_ - k, &used);
    return used ? k + used - j : 0;
  }

  VMLState* s_;
  const char16_t* text_;
  uint32_t n_;
  uint32_t i_ = 0;
};

void Send(VMLState* s, uint32_t code, uint32_t size, const void* data) {
  FUT_HOST_CALL(&s->host, HostPutGraphicsRecord, code, size, data);
}

void SendLine(VMLState* s, Point a, Point b) {
  const int32_t r[4] = {a.x, a.y, b.x, b.y};
  Send(s, kLine, sizeof r, r);
}

// A point list is three records in this order: the kind and count, the points, the end mark. Kind
// 2 is used for straight lines through the points, kind 3 for a curve of four points.
void SendPoints(VMLState* s, uint32_t kind, const Point* p, uint32_t count) {
  const uint32_t head[2] = {kind, count};
  Send(s, kPointList, sizeof head, head);
  Send(s, kPoints, count * sizeof(Point), p);
  Send(s, kPointListEnd, 0, nullptr);
}

// One quarter ellipse from p to q, x first or y first.
void SendQuarter(VMLState* s, Point p, Point q, bool xFirst) {
  int32_t box[6];
  uint32_t code;
  // Equal coordinates count as moving towards the smaller value, so a step with no change in x or
  // y still picks one branch.
  const bool left = p.x >= q.x;  // moving towards smaller x
  const bool up = p.y >= q.y;
  // The record wants the box of the whole ellipse, so the quarter is mirrored around its centre,
  // which is (p.x, q.y) for x first and (q.x, p.y) for y first. For p = (0,0), q = (100,50), x
  // first gives the box -100, 0, 100, 100 with angles 900 to 0; y first gives 0, -50, 200, 50 with
  // angles 1800 to 2700.
  if (xFirst) {
    const int32_t x1 = left ? q.x : Sub(Twice(p.x), q.x);
    const int32_t x2 = left ? Sub(Twice(p.x), q.x) : q.x;
    const int32_t y1 = up ? Sub(Twice(q.y), p.y) : p.y;
    const int32_t y2 = up ? p.y : Sub(Twice(q.y), p.y);
    box[0] = x1, box[1] = y1, box[2] = x2, box[3] = y2;
    box[4] = up ? 2700 : 900;
    box[5] = left ? 1800 : 0;
    code = left == up ? kArcBoxReverse : kArcBox;
  } else {
    const int32_t x1 = left ? Sub(Twice(q.x), p.x) : p.x;
    const int32_t x2 = left ? p.x : Sub(Twice(q.x), p.x);
    const int32_t y1 = up ? q.y : Sub(Twice(p.y), q.y);
    const int32_t y2 = up ? Sub(Twice(p.y), q.y) : q.y;
    box[0] = x1, box[1] = y1, box[2] = x2, box[3] = y2;
    box[4] = left ? 0 : 1800;
    box[5] = up ? 900 : 2700;
    code = left == up ? kArcBox : kArcBoxReverse;
  }
  Send(s, code, sizeof box, box);
}

// Arcs by box and points (ar, at, wr, wa): each complete group of four
// points after the current point; with a line, one from the point before
// the group to the arc's start point.
void SendPointArcs(VMLState* s, uint16_t first, uint32_t code, bool line) {
  const Point* p = Points(s);
  // k + 4 is computed in 32 bits, so it cannot wrap at the 16-bit count. One to three points left
  // over after the last full group are not sent.
  for (uint32_t k = first; k + 4 <= s->pointCount; k += 4) {
    if (line && k > 0) SendLine(s, p[k - 1], p[k + 2]);
    Send(s, code, 4 * sizeof(Point), p + k);
  }
}

}  // namespace

// Grows the buffer by steps of kPointStep up to kVMLMaxPoints. When growing fails the count is
// unchanged and the status goes back to the caller.
uint16_t VMLAddPoint(int32_t x, int32_t y, VMLState* state) {
  const uint16_t g = VMLGrowBlock16(&state->points, &state->pointCapacity, state->pointCount,
                                    kPointStep, sizeof(Point), kVMLMaxPoints);
  if (g != 0) return g;
  // The base address is taken after the growth, which may have replaced the block.
  Points(state)[state->pointCount++] = Point{x, y};
  return 0;
}

// Replaces the stored path. A null text stores an empty path, and a failed allocation returns
// before the length and capacity change.
uint16_t VMLSetPathText(const char16_t* text, uint32_t length, VMLState* state) {
  if (!state) return kFutBadArgument;
  length = VMLTextLength(text, text ? length : 0);
  // Keeps the byte count below within 32 bits: the capacity ends at most 64 units above the
  // length, and twice that still fits.
  if (length >= 0x7FFFFFFFu - kPathStep) return kFutNoMemory;
  // Equal is not enough, because the terminating NUL needs a unit too: from an empty buffer, 63
  // units give a capacity of 64 and 64 units give 128.
  if (state->pathCapacity <= length || !state->pathText.pointer) {
    uint32_t capacity = state->pathCapacity;
    while (capacity <= length) capacity += kPathStep;
    const uint32_t s = FUTAllocImp(&state->pathText.handle, &state->pathText.pointer,
                                   capacity * static_cast<uint32_t>(sizeof(char16_t)));
    if (FutStatusWord(s) != 0) return FutStatusWord(s);
    state->pathCapacity = capacity;
  }
  char16_t* dest = static_cast<char16_t*>(state->pathText.pointer);
  if (length) std::memcpy(dest, text, length * sizeof(char16_t));
  dest[length] = 0;
  state->pathLength = length;
  return 0;
}

// Reads an "x,y" pair of lengths with units, as used by attributes such as from, to and points,
// and appends it in twips. Path commands go through PathWalk::ParsePoint instead, which takes
// plain integers and "@" references. *consumed is written on success only and includes leading
// white space.
uint16_t VMLParsePoint(const char16_t* text, uint32_t length, int32_t* consumed, VMLState* state) {
  if (!text || !state) return kFutBadArgument;
  length = VMLTextLength(text, length);
  uint32_t i = 0;
  while (i < length && IsSpace(text[i])) ++i;
  VMLLength x;
  uint32_t end = 0;
  VMLParseLength(&x, text + i, length - i, &end, state);
  if (x.kind == kVMLLenNone) return kFutNotFound;
  i += end;
  while (i < length && IsSpace(text[i])) ++i;
  if (i < length && text[i] == ',') ++i;
  VMLLength y;
  VMLParseLength(&y, text + i, length - i, &end, state);
  // The position moves only for a y that was found, so text that is not a length is left for the
  // caller.
  if (y.kind != kVMLLenNone) i += end;
  int32_t px = 0, py = 0;  // a pair without a y value gets y = 0
  VMLLengthToTwips(&x, &px);
  VMLLengthToTwips(&y, &py);
  const uint16_t s = VMLAddPoint(px, py, state);
  if (s != 0) return s;
  if (consumed) *consumed = static_cast<int32_t>(i);
  return 0;
}

// Answers 1 when the path has no curve or arc and the points since its last move are exactly four
// corners with sides parallel to the axes. Formula references count with their present results. It
// empties the point buffer but, apart from a text path, leaves the path text in place.
uint32_t VMLPathIsRectangle(VMLState* state) {
  if (!state) return 0;
  if (state->shape.flags & 4) {  // a text path draws no outline
    state->pathLength = 0;
    return 0;
  }
  PathWalk walk(state);
  Point collected[4];
  uint32_t count = 0;
  Point current = {0, 0};
  bool haveCurrent = false;
  uint32_t answer = 1;
  auto collect = [&](Point p) {
    // Counts past four without storing, so a longer outline fails the count test instead of
    // overrunning the array.
    if (count < 4) collected[count] = p;
    ++count;
  };
  for (char16_t c; answer && (c = walk.NextLetter()) != 0;) {
    state->pointCount = 0;
    switch (c) {
      case 'm': case 't':
        walk.ParsePoints();
        if (state->pointCount) {
          const Point p = Points(state)[0];
          // A "t" is an offset from the last point reached, so current has to be kept up to date
          // by the line commands as well.
          current = c == 't' ? Point{Add(current.x, p.x), Add(current.y, p.y)} : p;
          haveCurrent = true;
          count = 0;
          collect(current);
        }
        break;
      case 'l': case 'r':
        walk.ParsePoints();
        for (uint16_t k = 0; k < state->pointCount; ++k) {
          Point p = Points(state)[k];
          if (c == 'r') p = Point{Add(current.x, p.x), Add(current.y, p.y)};
          current = p;
          haveCurrent = true;
          collect(p);
        }
        break;
      case 'c': case 'v':
        answer = 0;
        break;
      case 'a':
        if (walk.Second("elrt")) answer = 0;
        break;
      case 'q':
        if (walk.Second("xyb")) answer = 0;
        break;
      case 'w':
        if (walk.Second("ar")) answer = 0;
        break;
      // The second letter of "n" and "h" commands has to be taken here. Otherwise the "c" of "hc"
      // would be met as a curve command and turn the answer to 0.
      case 'n': walk.Second("fs"); break;
      case 'h': walk.Second("abcdefghi"); break;
      default: break;
    }
  }
  (void)haveCurrent;
  state->pointCount = 0;
  if (!answer || count != 4) return 0;
  const Point* p = collected;
  // Two tests, since the first side may run along y or along x. "m0,0l0,10,10,10,10,0xe" passes
  // the first: x 0 = 0, y 10 = 10, x 10 = 10, y 0 = 0.
  if (p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y) return 1;
  if (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x) return 1;
  return 0;
}

// Sends the path as one or more blocks, each made of a path start, its figures, a path end and the
// paint records. A block is opened by the first command that needs it and closed when a later
// letter, or the end of the text, follows an "e". Points are sent as they stand in the path,
// within the coordinate box given by the start record.
uint16_t VMLOutputPath(VMLState* state) {
  if (!state) return 0;
  if (state->shape.flags & 4) {
    state->pathLength = 0;
    return 0;
  }
  PathWalk walk(state);
  bool first = true;
  bool startNeeded = true;
  bool endRequested = false;
  bool fill = false;
  bool stroke = false;
  const VMLFrame none = {};
  const VMLFrame* f = state->topFrame ? state->topFrame : &none;
  state->pointCount = 0;
  for (;;) {
    const char16_t c = walk.NextLetter();
    if (!c) endRequested = true;
    if (endRequested) {
      // No block is open, so there is nothing to close: an empty path sends no records at all.
      if (startNeeded) break;
      endRequested = false;
      Send(state, kPathEnd, 0, nullptr);
      if (fill) {
        // Fill goes before stroke, so the outline is painted over the filled area.
        const uint32_t two = 2;
        Send(state, kPaint, 4, &two);
      }
      if (stroke) {
        const uint32_t one = 1;
        Send(state, kPaint, 4, &one);
      }
      // Text goes on after an "e": the command just read opens a new block below, and fill and
      // stroke are worked out afresh for it.
      if (c) startNeeded = true;
    }
    if (!c) break;
    if (startNeeded) {
      startNeeded = false;
      const int32_t head[6] = {24, f->originX, f->originY, Add(f->originX, f->coordWidth),
                               Add(f->originY, f->coordHeight), 0};
      Send(state, kPathStart, sizeof head, head);
      // Both are on unless the shape says otherwise: bit 0 of the presence word tells that a value
      // was given, and only then does a false value switch the paint off.
      fill = state->shape.fillOn || !(state->shape.fillPresence & 1);
      stroke = state->shape.strokeOn || !(state->shape.strokePresence & 1);
    }
    const uint16_t before = state->pointCount;  // 0 or 1: the current point
    Point* p = Points(state);
    switch (c) {
      case 'm': case 't': {
        // Saved first, because the point parsed next is written into slot 0, where the current
        // point lives.
        const Point previous = before ? p[0] : Point{0, 0};
        state->pointCount = 0;
        uint32_t used = 0;
        // Only the first pair counts here. The walk is not advanced, since NextLetter skips the
        // digits anyway.
        walk.ParsePoint(&used);
        if (c == 't' && state->pointCount) {
          Point* q = Points(state);
          q[0] = Point{Add(q[0].x, previous.x), Add(q[0].y, previous.y)};
        }
        if (!first) Send(state, kNewFigure, 0, nullptr);
        break;
      }
      case 'l': case 'r': {
        walk.ParsePoints();
        p = Points(state);
        if (c == 'r') {
          // Each offset builds on the point before it: from (10,10), "r5,0,0,5" gives (15,10) and
          // then (15,15). Without a current point the first offset counts from 0,0.
          for (uint16_t k = before ? 1 : 0; k < state->pointCount; ++k) {
            const Point prior = k ? p[k - 1] : Point{0, 0};
            p[k] = Point{Add(p[k].x, prior.x), Add(p[k].y, prior.y)};
          }
        }
        if (state->pointCount > before) SendPoints(state, 2, p, state->pointCount);
        break;
      }
      case 'c': case 'v': {
        if (!before && VMLAddPoint(0, 0, state) != 0) break;  // a curve starts somewhere
        walk.ParsePoints();
        p = Points(state);
        if (c == 'v') {
          // Unlike "r", all points of a "v" are offsets from the point where the command began,
          // also those of its second and later curves.
          for (uint16_t k = 1; k < state->pointCount; ++k) p[k] = Point{Add(p[k].x, p[0].x), Add(p[k].y, p[0].y)};
        }
        // Neighbouring curves share an end point, so the step is 3 while 4 points are sent: 7
        // points give curves at 0 and 3.
        for (uint32_t k = 0; k + 3 < state->pointCount; k += 3) SendPoints(state, 3, p + k, 4);
        break;
      }
      case 'x': Send(state, kClose, 0, nullptr); break;
      // Only noted here; the path end goes out when the next letter is looked for.
      case 'e': endRequested = true; break;
      case 'n': {
        const char16_t second = walk.Second("fs");
        if (second == 'f') fill = false;
        if (second == 's') stroke = false;
        break;
      }
      case 'h': walk.Second("abcdefghi"); break;
      case 'q': {
        const char16_t second = walk.Second("xyb");
        if (second != 'x' && second != 'y') break;
        walk.ParsePoints();
        p = Points(state);
        bool xFirst = second == 'x';
        // The quarters alternate between x first and y first, starting with the one the command
        // names.
        for (uint16_t k = 1; k < state->pointCount; ++k) {
          SendQuarter(state, p[k - 1], p[k], xFirst);
          xFirst = !xFirst;
        }
        break;
      }
      case 'a': {
        const char16_t second = walk.Second("elrt");
        if (!second) break;
        walk.ParsePoints();
        p = Points(state);
        if (second == 'e' || second == 'l') {
          for (uint32_t k = before; k + 3 <= state->pointCount; k += 3) {
            const Point centre = p[k], radii = p[k + 1], angles = p[k + 2];
            // Shifting by 15 and multiplying by 5 turns 65536 units a degree into tenths of a
            // degree: 5898240 >> 15 is 180, times 5 is 900, a right angle.
            const int32_t start = static_cast<int32_t>(static_cast<uint32_t>(angles.x >> 15) * 5u);
            const int32_t sweep = static_cast<int32_t>(static_cast<uint32_t>(angles.y >> 15) * 5u);
            if (second == 'e' && k > 0) {
              // The line goes to where the arc starts, on the ellipse.
              const Point from = p[k - 1];
              const Point to = {
                  Add(centre.x, static_cast<int32_t>(static_cast<int64_t>(radii.x) * FUTcos(start) / 10000)),
                  Add(centre.y, static_cast<int32_t>(static_cast<int64_t>(radii.y) * FUTsin(start) / 10000))};
              SendLine(state, from, to);
            }
            const int32_t left = Sub(centre.x, radii.x), top = Sub(centre.y, radii.y);
            const int32_t r[6] = {left, top, Add(left, Twice(radii.x)), Add(top, Twice(radii.y)), start,
                                  Add(start, sweep)};
            Send(state, angles.y < 0 ? kArcBoxReverse : kArcBox, sizeof r, r);
          }
          // The last entry holds angles, not a position, so no current point is carried on from
          // these arcs.
          state->pointCount = 0;
        } else {
          SendPointArcs(state, before, kArcPoints, second == 't');
        }
        break;
      }
      case 'w': {
        const char16_t second = walk.Second("ar");
        if (!second) break;
        walk.ParsePoints();
        SendPointArcs(state, before, kArcPointsCw, second == 'a');
        break;
      }
      default: break;
    }
    first = false;
    // Keeps just the last point, in slot 0, as the current point of the next command. This is what
    // makes "before" 0 or 1.
    if (state->pointCount) {
      p = Points(state);
      p[0] = p[state->pointCount - 1];
      state->pointCount = 1;
    }
  }
  state->pointCount = 0;
  state->pathLength = 0;
  return 0;
}
