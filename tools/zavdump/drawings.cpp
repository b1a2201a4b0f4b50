// The drawings of a document, read and sent as a filter does (drawings.h).
#include "drawings.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "heap.h"
#include "o12tagstack.h"
#include "oa12.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12table.h"
#include "oa12textread.h"
#include "textstyles.h"
#include "vml_drawings.h"
#include "walk.h"

// Text bodies are read, and sent, when the text family is there.
#pragma weak Oa12ParseTXBODY
extern "C" void Oa12OutputTextBody(Oa12Shape* shape, Oa12State* state,
                                   const HostFunctionTable* table) __attribute__((weak));

namespace {

// ---- The filter's own vocabularies ----------------------------------------

// Element ids of the driver's map. Names that DrawingML shares carry the
// DrawingML ids.
enum : uint64_t {
  kAbsoluteAnchor = 1, kAnchor, kCNvCxnSpPr, kCNvGraphicFramePr, kCNvGrpSpPr, kCNvPicPr, kCSld,
  kCxnSp, kDocPr, kDrawing, kGraphicFrame, kGrpSp, kGrpSpPr, kInline, kNvCxnSpPr,
  kNvGraphicFramePr, kNvGrpSpPr, kNvPr, kOneCellAnchor, kPh, kSld, kSldLayout, kSldMaster, kSp,
  kSpTree, kTwoCellAnchor, kWsDr, kExtent, kBodyStyle, kClrMap, kDefaultTextStyle, kOtherStyle,
  kSldId, kTitleStyle, kPositionH, kPositionV, kPosOffset, kSimplePos, kPos, kExt,
  kBlipFill = 0x10014, kCNvPr = 0x10023, kCNvSpPr = 0x10024, kNvPicPr = 0x10081,
  kNvSpPr = 0x10082, kPic = 0x1008B, kSpPr = 0x100A0, kStyle = 0x100A8, kTxBody = 0x100C3,
  kXfrm = 0x100C8
};

struct Name {
  uint64_t id;
  const char* name;
};
const Name kNames[] = {
    {kAbsoluteAnchor, "absoluteAnchor"}, {kAnchor, "anchor"}, {kBlipFill, "blipFill"},
    {kBodyStyle, "bodyStyle"}, {kClrMap, "clrMap"}, {kDefaultTextStyle, "defaultTextStyle"},
    {kOtherStyle, "otherStyle"}, {kSldId, "sldId"}, {kTitleStyle, "titleStyle"},
    {kCNvCxnSpPr, "cNvCxnSpPr"}, {kCNvGraphicFramePr, "cNvGraphicFramePr"},
    {kCNvGrpSpPr, "cNvGrpSpPr"}, {kCNvPicPr, "cNvPicPr"}, {kCNvPr, "cNvPr"},
    {kCNvSpPr, "cNvSpPr"}, {kCSld, "cSld"}, {kCxnSp, "cxnSp"}, {kDocPr, "docPr"},
    {kDrawing, "drawing"}, {kExt, "ext"}, {kExtent, "extent"}, {kGraphicFrame, "graphicFrame"}, {kGrpSp, "grpSp"},
    {kGrpSpPr, "grpSpPr"}, {kInline, "inline"}, {kNvCxnSpPr, "nvCxnSpPr"},
    {kNvGraphicFramePr, "nvGraphicFramePr"}, {kNvGrpSpPr, "nvGrpSpPr"}, {kNvPicPr, "nvPicPr"},
    {kNvPr, "nvPr"}, {kNvSpPr, "nvSpPr"}, {kOneCellAnchor, "oneCellAnchor"}, {kPh, "ph"},
    {kPic, "pic"}, {kPos, "pos"}, {kPosOffset, "posOffset"}, {kPositionH, "positionH"},
    {kPositionV, "positionV"}, {kSimplePos, "simplePos"}, {kSld, "sld"}, {kSldLayout, "sldLayout"}, {kSldMaster, "sldMaster"},
    {kSp, "sp"}, {kSpPr, "spPr"}, {kSpTree, "spTree"}, {kStyle, "style"}, {kTwoCellAnchor, "twoCellAnchor"},
    {kTxBody, "txBody"}, {kWsDr, "wsDr"}, {kXfrm, "xfrm"},
};

// The map sorted by name in byte order, built once.
const std::vector<UTXMLMAPENTRY>& FilterMap() {
  static const std::vector<UTXMLMAPENTRY> map = [] {
    std::vector<UTXMLMAPENTRY> m;
    for (const Name& n : kNames) m.push_back({n.id, n.name});
    std::sort(m.begin(), m.end(), [](const UTXMLMAPENTRY& a, const UTXMLMAPENTRY& b) {
      return std::strcmp(a.name, b.name) < 0;
    });
    return m;
  }();
  return map;
}

const UTXMLMAPENTRY kRelMap[] = {{0xFFFFFFFFu, "dummy_tag_string"}};

struct Vocabulary {
  const char* uri;
  uint32_t nsId, group;
};
const Vocabulary kVocabularies[] = {
    {"http://schemas.openxmlformats.org/presentationml/2006/main", 0x1E0000, kOa12GroupFilter},
    {"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", 0x1F0000, kOa12GroupFilter},
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", 0x200000, kOa12GroupFilter},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", 0x210000, kOa12GroupFilter2},
};

#define ZAVDUMP_REL_BASE "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
constexpr char kRelBase[] = ZAVDUMP_REL_BASE;

enum PartKind { kMaster, kLayout, kSlide, kSheetDrawing, kWordPart, kTheme, kOther };

// Relationship types are compared in UTF-16 against ASCII names: a unit
// outside ASCII never equals one, as none of its UTF-8 bytes would.
bool UnitsAre(const char16_t* units, size_t count, const char* ascii) {
  for (size_t i = 0; i < count; ++i, ++ascii) {
    if (*ascii == 0 || units[i] != static_cast<unsigned char>(*ascii)) return false;
  }
  return *ascii == 0;
}

// A type's last segment (after its last '/'; the whole type without one).
struct TypeLeaf {
  const char16_t* units;
  size_t count;
  size_t from;  // where it starts in the type
  // The length first: most names differ from the leaf there.
  template <size_t N>
  bool Is(const char (&name)[N]) const {
    return count == N - 1 && UnitsAre(units, count, name);
  }
};

TypeLeaf LeafOf(std::u16string_view t) {
  // Eight units a step from the end while they hold no '/'.
  size_t from = t.size();
  const __m128i slash = _mm_set1_epi16(u'/');
  while (from >= 8 &&
         !_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + from - 8)), slash)))
    from -= 8;
  while (from > 0 && t[from - 1] != u'/') --from;
  return {t.data() + from, t.size() - from, from};
}

// The kind of part a relationship of this type (with this leaf) names: the
// leaf after the common base.
PartKind KindOfType(std::u16string_view t, const TypeLeaf& leaf) {
  constexpr size_t kBase = sizeof kRelBase - 1;
  // No leaf name holds a '/': only a leaf right after the base can match.
  static constexpr auto kBase16 = [] {
    std::array<char16_t, kBase> a{};
    for (size_t i = 0; i < kBase; ++i) a[i] = static_cast<unsigned char>(kRelBase[i]);
    return a;
  }();
  if (leaf.from != kBase || std::memcmp(t.data(), kBase16.data(), sizeof kBase16) != 0) return kOther;
  if (leaf.Is("slideMaster")) return kMaster;
  if (leaf.Is("slideLayout")) return kLayout;
  if (leaf.Is("slide")) return kSlide;
  if (leaf.Is("drawing")) return kSheetDrawing;
  if (leaf.Is("officeDocument") || leaf.Is("header") || leaf.Is("footer") || leaf.Is("footnotes") ||
      leaf.Is("endnotes"))
    return kWordPart;
  if (leaf.Is("theme")) return kTheme;
  return kOther;
}

const char* KindName(PartKind k) {
  switch (k) {
    case kMaster: return "slide master";
    case kLayout: return "slide layout";
    case kSlide: return "slide";
    case kSheetDrawing: return "drawing";
    case kTheme: return "theme";
    default: return "part";
  }
}

// ---- One part's reading ----------------------------------------------------

// A placeholder of a slide, layout or master shape.
struct Placeholder {
  std::u16string type;  // "obj" when absent; ctrTitle reads as title
  std::u16string idx;   // empty when absent
};

bool IsPlaceholder(const Placeholder& ph) { return !ph.type.empty() || !ph.idx.empty(); }

// A placeholder's idx is an unsigned integer: written with leading zeros, a
// '+' or blanks around it, it names the placeholder its plain decimal form
// names. Text that is no such number is kept as written.
std::u16string PlaceholderIdx(const char16_t* v) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  const char16_t* b = v;
  while (blank(*b)) ++b;
  const char16_t* e = b;
  while (*e) ++e;
  while (e > b && blank(e[-1])) --e;
  if (b < e && *b == u'+') ++b;
  if (b == e) return v;
  for (const char16_t* p = b; p < e; ++p)
    if (*p < u'0' || *p > u'9') return v;
  while (e - b > 1 && *b == u'0') ++b;
  return std::u16string(b, e);
}

// A group's child coordinates mapped to the page: x' = tx + sx * x (and
// likewise for y), composed with every group around it. Groups that flip or
// turn their children add a full map: a point p of the child space lands on
// (a p.x + b p.y + ex, c p.x + d p.y + ey), and a child's own flips and
// rotation are composed with flipH, flipV and rot (60000ths of a degree,
// clockwise) of the groups around it.
struct GroupMap {
  double sx = 1, sy = 1, tx = 0, ty = 0;
  bool turned = false;
  double a = 1, b = 0, c = 0, d = 1, ex = 0, ey = 0;
  bool flipH = false, flipV = false;
  int64_t rot = 0;
};

