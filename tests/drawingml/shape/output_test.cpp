// Shape output: the order of what a shape sends, transforms, pens, line
// ends, brushes, preset and path content, hyperlinks and media, and the
// resume protocol of a stopped output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host_check.h"
#include "oa12paint.h"
#include "shape_fixture.h"

using namespace shapetest;

namespace {

// The lines of the trace whose call name is the given one.
std::vector<std::string> Calls(const zavhost::RecordingHost& host, const std::string& name) {
  // The name is searched with a space on both sides, so a call whose name merely begins or ends
  // with the given one is not taken.
  std::vector<std::string> out;
  for (const std::string& l : host.lines())
    if (l.find(" " + name + " ") != std::string::npos) out.push_back(l);
  return out;
}

// Counts lines, not occurrences: a line that holds the needle twice adds one. The needle matches
// anywhere, so a bare code such as "0x8003000C" counts the begin and the end of an object alike.
size_t Count(const zavhost::RecordingHost& host, const std::string& needle) {
  size_t n = 0;
  for (const std::string& l : host.lines())
    if (l.find(needle) != std::string::npos) ++n;
  return n;
}

// The graphics records of one code, as "size=N data=HEX".
std::vector<std::string> Records(const zavhost::RecordingHost& host, int code) {
  // The key ends in a space, so code 77 does not match 775. What is returned starts right at
  // "size=", which the callers rely on when they compare from position 0 or skip five characters
  // to reach the number.
  std::vector<std::string> out;
  const std::string key = "HostPutGraphicsRecord code=" + std::to_string(code) + " ";
  for (const std::string& l : host.lines()) {
    const size_t at = l.find(key);
    if (at != std::string::npos) out.push_back(l.substr(at + key.size()));
  }
  return out;
}

// A NUL-terminated heap copy of text; n receives its length.
char16_t* HeapText(const char16_t* text, uint32_t* n) {
  *n = static_cast<uint32_t>(std::char_traits<char16_t>::length(text));
  // Room for one unit more than the text has; the zeroed memory supplies the terminator, since the
  // copy below moves just the n units. The block comes from the process heap because the shape or
  // the test that receives it releases it there.
  auto* copy = static_cast<char16_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, (*n + 1) * 2));
  std::memcpy(copy, text, *n * 2);
  return copy;
}

// block and target are the same address: block is what gets released, target is what gets read.
// The old block is not released, so call this on a link that holds none. The length leaves out the
// terminator.
void SetText(Oa12Hyperlink* link, const char16_t* text, uint32_t mode) {
  uint32_t n = 0;
  char16_t* copy = HeapText(text, &n);
  link->block = copy;
  link->target = copy;
  link->length = n;
  link->mode = mode;
}

// A shape in EMU: 1440 x 720 twips at (635, 1270) EMU.
Oa12Shape FrameShape(uint32_t kind) {
  // A twip is 635 EMU, so the frame comes out as left 1, top 2, right 1 + 1440 = 1441 and bottom 2
  // + 720 = 722, the numbers expected throughout these tests. Just the transform flag is set: a
  // caller that adds a fill, link or picture must add its flag with |=.
  Oa12Shape s{};
  s.id = 5;
  s.kind = kind;
  s.flags = kOa12ShapeXfrm;
  s.xfrm.x = 635;
  s.xfrm.y = 1270;
  s.xfrm.cx = 1440 * 635;
  s.xfrm.cy = 720 * 635;
  return s;
}

// name is an index, not a string: 1 stands for adj and 2 to 9 for adj1 to adj8. The ASSERT ends
// this helper alone, so a failure here is recorded while the calling test goes on.
void AddAdjust(Oa12Shape* s, uint32_t name, int32_t value) {
  ASSERT_EQ(Oa12AddAdjust(&s->adjusts), 0);
  // The entry is looked up after the add, because count - 1 is the new entry only once the count
  // has grown.
  Oa12Adjust* a = OA12_LIST_AT(&s->adjusts, Oa12Adjust, s->adjusts.count - 1);
  a->nameIndex = name;
  a->value = value;
}

// The points of all commands of a path lie in one list, and a command records just how many of
// them are its own. The commands must therefore be added in drawing order, and pointCount has to
// agree with what is appended here.
void AddCommand(Oa12Path* p, uint16_t command, std::vector<std::pair<int, int>> points) {
  ASSERT_EQ(Oa12AddCommand(&p->commands), 0);
  Oa12PathCommand* c = OA12_LIST_AT(&p->commands, Oa12PathCommand, p->commands.count - 1);
  c->command = command;
  c->pointCount = static_cast<uint16_t>(points.size());
  for (auto [x, y] : points) {
    ASSERT_EQ(Oa12AddPoint(&p->points), 0);
    *OA12_LIST_AT(&p->points, Oa12PathPoint, p->points.count - 1) = {x, y};
  }
}

// Grows the path array by one and returns the new element. The pointer is good only until the next
// AddPath on the same shape, because HeapReAlloc may move the block; finish one path before adding
// another.
Oa12Path* AddPath(Oa12Shape* s) {
  const size_t bytes = static_cast<size_t>(s->paths.count + 1) * sizeof(Oa12Path);
  void* block = s->paths.block ? HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, s->paths.block, bytes)
                               : HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes);
  // Both pointers are set again after each growth: an old address in either would point into
  // released memory once the block has moved.
  s->paths.block = s->paths.items = block;
  Oa12Path* p = OA12_LIST_AT(&s->paths, Oa12Path, s->paths.count);
  std::memset(p, 0, sizeof *p);
  // The count goes up after the slot has been addressed: with a count of 0 the new path is item 0,
  // and only then does the list hold one.
  s->paths.count += 1;
  // Defaults of a path that is drawn: valid, stroked, and with a fill mode that gives a fill
  // paint. Tests that want less change the fields afterwards, as with fill mode 5, which paints no
  // fill.
  p->valid = 1;
  p->stroke = 1;
  p->fillMode = 6;
  return p;
}

}  // namespace

