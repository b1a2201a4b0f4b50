// Corrections of a diagram's drawing shapes before their first output. For
// shapes of certain presets in certain layouts the text box's own rotation
// is turned back and the text angle set instead, or the text body's
// whole-box or centre flag set; the rows below say which, by layout kind,
// the filter's format id and the preset. Then, for every layout, custom
// paths of shapes directly in the shape tree go to twips and light text on
// a light fill becomes dark.

#include <string.h>

#include "drawingml/shared/host_output.h"
#include "oa12diagram.h"

namespace {

constexpr int32_t kQuarter = 5400000;
constexpr int32_t kHalf = 10800000;
constexpr int32_t kThreeQuarters = 16200000;

// Body flag: the corrections turned the text.
constexpr uint32_t kBodyTurned = 0x4000;

// Preset ids of the shapes the rows name.
enum : uint32_t {
  kChevron = 40,
  kDownArrow = 62,
  kManualOperation = 81,  // flowChartManualOperation
  kGear6 = 99,
  kHexagon = 104,
  kHomePlate = 105,
  kPieWedge = 137,
  kRect = 143,
  kRound1Rect = 150,
  kRound2SameRect = 152,
  kRoundRect = 153,
  kTrapezoid = 176,
  kTriangle = 177,
  kUpArrow = 178,
  kUpArrowCallout = 179,
  kAnyPreset = 0
};

// Sets of format ids a row applies to.
enum Formats : uint8_t {
  kAll,
  kF2222,      // 2222-2228
  kF2235,      // 2235-2238, 2240
  kF2235Wide,  // 2235-2238, 2240, 2262-2267
  kF2262       // 2262-2265, 2267
};

bool InFormats(Formats set, uint16_t id) {
  const bool f2235 = (id >= 2235 && id <= 2238) || id == 2240;
  switch (set) {
    case kAll:
      return true;
    case kF2222:
      return id >= 2222 && id <= 2228;
    case kF2235:
      return f2235;
    case kF2235Wide:
      return f2235 || (id >= 2262 && id <= 2267);
    case kF2262:
      return (id >= 2262 && id <= 2265) || id == 2267;
  }
  return false;
}

// When a check fires, in terms of R (the shape's rotation) and T (the text
// transform's).
enum Cond : uint8_t {
  kAlways,
  kValues,       // R == r and T == t
  kEqual,        // R == T
  kHalfTurn,     // R - T is +10800000 or -10800000 (32-bit difference)
  kEqualOrHalf,  // either of the two
  kOtherwise     // the check before in the row did not fire
};

// What a check does when it fires.
enum Op : uint8_t {
  kNoTurn,   // only the flags below
  kTurn,     // angle := a, T := T - d
  kTakeR,    // angle := a, T := R
  kAddR      // T := T + R, angle unchanged
};

enum Sets : uint8_t {
  kWhole = 0x1,      // whole-box := 1
  kCentre = 0x2,     // centre := 1
  kMark = 0x4,       // body flag kBodyTurned
  kTakeFrame = 0x8   // the text transform takes the shape's offset and extent
};

struct Check {
  Cond cond;
  int32_t r, t;
  Op op;
  int32_t angle;
  int32_t delta;
  uint8_t sets;
};

// A row applies to the shapes of its preset (kAnyPreset: every shape),
// with a text transform when withXfrm is set. For one shape the first row
// of its kind whose formats and preset match is used; its checks run in
// order, each on the T the one before left.
struct Row {
  uint32_t kind;
  Formats formats;
  uint32_t preset;
  bool withXfrm;
  uint8_t count;
  Check checks[5];
};

constexpr Check Values(int32_t r, int32_t t, int32_t angle, int32_t d, uint8_t sets = 0) {
  return {kValues, r, t, kTurn, angle, d, sets};
}
constexpr Check When(Cond c, int32_t angle, int32_t d, uint8_t sets = 0) {
  return {c, 0, 0, kTurn, angle, d, sets};
}
constexpr Check Flags(uint8_t sets) { return {kAlways, 0, 0, kNoTurn, 0, 0, sets}; }
constexpr Check TakeR() { return {kAlways, 0, 0, kTakeR, 0, 0, 0}; }
constexpr Check Same(int32_t v, int32_t angle) { return Values(v, v, angle, v); }

const Row kRows[] = {
    // arrow1
    {1, kF2235, kUpArrow, true, 2,
     {Values(kThreeQuarters, kQuarter, 0, kQuarter), Values(kQuarter, kThreeQuarters, 0, kThreeQuarters)}},
    {1, kAll, kUpArrow, true, 2, {Same(kThreeQuarters, 270), Same(kQuarter, 90)}},
    // arrow5
    {5, kF2235, kDownArrow, true, 2,
     {Values(kThreeQuarters, kQuarter, 0, kQuarter), Values(kQuarter, kThreeQuarters, 0, kThreeQuarters)}},
    {5, kAll, kDownArrow, true, 3, {Same(kThreeQuarters, 270), Same(kHalf, 180), Same(kQuarter, 90)}},
    // chart3, cycle8, venn1, venn2
    {12, kAll, kAnyPreset, true, 1, {Flags(kMark | kWhole)}},
    {12, kAll, kAnyPreset, false, 1, {Flags(kMark)}},
    // chevron2
    {14, kAll, kChevron, true, 2,
     {When(kHalfTurn, 0, kThreeQuarters, kWhole), When(kEqual, 0, kQuarter, kWhole)}},
    {14, kAll, kRound2SameRect, true, 2, {When(kHalfTurn, 0, kThreeQuarters), When(kEqual, 90, kQuarter)}},
    // cycle4, cycle4#1, cycle4#2
    {18, kAll, kRoundRect, true, 1, {Flags(kCentre)}},
    {18, kAll, kPieWedge, true, 5,
     {Values(kQuarter, kQuarter, 90, kQuarter), Values(kThreeQuarters, kQuarter, 270, kQuarter),
      Same(kHalf, 180), Same(kThreeQuarters, 270), Values(kQuarter, kThreeQuarters, 90, kThreeQuarters)}},
    {22, kAll, kAnyPreset, true, 1, {Flags(kMark | kWhole)}},
    {22, kAll, kAnyPreset, false, 1, {Flags(kMark)}},
    // gear1
    {27, kF2222, kGear6, true, 1, {Values(20700000, 900000, 0, 900000)}},
    // hList2, hList2#1
    {30, kF2235Wide, kRect, true, 1, {Values(kThreeQuarters, 0, 0, kQuarter)}},
    // hList6, hList6#1
    {32, kF2235, kManualOperation, true, 1, {Values(kThreeQuarters, kQuarter, 90, kQuarter)}},
    {32, kF2262, kManualOperation, true, 1, {{kAlways, 0, 0, kAddR, 0, 0, 0}}},
    {32, kAll, kManualOperation, true, 2,
     {When(kEqual, 270, kThreeQuarters), When(kOtherwise, 90, kQuarter)}},
    // hierarchy1
    {42, kAll, kRoundRect, false, 1, {Flags(kWhole)}},
    // matrix1
    {52, kAll, kRound1Rect, true, 5,
     {Values(kThreeQuarters, kQuarter, 0, kQuarter), Same(kThreeQuarters, 270), Same(kHalf, 180),
      Values(kQuarter, kThreeQuarters, 0, kThreeQuarters), Same(kQuarter, 90)}},
    // pList2, pList2#1, pList2#2
    {57, kAll, kRound2SameRect, true, 1, {When(kEqual, 180, kHalf)}},
    // process4
    {61, kAll, kUpArrowCallout, true, 1, {When(kEqual, 180, kHalf)}},
    // pyramid1
    {63, kAll, kTrapezoid, false, 1, {Flags(kWhole)}},
    // pyramid3
    {65, kAll, kTrapezoid, true, 2, {Flags(kWhole), When(kEqual, 180, kHalf)}},
    {65, kAll, kTrapezoid, false, 1, {Flags(kWhole)}},
    // pyramid4
    {66, kAll, kTriangle, true, 1, {Values(kHalf, kHalf, 180, kHalf, kTakeFrame)}},
    // vList3, vList3#1, vList3#13
    {77, kAll, kHomePlate, true, 1, {When(kEqualOrHalf, 180, kHalf)}},
    // vList5
    {79, kAll, kRound2SameRect, true, 2, {When(kEqual, 90, kQuarter), When(kHalfTurn, 0, kThreeQuarters)}},
    {82, kAll, kAnyPreset, true, 1, {Flags(kMark | kWhole)}},
    {82, kAll, kAnyPreset, false, 1, {Flags(kMark)}},
    {83, kAll, kAnyPreset, true, 1, {Flags(kMark | kWhole)}},
    {83, kAll, kAnyPreset, false, 1, {Flags(kMark)}},
    // AlternatingHexagons
    {85, kAll, kHexagon, true, 2, {When(kEqual, 90, kQuarter), When(kHalfTurn, 270, kThreeQuarters)}},
    {86, kAll, kRound2SameRect, true, 1, {When(kEqual, 180, kHalf)}},
    {87, kAll, kHomePlate, true, 1, {When(kEqualOrHalf, 180, kHalf)}},
    // ReverseList
    {88, kAll, kRound2SameRect, true, 2, {Same(kThreeQuarters, 270), Same(kQuarter, 90)}},
    {89, kAll, kRoundRect, true, 1, {Flags(kCentre)}},
    {89, kAll, kPieWedge, true, 5,
     {Values(kQuarter, kQuarter, 90, kQuarter), Values(kThreeQuarters, kQuarter, 270, kQuarter),
      Same(kHalf, 180), Same(kThreeQuarters, 270), Values(kQuarter, kThreeQuarters, 90, kThreeQuarters)}},
    {90, kAll, kRoundRect, true, 1, {Flags(kCentre)}},
    {90, kAll, kPieWedge, true, 5,
     {Values(kQuarter, kQuarter, 90, kQuarter), Values(kThreeQuarters, kQuarter, 270, kQuarter),
      Same(kHalf, 180), Same(kThreeQuarters, 270), Values(kQuarter, kThreeQuarters, 90, kThreeQuarters)}},
    // cycle4#3
    {91, kAll, kRoundRect, true, 2, {TakeR(), Flags(kWhole)}},
    {91, kAll, kAnyPreset, true, 1, {TakeR()}},
    {92, kAll, kRound2SameRect, true, 1, {When(kEqual, 180, kHalf)}},
    // the other publisher's layout
    {93, kAll, kAnyPreset, true, 1, {TakeR()}},
    // HorizontalMultiLevelHierarchy
    {94, kF2222, kRect, true, 1, {Values(kThreeQuarters, 0, 90, kQuarter)}},
    // PieProcess
    {95, kF2235, kRect, true, 1, {Values(kThreeQuarters, 0, 0, kQuarter)}},
    {96, kAll, kHomePlate, true, 1, {When(kEqualOrHalf, 180, kHalf)}},
};

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

bool Fires(const Check& c, int32_t r, int32_t t, bool before) {
  const int32_t d = Wrap(static_cast<int64_t>(r) - t);
  switch (c.cond) {
    case kAlways:
      return true;
    case kValues:
      return r == c.r && t == c.t;
    case kEqual:
      return r == t;
    case kHalfTurn:
      return d == kHalf || d == -kHalf;
    case kEqualOrHalf:
      return r == t || d == kHalf || d == -kHalf;
    case kOtherwise:
      return !before;
  }
  return false;
}

// Runs the checks of row on shape; true when a text rotation changed.
bool Apply(const Row& row, Oa12Shape* shape) {
  Oa12TextBody& body = shape->textBody;
  bool turned = false, before = false;
  for (uint8_t i = 0; i < row.count; ++i) {
    const Check& c = row.checks[i];
    const int32_t r = shape->xfrm.rot;
    const bool fired = Fires(c, r, body.xfrm.rot, before);
    before = fired;
    if (!fired) continue;
    switch (c.op) {
      case kNoTurn:
        break;
      case kTurn:
        body.textAngle = c.angle;
        body.xfrm.rot = Wrap(static_cast<int64_t>(body.xfrm.rot) - c.delta);
        turned = true;
        break;
      case kTakeR:
        body.textAngle = c.angle;
        body.xfrm.rot = r;
        turned = true;
        break;
      case kAddR:
        body.xfrm.rot = Wrap(static_cast<int64_t>(body.xfrm.rot) + r);
        turned = true;
        break;
    }
    if (c.sets & kWhole) body.wholeBox = 1;
    if (c.sets & kCentre) body.centred = 1;
    if (c.sets & kMark) body.flags |= kBodyTurned;
    if (c.sets & kTakeFrame) {
      body.xfrm.x = shape->xfrm.x;
      body.xfrm.y = shape->xfrm.y;
      body.xfrm.cx = shape->xfrm.cx;
      body.xfrm.cy = shape->xfrm.cy;
    }
  }
  return turned;
}

const Row* RowFor(uint32_t kind, uint16_t formatId, const Oa12Shape& shape) {
  const bool withXfrm = (shape.textBody.flags & kOa12BodyXfrm) != 0;
  for (const Row& row : kRows) {
    if (row.kind != kind || !InFormats(row.formats, formatId)) continue;
    if (row.preset != kAnyPreset && row.preset != shape.kind) continue;
    if (row.withXfrm && !withXfrm) continue;
    return &row;
  }
  return nullptr;
}

void PathToTwips(Oa12Path* path) {
  if (!path->commands.block || !path->points.block) return;
  const int32_t points = path->points.count;
  int32_t p = 0;
  for (int32_t k = 0; k < path->commands.count && p < points; ++k) {
    const Oa12PathCommand* c = OA12_LIST_AT(&path->commands, Oa12PathCommand, k);
    if (c->command == kOa12PathArcTo) {
      // Its radii are a point; the angle pair after them is left as it is.
      Oa12PathPoint* pt = OA12_LIST_AT(&path->points, Oa12PathPoint, p);
      pt->x = Oa12EmuToTwips(pt->x);
      pt->y = Oa12EmuToTwips(pt->y);
      p += 2;
      continue;
    }
    for (uint16_t j = 0; j < c->pointCount && p < points; ++j, ++p) {
      Oa12PathPoint* pt = OA12_LIST_AT(&path->points, Oa12PathPoint, p);
      pt->x = Oa12EmuToTwips(pt->x);
      pt->y = Oa12EmuToTwips(pt->y);
    }
  }
}

constexpr uint32_t kLt1 = kOa12SchemeBit | kOa12SchemeLt1;
constexpr uint32_t kDk1 = kOa12SchemeBit | kOa12SchemeDk1;

void DarkenLightText(Oa12Shape* shape) {
  Oa12TextBody& body = shape->textBody;
  if (shape->kind >= kOa12KindChart && shape->kind <= kOa12KindDiagram) return;
  if (!(body.flags & kOa12BodyHasText)) return;
  if (!(shape->fontRef.flags & kOa12FontRefColor) || shape->fontRef.color.value != kLt1) return;
  if (!(shape->fill.flags & kOa12FillHasColor) || shape->fill.color.value != kLt1) return;
  if (!body.paras.block) return;
  for (int32_t i = 0; i < body.paras.count; ++i) {
    Oa12Para* para = OA12_LIST_AT(&body.paras, Oa12Para, i);
    if (!para->hasText || !para->runs.block) continue;
    for (int32_t j = 0; j < para->runs.count; ++j) {
      Oa12Run* run = OA12_LIST_AT(&para->runs, Oa12Run, j);
      if (run->props.fill.color.value == kLt1) run->props.fill.color.value = kDk1;
    }
  }
}

Oa12Shape* ShapeAt(Oa12Diagram* d, int32_t i) { return OA12_LIST_AT(&d->shapes, Oa12Shape, i); }

}  // namespace