// A master's text styles (title, body, other) and a presentation's default
// text style: 13 KB of records, made only for a part that has one.
struct PartStyles {
  Oa12ListStyle text[kTextStyleKinds]{};
  Oa12ListStyle defaults{};
};

struct PartShapes {
  Oa12List shapes{};
  // Entries from shapes.count up to here are zeroed records inside the
  // block (a block kept from a part already sent): a shape is read straight
  // into the next one.
  int32_t zeroed = 0;
  // The records a new block has room for: 32 (just under 128 KB) for a part
  // that keeps its block, so that most parts never grow it. A block that
  // goes on to the next part read (SpareShapes) serves a whole deck: it
  // starts with room for 128 (about 500 KB, of which only the records read
  // are touched), as growing it copies every record read so far.
  int32_t firstRecords = 32;
  Oa12List groups{};
  std::vector<Placeholder> placeholders;  // by shape index
  std::vector<GroupMap> groupMaps;        // by group index
  // By group index: the group whose fill the group's shapes with a group
  // fill take (itself, or the one its own group fill leads to), -1 for none.
  std::vector<int32_t> groupFills;
  // The part's text styles (null when it has none); the presentation's
  // slides, by relationship id, in order.
  std::unique_ptr<PartStyles> styles;
  std::vector<std::u16string> slideIds;
  // The colour map: the master's clrMap, or the parent's map with the
  // part's own override applied. The caller fills it before reading.
  Oa12ColorMap map{};

  PartStyles& Styles() {
    if (!styles) styles = std::make_unique<PartStyles>();
    return *styles;
  }
  // The master text style of a kind; null when the part has none (an empty
  // style gives nothing).
  const Oa12ListStyle* TextStyle(TextStyleKind kind) const { return styles ? &styles->text[kind] : nullptr; }
  // Takes the default text style out of the part (an empty one when it has none).
  Oa12ListStyle TakeDefaultStyle() {
    Oa12ListStyle taken{};
    if (styles) {
      taken = styles->defaults;
      styles->defaults = Oa12ListStyle{};
    }
    return taken;
  }
};

struct PlaceholderInfo : Placeholder {
  bool present = false;
};

int32_t Saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(std::llround(v));
}

constexpr int64_t kFullTurn = 21600000;

// A rotation rot given under the groups of map m, on the page: added to
// theirs, or taken from it under an odd count of single-axis flips; within
// one full turn.
int64_t TurnUnder(const GroupMap& m, int64_t rot) {
  const bool mirrored = m.flipH != m.flipV;
  int64_t turned = (m.rot + (mirrored ? -rot : rot)) % kFullTurn;
  if (turned < 0) turned += kFullTurn;
  return turned;
}