// Each case builds its shape with a plain function (a lambda without captures), sends it through a
// fresh State and compares the whole recorded trace with the golden file. The heap check is
// declared first, so its destructor runs after those of the states made in the loop.
TEST(ShapeOutput, GoldenTraces) {
  HeapBalance heap;
  struct Case {
    const char* golden;
    const char* header;
    void (*make)(Oa12Shape*);
  } cases[] = {
      {"tests/drawingml/shape/golden/kind0_marker.trace",
       "A shape of kind 0 with the shape marker set: the marker (id from the two id\n"
       "words), pen (no line: style 5), both line ends, brush (none), no transform and\n"
       "no content, then the marker's end.",
       [](Oa12Shape* s) {
         *s = Oa12Shape{};
         // This shape does not come from FrameShape: its flags stay 0, so there is no transform
         // flag and no frame, and what remains is the marker, pen, line ends and brush.
         s->id = 3;
         s->filterWords[0] = 2;
       }},
      {"tests/drawingml/shape/golden/rect_rotated_link.trace",
       "A rectangle turned by 90 degrees with an external click hyperlink, a solid red\n"
       "fill at alpha 50000 and a 2-twip blue line with small triangle ends: the\n"
       "hyperlink reference and object first, pen, ends (width and length 2), brush\n"
       "(transparency 128), the transform (one rotate entry, angle 2700, 68 bytes), the\n"
       "rectangle primitive from the frame in twips, the transform end, the hyperlink end.",
       [](Oa12Shape* s) {
         *s = FrameShape(143);
         // DrawingML counts angles clockwise in 60000ths of a degree, so 5400000 is 90 degrees.
         // The trace's 2700 fits tenths of a degree counted the other way: 3600 - 900.
         s->xfrm.rot = 5400000;
         SetText(&s->hyperlink, u"https://example.com/", kOa12LinkExternal);
         s->flags |= kOa12ShapeHyperlink | kOa12ShapeFill | kOa12ShapeLine;
         s->fill.kind = kOa12FillSolid;
         // Colours keep red in the low byte: 0x0000FF is the red fill and 0xFF0000 below the blue
         // line. An alpha of 50000 out of 100000 is one half, which gives the transparency 128 of
         // the trace.
         s->fill.color.value = 0x0000FF;
         s->fill.color.flags = kOa12ColorAlpha;
         s->fill.color.alpha = 50000;
         s->line.present = kOa12LineWidth;
         s->line.width = 2;
         s->line.dash = 7;
         s->line.fill.kind = kOa12FillSolid;
         s->line.fill.color.value = 0xFF0000;
         // The order is type, length code, width code. Code 3 takes the line width once, so a line
         // of 2 twips gets ends of length and width 2.
         s->line.head = {6, 3, 3};
         s->line.tail = {6, 3, 3};
       }},
      {"tests/drawingml/shape/golden/path_figure.trace",
       "A custom path of moveTo, lnTo, lnTo, close in a 200 x 100 path space: the path\n"
       "header (halving not needed), move-to, one segment of lines with two points,\n"
       "the figure closed, end of path, fill and stroke paints.",
       [](Oa12Shape* s) {
         *s = FrameShape(kOa12KindCustom);
         // The path is added after the assignment from FrameShape, which overwrites the whole
         // shape; in the other order the list pointers would be lost and their blocks leak.
         Oa12Path* p = AddPath(s);
         p->w = 200;
         p->h = 100;
         AddCommand(p, kOa12PathMoveTo, {{0, 0}});
         AddCommand(p, kOa12PathLnTo, {{200, 0}});
         AddCommand(p, kOa12PathLnTo, {{200, 100}});
         // A close command carries no points, so its count is 0 and it takes none from the path's
         // list.
         AddCommand(p, kOa12PathClose, {});
       }},
      {"tests/drawingml/shape/golden/ole_frame.trace",
       "An OLE frame without flips: record 782 with the frame box and one OLE end entry\n"
       "(68 bytes), no content of its own, record 783 at the end; then the external\n"
       "video link registered and referenced.",
       [](Oa12Shape* s) {
         *s = FrameShape(kOa12KindLegacy);
         s->flags |= kOa12ShapeMedia;
         s->media.targetMode = kOa12LinkExternal;
         // A hyperlink serves as a carrier for the text: SetText makes the heap copy, and the
         // three assignments below hand block, target and length to the media. From then on the
         // shape owns the block; t must not be released as well, and its mode goes unused.
         Oa12Hyperlink t{};
         SetText(&t, u"movie.mp4", 1);
         s->media.block = t.block;
         s->media.target = t.target;
         s->media.targetLength = t.length;
       }},
  };
  for (const Case& c : cases) {
    State state;
    state->shapeMarker = 1;
    Oa12Shape shape{};
    c.make(&shape);
    // Starts at 7, neither 0 nor 1, so the check for 1 below shows that the call itself wrote the
    // flag.
    uint32_t done = 7;
    Oa12OutputShape(&done, &shape, state.get());
    EXPECT_EQ(done, 1u);
    // A finished output leaves nothing to resume: the output flag is 0 and the state no longer
    // points at the shape, which is a local about to go away.
    EXPECT_EQ(state->saved.outputFlag, 0);
    EXPECT_EQ(Oa12GetCurrentShape(state.get()), nullptr);
    EXPECT_PAIRS_CLOSED(state.host);
    EXPECT_GOLDEN(state.host.Trace(), c.golden, c.header);
    Oa12DestroyShape(&shape);
  }
}

TEST(ShapeOutput, TransformEntries) {
  // The size of record 782 tells how many entries it holds: 28 bytes of head and 40 for each
  // entry. One entry gives 68, two give 108 and three 148. A flip in one direction, a rotation and
  // the end entry of an OLE frame count as one entry each, so both flips with a rotation make 28 +
  // 3 * 40 = 148.
  struct Case {
    uint32_t kind, flips;
    int32_t rot;
    size_t bytes;  // 0: no record 782
    bool end;      // record 783 at the end
    uint32_t twips = 0;  // the shape's lengths are already in twips
  } cases[] = {
      {143, 0, 0, 0, false},
      {143, 0, 5400000, 68, true},
      {143, kOa12FlipH | kOa12FlipV, 0, 108, true},
      {143, kOa12FlipH | kOa12FlipV, 60000, 148, true},
      {kOa12KindLegacy, 0, 0, 68, true},
      {kOa12KindLegacy, kOa12FlipV, 5400000, 108, true},  // no rotate entry in an OLE frame
      {143, 0, 0, 0, false, 1},
      {143, kOa12FlipH, 0, 68, true, 1},
  };
  for (const Case& c : cases) {
    State state;
    Oa12Shape shape = FrameShape(c.kind);
    shape.xfrm.flips = c.flips;
    shape.xfrm.rot = c.rot;
    // Two of the four child fields get small values. They must arrive as 7 and 9: a conversion
    // from EMU would turn them into 0, since both are far below 635.
    shape.xfrm.chX = 7;
    shape.xfrm.chCy = 9;
    shape.twips = c.twips;
    Oa12OutputShape(nullptr, &shape, state.get());
    const auto r = Records(state.host, 782);
    if (c.bytes == 0) {
      EXPECT_TRUE(r.empty());
    } else {
      // An ASSERT, because r[0] is read next and must exist.
      ASSERT_EQ(r.size(), 1u);
      EXPECT_EQ(r[0].rfind("size=" + std::to_string(c.bytes) + " ", 0), 0u) << r[0];
    }
    EXPECT_EQ(Records(state.host, 783).size(), c.end ? 1u : 0u);
    // The output frame holds the transform in twips: converted from EMU
    // unless the shape's lengths are twips already; the rest as it is.
    const Oa12Xfrm& f = state->saved.frame.xfrm;
    // The fields in order: flips, rotation, x, y, cx, cy, then the four child values. Without the
    // twips flag x is 635 / 635 = 1 and cx is 914400 / 635 = 1440; with it the numbers of
    // FrameShape stay as they are.
    const Oa12Xfrm want = {c.flips, c.rot, c.twips ? 635 : 1, c.twips ? 1270 : 2,
                           c.twips ? 1440 * 635 : 1440, c.twips ? 720 * 635 : 720, 7, 0, 0, 9};
    EXPECT_EQ(std::memcmp(&f, &want, sizeof want), 0)
        << f.x << " " << f.y << " " << f.cx << " " << f.cy << " " << f.chX << " " << f.chCy;
    if (!r.empty()) {
      // The record's box is the frame's: left, top, right, bottom.
      const std::string box = r[0].substr(r[0].find("data=") + 5 + 8, 32);
      char hex[33] = {0};
      const int32_t words[4] = {want.x, want.y, want.x + want.cx, want.y + want.cy};
      // The words are turned into hex in memory order, low byte first on a little-endian machine,
      // to match the raw bytes that the trace shows.
      const auto* b = reinterpret_cast<const unsigned char*>(words);
      for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", b[i]);
      EXPECT_EQ(box, hex) << r[0];
    }
    EXPECT_EQ(state->saved.frame.kind, c.kind);
  }
}

