// Preset and custom geometry: prstGeom with its adjust values, custGeom
// with its paths, commands and points.

#include "drawingml/shared/read_steps.h"
#include "drawingml/shared/list_grow.h"
#include "drawingml/shape/shape_read_steps.h"
#include "oa12adjust.h"
#include "oa12shaperead.h"
#include "oa12tags.h"

namespace {

// The adjust-name map: adj and adj1 both name the first slot.
const UTXMLMAPENTRY kAdjustNameMap[] = {
    {1, "adj"},  {2, "adj1"}, {3, "adj2"}, {4, "adj3"}, {5, "adj4"},
    {6, "adj5"}, {7, "adj6"}, {8, "adj7"}, {9, "adj8"},
};

// The fill modes of a path.
const UTXMLMAPENTRY kFillModeMap[] = {
    {1, "darken"}, {2, "darkenLess"}, {3, "lighten"}, {4, "lightenLess"}, {5, "none"}, {6, "norm"},
};

// Must stay equal to the id of "norm" in kFillModeMap, since it is stored beside ids looked up
// there.
enum { kFillModeNorm = 6 };

// The loop body shared by the geometry readers: dispatch answers true when
// it consumed the child (or failed, with *status set).
template <typename Dispatch>
uint16_t ReadChildren(UTXMLREADER* reader, Oa12State* state, Dispatch dispatch) {
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    // An element directly inside another of its own kind is refused with status 9.
    if (tag.group == kOa12GroupMain && tag.id == loop.ownId()) [[unlikely]] return 9;
    uint16_t status = 0;
    if (tag.group == kOa12GroupMain && dispatch(tag.id, &status)) {
      if (status) [[unlikely]] return status;
      continue;
    }
    // Children of other groups, and those dispatch declines, are passed over without an error.
    if (!loop.Skip()) [[unlikely]] return loop.status();
  }
  // The loop also ends when reading fails, so its status decides between a clean end and an error.
  return loop.status();
}

// Tells whether a command has the points it needs. An arcTo needs two because Oa12ParseARCTO packs
// its radii and angles into two points; a lnTo may also have none.
bool ValidCount(uint16_t command, uint16_t points) {
  switch (command) {
    case kOa12PathArcTo:
    case kOa12PathQuadBezTo:
      return points == 2;
    case kOa12PathCubicBezTo:
      return points == 3;
    case kOa12PathClose:
      return points == 0;
    case kOa12PathMoveTo:
      return points == 1;
    case kOa12PathLnTo:
      return points <= 1;
    default:
      return false;
  }
}

}  // namespace

uint32_t Oa12PresetId(const char16_t* name) {
  if (!name) return 0;
  // Most preset shapes are rectangles: their row is tried before the
  // search (the names are unique, so a match is the search's answer).
  const UTXMLMAPENTRY& rect = PresetShapeTypeMap[kOa12PresetRect - 1];
  // Answers the id held in the row itself, so the shortcut and the search cannot disagree.
  if (Oa12ReadTextIs(name, rect.name)) return static_cast<uint32_t>(rect.id);
  uint64_t id = 0;
  if (UTXMLFindStringInMap(name, PresetShapeTypeMap, kOa12PresetCount, &id) != 0) return 0;
  return static_cast<uint32_t>(id);
}

// Answers the map's id, not a slot number: adj gives 1, adj1 gives 2, adj8 gives 9. A null or
// unlisted name gives 0.
uint32_t Oa12AdjustNameIndex(const char16_t* name) {
  uint64_t id = 0;
  if (!name || UTXMLFindStringInMap(name, kAdjustNameMap, 9, &id) != 0) return 0;
  return static_cast<uint32_t>(id);
}

uint16_t Oa12ParsePRSTGEOM(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  uint16_t failure = 0;
  const uint32_t id =
      Oa12PresetId(Oa12ShapeAttr(reader, kOa12GroupMain, "prst", nullptr, &failure));
  if (failure) [[unlikely]] return failure;
  // An unknown or absent preset name leaves the kind as it was; the adjust values are read all the
  // same.
  if (id) shape->kind = id;
  return ReadChildren(reader, state, [&](uint32_t tag, uint16_t* status) {
    if (tag != kOa12TagAvLst) return false;
    *status = Oa12ParseAVLST(reader, &shape->adjusts, state);
    return true;
  });
}