// A decimal length as written (blanks around it, an optional sign), held to
// 32 bits: a value beyond them stands at the nearest limit instead of
// wrapping. Reading stops at the first unit that is no digit.
int32_t SaturatedDecimal(const char16_t* v, uint32_t n) {
  uint32_t i = 0;
  while (i < n && (v[i] == u' ' || v[i] == u'\t' || v[i] == u'\n' || v[i] == u'\r')) ++i;
  bool negative = false;
  if (i < n && (v[i] == u'-' || v[i] == u'+')) negative = v[i++] == u'-';
  int64_t value = 0;
  for (; i < n && v[i] >= u'0' && v[i] <= u'9'; ++i) {
    value = value * 10 + (v[i] - u'0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Maps a transform given in child coordinates to the page. Under groups
// that flip or turn, the child's centre goes through the full map, its
// extent is scaled, and its flips and rotation are composed with the
// groups': a flip of one axis turns the other way, so a child's rotation
// under an odd count of single-axis flips counts backwards.
void MapXfrm(Oa12Xfrm* x, const GroupMap& m) {
  if (!m.turned) {
    x->x = Saturate(m.tx + m.sx * x->x);
    x->y = Saturate(m.ty + m.sy * x->y);
    x->cx = std::max(0, Saturate(m.sx * x->cx));
    x->cy = std::max(0, Saturate(m.sy * x->cy));
    return;
  }
  const double w = m.sx * x->cx, h = m.sy * x->cy;
  const double px = x->x + x->cx / 2.0, py = x->y + x->cy / 2.0;
  const double cx = m.a * px + m.b * py + m.ex, cy = m.c * px + m.d * py + m.ey;
  x->x = Saturate(cx - w / 2);
  x->y = Saturate(cy - h / 2);
  x->cx = std::max(0, Saturate(w));
  x->cy = std::max(0, Saturate(h));
  x->rot = static_cast<int32_t>(TurnUnder(m, x->rot));
  x->flips ^= (m.flipH ? uint32_t{kOa12FlipH} : 0u) | (m.flipV ? uint32_t{kOa12FlipV} : 0u);
}

// The map of a group's children: its own transform (child space scaled onto
// its frame, then flipped and turned about the frame's centre) followed by
// outer, the map of the group around it.
void ComposeGroup(GroupMap* m, const GroupMap& outer, const Oa12Xfrm& x, double lsx, double lsy) {
  m->sx = outer.sx * lsx;
  m->sy = outer.sy * lsy;
  m->tx = outer.tx + outer.sx * (x.x - x.chX * lsx);
  m->ty = outer.ty + outer.sy * (x.y - x.chY * lsy);
  const bool fh = (x.flips & kOa12FlipH) != 0, fv = (x.flips & kOa12FlipV) != 0;
  m->turned = outer.turned || fh || fv || x.rot % kFullTurn != 0;
  if (!m->turned) return;
  // The group's own map in its parent's coordinates: p -> R F (S p + t - k) + k,
  // k the frame's centre, S the scale, t the offset of the child space.
  const double kx = x.x + x.cx / 2.0, ky = x.y + x.cy / 2.0;
  const double theta = static_cast<double>(x.rot % kFullTurn) * (3.14159265358979323846 / 10800000.0);
  const double cs = std::cos(theta), sn = std::sin(theta);
  const double fx = fh ? -1 : 1, fy = fv ? -1 : 1;
  // R F S: rotation [cs -sn; sn cs] after the flips, after the scale.
  const double la = cs * fx * lsx, lb = -sn * fy * lsy, lc = sn * fx * lsx, ld = cs * fy * lsy;
  const double ux = fx * (x.x - x.chX * lsx - kx), uy = fy * (x.y - x.chY * lsy - ky);
  const double lex = cs * ux - sn * uy + kx, ley = sn * ux + cs * uy + ky;
  // The outer map in full (a plain one is its scale and translation).
  const double oa = outer.turned ? outer.a : outer.sx, ob = outer.turned ? outer.b : 0;
  const double oc = outer.turned ? outer.c : 0, od = outer.turned ? outer.d : outer.sy;
  const double oex = outer.turned ? outer.ex : outer.tx, oey = outer.turned ? outer.ey : outer.ty;
  m->a = oa * la + ob * lc;
  m->b = oa * lb + ob * ld;
  m->c = oc * la + od * lc;
  m->d = oc * lb + od * ld;
  m->ex = oa * lex + ob * ley + oex;
  m->ey = oc * lex + od * ley + oey;
  // The group's rotation and flips under the outer ones.
  m->rot = TurnUnder(outer, x.rot);
  m->flipH = outer.flipH != fh;
  m->flipV = outer.flipV != fv;
}

class PartReader {
 public:
  explicit PartReader(Oa12State* state) : state_(state) {}

  // Starts the reader on the part, registers the vocabularies.
  uint16_t Start(PKGFile* part) {
    HIOFILE stream = PKGGetHIOFILE(part);
    if (!stream) return kFutNullArgument;
    stream->Seek(stream, kIOSeekStart, 0);
    uint16_t s = FutStatusWord(UTXMLInit(&reader_, stream));
    if (s) return s;
    started_ = true;
    s = Oa12AddTagMaps(&reader_);
    if (s) return s;
    const auto& map = FilterMap();
    for (const Vocabulary& v : kVocabularies) {
      s = FutStatusWord(UTXMLAddTagMap(&reader_, v.uri, v.nsId, v.group, map.data(),
                                       static_cast<uint16_t>(map.size())));
      if (s) return s;
    }
    s = FutStatusWord(UTXMLAddTagMap(&reader_, kOa12UriRels, kOa12NsRelationships,
                                     kOa12GroupRelationships, kRelMap, 1));
    if (s) return s;
    O12TagStackReset(&state_->tagStack);
    Oa12SetPkgFile(part, state_);
    return 0;
  }

  ~PartReader() {
    if (started_) UTXMLDeInit(&reader_);
    O12TagStackReset(&state_->tagStack);
  }

  // Reads the whole part: shapes go into out. Groups are walked with a
  // stack of their own (open_), so that the nesting of the file never
  // reaches the process stack.
  uint16_t Read(PartShapes* out) {
    out_ = out;
    for (;;) {
      O12TagRecord tag;
      uint16_t s = FutStatusWord(UTXMLReadNextTag(&reader_, &tag, nullptr));
      if (s == kFutXmlEnd) return 0;
      if (s == kFutXmlText) continue;
      if (s != 0 && s != kFutXmlTag) return s;
      if (tag.flags & kO12TagEnd) {
        s = Pop(tag);
        if (s) return s;
        while (!open_.empty() && state_->tagStack.top < open_.back().top) CloseGroup();
        while (!alternates_.empty() && state_->tagStack.top < alternates_.back().top) alternates_.pop_back();
        if (anchor_.top >= 0 && state_->tagStack.top < anchor_.top) anchor_ = SheetAnchor{};
        continue;
      }
      s = Push(tag);
      if (s) return s;
      if (!open_.empty() && Filter(tag, kGrpSpPr)) {
        s = GroupProps();
      } else if (!open_.empty() && Filter(tag, kNvGrpSpPr)) {
        s = Skip();
      } else {
        s = Element(tag);
      }
      if (s) return s;
    }
  }

 private:
  static constexpr const char* kOa12UriRels =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

  // A group being read: its index in the group list and the tag-stack
  // index of its start tag.
  struct OpenGroup {
    int32_t index;
    int32_t top;
  };

  // An AlternateContent being read: the tag-stack index of its start tag,
  // and whether its first Choice is still to be read (it has no Fallback).
  struct OpenAlternate {
    int32_t top;
    bool takeChoice;
  };
  // Where a word-processing drawing lies: the size of its extent, which
  // wins over the transform of the picture or frame inside it, and, for an
  // anchored drawing, the offsets of positionH and positionV (EMU from the
  // edge each names: page, margin, column, paragraph, ...) or, with
  // simplePos set, the simple position. An offset given by alignment only
  // needs the page's layout and stays 0.
  struct DrawingPlace {
    bool haveExtent = false;
    int32_t cx = 0, cy = 0;
    int axis = -1;  // the positionH (0) or positionV (1) being read
    bool haveOffset[2] = {false, false};
    int32_t offset[2] = {0, 0};
    bool simple = false;
    int32_t simpleX = 0, simpleY = 0;

    void Apply(Oa12Xfrm* x, bool anchored) const {
      if (haveExtent) {
        x->cx = cx;
        x->cy = cy;
      }
      if (!anchored) return;
      if (simple) {
        x->x = simpleX;
        x->y = simpleY;
        return;
      }
      if (haveOffset[0]) x->x = offset[0];
      if (haveOffset[1]) x->y = offset[1];
    }
  };

  // A spreadsheet anchor being read: the tag-stack index of its start tag
  // (-1 none), its kind, and the position and size it gives (absoluteAnchor
  // pos and ext, oneCellAnchor ext), which place the shape it holds: in a
  // sheet drawing the anchor, not the shape's own transform, says where a
  // shape lies (a chart's frame is commonly written with a zero transform).
  struct SheetAnchor {
    int32_t top = -1;
    uint64_t kind = 0;
    bool havePos = false, haveExt = false;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
  };

  // AlternateContent elements nested deeper than this are not looked
  // through for a Fallback (each look reads the element once more), and
  // their Choice is passed over.
  static constexpr size_t kAlternateLookDepth = 8;

  // A push that needs no growth, and a pop whose end tag matches the top,
  // are done here as the stack's own calls do them; the rest go to those
  // calls.
  uint16_t Push(const O12TagRecord& tag) {
    O12TagStack& stack = state_->tagStack;
    const int32_t top = stack.top + 1;
    if (top >= 0 && top < stack.capacity && stack.entries) {
      stack.entries[top] = tag;
      stack.top = top;
      return 0;
    }
    return FutStatusWord(O12TagStackPush(&tag, &stack));
  }
  uint16_t Pop(const O12TagRecord& tag) {
    O12TagStack& stack = state_->tagStack;
    const int32_t top = stack.top;
    if (top >= 0 && top < stack.capacity && stack.entries && stack.entries[top].identity == tag.identity &&
        stack.entries[top].id == tag.id) {
      stack.top = top - 1;
      return 0;
    }
    return FutStatusWord(O12TagStackPop(&tag, &stack));
  }
  uint16_t Skip() { return FutStatusWord(O12SkipTag(&reader_, &state_->tagStack)); }

  static bool Filter(const O12TagRecord& tag, uint64_t id) {
    return (tag.group == kOa12GroupFilter || tag.group == kOa12GroupFilter2) && tag.id == id;
  }

  // A start tag met while walking the part outside shapes: shapes are read,
  // containers are walked into, markup compatibility takes the Fallback
  // (the first Choice of an AlternateContent that has none);
  // text styles, colour maps and the slide list are read for the caller.
  uint16_t Element(const O12TagRecord& tag) {
    if (tag.group == kOa12GroupMarkupCompat) {
      if (tag.id == kOa12McTagAlternateContent) {
        const bool take = alternates_.size() < kAlternateLookDepth && !HasFallback();
        alternates_.push_back({state_->tagStack.top, take});
        return 0;  // walked into
      }
      if (tag.id == kOa12McTagChoice) {
        if (!alternates_.empty() && alternates_.back().takeChoice &&
            alternates_.back().top == state_->tagStack.top - 1) {
          alternates_.back().takeChoice = false;
          return 0;  // walked into: there is no Fallback to read instead
        }
        return Skip();
      }
    }
    if (tag.group == kOa12GroupFilter || tag.group == kOa12GroupFilter2) {
      switch (tag.id) {
        case kSp: case kCxnSp: case kPic: case kGraphicFrame:
          return Shape(tag);
        case kInline: case kAnchor:
          if (tag.group == kOa12GroupFilter2) return Shape(tag);
          return 0;
        case kTwoCellAnchor: case kOneCellAnchor: case kAbsoluteAnchor:
          if (tag.group == kOa12GroupFilter) {
            anchor_ = SheetAnchor{};
            anchor_.top = state_->tagStack.top;
            anchor_.kind = tag.id;
          }
          return 0;  // walked into
        case kPos: case kExt:
          if (anchor_.top >= 0 && state_->tagStack.top == anchor_.top + 1) AnchorPlace(tag);
          return 0;  // attributes only
        case kGrpSp:
          return BeginGroup();
        case kTitleStyle:
          return StyleList(&out_->Styles().text[kTextTitle]);
        case kBodyStyle:
          return StyleList(&out_->Styles().text[kTextBody]);
        case kOtherStyle:
          return StyleList(&out_->Styles().text[kTextOther]);
        case kDefaultTextStyle:
          return StyleList(&out_->Styles().defaults);
        case kClrMap:
          return Oa12ParseColorMap(&reader_, &out_->map, state_);  // attributes only
        case kSldId: {
          const char16_t* v = nullptr;
          if (UTXMLGetAttribute(&reader_, kOa12GroupRelationships, "id", &v, nullptr) == 0 && v)
            out_->slideIds.push_back(v);
          return 0;
        }
        default:
          return 0;  // walked into: its children come to the caller's loop
      }
    }
    // A layout's or slide's own colour map (attributes only; its end tag
    // comes to the loop).
    if (tag.group == kOa12GroupMain && tag.id == kOa12TagOverrideClrMapping)
      return Oa12ParseColorMap(&reader_, &out_->map, state_);
    // Text bodies and other DrawingML content outside shapes are passed over.
    if (tag.group == kOa12GroupMain) return Skip();
    return 0;
  }

  // Whether the AlternateContent whose start tag the reader stands on has a
  // Fallback child. The reader is put back on the start tag afterwards; a
  // read that fails answers false and leaves the failure to the caller's
  // loop, which meets it again.
  bool HasFallback() {
    UTXMLBOOKMARK mark;
    if (UTXMLGetStateInfo(&reader_, &mark) != 0) return false;
    bool found = false;
    uint32_t depth = 0;
    for (;;) {
      O12TagRecord tag;
      const uint16_t s = FutStatusWord(UTXMLReadNextTag(&reader_, &tag, nullptr));
      if (s == kFutXmlText) continue;
      if (s != 0 && s != kFutXmlTag) break;
      if (tag.flags & kO12TagEnd) {
        if (depth == 0) break;
        --depth;
        continue;
      }
      if (depth == 0 && tag.group == kOa12GroupMarkupCompat && tag.id == kOa12McTagFallback) {
        found = true;
        break;
      }
      ++depth;
    }
    UTXMLRestoreStateInfo(&reader_, &mark);
    return found;
  }

  // A filter element holding list-style levels; read into an empty style
  // (a repeated element is passed over).
  uint16_t StyleList(Oa12ListStyle* style) {
    if (style->present) return Skip();
    Oa12DestroyStyleList(style);
    return Oa12ParseStyleList(&reader_, style, state_);
  }

  // The pos or ext of the spreadsheet anchor being read.
  // The length attribute name of tag, held to 32 bits; otherwise when absent.
  int32_t LengthAttr(const O12TagRecord& tag, const char* name, int32_t otherwise) {
    const char16_t* v = nullptr;
    uint32_t n = 0;
    return UTXMLGetAttribute(&reader_, tag.group, name, &v, &n) == 0 && v ? SaturatedDecimal(v, n) : otherwise;
  }

  void AnchorPlace(const O12TagRecord& tag) {
    const bool pos = tag.id == kPos;
    const int32_t pair[2] = {LengthAttr(tag, pos ? "x" : "cx", 0), LengthAttr(tag, pos ? "y" : "cy", 0)};
    if (pos) {
      anchor_.havePos = true;
      anchor_.x = pair[0];
      anchor_.y = pair[1];
    } else {
      anchor_.haveExt = true;
      anchor_.cx = std::max(0, pair[0]);
      anchor_.cy = std::max(0, pair[1]);
    }
  }

  // A shape held directly by a spreadsheet anchor takes the anchor's
  // position (absoluteAnchor) and size (absoluteAnchor, oneCellAnchor).
  // A twoCellAnchor gives cells only, which the sheet's column widths and
  // row heights place; the shape keeps its own transform there.
  void PlaceInAnchor(Oa12Shape* shape, int32_t shapeTop) const {
    if (anchor_.top < 0 || shapeTop != anchor_.top + 1 || !open_.empty()) return;
    if (anchor_.kind == kAbsoluteAnchor && anchor_.havePos) {
      shape->xfrm.x = anchor_.x;
      shape->xfrm.y = anchor_.y;
    }
    if ((anchor_.kind == kAbsoluteAnchor || anchor_.kind == kOneCellAnchor) && anchor_.haveExt) {
      shape->xfrm.cx = anchor_.cx;
      shape->xfrm.cy = anchor_.cy;
    }
  }

  // A group: a record in the group list whose shapes follow it in the shape
  // list; its children come to the loop of Read.
  uint16_t BeginGroup() {
    uint16_t s = Oa12AddGroup(&out_->groups);
    if (s) return s;
    const int32_t index = out_->groups.count - 1;
    Oa12Group* g = OA12_LIST_AT(&out_->groups, Oa12Group, index);
    g->parent = open_.empty() ? -1 : open_.back().index;
    g->first = out_->shapes.count;
    g->last = -1;
    out_->groupMaps.push_back(open_.empty() ? GroupMap{} : out_->groupMaps[static_cast<size_t>(open_.back().index)]);
    out_->groupFills.push_back(-1);
    open_.push_back({index, state_->tagStack.top});
    return 0;
  }

  void CloseGroup() {
    Oa12Group* g = OA12_LIST_AT(&out_->groups, Oa12Group, open_.back().index);
    g->last = out_->shapes.count - 1;
    open_.pop_back();
  }

  // The innermost group's properties; its transform maps its children's
  // coordinates (chOff, chExt) onto its own frame (off, ext) in the
  // coordinates of the group around it.
  uint16_t GroupProps() {
    const int32_t index = open_.back().index;
    Oa12Shape props{};
    const uint16_t s = Oa12ParseSPPR(&reader_, &props, state_);
    Oa12Group* g = OA12_LIST_AT(&out_->groups, Oa12Group, index);
    if (!(g->flags & kOa12GroupProps) && (props.flags & kOa12ShapeXfrm)) {
      g->xfrm = props.xfrm;
      const Oa12Xfrm& x = props.xfrm;
      const double lsx = x.chCx != 0 ? static_cast<double>(x.cx) / x.chCx : 1.0;
      const double lsy = x.chCy != 0 ? static_cast<double>(x.cy) / x.chCy : 1.0;
      GroupMap& m = out_->groupMaps[static_cast<size_t>(index)];
      const GroupMap outer = m;  // the parent's, copied at the group's start
      ComposeGroup(&m, outer, x, lsx, lsy);
    }
    // The fill that the group's shapes with a group fill take: the group's
    // own (kept in its record), or, when the group takes its group's fill
    // itself, the one the enclosing group leads to. Nested groups refer to
    // one record rather than copy it.
    if (!(g->flags & kOa12GroupProps)) {
      int32_t& from = out_->groupFills[static_cast<size_t>(index)];
      if (props.flags & kOa12ShapeFill) {
        Oa12CopyFill(&g->fill, &props.fill);
        from = index;
      } else if ((props.flags & kOa12ShapeGroupFill) && g->parent >= 0 && g->parent < index) {
        from = out_->groupFills[static_cast<size_t>(g->parent)];
      }
    }
    g->flags |= kOa12GroupProps;
    Oa12DestroyShape(&props);
    return s;
  }

  // The non-visual properties of any shape kind: cNvPr, cNvSpPr, nvPr with
  // its placeholder and video.
  uint16_t NonVisual(Oa12Shape* shape, PlaceholderInfo* ph) {
    const int32_t top = state_->tagStack.top;
    for (;;) {
      O12TagRecord tag;
      uint16_t s = FutStatusWord(UTXMLReadNextTag(&reader_, &tag, nullptr));
      if (s == kFutXmlText) continue;
      if (s != 0 && s != kFutXmlTag) return s;
      if (tag.flags & kO12TagEnd) {
        s = Pop(tag);
        if (s) return s;
        if (state_->tagStack.top < top) return 0;
        continue;
      }
      s = Push(tag);
      if (s) return s;
      if (Filter(tag, kCNvPr)) {
        s = Oa12ParseCNVPR(&reader_, shape, state_);
      } else if (Filter(tag, kCNvSpPr)) {
        s = Oa12ParseCNVSPPR(&reader_, shape, state_);  // its content comes to this loop
      } else if (Filter(tag, kNvPr)) {
        continue;  // walked into
      } else if (Filter(tag, kPh)) {
        const char16_t* v = nullptr;
        if (!ph->present) ph->type = u"obj";  // the type of a placeholder that names none
        if (UTXMLGetAttribute(&reader_, tag.group, "type", &v, nullptr) == 0 && v) ph->type = v;
        if (ph->type == u"ctrTitle") ph->type = u"title";
        if (UTXMLGetAttribute(&reader_, tag.group, "idx", &v, nullptr) == 0 && v) ph->idx = PlaceholderIdx(v);
        ph->present = true;
        continue;
      } else if (tag.group == kOa12GroupMain && tag.id == kOa12TagVideoFile) {
        s = Oa12ParseVIDEOFILE(&reader_, &shape->media, state_);
        if (!s) shape->flags |= kOa12ShapeMedia;
        continue;
      } else {
        s = Skip();
      }
      if (s) return s;
    }
  }

  // Whether the list's block has room for one more record, as the list's
  // growth measures it: appending then moves nothing.
  static bool HasRoom(const Oa12List& list) {
    if (!list.block || list.count < 0 || list.count == INT32_MAX) return false;
    const size_t room = HeapSize(GetProcessHeap(), 0, list.block);
    return room != static_cast<size_t>(-1) &&
           room / sizeof(Oa12Shape) >= static_cast<size_t>(list.count) + 1;
  }

  // Room in the list's block for one more record, the block grown here
  // when it is full: to first records at first (PartShapes::firstRecords),
  // then to twice its records. Appending through Oa12AddShape would grow a
  // block from one record a doubling at a time, copying every 4 KB record
  // at each step (a master's or layout's block is its own). False when the
  // block cannot grow: the shape is then read aside and appended as before.
  static bool MakeRoom(Oa12List& list, int32_t first) {
    if (HasRoom(list)) return true;
    constexpr int32_t kMost = 1 << 20;
    if (list.block && (list.count < 0 || list.count >= kMost)) return false;
    const size_t records = list.block ? std::max<size_t>(first, static_cast<size_t>(list.count) * 2) : first;
    void* grown = list.block ? HeapReAlloc(GetProcessHeap(), 0, list.block, records * sizeof(Oa12Shape))
                             : HeapAlloc(GetProcessHeap(), 0, records * sizeof(Oa12Shape));
    if (!grown) return false;
    if (!list.block) list.count = 0;
    list.block = grown;
    list.items = grown;
    return true;
  }

  // One shape element (sp, cxnSp, pic, graphicFrame, or a word-processing
  // inline or anchor), read into a zeroed record, placed on the page when
  // it lies in a group, and appended to the list. The record is the list's
  // next entry when the block has room for it or can be grown to have it
  // (a zeroed entry, or one zeroed here; nothing is copied), else a local
  // one that Oa12AddShape copies in.
  uint16_t Shape(const O12TagRecord& own) {
    Oa12List& list = out_->shapes;
    const bool zeroed = list.block && list.count >= 0 && list.count < out_->zeroed;
    const bool inPlace = zeroed || MakeRoom(list, out_->firstRecords);
    Oa12Shape local;
    Oa12Shape* shape = inPlace ? OA12_LIST_AT(&list, Oa12Shape, list.count) : &local;
    if (!zeroed) std::memset(static_cast<void*>(shape), 0, sizeof *shape);
    PlaceholderInfo ph;
    const int32_t top = state_->tagStack.top;
    const uint16_t s = ReadShape(own, shape, &ph);
    if (s) {
      Oa12DestroyShape(shape);  // an entry of the block is left zeroed
      if (inPlace) out_->zeroed = std::max(out_->zeroed, list.count + 1);
      return s;
    }
    PlaceInAnchor(shape, top);
    if (!open_.empty()) {
      // A shape with a group fill is filled as its group is.
      const int32_t from = out_->groupFills[static_cast<size_t>(open_.back().index)];
      const Oa12Group* g = from >= 0 && from < out_->groups.count ? OA12_LIST_AT(&out_->groups, Oa12Group, from) : nullptr;
      if ((shape->flags & kOa12ShapeGroupFill) && g && g->fill.kind != 0) {
        Oa12CopyFill(&shape->fill, &g->fill);
        shape->flags |= kOa12ShapeFill;
      }
      const GroupMap& m = out_->groupMaps[static_cast<size_t>(open_.back().index)];
      if (shape->flags & kOa12ShapeXfrm) MapXfrm(&shape->xfrm, m);
      if (shape->textBody.flags & kOa12BodyXfrm) MapXfrm(&shape->textBody.xfrm, m);
    }
    if (inPlace) {
      list.count += 1;
    } else {
      const uint16_t added = Oa12AddShape(&list, shape);
      if (added) {
        Oa12DestroyShape(shape);
        return added;
      }
    }
    // Room for as many as the block's first records, so that most parts
    // never grow it.
    if (out_->placeholders.capacity() == 0) out_->placeholders.reserve(32);
    if (ph.present) out_->placeholders.push_back(Placeholder{std::move(ph.type), std::move(ph.idx)});
    else out_->placeholders.emplace_back();
    return 0;
  }

  uint16_t ReadShape(const O12TagRecord& own, Oa12Shape* shape, PlaceholderInfo* ph) {
    const int32_t top = state_->tagStack.top;
    Oa12SetCurrentShape(shape, state_);
    uint16_t s = 0;
    int32_t frameId = 0;
    bool haveFrameId = false;
    // A word-processing drawing: its extent, and for an anchored one its
    // offsets (positionH, positionV) or its simple position.
    const bool drawing = own.group == kOa12GroupFilter2 && (own.id == kInline || own.id == kAnchor);
    DrawingPlace place;
    if (drawing && own.id == kAnchor) {
      const char16_t* v = nullptr;
      if (UTXMLGetAttribute(&reader_, own.group, "simplePos", &v, nullptr) == 0 && v)
        place.simple = (v[0] == u'1' && v[1] == 0) || std::u16string_view(v) == u"true" ||
                       std::u16string_view(v) == u"on";
    }
    for (;;) {
      O12TagRecord tag;
      s = FutStatusWord(UTXMLReadNextTag(&reader_, &tag, nullptr));
      if (s == kFutXmlText) continue;
      if (s != 0 && s != kFutXmlTag) break;
      s = 0;
      if (tag.flags & kO12TagEnd) {
        s = Pop(tag);
        if (s || state_->tagStack.top < top) break;
        continue;
      }
      s = Push(tag);
      if (s) break;
      if (tag.group == kOa12GroupFilter || tag.group == kOa12GroupFilter2) {
        switch (tag.id) {
          case kNvSpPr: case kNvCxnSpPr: case kNvPicPr: case kNvGraphicFramePr:
            s = NonVisual(shape, ph);
            break;
          case kDocPr:
            s = Oa12ParseCNVPR(&reader_, shape, state_);
            frameId = shape->id;  // the frame's id, whatever the picture inside says
            haveFrameId = true;
            break;
          case kSpPr:
            s = Oa12ParseSPPR(&reader_, shape, state_);
            break;
          case kStyle:
            s = Oa12ParseSTYLE(&reader_, shape, state_);
            break;
          case kBlipFill:
            Oa12DestroyFill(&shape->pictureFill);
            s = Oa12ParseBLIPFILL(&reader_, &shape->pictureFill, state_);
            if (!s) shape->flags |= kOa12ShapePicture;
            break;
          case kXfrm:
            s = Oa12ParseXFRM(&reader_, &shape->xfrm, state_);
            if (!s) shape->flags |= kOa12ShapeXfrm;
            break;
          case kExtent: {
            int32_t pair[2] = {shape->xfrm.cx, shape->xfrm.cy};
            const char16_t* v = nullptr;
            uint32_t n = 0;
            if (UTXMLGetAttribute(&reader_, tag.group, "cx", &v, &n) == 0 && v) pair[0] = O12wstrtol(v, n);
            if (UTXMLGetAttribute(&reader_, tag.group, "cy", &v, &n) == 0 && v) pair[1] = O12wstrtol(v, n);
            shape->xfrm.cx = pair[0] < 0 ? 0 : pair[0];
            shape->xfrm.cy = pair[1] < 0 ? 0 : pair[1];
            if (drawing && state_->tagStack.top == top + 1) {
              place.haveExtent = true;
              place.cx = shape->xfrm.cx;
              place.cy = shape->xfrm.cy;
            }
            break;  // attributes only: its end tag comes to this loop
          }
          case kPositionH: case kPositionV:
            if (drawing && state_->tagStack.top == top + 1) place.axis = tag.id == kPositionH ? 0 : 1;
            else s = Skip();
            break;  // walked into: its posOffset comes to this loop
          case kPosOffset:
            if (drawing && place.axis >= 0 && state_->tagStack.top == top + 2) {
              char16_t text[32];
              uint32_t got = 0;
              if (UTXMLReadContent(&reader_, 0, text, 32, &got) == 0 && got > 0 && got < 32) {
                place.offset[place.axis] = SaturatedDecimal(text, got);
                place.haveOffset[place.axis] = true;
              }
            } else {
              s = Skip();
            }
            break;  // its text and end tag come to this loop
          case kSimplePos:
            if (drawing && state_->tagStack.top == top + 1) {
              place.simpleX = LengthAttr(tag, "x", place.simpleX);
              place.simpleY = LengthAttr(tag, "y", place.simpleY);
            } else {
              s = Skip();
            }
            break;  // attributes only
          case kTxBody:
            if (Oa12ParseTXBODY && !(shape->flags & kOa12ShapeTextBody)) {
              s = Oa12ParseTXBODY(&reader_, &shape->textBody, 1, state_);
              if (!s) shape->flags |= kOa12ShapeTextBody;
            } else {
              s = Skip();
            }
            break;
          default:
            s = Skip();
            break;
        }
      } else if (tag.group == kOa12GroupMain && tag.id == kOa12TagGraphic) {
        s = Oa12ParseGRAPHIC(&reader_, shape, state_);
      } else {
        s = Skip();
      }
      if (s) break;
    }
    if (drawing) place.Apply(&shape->xfrm, own.id == kAnchor);
    if (haveFrameId) shape->id = frameId;
    Oa12SetCurrentShape(nullptr, state_);
    return s;
  }

  Oa12State* state_;
  UTXMLREADER reader_{};
  bool started_ = false;
  PartShapes* out_ = nullptr;
  std::vector<OpenGroup> open_;  // groups being read, innermost last
  std::vector<OpenAlternate> alternates_;  // AlternateContent elements being read, innermost last
  SheetAnchor anchor_;  // the spreadsheet anchor being read
};

// ---- Inheritance and output ------------------------------------------------

// The master placeholder a placeholder type stands on: a master holds one
// placeholder of each of title, body, date, footer, slide number and header;
// every content type (obj, subTitle, pic, chart, tbl ...) stands on its body.
std::u16string MasterTypeOf(const std::u16string& type) {
  if (type == u"title" || type == u"dt" || type == u"ftr" || type == u"sldNum" || type == u"hdr") return type;
  return u"body";
}

// The placeholders of a part by idx and by type, each the first shape that
// carries it, so that finding one costs no walk over the part. Each table is
// sorted by name, then by shape, so that the first entry of a name is the
// first shape that carries it.
class PlaceholderIndex {
 public:
  explicit PlaceholderIndex(const PartShapes* part) {
    if (!part) return;
    for (Table* t : {&byIdx_, &byType_, &byMasterType_}) t->reserve(part->placeholders.size());
    for (size_t i = 0; i < part->placeholders.size(); ++i) {
      const Placeholder& ph = part->placeholders[i];
      if (!ph.idx.empty()) byIdx_.push_back({ph.idx, static_cast<int>(i)});
      if (!ph.type.empty()) {
        byType_.push_back({ph.type, static_cast<int>(i)});
        byMasterType_.push_back({MasterTypeOf(ph.type), static_cast<int>(i)});
      }
    }
    for (Table* t : {&byIdx_, &byType_, &byMasterType_}) std::sort(t->begin(), t->end());
  }

  // The shape of a layout that a slide's placeholder names: by idx, else by
  // type; -1 none.
  int Find(const Placeholder& ph) const {
    if (!IsPlaceholder(ph)) return -1;
    if (!ph.idx.empty()) {
      const int i = Lookup(byIdx_, ph.idx);
      if (i >= 0) return i;
    }
    return Lookup(byType_, ph.type);
  }

  // The shape of a master that a layout's (or an unmatched slide's)
  // placeholder stands on: by type, a content type standing on the body.
  // An idx never names a master's placeholder: layouts and masters number
  // theirs each on their own (a layout's body idx 2 is no master's date 2).
  int FindOnMaster(const Placeholder& ph) const {
    if (!IsPlaceholder(ph)) return -1;
    const int i = Lookup(byType_, ph.type);
    return i >= 0 ? i : Lookup(byMasterType_, MasterTypeOf(ph.type));
  }

 private:
  struct Entry {
    std::u16string name;
    int shape;
    bool operator<(const Entry& o) const { return name != o.name ? name < o.name : shape < o.shape; }
  };
  using Table = std::vector<Entry>;

  static int Lookup(const Table& t, const std::u16string& name) {
    auto it = std::lower_bound(t.begin(), t.end(), name,
                               [](const Entry& e, const std::u16string& n) { return e.name < n; });
    return it != t.end() && it->name == name ? it->shape : -1;
  }

  Table byIdx_, byType_, byMasterType_;
};

const Oa12Shape* ShapeAt(const PartShapes& part, int i) {
  return OA12_LIST_AT(&part.shapes, const Oa12Shape, i);
}

// Completes the shapes of a slide, layout or master, one at a time: a
// placeholder from the placeholder it stands on (parent: the slide's layout,
// the layout's master), then the text of every shape from its list-style
// chain (textstyles.h). master is the part's master (the part itself for a
// master); either may be NULL. A shape is completed from its own record and
// those of the parts it stands on, never from the other shapes of its part,
// so each can be completed just before it is sent.
class Inheritance {
 public:
  // indexOf answers the placeholder index of a kept part (parent, or
  // master when it is not part itself).
  template <typename IndexOf>
  Inheritance(const PartShapes* parent, const PartShapes* master, const Oa12ListStyle* defaultStyle,
              const IndexOf& indexOf)
      : parent_(parent),
        master_(master),
        defaultStyle_(defaultStyle),
        parentIndex_(parent ? &indexOf(parent) : nullptr),
        parentIsMaster_(parent && parent == master),
        masterIndex_(parent && master && parent != master ? &indexOf(master) : nullptr) {}

  void Complete(PartShapes* part, int32_t i) const {
    Oa12Shape* shape = OA12_LIST_AT(&part->shapes, Oa12Shape, i);
    const Placeholder& ph = part->placeholders[static_cast<size_t>(i)];
    const Oa12ListStyle* chain[kTextStyleChainMax] = {&shape->textBody.listStyle};
    int links = 1;
    TextStyleKind kind = kTextOther;
    if (IsPlaceholder(ph)) {
      kind = StyleKindOf(ph.type);
      const int p = !parentIndex_ ? -1 : parentIsMaster_ ? parentIndex_->FindOnMaster(ph) : parentIndex_->Find(ph);
      if (p >= 0) {
        Oa12InheritShapeProps(shape, ShapeAt(*parent_, p));
        chain[links++] = &ShapeAt(*parent_, p)->textBody.listStyle;
      }
      // A slide's placeholder also stands on the master's, through its
      // layout's placeholder when it has one; one that its layout lacks is
      // completed from the master's, as the layout's own would have been.
      if (masterIndex_) {
        const int m = masterIndex_->FindOnMaster(p >= 0 ? parent_->placeholders[static_cast<size_t>(p)] : ph);
        if (m >= 0) {
          if (p < 0) Oa12InheritShapeProps(shape, ShapeAt(*master_, m));
          chain[links++] = &ShapeAt(*master_, m)->textBody.listStyle;
        }
      }
    }
    if (master_) chain[links++] = master_->TextStyle(kind);
    chain[links++] = defaultStyle_;
    if (shape->flags & kOa12ShapeTextBody) ApplyListStyles(&shape->textBody, chain, links);
  }

 private:
  const PartShapes* parent_;
  const PartShapes* master_;
  const Oa12ListStyle* defaultStyle_;
  const PlaceholderIndex* parentIndex_;
  bool parentIsMaster_;  // a layout's placeholders stand on its master's
  const PlaceholderIndex* masterIndex_;
};

}  // namespace

namespace {

// A graphic frame's legacy content in words: the VML shape it draws (mode
// 2), or that it has none.
void NoteLegacy(const Oa12Shape* shape, zavhost::RecordingHost& host) {
  if (shape->kind != kOa12KindLegacy) return;
  char line[160];
  if (const auto* ref = static_cast<const Oa12LegacyDrawingRef*>(shape->graphicData)) {
    std::snprintf(line, sizeof line, "zavdump: graphic frame %d: VML shape %u (mode 2)",
                  static_cast<int>(shape->id), ref->shapeIndex);
  } else {
    std::snprintf(line, sizeof line,
                  "zavdump: graphic frame %d: OLE object or VML drawing without a VML shape",
                  static_cast<int>(shape->id));
  }
  host.Record(line);
}

void OutputShape(Oa12Shape* shape, Oa12State* state, zavhost::RecordingHost& host) {
  NoteLegacy(shape, host);
  uint32_t done = 0;
  // A stopped output is continued with the same shape; the bound keeps a
  // host that stops every time from holding the dump.
  for (int tries = 0; tries < 100000 && !done; ++tries) Oa12OutputShape(&done, shape, state);
}

void Destroy(PartShapes* part) {
  Oa12DestroyShapeList(&part->shapes);
  Oa12DestroyGroupList(&part->groups);
  if (part->styles) {
    for (Oa12ListStyle& style : part->styles->text) Oa12DestroyStyleList(&style);
    Oa12DestroyStyleList(&part->styles->defaults);
  }
}

// The shape block of a part already sent, its records destroyed and zeroed,
// kept for the next part read: a deck's slides then read into one block
// instead of growing a block of 4 KB records each.
struct SpareShapes {
  Oa12List shapes{};
  int32_t zeroed = 0;
  std::vector<Placeholder> placeholders;  // empty, its room kept
};

// Destroys the part, whose shapes are destroyed already (each just after
// it was sent), its shape block and placeholder room going to spare.
void DestroyKeepingBlock(PartShapes* part, SpareShapes* spare) {
  Oa12List& list = part->shapes;
  if (list.block && list.count >= 0) {
    Oa12DestroyShapeList(&spare->shapes);
    spare->shapes = list;
    spare->shapes.count = 0;
    spare->zeroed = std::max(part->zeroed, list.count);
    list = Oa12List{};
    part->zeroed = 0;
  }
  part->placeholders.clear();
  spare->placeholders.swap(part->placeholders);
  Destroy(part);
}

// Hands the spare block and room to a part about to be read.
void TakeSpare(PartShapes* part, SpareShapes* spare) {
  if (!part->shapes.block && spare->shapes.block) {
    part->shapes = spare->shapes;
    part->zeroed = spare->zeroed;
    spare->shapes = Oa12List{};
    spare->zeroed = 0;
  }
  if (part->placeholders.empty()) part->placeholders.swap(spare->placeholders);
}

// The part a slide's layout, a layout's master or a master's theme is, as
// the walk met it among the part's own relationships: the first of its type
// in the table, which is the one RelatedOf opens.
struct WalkedRelated {
  bool seen = false;   // a relationship of the type was met
  bool known = false;  // its visit tells what RelatedOf answers, which is
  int32_t entry = -1;  // the name of this entry of the parts read ("" for -1)
};

struct PartEntry {
  std::string name;
  PartKind kind;
  WalkedRelated related;
};

// The kind of related part a part is read with: a slide's layout, a
// layout's master, a master's theme (kOther for the rest).
PartKind RelatedKindOf(PartKind kind) {
  return kind == kSlide ? kLayout : kind == kLayout ? kMaster : kind == kMaster ? kTheme : kOther;
}

// Notes what a relationship of a part's own table tells of its related part,
// when it is the first of that part's type. RelatedOf answers "" for an
// external or empty target; for one that the walk opened by its Id (the same
// entry that RelatedOf opens) it answers the member path the walk was given,
// or "" when the open or the path failed. The answer is left to RelatedOf for
// an entry opened through the package instead, and for a part that is not
// among the parts read (entryOf: their indexes by the walk's order;
// partsRead: how many there are before this visit).
void NoteRelated(PartEntry* source, const WalkEntry& w, const PKGFile* part, const std::vector<int32_t>& entryOf,
                 size_t partsRead) {
  WalkedRelated& r = source->related;
  const PartKind k = RelatedKindOf(source->kind);
  if (r.seen || KindOfType(w.type, LeafOf(w.type)) != k) return;
  r.seen = true;
  if (w.external || w.target.empty() || (w.byId && (!part || !w.named))) {
    r.known = true;
    return;
  }
  // A layout or master reached here first is the next part read (a theme is
  // read apart from them).
  const int32_t at = !w.byId                                     ? -1
                     : w.firstVisit                              ? (k == kTheme ? -1 : static_cast<int32_t>(partsRead))
                     : w.partOrder < entryOf.size() ? entryOf[w.partOrder]
                                                                 : -1;
  if (at < 0) return;
  r.known = true;
  r.entry = at;
}

// The member path of a part's stream, or "".
std::string MemberPath(PKGFile* part) {
  HIOFILE stream = PKGGetHIOFILE(part);
  char path[kIOMaxPath] = {0};
  if (!stream || (stream->GetInfo(stream, kIOInfoMemberPath, path) & 0xFFFF) != 0) return "";
  path[kIOMaxPath - 1] = 0;
  return path;
}

// Opens a part by its member path: 0, or the status of the open (part is
// then null).
uint16_t OpenPart(PKGFile* package, const std::string& name, PKGFile** part) {
  std::u16string target;
  target.reserve(name.size() + 1);
  target += u'/';
  WalkUtf16Append(name, &target);
  const uint16_t s = FutStatusWord(PKGOpenFileByTarget(part, target.c_str(), package));
  if (s) *part = nullptr;
  return s;
}

PKGFile* OpenPart(PKGFile* package, const std::string& name) {
  PKGFile* part = nullptr;
  OpenPart(package, name, &part);
  return part;
}

// The member path of the first relationship of the given kind from an open
// part, or "".
std::string RelatedOf(PKGFile* part, PartKind kind) {
  std::string found;
  const char* type = kind == kLayout ? ZAVDUMP_REL_BASE "slideLayout"
                     : kind == kTheme ? ZAVDUMP_REL_BASE "theme"
                                      : ZAVDUMP_REL_BASE "slideMaster";
  PKGFile* related = nullptr;
  uint32_t index = 0;
  if ((PKGOpenFileByType(&related, &index, type, part) & 0xFFFF) == 0 && related) {
    found = MemberPath(related);
    PKGCloseFile(related);
  }
  return found;
}

// As RelatedOf, for a part given by its member path.
std::string RelatedPart(PKGFile* package, const std::string& name, PartKind kind) {
  if (name.empty()) return "";
  PKGFile* part = OpenPart(package, name);
  if (!part) return "";
  std::string found = RelatedOf(part, kind);
  PKGCloseFile(part);
  return found;
}

// Reads an open part into out.
uint16_t ReadPart(PKGFile* part, Oa12State* state, PartShapes* out) {
  uint16_t s = 0;
  {
    PartReader reader(state);
    s = reader.Start(part);
    if (!s) s = reader.Read(out);
  }
  Oa12SetPkgFile(nullptr, state);
  return s;
}

// Opens a part by its member path and reads it into out.
uint16_t ReadPart(PKGFile* package, const std::string& name, Oa12State* state, PartShapes* out) {
  PKGFile* part = nullptr;
  uint16_t s = OpenPart(package, name, &part);
  if (s) return s;
  s = ReadPart(part, state, out);
  PKGCloseFile(part);
  return s;
}

// Reads a theme part once (by name) and answers its index, -1 when it
// cannot be read. The theme read last stays current. A theme that stops
// early keeps what was read before it and is named in the trace.
int32_t ReadTheme(PKGFile* package, const std::string& name, Oa12State* state,
                  zavhost::RecordingHost& host) {
  if (name.empty()) return -1;
  const std::u16string key = WalkUtf16(name);
  const int32_t known = Oa12FindTheme(key.c_str(), state);
  if (known >= 0) return known;
  PKGFile* part = OpenPart(package, name);
  if (!part) return -1;
  int32_t index = -1;
  HIOFILE stream = PKGGetHIOFILE(part);
  UTXMLREADER reader{};
  if (stream && (stream->Seek(stream, kIOSeekStart, 0), UTXMLInit(&reader, stream) == 0)) {
    if (Oa12AddTagMaps(&reader) == 0) {
      O12TagStackReset(&state->tagStack);
      const uint16_t s = Oa12ParseTheme(&reader, key.c_str(), state);
      O12TagStackReset(&state->tagStack);
      index = Oa12FindTheme(key.c_str(), state);
      if (s) {
        char line[160];
        std::snprintf(line, sizeof line, "zavdump: theme %s: status 0x%X", name.c_str(), s);
        host.Record(line);
      }
    }
    UTXMLDeInit(&reader);
  }
  PKGCloseFile(part);
  return index;
}

// The colour map of the current theme taken as it stands (each scheme
// colour its own), the base of a part without a parent map.
void IdentityMap(Oa12ColorMap* map, Oa12State* state) {
  *map = Oa12ColorMap{};
  for (uint32_t i = 0; i < kOa12SchemeCount; ++i) Oa12GetThemeColor(i, &map->colors[i].value, state);
}

// What the presentation part gives the drawings: its slides' numbers and
// its default text style, read once per theme (its theme fonts resolve
// through the theme current while it is read).
class Presentation {
 public:
  Presentation(PKGFile* package, Oa12State* state) : package_(package), state_(state) {}
  ~Presentation() {
    for (auto& d : defaults_) Oa12DestroyStyleList(&d.second);
  }

  // Reads the presentation part: the slide list, in order.
  void Read(const std::string& name) {
    name_ = name;
    PartShapes shapes;
    // Opened once for its reading and for its slides' relationships.
    PKGFile* part = OpenPart(package_, name);
    if (part && ReadPart(part, state_, &shapes) == 0) {
      shapeless_ = shapes.shapes.count == 0 && shapes.groups.count == 0;
      uint32_t number = 0;
      for (const std::u16string& id : shapes.slideIds) {
        ++number;
        PKGFile* slide = nullptr;
        if ((PKGOpenFileByRelId(&slide, id.c_str(), part) & 0xFFFF) == 0 && slide) {
          numbers_.emplace(MemberPath(slide), number);
          PKGCloseFile(slide);
        }
      }
      defaults_[Oa12GetCurrentTheme(state_)] = shapes.TakeDefaultStyle();
    }
    if (part) PKGCloseFile(part);
    Destroy(&shapes);
  }

  // Whether the part read whole, holding no shapes or groups: reading it
  // again among the drawing parts would send nothing.
  bool Shapeless(const std::string& name) const { return shapeless_ && name == name_; }

  // The slide's number (1 for the first of the slide list), 0 when the
  // list does not name it.
  uint32_t SlideNumber(const std::string& slide) const {
    auto it = numbers_.find(slide);
    return it == numbers_.end() ? 0 : it->second;
  }

  // The default text style with the current theme's fonts, or NULL.
  const Oa12ListStyle* DefaultStyle() {
    if (name_.empty()) return nullptr;
    const int32_t theme = Oa12GetCurrentTheme(state_);
    auto it = defaults_.find(theme);
    if (it != defaults_.end()) return &it->second;
    PartShapes shapes;
    const bool ok = ReadPart(package_, name_, state_, &shapes) == 0;
    Oa12ListStyle& slot = defaults_[theme];
    if (ok) slot = shapes.TakeDefaultStyle();
    Destroy(&shapes);
    return &slot;
  }

 private:
  PKGFile* package_;
  Oa12State* state_;
  std::string name_;
  bool shapeless_ = false;
  std::map<std::string, uint32_t> numbers_;
  std::map<int32_t, Oa12ListStyle> defaults_;
};

// A part the walk could not open: a refused member is lost content (exit
// 1); an absent one, common in real files, is a note.
struct Unread {
  std::string line;
  bool refused;
};

}  // namespace

// Reads the presentation's table-style part, if it names one. Built-in
// styles that its default names are built from the current theme, so the
// theme is read first.
void ReadTableStyles(PKGFile* package, const std::string& presentation, Oa12State* state,
                     zavhost::RecordingHost& host) {
  if (presentation.empty()) return;
  PKGFile* deck = OpenPart(package, presentation);
  if (!deck) return;
  PKGFile* part = nullptr;
  uint32_t index = 0;
  if ((PKGOpenFileByType(&part, &index, ZAVDUMP_REL_BASE "tableStyles", deck) & 0xFFFF) == 0 && part) {
    HIOFILE stream = PKGGetHIOFILE(part);
    UTXMLREADER reader{};
    if (stream && (stream->Seek(stream, kIOSeekStart, 0), UTXMLInit(&reader, stream) == 0)) {
      if (Oa12AddTagMaps(&reader) == 0) {
        O12TagStackReset(&state->tagStack);
        const uint16_t s = Oa12ParseTableStyles(&reader, state);
        O12TagStackReset(&state->tagStack);
        if (s) {
          char line[160];
          std::snprintf(line, sizeof line, "zavdump: table styles %s: status 0x%X",
                        MemberPath(part).c_str(), s);
          host.Record(line);
        }
      }
      UTXMLDeInit(&reader);
    }
    PKGCloseFile(part);
  }
  PKGCloseFile(deck);
}

int DumpDrawings(PKGFile* package, zavhost::RecordingHost& host) {
  return DumpDrawings(package, host, false);
}

int DumpDrawings(PKGFile* package, zavhost::RecordingHost& host, bool encrypted) {
  // The parts to read, each once, in the order the walk first reaches them.
  std::vector<PartEntry> parts;
  std::vector<Unread> unread;
  std::map<std::string, bool> reported;
  std::string theme, presentation;
  // VML parts by their source part, in the order the walk reaches them;
  // whether the document is a workbook.
  std::vector<std::pair<std::string, std::string>> vmlParts;
  bool workbook = false;
  // By the order the walk reached them: the index of each part in parts,
  // -1 for a part that is not read.
  std::vector<int32_t> entryOf;
  entryOf.reserve(64);
  // The part whose relationships the walk visits (its index in parts), when
  // it has a related part to note, else -1; the walk visits each source's
  // relationships together.
  uint32_t sourceOrder = kWalkPackage;
  int32_t source = -1;
  // The walk's sizes and byte ranges are not read here, so it leaves them out.
  WalkPackage(package, [&](const WalkEntry& w, PKGFile* part) {
    if (w.firstVisit) entryOf.push_back(-1);
    if (w.sourceOrder != sourceOrder) {
      sourceOrder = w.sourceOrder;
      const int32_t at = sourceOrder < entryOf.size() ? entryOf[sourceOrder] : -1;
      source = at >= 0 && RelatedKindOf(parts[static_cast<size_t>(at)].kind) != kOther ? at : -1;
    }
    if (source >= 0) NoteRelated(&parts[static_cast<size_t>(source)], w, part, entryOf, parts.size());
    if (w.external) return 0;
    const TypeLeaf leaf = LeafOf(w.type);
    if (leaf.Is("worksheet") || leaf.Is("chartsheet") || leaf.Is("dialogsheet")) workbook = true;
    if (part && leaf.Is("vmlDrawing")) {
      const std::pair<std::string, std::string> p(w.source, w.part);
      if (std::find(vmlParts.begin(), vmlParts.end(), p) == vmlParts.end()) vmlParts.push_back(p);
    }
    const PartKind k = KindOfType(w.type, leaf);
    if (k == kOther) return 0;
    if (!part) {
      const std::string target = WalkUtf8(w.target);
      const std::string key = w.source + "\n" + target;
      if (reported.count(key)) return 0;
      reported[key] = true;
      char line[1024];
      const bool refused = w.status != kFutPkgAbsent;
      std::snprintf(line, sizeof line, "zavdump: %s %s (from %s): %s (status 0x%X)", KindName(k),
                    target.c_str(), w.source.empty() ? "the package" : w.source.c_str(),
                    refused ? "refused, not read" : "absent", w.status);
      unread.push_back({line, refused});
      return 0;
    }
    if (!w.firstVisit) return 0;
    if (k == kTheme) {
      if (theme.empty()) theme = w.part;
    } else {
      if (k == kWordPart && w.source.empty() && presentation.empty()) presentation = w.part;
      parts.push_back({w.part, k, {}});
      entryOf.back() = static_cast<int32_t>(parts.size() - 1);
    }
    return 0;
  }, false);
  int rc = 0;
  for (const Unread& u : unread) {
    host.Record(u.line);
    if (u.refused) {
      std::fprintf(stderr, "%s\n", u.line.c_str());
      rc = 1;
    }
  }
  if (parts.empty() && vmlParts.empty()) return rc;
  bool presentationParts = false;
  for (const PartEntry& e : parts) presentationParts |= e.kind == kMaster || e.kind == kSlide || e.kind == kLayout;
  if (!presentationParts) presentation.clear();

  Oa12State* state = new Oa12State();
  std::memset(static_cast<void*>(state), 0, sizeof *state);
  Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
  state->shapeMarker = 1;  // every shape is framed by its markers
  const int32_t firstTheme = ReadTheme(package, theme, state, host);
  ReadTableStyles(package, presentation, state, host);
  // Pictures and graphic frames go out with their content; a frame whose
  // family is not built is named where it lies.
  if (!Oa12OutputTextBody) host.Record("zavdump: drawings: text output is skipped");
  // Embedded data is referred to by its range in the package stream: the
  // stream's locator, and whether the range lies in a decrypted package.
  uint32_t locator = 0;
  FUT_HOST_CALL(host.table(), HostRegisterString, u"package", kOa12Charset, 7, &locator);
  Oa12SetPackageLocatorId(locator, state);
  Oa12SetEncrypted(encrypted ? 1 : 0, state);
  // One VML state for the document. A presentation's graphic frames draw
  // the VML shapes of their OLE objects and legacy drawings themselves.
  const uint16_t vmlKind = presentationParts ? 2 : workbook ? 1 : 0;
  VmlDrawings vml(package, host, vmlKind, encrypted, locator);
  if (vmlKind == 2) Oa12SetCallback(VmlDrawings::ElementCallback, nullptr, state);
  // The VML part of a source part, or null.
  auto vmlOf = [&](const std::string& source) -> const std::string* {
    for (const auto& p : vmlParts) {
      if (p.first == source) return &p.second;
    }
    return nullptr;
  };

  {
    Presentation deck(package, state);
    if (!presentation.empty()) deck.Read(presentation);
    std::map<std::string, PartShapes> kept;     // masters and layouts, for their placeholders
    std::map<std::string, int32_t> themes;      // each master's theme
    // A layout's master and a master's theme, found once: every slide of a
    // layout asks for the layout's master. By kind (master, theme), then by
    // the name of the part they are related to.
    std::map<std::string, std::string, std::less<>> relatedParts[2];
    SpareShapes spare;  // the block of the last part sent and not kept
    // The placeholder index of each kept part, made when a part first
    // inherits from it.
    std::map<const PartShapes*, PlaceholderIndex> indexes;
    auto indexOf = [&](const PartShapes* p) -> const PlaceholderIndex& {
      auto it = indexes.find(p);
      if (it == indexes.end()) it = indexes.emplace(p, PlaceholderIndex(p)).first;
      return it->second;
    };
    const std::string none;
    // What RelatedOf would answer for a part open, as the walk met it among
    // the part's relationships; null when the walk cannot tell.
    auto walkedName = [&](const WalkedRelated& walked) -> const std::string* {
      if (!walked.known) return nullptr;
      return walked.entry >= 0 ? &parts[static_cast<size_t>(walked.entry)].name : &none;
    };
    // open: the part itself when it is open, else null; walked: what the
    // walk met of the related part among the part's relationships (used
    // with the part open, where RelatedOf would be asked), or null.
    auto related = [&](const std::string& name, PartKind kind, PKGFile* open,
                       const WalkedRelated* walked) -> const std::string& {
      auto& found = relatedParts[kind == kTheme ? 1 : 0];
      auto it = found.find(name);
      if (it == found.end()) {
        const std::string* fromWalk = open && walked ? walkedName(*walked) : nullptr;
        it = found.emplace(name, fromWalk ? *fromWalk
                                 : open   ? RelatedOf(open, kind)
                                          : RelatedPart(package, name, kind)).first;
      }
      return it->second;
    };
    // The layouts that a later part looks up among the kept parts: a slide's
    // layout, and a layout named as a layout's master, as the walk met them.
    // A slide's master is its layout's master, which the layout's own walk
    // tells. A layout that none names is sent and destroyed as a slide is,
    // and its block goes on to the next part read. Every layout is kept when
    // the walk cannot tell one of those names.
    std::vector<bool> named(parts.size(), false);
    bool keepLayouts = false;
    for (const PartEntry& p : parts) {
      if (p.kind != kSlide && p.kind != kLayout) continue;
      const int32_t at = p.related.entry;
      if (!p.related.known || at >= static_cast<int32_t>(parts.size()) ||
          (p.kind == kSlide && at >= 0 && parts[static_cast<size_t>(at)].kind != kLayout)) {
        keepLayouts = true;
        break;
      }
      if (at >= 0) named[static_cast<size_t>(at)] = true;
    }
    // Masters first, then layouts, then everything else, so that a slide's
    // placeholders find their parents read.
    for (int pass = 0; pass < 3; ++pass) {
      for (size_t at = 0; at < parts.size(); ++at) {
        const PartEntry& e = parts[at];
        const int want = e.kind == kMaster ? 0 : e.kind == kLayout ? 1 : 2;
        if (want != pass) continue;
        const bool deckPart = e.kind == kMaster || e.kind == kLayout || e.kind == kSlide;
        // The part, opened once for its related parts and its reading (the
        // presentation part, read already, is not read again when it holds
        // no shapes).
        const bool read = !deck.Shapeless(e.name);
        PKGFile* part = nullptr;
        const uint16_t opened = read ? OpenPart(package, e.name, &part) : 0;
        // The part's layout and master, and the master's theme. Each slide
        // is read once, so its layout is looked up without keeping it.
        std::string layoutFound;
        const std::string* layout = &none;
        if (e.kind == kSlide && part) {
          layout = walkedName(e.related);
          if (!layout) {
            layoutFound = RelatedOf(part, kLayout);
            layout = &layoutFound;
          }
        }
        const std::string& master = e.kind == kMaster   ? e.name
                                    : e.kind == kLayout ? related(e.name, kMaster, part, &e.related)
                                    : e.kind == kSlide  ? related(*layout, kMaster, nullptr, nullptr)
                                                        : none;
        int32_t themeIndex = firstTheme;
        if (e.kind == kMaster) {
          const int32_t own = ReadTheme(package, related(e.name, kTheme, part, &e.related), state, host);
          themes[e.name] = own >= 0 ? own : firstTheme;
        }
        if (auto t = themes.find(master); t != themes.end()) themeIndex = t->second;
        if (themeIndex >= 0) Oa12SetCurrentTheme(themeIndex, state);
        auto keptAt = [&](const std::string& n) -> PartShapes* {
          auto it = kept.find(n);
          return it == kept.end() ? nullptr : &it->second;
        };
        PartShapes* layoutShapes = keptAt(*layout);
        PartShapes* masterShapes = keptAt(master);

        PartShapes shapes;
        // The colour map the part starts from: its parent's (a slide's
        // layout, a layout's master), else the theme's own colours; the
        // part's clrMap or override is read over it.
        if (layoutShapes) shapes.map = layoutShapes->map;
        else if (masterShapes && e.kind != kMaster) shapes.map = masterShapes->map;
        else IdentityMap(&shapes.map, state);
        // A deck part's graphic frames find their VML shapes in its VML part.
        const std::string* legacy = deckPart ? vmlOf(e.name) : nullptr;
        const uint16_t legacyIndex = !legacy || legacy->empty() ? kOa12NoVmlCache : vml.Cache(*legacy);
        if (legacyIndex != kOa12NoVmlCache) Oa12SetVmlInfo(vml.handle(), legacyIndex, state);
        const bool keep = e.kind == kMaster || (e.kind == kLayout && (keepLayouts || named[at]));
        if (!keep) {
          shapes.firstRecords = 128;
          TakeSpare(&shapes, &spare);
        }
        const uint16_t s = !read ? 0 : opened ? opened : ReadPart(part, state, &shapes);
        if (part) PKGCloseFile(part);
        char line[512];
        if (s) {
          std::snprintf(line, sizeof line, "zavdump: %s %s: status 0x%X", KindName(e.kind), e.name.c_str(), s);
          host.Record(line);
          std::fprintf(stderr, "%s\n", line);
          rc = 1;
        }
        // Each shape is completed from the parts it stands on (which calls
        // no host), sent, and, in a part that is not kept, destroyed, so
        // that its record is still in the cache for each step.
        std::optional<Inheritance> inheritance;
        if (deckPart) {
          if (e.kind == kMaster) masterShapes = &shapes;
          inheritance.emplace(e.kind == kSlide ? layoutShapes : e.kind == kLayout ? masterShapes : nullptr,
                              masterShapes, deck.DefaultStyle(), indexOf);
        }
        if (e.kind != kWordPart || shapes.shapes.count > 0) {
          // Joined by hand (every part has this line): the text, and the cut
          // at the buffer's size, of "zavdump: %s %s: %d shapes".
          std::string summary;
          summary.reserve(48 + e.name.size());
          summary += "zavdump: ";
          summary += KindName(e.kind);
          summary += ' ';
          summary += e.name.c_str();
          summary += ": ";
          summary += std::to_string(shapes.shapes.count);
          summary += " shapes";
          if (summary.size() >= sizeof line) summary.resize(sizeof line - 1);
          host.Record(std::move(summary));
        }
        // Slide-number fields show the slide's number; on layouts and
        // masters the state's initial 0.
        Oa12SetSlideNumber(e.kind == kSlide ? deck.SlideNumber(e.name) : 0, state);
        Oa12SetColorMap(deckPart ? &shapes.map : nullptr, state);
        for (int32_t i = 0; i < shapes.shapes.count; ++i) {
          if (inheritance) inheritance->Complete(&shapes, i);
          Oa12Shape* shape = OA12_LIST_AT(&shapes.shapes, Oa12Shape, i);
          OutputShape(shape, state, host);
          if (!keep) Oa12DestroyShape(shape);
        }
        Oa12SetColorMap(nullptr, state);
        Oa12SetVmlInfo(nullptr, kOa12NoVmlCache, state);
        // The VML blocks of a word-processing part, on the part's own reader.
        if (e.kind == kWordPart && vmlKind == 0 && vml.ReadBlocks(e.name) != 0) rc = 1;
        if (keep) {
          PartShapes& slot = kept[e.name];
          indexes.erase(&slot);
          Destroy(&slot);
          slot = std::move(shapes);
        } else {
          DestroyKeepingBlock(&shapes, &spare);
        }
      }
    }
    for (auto& k : kept) Destroy(&k.second);
    Oa12DestroyShapeList(&spare.shapes);
  }
  // A workbook's legacy drawings (comments and form controls), every shape.
  if (vmlKind == 1) {
    for (const auto& p : vmlParts) {
      if (vml.ReadShapes(p.second) != 0) rc = 1;
      if (vml.ReadControls(p.second) != 0) rc = 1;
    }
  }
  Oa12DeInit(state);
  delete state;
  return rc;
}