TEST(ShapeOutput, LineEndsAndPens) {
  // One State serves all the cases, so the host's lines are cleared before each call whose lines
  // are counted.
  State state;
  // size holds the end's width in the high half and its length in the low half. Codes 1, 2 and 3
  // stand for 5, 2.5 and 1 times the line width. For a line of 40000 with length code 1 and width
  // code 2, the length is 200000 and the width 100000; both are halved together until each fits 16
  // bits, first to 100000 and 50000, then to 50000 and 25000, which keeps their ratio.
  struct Case {
    uint32_t width, lengthCode, widthCode, type;
    uint32_t size, style, flags;
  } cases[] = {
      {2, 3, 3, 6, (2u << 16) | 2u, 1, 0x206},
      {20000, 1, 1, 1, (50000u << 16) | 50000u, 2, 0x202},   // 100000 halved once
      {0, 2, 2, 3, (1u << 16) | 1u, 0, 0x202},               // zero becomes 1
      {40000, 1, 2, 2, (25000u << 16) | 50000u, 4, 0x206},   // width 100000 first, then length
  };
  // Each case as the head and as the tail, the other end holding other
  // codes (another type; the same type with another length or width):
  // alone, and within the whole line (pen, head, tail).
  for (const Case& c : cases) {
    // Three ends that differ from the tested one in the type, the length code or the width code
    // alone. code % 3 + 1 runs 1 to 2, 2 to 3 and 3 to 1, so it gives a valid code other than the
    // one it starts from. If head and tail were mixed up, at least one of them would show it.
    const Oa12LineEnd others[] = {{5, 1, 2},
                                  {c.type, c.lengthCode % 3 + 1, c.widthCode},
                                  {c.type, c.lengthCode, c.widthCode % 3 + 1}};
    // The record is cleared, filled and dumped byte for byte, so fields not set here are expected
    // as 0 in the trace too.
    HostLineEnd want{};
    want.style = c.style;
    want.fixed = kHostLineEndFixed;
    want.size = c.size;
    want.flags = c.flags;
    char hex[64] = {0};
    const auto* b = reinterpret_cast<const unsigned char*>(&want);
    for (size_t i = 0; i < sizeof want; ++i) std::snprintf(hex + 2 * i, 3, "%02x", b[i]);
    for (const Oa12LineEnd& other : others) {
      for (uint32_t code : {kOa12AttrLineHead, kOa12AttrLineTail}) {
        const bool head = code == kOa12AttrLineHead;
        // Code, size and data are matched as one string: the right bytes sent under the other
        // end's code would not pass.
        const std::string expected = "code=" + std::to_string(code) + " size=24 data=" + hex;
        Oa12Line line{};
        line.width = c.width;
        (head ? line.head : line.tail) = {c.type, c.lengthCode, c.widthCode};
        (head ? line.tail : line.head) = other;
        state.host.Clear();
        Oa12OutputLineEnd(code, &line, &state->host);
        ASSERT_EQ(state.host.lines().size(), 1u);
        EXPECT_NE(state.host.lines()[0].find(expected), std::string::npos) << state.host.lines()[0];
        state.host.Clear();
        Oa12OutputLine(&line, state.get(), &state->host);
        // A whole line gives three records in a fixed order: the pen (code 257), the head, the
        // tail. That is why the head is looked up at index 1 and the tail at index 2 below, and
        // why the count is asserted before any indexing.
        ASSERT_EQ(state.host.lines().size(), 3u);
        EXPECT_NE(state.host.lines()[0].find("code=257 "), std::string::npos) << state.host.lines()[0];
        const std::string& sent = state.host.lines()[head ? 1 : 2];
        EXPECT_NE(sent.find(expected), std::string::npos) << sent;
      }
    }
  }
  // Pens: dash styles, joins and caps, the gradient's first visible stop,
  // and a fully transparent line colour.
  Oa12Line line{};
  // The pen's style is the sum of three independent choices, each starting from its own DrawingML
  // code: dash 6, join 2 for a miter and cap 1 for a flat end.
  line.dash = 6;  // lgDashDotDot
  line.join = 2;
  line.cap = 1;
  line.present = kOa12LineWidth;
  line.width = 30;
  line.fill.kind = kOa12FillGradient;
  // The gradient block and its list of stops are two separate allocations, both owned by the fill
  // from here on; Oa12DestroyFill below gives them back.
  auto* g = static_cast<Oa12GradientBlock*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12GradientBlock)));
  line.fill.block = g;
  g->stops.block = g->stops.items = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 2 * sizeof(Oa12GradientStop));
  g->stops.count = 2;
  auto* stops = static_cast<Oa12GradientStop*>(g->stops.items);
  // The first stop has the alpha flag with an alpha of 0, so it is invisible and passed over. The
  // second has no alpha flag and counts as opaque, so the pen takes its colour 0x002200.
  stops[0].color = {kOa12ColorAlpha, 0x000011, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  stops[1].color.value = 0x002200;
  Oa12Pen pen;
  Oa12GetLinePen(&pen, &line, state.get());
  EXPECT_EQ(pen.style, static_cast<uint32_t>(kOa12PenDashDotDot | kOa12PenMiterJoin | kOa12PenFlatCap));
  EXPECT_EQ(pen.width, 30u);
  EXPECT_EQ(pen.width2, 30u);
  EXPECT_EQ(pen.color, 0x002200u);
  // The alpha value itself is still 0 from the initialisation. Setting the flag makes it count,
  // and the line vanishes although the gradient still has a visible stop.
  line.fill.color.flags = kOa12ColorAlpha;  // alpha 0: no line whatever the kind
  Oa12GetLinePen(&pen, &line, state.get());
  EXPECT_EQ(pen.style, static_cast<uint32_t>(kOa12PenNone));
  Oa12DestroyFill(&line.fill);
  // The same pen variable is used again without clearing, so width 1 and colour 0 have to be
  // written by the call even when there is no line.
  Oa12Line none{};
  none.fill.kind = kOa12FillNone;
  Oa12GetLinePen(&pen, &none, state.get());
  EXPECT_EQ(pen.style, static_cast<uint32_t>(kOa12PenNone));
  EXPECT_EQ(pen.width, 1u);
  EXPECT_EQ(pen.color, 0u);
}

TEST(ShapeOutput, PresetContent) {
  // adjusts pairs a name index with its value; words is the complete expected record, so a wrong
  // field order fails as well as a wrong number.
  struct Case {
    uint32_t kind;
    std::vector<std::pair<uint32_t, int32_t>> adjusts;
    int code;
    std::vector<int32_t> words;  // the record as i32 words
  } cases[] = {
      // roundRect 1440 x 720 without adjust values: corner trunc(720 * 16667 / 50000.0) = 240.
      {153, {}, 784, {1, 2, 1441, 722, 240, 240}},
      {153, {{2, 90000}}, 784, {1, 2, 1441, 722, 720, 720}},  // clamped to 50000
      // arc: adj1 -5 clamps to 0, start 3600; absent adj2 gives end 3600.
      {19, {{2, -5}}, 800, {1, 2, 1441, 722, 3600, 3600}},
      {19, {}, 800, {1, 2, 1441, 722, 900, 3600}},
      {64, {}, 771, {1, 2, 1441, 722}},
      {122, {}, 773, {1, 722, 1441, 2}},
      {137, {}, 774, {1, 2, 2881, 1442, 1441, 2, 1, 722}},
  };
  // Besides the box 1, 2, 1441, 722 some rows need working out. Kind 122 is the inverse line, from
  // bottom left to top right, so top and bottom change places. Kind 137 is a quarter of an ellipse
  // twice the frame's size: its box ends at 1 + 2880 = 2881 and 2 + 1440 = 1442, and the last four
  // words are the frame's top right and bottom left corners, where the arc starts and ends.
  for (const Case& c : cases) {
    State state;
    Oa12Shape shape = FrameShape(c.kind);
    // An arc without adj1 starts at 900: the preset's default is 270 degrees, which is 2700 in
    // tenths, and 3600 - 2700 = 900. The angle is subtracted because the record counts against the
    // clock, and for the same reason an angle of 0 goes out as 3600.
    for (auto [n, v] : c.adjusts) AddAdjust(&shape, n, v);
    Oa12OutputShape(nullptr, &shape, state.get());
    const auto r = Records(state.host, c.code);
    ASSERT_EQ(r.size(), 1u) << c.kind;
    std::string hex;
    // Spells each word low byte first. The cast to unsigned keeps the shifts well defined for
    // negative words.
    for (int32_t w : c.words) {
      char b[9];
      const uint32_t u = static_cast<uint32_t>(w);
      std::snprintf(b, sizeof b, "%02x%02x%02x%02x", u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF, u >> 24);
      hex += b;
    }
    EXPECT_EQ(r[0], "size=" + std::to_string(4 * c.words.size()) + " data=" + hex) << c.kind;
    Oa12DestroyShape(&shape);
  }
  // Every other preset: the 88-byte record with its code and the adjust
  // values as read (adj and adj1 share slot 1, the later wins; unmapped
  // names are dropped).
  State state;
  Oa12Shape shape = FrameShape(130);  // noSmoking
  // Names 1 and 2 both go to adjust[0], where the later 22 replaces 11. Name 9 goes to adjust[7],
  // so the slot is the name less 2, apart from name 1. Name 0 belongs to no slot and its 99 must
  // not turn up anywhere.
  AddAdjust(&shape, 1, 11);
  AddAdjust(&shape, 2, 22);
  AddAdjust(&shape, 9, -8);
  AddAdjust(&shape, 0, 99);
  Oa12OutputShape(nullptr, &shape, state.get());
  const auto r = Records(state.host, 911);
  ASSERT_EQ(r.size(), 1u);
  HostPresetShape want{};
  want.size = 88;
  want.left = 1;
  want.top = 2;
  want.right = 1441;
  want.bottom = 722;
  // The first word of a slot is 1 when a value was given; untouched slots stay 0 in both words.
  // This keeps an adjust value of 0 apart from a missing one.
  want.adjust[0] = {1, 22};
  want.adjust[7] = {1, -8};
  std::string hex;
  const auto* b = reinterpret_cast<const unsigned char*>(&want);
  for (size_t i = 0; i < sizeof want; ++i) {
    char x[3];
    std::snprintf(x, sizeof x, "%02x", b[i]);
    hex += x;
  }
  EXPECT_EQ(r[0], "size=88 data=" + hex);
  Oa12DestroyShape(&shape);
}