// Each gd adds an entry before its attributes are read, so one with an unknown name stays in the
// list with nameIndex 0. Answering true with a status set is what makes ReadChildren stop.
uint16_t Oa12ParseAVLST(UTXMLREADER* reader, Oa12List* adjusts, Oa12State* state) {
  return ReadChildren(reader, state, [&](uint32_t tag, uint16_t* status) {
    if (tag != kOa12TagGd) return false;
    *status = Oa12AddAdjust(adjusts);
    if (*status) return true;
    Oa12Adjust* adjust = OA12_LIST_AT(adjusts, Oa12Adjust, adjusts->count - 1);
    adjust->nameIndex =
        Oa12AdjustNameIndex(Oa12ShapeAttr(reader, kOa12GroupMain, "name", nullptr, status));
    uint32_t units = 0;
    const char16_t* fmla = Oa12ShapeAttr(reader, kOa12GroupMain, "fmla", &units, status);
    if (*status) return true;
    // Only a literal is taken: "val 16667" stores 16667, while any other formula leaves the value
    // Oa12AddAdjust gave the entry. The length test comes first so that the four prefix characters
    // exist.
    if (fmla && units >= 5 && fmla[0] == u'v' && fmla[1] == u'a' && fmla[2] == u'l' &&
        fmla[3] == u' ')
      adjust->value = O12wstrtol(fmla + 4, units - 4);
    return true;  // attributes only: the gd end tag comes to the loop
  });
}

uint16_t Oa12ParseCUSTGEOM(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  return ReadChildren(reader, state, [&](uint32_t tag, uint16_t* status) {
    if (tag != kOa12TagPathLst) return false;
    *status = Oa12ParsePATHLST(reader, &shape->paths, state);
    // Set only after the whole path list was read, so a failed read does not turn the shape into a
    // custom one.
    if (!*status) shape->kind = kOa12KindCustom;
    return true;
  });
}

uint16_t Oa12ParsePATHLST(UTXMLREADER* reader, Oa12List* paths, Oa12State* state) {
  return ReadChildren(reader, state, [&](uint32_t tag, uint16_t* status) {
    if (tag != kOa12TagPath) return false;
    // The entry pointer is held while the path is parsed; that works because nothing is appended
    // to paths until the path is finished.
    void* entry = nullptr;
    *status = Oa12ListAppend(paths, sizeof(Oa12Path), kFutNoMemoryStack, &entry);
    if (*status) return true;
    *status = Oa12ParseCustPath(reader, static_cast<Oa12Path*>(entry), state);
    return true;
  });
}

uint16_t Oa12ParseCustPath(UTXMLREADER* reader, Oa12Path* path, Oa12State* state) {
  // Defaults go in before the attributes: a path is stroked and filled normally unless its
  // attributes say otherwise, and an unknown fill name keeps norm.
  path->stroke = 1;
  path->fillMode = kFillModeNorm;
  uint16_t failure = 0;
  Oa12ShapeDec(reader, kOa12GroupMain, "w", &path->w, &failure);
  Oa12ShapeDec(reader, kOa12GroupMain, "h", &path->h, &failure);
  uint64_t mode = 0;
  const char16_t* fill = Oa12ShapeAttr(reader, kOa12GroupMain, "fill", nullptr, &failure);
  if (fill && UTXMLFindStringInMap(fill, kFillModeMap, 6, &mode) == 0)
    path->fillMode = static_cast<uint32_t>(mode);
  if (Oa12ReadIsFalse(Oa12ShapeAttr(reader, kOa12GroupMain, "stroke", nullptr, &failure)))
    path->stroke = 0;
  // The attribute reads above share one failure word, so a single test covers them.
  if (failure) [[unlikely]] return failure;

  const uint16_t status = ReadChildren(reader, state, [&](uint32_t tag, uint16_t* s) {
    uint16_t command = 0;
    switch (tag) {
      case kOa12TagMoveTo: command = kOa12PathMoveTo; break;
      case kOa12TagLnTo: command = kOa12PathLnTo; break;
      case kOa12TagCubicBezTo: command = kOa12PathCubicBezTo; break;
      case kOa12TagQuadBezTo: command = kOa12PathQuadBezTo; break;
      case kOa12TagArcTo: command = kOa12PathArcTo; break;
      case kOa12TagClose: command = kOa12PathClose; break;
      default: return false;
    }
    *s = Oa12AddCommand(&path->commands);
    if (*s) return true;
    // The command must be in the list before its points are read, because Oa12ParsePT writes the
    // point count into the last command.
    OA12_LIST_AT(&path->commands, Oa12PathCommand, path->commands.count - 1)->command = command;
    if (command == kOa12PathArcTo) {
      *s = Oa12ParseARCTO(reader, path,
                          OA12_LIST_AT(&path->commands, Oa12PathCommand, path->commands.count - 1));
    } else if (command != kOa12PathClose) {
      *s = Oa12ParsePT(reader, path, state);
    }
    return true;  // arcTo and close leave their end tags to the loop
  });

  // Judged even after a failed read. One wrong count, such as a cubicBezTo with two points, marks
  // the path invalid but does not change the status; a path without commands stays valid.
  path->valid = 1;
  for (int32_t i = 0; path->commands.block && i < path->commands.count; ++i) {
    const Oa12PathCommand* c = OA12_LIST_AT(&path->commands, Oa12PathCommand, i);
    if (!ValidCount(c->command, c->pointCount)) {
      path->valid = 0;
      break;
    }
  }
  return status;
}