uint32_t Oa12DgmLayoutHasCorrections(Oa12DgmCorrection* correction) {
  if (!correction) return 0;
  correction->corrected = 0;
  if (!correction->diagram) return 0;
  for (const Row& row : kRows)
    if (row.kind == correction->diagram->layoutKind) return 1;
  return 0;
}

uint32_t Oa12CorrectDgmTextRotation(Oa12DgmCorrection* correction) {
  if (!correction || !correction->diagram) return 0;
  Oa12Diagram* d = correction->diagram;
  if (!d->shapes.block) return correction->corrected;
  for (int32_t i = 0; i < d->shapes.count; ++i) {
    Oa12Shape* shape = ShapeAt(d, i);
    const Row* row = RowFor(d->layoutKind, correction->formatId, *shape);
    if (row && Apply(*row, shape)) correction->corrected = 1;
  }
  return correction->corrected;
}

void Oa12FixupDiagramDrawing(uint16_t formatId, Oa12Diagram* diagram) {
  // Once per diagram: the conversions and turns are not repeatable.
  if (!diagram || (diagram->flags & kOa12DgmPrepared)) return;
  Oa12DgmCorrection correction = {diagram, formatId, 0};
  if (Oa12DgmLayoutHasCorrections(&correction)) Oa12CorrectDgmTextRotation(&correction);
  if (diagram->shapes.block) {
    for (int32_t i = 0; i < diagram->shapes.count; ++i) {
      Oa12Shape* shape = ShapeAt(diagram, i);
      if (shape->flags & kOa12ShapeHidden) continue;
      if (shape->kind == kOa12KindCustom && shape->twips == 0 && shape->paths.block) {
        for (int32_t k = 0; k < shape->paths.count; ++k) {
          Oa12Path* path = OA12_LIST_AT(&shape->paths, Oa12Path, k);
          if (path->valid && path->w == 0 && path->h == 0 && path->commands.count > 0)
            PathToTwips(path);
        }
      }
      DarkenLightText(shape);
    }
  }
  diagram->flags |= kOa12DgmPrepared;
}