// Commands of one kind that follow each other are joined into one segment: record 775 opens it
// with the kind and the number of points, and records 787 carry the points. Arcs are the
// exception, each opening its own segment.
TEST(ShapeOutput, PathSegments) {
  HeapBalance heap;
  State state;
  Oa12Shape shape = FrameShape(kOa12KindCustom);
  Oa12Path* p = AddPath(&shape);
  AddCommand(p, kOa12PathMoveTo, {{1, 1}});
  AddCommand(p, kOa12PathArcTo, {{10, 10}, {3600, 1800}});
  AddCommand(p, kOa12PathArcTo, {{20, 20}, {2700, 900}});
  AddCommand(p, kOa12PathQuadBezTo, {{5, 5}, {6, 6}});
  AddCommand(p, kOa12PathCubicBezTo, {{7, 7}, {8, 8}, {9, 9}});
  // 130 points are two more than one record holds, so the lines need a second points record while
  // still forming a single segment.
  for (int i = 0; i < 130; ++i) AddCommand(p, kOa12PathLnTo, {{i, i}});
  // Mode 5 paints no fill. With the stroke left on, one paint record with the value 1 is expected.
  p->fillMode = 5;
  p->stroke = 1;
  // p is not used after this call, since adding a second path may move the first one.
  Oa12Path* invalid = AddPath(&shape);
  AddCommand(invalid, kOa12PathMoveTo, {{1, 1}});
  invalid->valid = 0;
  Oa12OutputShape(nullptr, &shape, state.get());
  const auto begins = Records(state.host, 775);
  // Two arcs (each its own segment), the curves (quadratic as cubic: 3 + 3
  // points), 130 line points in records of 128 and 2.
  ASSERT_EQ(begins.size(), 4u);
  // Two little-endian words: the segment's kind and its point count. An arc is 11 with 2 points;
  // the curves are 9 with 6, as the quadratic curve's 2 points become 3 and the cubic one adds 3;
  // the lines are 7 with 0x82 = 130.
  EXPECT_EQ(begins[0], "size=8 data=0b00000002000000");
  EXPECT_EQ(begins[1], "size=8 data=0b00000002000000");
  EXPECT_EQ(begins[2], "size=8 data=0900000006000000");
  EXPECT_EQ(begins[3], "size=8 data=0700000082000000");
  const auto points = Records(state.host, 787);
  // One points record for each arc, one for the curves and two for the lines. A point takes 8
  // bytes, so 128 points give 1024 bytes and the remaining 2 give 16.
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[3].rfind("size=1024 ", 0), 0u);
  EXPECT_EQ(points[4].rfind("size=16 ", 0), 0u);
  EXPECT_EQ(Records(state.host, 818).size(), 1u);  // the open figure ends once
  EXPECT_EQ(Records(state.host, 778).size(), 1u);  // the invalid path sends nothing
  const auto paints = Records(state.host, 781);
  ASSERT_EQ(paints.size(), 1u);  // no fill for fill mode none
  EXPECT_EQ(paints[0], "size=4 data=01000000");
  Oa12DestroyShape(&shape);
}

// A hand-built path whose commands claim fewer points than they draw with:
// each reads only the points it carries, so nothing past the list is read.
TEST(ShapeOutput, PathCommandsReadOnlyTheirPoints) {
  HeapBalance heap;
  struct Case {
    uint16_t command;
    int points;       // points the command carries (the list holds only these)
    int segmentPoints;  // points that go out
  } cases[] = {
      {kOa12PathCubicBezTo, 1, 0}, {kOa12PathCubicBezTo, 3, 3}, {kOa12PathQuadBezTo, 1, 0},
      {kOa12PathQuadBezTo, 2, 3},  {kOa12PathArcTo, 1, 0},      {kOa12PathArcTo, 2, 2},
      {kOa12PathLnTo, 0, 0},
  };
  for (const Case& c : cases) {
    State state;
    Oa12Shape shape = FrameShape(kOa12KindCustom);
    Oa12Path* p = AddPath(&shape);
    std::vector<std::pair<int, int>> pts;
    for (int i = 0; i < c.points; ++i) pts.push_back({i + 1, i + 1});
    AddCommand(p, c.command, pts);
    // The path is sent directly, without the shape around it, so the records seen here come from
    // the path alone.
    Oa12OutputPath(&shape, p, &state->host);
    const auto points = Records(state.host, 787);
    size_t sent = 0;
    // Skips "size=" and reads up to the space after the number; divided by 8 bytes, this is the
    // number of points in the record.
    for (const std::string& r : points) sent += std::stoul(r.substr(5)) / 8;
    EXPECT_EQ(sent, static_cast<size_t>(c.segmentPoints)) << c.command << " " << c.points;
    EXPECT_EQ(Records(state.host, 779).size(), 1u);  // the path still ends
    Oa12DestroyShape(&shape);
  }
}

TEST(ShapeOutput, PathHeaderHalving) {
  State state;
  Oa12Shape shape = FrameShape(kOa12KindCustom);
  shape.twips = 1;
  // Replaces the frame made above, so x and y are 0. The twips flag set before it makes the 100000
  // and 3 below count as they are, without a division by 635.
  shape.xfrm = {};
  shape.xfrm.cx = 100000;
  shape.xfrm.cy = 3;
  Oa12Path* p = AddPath(&shape);
  // 70000 and 100000 are halved together, first to 35000 and 50000, then to 17500 and 25000. The
  // limit here is lower than for line ends, where 50000 is left alone.
  p->w = 70000;  // halved with cx: 17500 and 25000
  p->h = 0;      // takes cy: no halving
  AddCommand(p, kOa12PathMoveTo, {{0, 0}});
  Oa12OutputPath(&shape, p, &state->host);
  const auto r = Records(state.host, 778);
  ASSERT_EQ(r.size(), 1u);
  uint32_t words[16] = {};
  const std::string hex = r[0].substr(r[0].find("data=") + 5);
  ASSERT_EQ(hex.size(), 128u);
  // Each word is 8 hex digits with the low byte first, so the inner loop runs from the last byte
  // to the first to put the value together.
  for (int i = 0; i < 16; ++i) {
    uint32_t w = 0;
    for (int k = 3; k >= 0; --k) w = (w << 8) | std::stoul(hex.substr(8 * i + 2 * k, 2), nullptr, 16);
    words[i] = w;
  }
  // Words 3 and 4 keep the path space before halving, with the height 3 taken from the frame
  // because h is 0. Words 11 and 12 pack the pair for each axis, the frame's extent in the high
  // half and the path's in the low half: 25000 over 17500, then 3 over 3.
  EXPECT_EQ(words[3], 70000u);
  EXPECT_EQ(words[4], 3u);
  EXPECT_EQ(words[11], (25000u << 16) | 17500u);
  EXPECT_EQ(words[12], (3u << 16) | 3u);
  Oa12DestroyShape(&shape);
}