// Appends the pt children of one command to the path's shared point list and records how many
// there were. Points are not tied to commands otherwise, so the counts must add up in command
// order.
uint16_t Oa12ParsePT(UTXMLREADER* reader, Oa12Path* path, Oa12State* state) {
  uint32_t read = 0;
  Oa12ShapeLoop loop(reader, state);
  uint16_t status = 0;
  // Inside the switch, continue goes back to test going; only a start tag breaks out to the code
  // below.
  for (bool going = true; going;) {
    switch (loop.Next()) {
      case Oa12ShapeLoop::kFail:
        status = loop.status();
        going = false;
        continue;
      case Oa12ShapeLoop::kDone:
        going = false;
        continue;
      case Oa12ShapeLoop::kEnd:
        continue;
      case Oa12ShapeLoop::kStart:
        break;
    }
    const O12TagRecord& tag = loop.tag();
    if (tag.group == kOa12GroupMain &&
        (tag.id == kOa12TagMoveTo || tag.id == kOa12TagLnTo || tag.id == kOa12TagCubicBezTo ||
         tag.id == kOa12TagQuadBezTo)) {
      status = 9;
      break;
    }
    if (tag.group == kOa12GroupMain && tag.id == kOa12TagPt) {
      status = Oa12AddPoint(&path->points);
      if (status) break;
      Oa12PathPoint* p = OA12_LIST_AT(&path->points, Oa12PathPoint, path->points.count - 1);
      Oa12ShapeDec(reader, kOa12GroupMain, "x", &p->x, &status);
      Oa12ShapeDec(reader, kOa12GroupMain, "y", &p->y, &status);
      // Counted before the status test, since the point is already in the list even if a
      // coordinate failed.
      ++read;
      if (status) break;
      continue;  // the pt end tag comes to this loop
    }
    if (!loop.Skip()) {
      status = loop.status();
      break;
    }
  }
  // Runs after a failure too, so the count matches the points appended. It is capped because the
  // field has 16 bits: 65537 would wrap to 1 and pass as a valid moveTo.
  if (path->commands.block && path->commands.count > 0) {
    Oa12PathCommand* c = OA12_LIST_AT(&path->commands, Oa12PathCommand, path->commands.count - 1);
    c->pointCount = static_cast<uint16_t>(read > 0xFFFF ? 0xFFFF : read);
  }
  return status;
}

// Takes the four attributes in whatever order they come. The command pointer stays usable while
// points are added, as they go into a different list.
uint16_t Oa12ParseARCTO(UTXMLREADER* reader, Oa12Path* path, Oa12PathCommand* command) {
  static const char* const kNames[4] = {"wR", "hR", "stAng", "swAng"};
  int32_t values[4] = {0, 0, 0, 0};
  unsigned seen = 0;
  uint32_t group = 0, units = 0;
  const char16_t* name = nullptr;
  const char16_t* value = nullptr;
  uint16_t failure = 0;
  while (seen != 0xF && Oa12ShapeNextAttr(reader, &group, &name, &value, &units, &failure)) {
    if (group != kOa12GroupMain || !name || !value) continue;
    int which = -1;
    for (int k = 0; k < 4; ++k)
      if (Oa12ReadTextIs(name, kNames[k])) which = k;
    if (which < 0) continue;
    // A repeated attribute ends the reading; if one of the four is still missing then, no points
    // are added.
    if (seen & (1u << which)) break;
    seen |= 1u << which;
    values[which] = O12wstrtol(value, units > 0 ? units - 1 : 0);
  }
  if (failure) [[unlikely]] return failure;
  if (seen != 0xF) return 0;
  // From 60000ths to tenths of a degree: 5400000 becomes 900, and a full turn is 3600.
  const int32_t st = values[2] / 6000;
  const int32_t sw = values[3] / 6000;
  uint16_t s = Oa12AddPoint(&path->points);
  if (s) [[unlikely]] return s;
  Oa12PathPoint* p = OA12_LIST_AT(&path->points, Oa12PathPoint, path->points.count - 1);
  p->x = values[0];
  p->y = values[1];
  s = Oa12AddPoint(&path->points);
  if (s) [[unlikely]] return s;
  // Looked up again after the second append, so nothing depends on the block staying where it was.
  p = OA12_LIST_AT(&path->points, Oa12PathPoint, path->points.count - 1);
  // The second point holds the start and end angles, counted back from a full turn. A start of 900
  // and a sweep of 900 give x = 2700 and y = 1800.
  p->x = 3600 - st;
  p->y = 3600 - sw - st;
  command->pointCount = 2;
  return 0;
}