TEST(ShapeOutput, HyperlinksAndBrushes) {
  HeapBalance heap;
  State state;
  // An empty target sends nothing; an internal target goes as property 512.
  Oa12Hyperlink empty{};
  // The link has a mode but no target; the mode alone must not open a hyperlink object.
  empty.mode = kOa12LinkExternal;
  Oa12OutputHyperlink(&empty, state.get(), &state->host);
  EXPECT_TRUE(state.host.lines().empty());
  Oa12Hyperlink internal{};
  SetText(&internal, u"#slide3", kOa12LinkInternal);
  Oa12OutputHyperlink(&internal, state.get(), &state->host);
  EXPECT_EQ(Count(state.host, "HostSetReferenceProperty property=512"), 1u);
  EXPECT_EQ(Count(state.host, "HostBeginObject code=0x8003000C"), 1u);
  // This link belongs to no shape, so its text is released by hand; the links inside shapes go
  // with Oa12DestroyShape.
  HeapFree(GetProcessHeap(), 0, internal.block);
  // An internal click hyperlink of a shape opens no hyperlink object.
  state.host.Clear();
  // The same kind of link now goes through the shape output, which leaves out the object that the
  // direct call above opened. The search text has no call name, so neither a begin nor an end may
  // appear.
  Oa12Shape shape = FrameShape(143);
  SetText(&shape.hyperlink, u"#slide3", kOa12LinkInternal);
  shape.flags |= kOa12ShapeHyperlink;
  Oa12OutputShape(nullptr, &shape, state.get());
  EXPECT_EQ(Count(state.host, "0x8003000C"), 0u);
  Oa12DestroyShape(&shape);

  // Solid transparency, pattern without preset, a gradient without stops.
  Oa12Fill solid{};
  solid.kind = kOa12FillSolid;
  // The alpha is the fifth field. Half of 100000 gives 127.5 out of 255, rounded up to 128.
  solid.color = {kOa12ColorAlpha, 0x123456, 0, 0, 50000, 0, 0, 0, 0, 0, 0};
  Oa12Brush brush;
  Oa12SetupFillBrush(&brush, &solid, state.get(), &state->host);
  EXPECT_EQ(brush.style, static_cast<uint32_t>(kOa12BrushSolid));
  EXPECT_EQ(brush.color, 0x123456u);
  EXPECT_EQ(brush.transparency, 128u);
  Oa12Fill grad{};
  grad.kind = kOa12FillGradient;
  // The block is zeroed, so the list has no stops, and a gradient without a stop to take a colour
  // from becomes no brush at all.
  grad.block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12GradientBlock));
  Oa12SetupFillBrush(&brush, &grad, state.get(), &state->host);
  EXPECT_EQ(brush.style, static_cast<uint32_t>(kOa12BrushNone));
  Oa12DestroyFill(&grad);
  // A picture brush of a huge frame with a crop: sizes in 64 bits.
  state.host.Clear();
  // A picture brush takes its size from the state's current shape, so a frame is made and set
  // here. With the twips flag its lengths count as they are.
  Oa12Shape framed{};
  framed.twips = 1;
  framed.xfrm.cx = 2000000000;
  framed.xfrm.cy = 1000;
  Oa12Fill pic{};
  pic.kind = kOa12FillPicture;
  auto* block = static_cast<Oa12PictureBlock*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12PictureBlock)));
  pic.block = block;
  block->imageOffset = 100;
  block->imageLength = 50;
  block->flags = kOa12PicSrcRect;
  // Crops are in 100000ths of the full picture. Left and right take 25% each, so the frame's
  // 2000000000 is half of a full width of 4000000000, more than a signed 32-bit value can hold
  // (2147483647).
  block->srcRect[0] = 25000;  // left
  block->srcRect[2] = 25000;  // right
  block->srcRect[1] = 10000;  // top
  Oa12SetCurrentShape(&framed, state.get());
  Oa12SetupFillBrush(&brush, &pic, state.get(), &state->host);
  // The current shape is a local of this test, so the state must let go of it before it ends.
  Oa12SetCurrentShape(nullptr, state.get());
  EXPECT_EQ(brush.style, static_cast<uint32_t>(kOa12BrushPicture));
  // The brush gets the counter's value from before the increment: the first id is 0x10000, and the
  // counter then stands at 0x10001.
  EXPECT_EQ(brush.hostId, 0x10000u);
  EXPECT_EQ(state->objectCounter, 0x10001u);
  const auto objects = Calls(state.host, "HostPutGraphicObject");
  ASSERT_EQ(objects.size(), 1u);
  // The record's words: full height 1000 / 0.9 = 1111 at byte 20, the top
  // crop 111 at byte 36, the visible height 1000 at byte 52; the full width
  // (4e9, beyond 32 bits) saturates instead of wrapping.
  const std::string rec = objects[0].substr(objects[0].find('{') + 1);
  std::vector<std::string> words;
  // Cuts the record at spaces and at the closing brace. When neither is left, next becomes the
  // size of the string, the last piece is taken and the following step ends the loop.
  for (size_t at = 0, next; at < rec.size(); at = next + 1) {
    next = rec.find_first_of(" }", at);
    if (next == std::string::npos) next = rec.size();
    words.push_back(rec.substr(at, next - at));
  }
  // Checked before the indexing below. Words are 4 bytes each, so byte 20 is word 5, byte 36 word
  // 9, byte 52 word 13 and byte 140 word 35.
  ASSERT_GE(words.size(), 49u);
  EXPECT_EQ(words[5], "1111") << objects[0];
  EXPECT_EQ(words[9], "111") << objects[0];
  EXPECT_EQ(words[13], "1000") << objects[0];
  EXPECT_EQ(words[35], "24") << objects[0];
  EXPECT_NE(words[6], "0") << objects[0];
  Oa12DestroyFill(&pic);
}

// A solid brush and a solid pen take the colour calculation's value: a
// colour with any one modifier is calculated, one without is its value; a
// scheme colour is first replaced through the colour map (whose entry has
// modifiers of its own).
TEST(ShapeOutput, BrushAndPenColoursFollowTheColourCalculation) {
  HeapBalance heap;
  State state;
  Oa12ColorMap map{};
  // Gives each scheme colour a value of its own: 0x102030 for the first, 0x204060 for the second.
  // The multiplication comes before the mask, which keeps 24 bits of the result.
  for (uint32_t i = 0; i < kOa12SchemeCount; ++i) map.colors[i].value = 0x102030u * (i + 1) & 0xFFFFFFu;
  // This entry has a modifier of its own, so a colour that refers to it is worked out twice: first
  // the entry with its shade, then the result with the modifiers of the reference.
  map.colors[kOa12SchemeAccent2].flags = kOa12ColorShade;
  map.colors[kOa12SchemeAccent2].shade = 40000;
  Oa12SetColorMap(&map, state.get());
  struct Case {
    uint32_t flags;
    int32_t field;  // the modifier's value
  };
  const Case cases[] = {
      {0, 0},
      {kOa12ColorAlpha, 50000},
      {kOa12ColorGamma, 0},
      {kOa12ColorTint, 30000},
      {kOa12ColorShade, 60000},
      {kOa12ColorTint | kOa12ColorGamma, 30000},
      {kOa12ColorHsl | kOa12ColorHueMod, 500},
      {kOa12ColorHsl | kOa12ColorHueOff, 900},
      {kOa12ColorHsl | kOa12ColorLumMod, 750},
      {kOa12ColorHsl | kOa12ColorLumOff, 200},
      {kOa12ColorHsl | kOa12ColorSatMod, 300},
      {kOa12ColorHsl | kOa12ColorSatOff, -400},
  };
  // Three routes: a plain value, a scheme colour whose map entry has no modifier, and one whose
  // entry has. The scheme bit marks the value as an index into the map.
  const uint32_t values[] = {0x4472C4u, kOa12SchemeBit | kOa12SchemeAccent1, kOa12SchemeBit | kOa12SchemeAccent2};
  for (const Case& c : cases) {
    for (uint32_t value : values) {
      SCOPED_TRACE("flags " + std::to_string(c.flags) + " value " + std::to_string(value));
      Oa12Color colour{};
      colour.flags = c.flags;
      colour.value = value;
      // All modifier fields get the same number, whatever the flags say. A field whose flag is not
      // set must be ignored, so a reader that looked at the values alone would give a different
      // colour.
      colour.tint = colour.shade = colour.alpha = c.field;
      colour.hueMod = colour.hueOff = colour.lumMod = colour.lumOff = colour.satMod = colour.satOff = c.field;
      Oa12Color resolved = colour;
      // The expected value comes from the same colour calculation. The test thus checks that brush
      // and pen use it, and in the right order for scheme colours, but not the formula itself.
      if (value & kOa12SchemeBit) resolved.value = Oa12CalculateColor(&map.colors[value & ~kOa12SchemeBit]);
      const uint32_t want = Oa12CalculateColor(&resolved);

      Oa12Fill fill{};
      fill.kind = kOa12FillSolid;
      fill.color = colour;
      Oa12Brush brush;
      Oa12SetupFillBrush(&brush, &fill, state.get(), &state->host);
      EXPECT_EQ(brush.color, want);
      // The line takes over the fill as it is, so brush and pen start from one colour and must
      // arrive at the same value.
      Oa12Line line{};
      line.fill = fill;
      Oa12Pen pen;
      Oa12GetLinePen(&pen, &line, state.get());
      EXPECT_EQ(pen.color, want);
    }
  }
  // The map is a local declared after the state and is destroyed before it, so the state is told
  // to drop it.
  Oa12SetColorMap(nullptr, state.get());
}

// ---- Preset codes and pictures ---------------------------------------------

// Every preset name, in preset-id order, with the host code it goes out as.
TEST(ShapeOutput, EveryPresetGivesItsCodeAndAdjustSlots) {
  HeapBalance heap;
  // The order of the rows matters: row n must be the name with id n, which the loop checks. Codes
  // may repeat, since line, lineInv and straightConnector1 all go out as 773.
  struct Row {
    const char* name;
    int code;
  } rows[] = {
    {"accentBorderCallout1", 890}, {"accentBorderCallout2", 894}, {"accentBorderCallout3", 898},
    {"accentCallout1", 888}, {"accentCallout2", 892}, {"accentCallout3", 896},
    {"actionButtonBackPrevious", 928}, {"actionButtonBeginning", 930}, {"actionButtonBlank", 939},
    {"actionButtonDocument", 936}, {"actionButtonEnd", 931}, {"actionButtonForwardNext", 929},
    {"actionButtonHelp", 938}, {"actionButtonHome", 932}, {"actionButtonInformation", 933},
    {"actionButtonMovie", 935}, {"actionButtonReturn", 934}, {"actionButtonSound", 937},
    {"arc", 800}, {"bentArrow", 954}, {"bentConnector2", 942}, {"bentConnector3", 876},
    {"bentConnector4", 943}, {"bentConnector5", 944}, {"bentUpArrow", 842}, {"bevel", 866},
    {"blockArc", 946}, {"borderCallout1", 889}, {"borderCallout2", 893}, {"borderCallout3", 897},
    {"bracePair", 872}, {"bracketPair", 875}, {"callout1", 887}, {"callout2", 891},
    {"callout3", 895}, {"can", 950}, {"chartPlus", 990}, {"chartStar", 991}, {"chartX", 992},
    {"chevron", 846}, {"chord", 947}, {"circularArrow", 919}, {"cloud", 921},
    {"cloudCallout", 902}, {"corner", 830}, {"cornerTabs", 993}, {"cube", 865},
    {"curvedConnector2", 877}, {"curvedConnector3", 878}, {"curvedConnector4", 879},
    {"curvedConnector5", 880}, {"curvedDownArrow", 908}, {"curvedLeftArrow", 906},
    {"curvedRightArrow", 905}, {"curvedUpArrow", 907}, {"decagon", 827}, {"diagStripe", 831},
    {"diamond", 822}, {"dodecagon", 828}, {"donut", 910}, {"doubleWave", 941}, {"downArrow", 836},
    {"downArrowCallout", 882}, {"ellipse", 771}, {"ellipseRibbon", 903}, {"ellipseRibbon2", 904},
    {"flowChartAlternateProcess", 960}, {"flowChartCollate", 961}, {"flowChartConnector", 962},
    {"flowChartDecision", 963}, {"flowChartDelay", 964}, {"flowChartDisplay", 965},
    {"flowChartDocument", 966}, {"flowChartExtract", 967}, {"flowChartInputOutput", 968},
    {"flowChartInternalStorage", 969}, {"flowChartMagneticDisk", 970},
    {"flowChartMagneticDrum", 971}, {"flowChartMagneticTape", 972}, {"flowChartManualInput", 973},
    {"flowChartManualOperation", 974}, {"flowChartMerge", 975}, {"flowChartMultidocument", 976},
    {"flowChartOfflineStorage", 977}, {"flowChartOffpageConnector", 978},
    {"flowChartOnlineStorage", 979}, {"flowChartOr", 980}, {"flowChartPredefinedProcess", 981},
    {"flowChartPreparation", 982}, {"flowChartProcess", 983}, {"flowChartPunchedCard", 984},
    {"flowChartPunchedTape", 985}, {"flowChartSort", 986}, {"flowChartSummingJunction", 987},
    {"flowChartTerminator", 988}, {"foldedCorner", 867}, {"frame", 909}, {"funnel", 994},
    {"gear6", 995}, {"gear9", 996}, {"halfFrame", 829}, {"heart", 951}, {"heptagon", 825},
    {"hexagon", 824}, {"homePlate", 845}, {"horizontalScroll", 956}, {"irregularSeal1", 868},
    {"irregularSeal2", 869}, {"leftArrow", 834}, {"leftArrowCallout", 883}, {"leftBrace", 870},
    {"leftBracket", 873}, {"leftCircularArrow", 997}, {"leftRightArrow", 837},
    {"leftRightArrowCallout", 885}, {"leftRightCircularArrow", 998}, {"leftRightRibbon", 999},
    {"leftRightUpArrow", 840}, {"leftUpArrow", 841}, {"lightningBolt", 864}, {"line", 773},
    {"lineInv", 773}, {"mathDivide", 850}, {"mathEqual", 851}, {"mathMinus", 848},
    {"mathMultiply", 849}, {"mathNotEqual", 852}, {"mathPlus", 847}, {"moon", 945},
    {"noSmoking", 911}, {"nonIsoscelesTrapezoid", 1001}, {"notchedRightArrow", 844},
    {"octagon", 826}, {"parallelogram", 821}, {"pentagon", 823}, {"pie", 948}, {"pieWedge", 774},
    {"plaque", 949}, {"plaqueTabs", 1002}, {"plus", 832}, {"quadArrow", 839},
    {"quadArrowCallout", 886}, {"rect", 777}, {"ribbon", 958}, {"ribbon2", 959},
    {"rightArrow", 833}, {"rightArrowCallout", 881}, {"rightBrace", 871}, {"rightBracket", 874},
    {"round1Rect", 918}, {"round2DiagRect", 917}, {"round2SameRect", 916}, {"roundRect", 784},
    {"rtTriangle", 863}, {"smileyFace", 952}, {"snip1Rect", 914}, {"snip2DiagRect", 913},
    {"snip2SameRect", 912}, {"snipRoundRect", 915}, {"squareTabs", 1003}, {"star10", 858},
    {"star12", 859}, {"star16", 860}, {"star24", 861}, {"star32", 862}, {"star4", 853},
    {"star5", 854}, {"star6", 855}, {"star7", 856}, {"star8", 857}, {"straightConnector1", 773},
    {"stripedRightArrow", 843}, {"sun", 955}, {"swooshArrow", 1004}, {"teardrop", 953},
    {"trapezoid", 820}, {"triangle", 819}, {"upArrow", 835}, {"upArrowCallout", 884},
    {"upDownArrow", 838}, {"upDownArrowCallout", 1005}, {"uturnArrow", 920},
    {"verticalScroll", 957}, {"wave", 940}, {"wedgeEllipseCallout", 899},
    {"wedgeRectCallout", 900}, {"wedgeRoundRectCallout", 901},
  };
  ASSERT_EQ(sizeof rows / sizeof rows[0], 187u);
  // Ids start at 1, so the first row must give 0 + 1. A gap, a swap or an unknown name stops the
  // test at that row, as the rows after it could not be trusted to line up either.
  uint32_t previous = 0;
  for (const Row& row : rows) {
    std::u16string name;
    for (const char* c = row.name; *c; ++c) name += static_cast<char16_t>(*c);
    const uint32_t id = Oa12PresetId(name.c_str());
    ASSERT_EQ(id, previous + 1) << row.name;
    previous = id;
    State state;
    Oa12Shape shape = FrameShape(id);
    // adj1..adj8 with values that tell the slots apart.
    for (uint32_t k = 2; k <= 9; ++k) AddAdjust(&shape, k, static_cast<int32_t>(1000 * k + id));
    Oa12OutputShape(nullptr, &shape, state.get());
    const auto r = Records(state.host, row.code);
    ASSERT_EQ(r.size(), 1u) << row.name;
    // These six codes have records with a layout of their own, so here it is enough that one
    // record with the code is sent. All other presets share the 88-byte record, which is compared
    // in full.
    const bool primitive = row.code == 771 || row.code == 773 || row.code == 774 ||
                           row.code == 777 || row.code == 784 || row.code == 800;
    if (!primitive) {
      HostPresetShape want{};
      want.size = 88;
      want.left = 1;
      want.top = 2;
      want.right = 1441;
      want.bottom = 722;
      // Slot k was filled under the name index k + 2, hence the 2 in the expected value.
      for (uint32_t k = 0; k < 8; ++k) want.adjust[k] = {1, static_cast<int32_t>(1000 * (k + 2) + id)};
      std::string hex;
      const auto* b = reinterpret_cast<const unsigned char*>(&want);
      for (size_t i = 0; i < sizeof want; ++i) {
        char x[3];
        std::snprintf(x, sizeof x, "%02x", b[i]);
        hex += x;
      }
      EXPECT_EQ(r[0], "size=88 data=" + hex) << row.name;
    }
    Oa12DestroyShape(&shape);
  }
}

namespace {

// A pic shape over a picture block; the caller fills in the block.
Oa12PictureBlock* PictureShape(Oa12Shape* s) {
  *s = FrameShape(143);
  // The shape has just been overwritten, so this helper must come before anything else is put into
  // it. The block belongs to the shape afterwards and goes with Oa12DestroyShape.
  s->flags |= kOa12ShapePicture;
  s->pictureFill.kind = kOa12FillPicture;
  auto* block = static_cast<Oa12PictureBlock*>(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12PictureBlock)));
  s->pictureFill.block = block;
  return block;
}

// Overwrites the text without releasing an old one, so the string has to be empty before. The same
// holds for SetLink.
void SetString(Oa12String* s, const char16_t* text) { s->text = HeapText(text, &s->length); }

void SetLink(Oa12PictureBlock* p, const char16_t* text) { p->linkTarget = HeapText(text, &p->linkLength); }

}  // namespace

// Works like the golden traces above, but a case may also change the state, and may fill one or
// two shapes that go out one after the other through the same state.
TEST(ShapeOutput, PictureTraces) {
  HeapBalance heap;
  struct Case {
    const char* golden;
    const char* header;
    void (*make)(Oa12Shape*, Oa12State*);
  } cases[] = {
      {"tests/drawingml/shape/golden/picture_embedded.trace",
       "An embedded picture of an encrypted package with its locator, a range with its extra\n"
       "code, name and description, a transparent colour and brightness (image effects first).",
       [](Oa12Shape* s, Oa12State* st) {
         Oa12PictureBlock* p = PictureShape(s);
         p->imageOffset = 4096;
         p->imageLength = 321;
         // The transparent colour and the brightness set below count through these flags, so a
         // case that sets a value needs its flag as well.
         p->flags = kOa12PicRangeFlag | kOa12PicTransparent | kOa12PicBrightness;
         p->transparentColor.value = 0x00FFFFFF;
         p->brightness = 20;
         SetString(&s->name, u"Picture 3");
         SetString(&s->description, u"A cat");
         st->packageLocatorId = 7;
         st->encrypted = 1;
       }},
      {"tests/drawingml/shape/golden/picture_linked.trace",
       "Linked pictures: with a '#' (path and anchor), without one (path alone); the\n"
       "state's default alternative text stands in for a missing description.",
       [](Oa12Shape* s, Oa12State* st) {
         SetLink(PictureShape(s), u"file:///C:/img/a.png#part2");
         st->defaultAltStringId = 41;
         // The loop below hands over an array of two shapes, so s + 1 exists. The second picture
         // has no '#' in its link and shows the path alone.
         Oa12Shape* second = s + 1;
         SetLink(PictureShape(second), u"b.png");
       }},
      {"tests/drawingml/shape/golden/picture_rotated_cropped.trace",
       "A picture turned a quarter (box cy x cx on the frame's centre, rotation flag), flipped,\n"
       "cropped at the extremes (a source rectangle of 100000 on both sides keeps its frame\n"
       "size; negative crops enlarge), with a media link (kind 5).",
       [](Oa12Shape* s, Oa12State*) {
         Oa12PictureBlock* p = PictureShape(s);
         p->imageOffset = 10;
         p->imageLength = 20;
         p->flags = kOa12PicSrcRect;
         // The order is left, top, right, bottom. Left and right cancel out, so the full width
         // stays visible. Top and bottom are the ends of the 32-bit range: 100000 - INT32_MIN no
         // longer fits 32 bits, while the exact rest, 100000 + 2147483648 - 2147483647 = 100001,
         // does.
         p->srcRect[0] = 100000;
         p->srcRect[2] = -100000;
         p->srcRect[1] = INT32_MIN;
         p->srcRect[3] = INT32_MAX;
         s->xfrm.rot = 5400000;
         s->xfrm.flips = kOa12FlipH;
         s->flags |= kOa12ShapeMedia;
         s->media.hostRefId = 99;
       }},
  };
  for (const Case& c : cases) {
    State state;
    Oa12Shape shapes[2] = {};
    c.make(shapes, state.get());
    for (Oa12Shape& s : shapes) {
      // A case that fills one shape leaves the second zeroed, and kind 0 marks it as not there.
      // Both are destroyed below, the empty one too.
      if (s.kind) Oa12OutputShape(nullptr, &s, state.get());
    }
    EXPECT_PAIRS_CLOSED(state.host);
    EXPECT_GOLDEN(state.host.Trace(), c.golden, c.header);
    for (Oa12Shape& s : shapes) Oa12DestroyShape(&s);
  }
}

// ---- Resume protocol ------------------------------------------------------

namespace {

// Stands in for the chart writer: five chart records, each followed by the
// break call unless option bit 2 is set; an answer of 1 stops the output
// (output flag 2) and the next call goes on with the next record.
int g_chartStep = 0;
int g_chartCalls = 0;
const int kChartRecords = 5;

}  // namespace

// The symbol is weak, so a normal definition elsewhere in the program replaces it at link time
// without a clash. Progress lives in g_chartStep, not in the state, so a test must set it to 0
// before a new shape.
extern "C" __attribute__((weak)) uint16_t Oa12OutputChart(Oa12Shape* shape, Oa12State* state,
                                                          const HostFunctionTable* table) {
  (void)shape;
  ++g_chartCalls;
  while (g_chartStep < kChartRecords) {
    FUT_HOST_CALL(table, HostPutGraphicsRecord, 1024u + g_chartStep, 0, nullptr);
    // The step moves on before the break is asked for. If it did so after, a stopped output would
    // send the same record again when it resumes.
    ++g_chartStep;
    if (state->saved.options & kOa12OptionNoChartBreaks) continue;
    if (FUT_HOST_CALL(table, HostPutBreak, kOa12BreakChartElement, 0) == 1) {
      // The return value is 0 for a stop and for the end alike; the output flag is what tells the
      // caller that more is to come.
      state->saved.outputFlag = kOa12OutputStopped;
      return 0;
    }
  }
  // Reached when all records are out, so that the next shape starts again from the first one.
  g_chartStep = 0;
  return 0;
}

TEST(ShapeOutput, StoppedOutputResumesWithTheSameTrace) {
  HeapBalance heap;
  auto make = [](Oa12Shape* s) {
    *s = FrameShape(kOa12KindChart);
    // The flip, the external link and the media each add something that is opened before or closed
    // after the chart, so a stop in the middle could lose or double it.
    s->xfrm.flips = kOa12FlipH;
    SetText(&s->hyperlink, u"https://example.com/", kOa12LinkExternal);
    s->flags |= kOa12ShapeHyperlink | kOa12ShapeMedia;
    s->media.targetMode = kOa12LinkInternal;
    s->media.targetLength = 4;
    s->media.rangeStart = 10;
    s->media.rangeLength = 20;
    // A picture too: sent once, after the content, however often the
    // output stops.
    s->flags |= kOa12ShapePicture;
    s->pictureFill.kind = kOa12FillPicture;
    auto* p = static_cast<Oa12PictureBlock*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12PictureBlock)));
    p->imageOffset = 64;
    p->imageLength = 128;
    p->flags = kOa12PicGrayscale;
    s->pictureFill.block = p;
  };
  auto normalise = [](std::string t) {
    // The trace shows the host's answer, which differs between a stopped and a whole run. Both
    // texts are 16 characters long, and once replaced the place no longer matches, so the search
    // moves on.
    for (size_t at = 0; (at = t.find("code=10 b=0 -> 1", at)) != std::string::npos;) t.replace(at, 16, "code=10 b=0 -> 0");
    return t;
  };
  // The uninterrupted run.
  std::string whole;
  {
    State state;
    state->shapeMarker = 1;
    Oa12Shape shape;
    make(&shape);
    // The counters are global and may hold values from an earlier run, so they are reset before
    // each shape.
    g_chartStep = g_chartCalls = 0;
    uint32_t done = 0;
    Oa12OutputShape(&done, &shape, state.get());
    EXPECT_EQ(done, 1u);
    if (g_chartCalls == 0) {
      // GTEST_SKIP returns from the test, so the shape has to be released first.
      Oa12DestroyShape(&shape);
      GTEST_SKIP() << "the chart writer is linked in: its stand-in is not used";
    }
    // A break follows the last record too, so five records give five breaks, and a stop can also
    // fall where no record is left to send.
    EXPECT_EQ(Count(state.host, "HostPutBreak"), static_cast<size_t>(kChartRecords));
    whole = state.host.Trace();
    Oa12DestroyShape(&shape);
  }
  // Stopped at each break in turn, and at every break at once.
  for (int stopAt = 0; stopAt <= kChartRecords; ++stopAt) {
    State state;
    state->shapeMarker = 1;
    // Values 0 to 4 stop at that one break, with all other answers 0. The value 5 stops at each of
    // the five breaks.
    if (stopAt < kChartRecords) {
      state.host.script.breakAnswers.assign(kChartRecords, 0);
      state.host.script.breakAnswers[stopAt] = 1;
    } else {
      state.host.script.breakAnswers.assign(kChartRecords, 1);
    }
    Oa12Shape shape;
    make(&shape);
    g_chartStep = g_chartCalls = 0;
    uint32_t done = 0;
    int calls = 0;
    // The limit of 20 keeps a fault from looping for ever: at most 6 calls are expected, and if
    // done never comes the checks below fail.
    while (!done && calls < 20) {
      Oa12OutputShape(&done, &shape, state.get());
      ++calls;
      if (!done) {
        // Between two calls the state remembers where it stopped but not the shape, which the
        // caller has to pass again.
        EXPECT_EQ(state->saved.outputFlag, kOa12OutputStopped);
        EXPECT_EQ(Oa12GetCurrentShape(state.get()), nullptr);
      }
    }
    EXPECT_EQ(done, 1u);
    const int stops = stopAt < kChartRecords ? 1 : kChartRecords;
    // One call more than there were stops. With a stop at each break, calls 1 to 5 send one record
    // each, and call 6 finds none left and sends what follows the chart.
    EXPECT_EQ(calls, stops + 1) << stopAt;
    EXPECT_EQ(normalise(state.host.Trace()), whole) << "stopped at " << stopAt;
    // Each object is opened or closed once over all the calls together: a resumed output must not
    // begin its marker, link or picture a second time.
    EXPECT_EQ(Count(state.host, "HostEndObject code=0x8003000C"), 1u);
    EXPECT_EQ(Count(state.host, "HostBeginObject code=0x005C0010"), 1u);
    EXPECT_EQ(Count(state.host, "HostBeginObject code=0xA0090000"), 1u);
    EXPECT_EQ(Count(state.host, "HostBeginObject code=0xA0410000"), 1u);
    EXPECT_PAIRS_CLOSED(state.host);
    Oa12DestroyShape(&shape);
  }
  // Without a done flag the output is never stopped: no break calls.
  State state;
  // The host would stop at any break it is asked about. That none is recorded shows that the
  // output without a done flag does not ask at all.
  state.host.script.breakAnswers.assign(kChartRecords, 1);
  Oa12Shape shape;
  make(&shape);
  g_chartStep = 0;
  Oa12OutputShape(nullptr, &shape, state.get());
  EXPECT_EQ(Count(state.host, "HostPutBreak"), 0u);
  EXPECT_EQ(state->saved.outputFlag, 0);
  // The option that holds back the breaks must not stay set in the state, or a later output with a
  // done flag could never be stopped.
  EXPECT_EQ(state->saved.options & kOa12OptionNoChartBreaks, 0u);
  Oa12DestroyShape(&shape);
}

TEST(ShapeOutput, SaveAndRestoreTheFrame) {
  State state;
  Oa12Shape shape = FrameShape(143);
  shape.xfrm.rot = 60000;
  // The status says that kind 143 is not a chart, yet the frame has been saved all the same, as
  // the next two checks show. A caller must not take this status to mean that nothing was stored.
  EXPECT_EQ(Oa12SaveShape(&shape, 3, state.get()), kFutNotAChart);
  EXPECT_EQ(state->saved.frame.kind, 143u);
  EXPECT_EQ(state->saved.frame.xfrm.rot, 60000);
  Oa12Shape back{};
  // The same on the way back: no chart is found, but kind, flags and transform are filled in from
  // the saved frame.
  EXPECT_EQ(Oa12RestoreShape(&back, 3, state.get()), kFutNotFound);
  EXPECT_EQ(back.kind, 143u);
  EXPECT_EQ(back.flags, shape.flags);
  EXPECT_EQ(back.xfrm.cx, shape.xfrm.cx);
}
