// The drawings of a document, read and sent as a filter does (drawings.h).
#include "drawings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "o12tagstack.h"
#include "oa12.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12textread.h"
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
  kSpTree, kTwoCellAnchor, kWsDr, kExtent,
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
    {kCNvCxnSpPr, "cNvCxnSpPr"}, {kCNvGraphicFramePr, "cNvGraphicFramePr"},
    {kCNvGrpSpPr, "cNvGrpSpPr"}, {kCNvPicPr, "cNvPicPr"}, {kCNvPr, "cNvPr"},
    {kCNvSpPr, "cNvSpPr"}, {kCSld, "cSld"}, {kCxnSp, "cxnSp"}, {kDocPr, "docPr"},
    {kDrawing, "drawing"}, {kExtent, "extent"}, {kGraphicFrame, "graphicFrame"}, {kGrpSp, "grpSp"},
    {kGrpSpPr, "grpSpPr"}, {kInline, "inline"}, {kNvCxnSpPr, "nvCxnSpPr"},
    {kNvGraphicFramePr, "nvGraphicFramePr"}, {kNvGrpSpPr, "nvGrpSpPr"}, {kNvPicPr, "nvPicPr"},
    {kNvPr, "nvPr"}, {kNvSpPr, "nvSpPr"}, {kOneCellAnchor, "oneCellAnchor"}, {kPh, "ph"},
    {kPic, "pic"}, {kSld, "sld"}, {kSldLayout, "sldLayout"}, {kSldMaster, "sldMaster"},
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

const char kRelBase[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

enum PartKind { kMaster, kLayout, kSlide, kSheetDrawing, kWordPart, kTheme, kOther };

PartKind KindOfType(const std::u16string& type) {
  const std::string t = WalkUtf8(type);
  if (t.rfind(kRelBase, 0) != 0) return kOther;
  const std::string leaf = t.substr(sizeof kRelBase - 1);
  if (leaf == "slideMaster") return kMaster;
  if (leaf == "slideLayout") return kLayout;
  if (leaf == "slide") return kSlide;
  if (leaf == "drawing") return kSheetDrawing;
  if (leaf == "officeDocument" || leaf == "header" || leaf == "footer" || leaf == "footnotes" ||
      leaf == "endnotes")
    return kWordPart;
  if (leaf == "theme") return kTheme;
  return kOther;
}

const char* KindName(PartKind k) {
  switch (k) {
    case kMaster: return "slide master";
    case kLayout: return "slide layout";
    case kSlide: return "slide";
    case kSheetDrawing: return "drawing";
    default: return "part";
  }
}

// ---- One part's reading ----------------------------------------------------

// A placeholder of a slide, layout or master shape.
struct Placeholder {
  std::u16string type;  // "obj" when absent; ctrTitle reads as title
  std::u16string idx;   // empty when absent
};

struct PartShapes {
  Oa12List shapes{};
  Oa12List groups{};
  std::vector<Placeholder> placeholders;  // by shape index
  std::vector<int> parents;               // placeholder shape of the parent part, -1 none
};

struct PlaceholderInfo : Placeholder {
  bool present = false;
};

class PartReader {
 public:
  PartReader(Oa12State* state, zavhost::RecordingHost& host, const std::string& name)
      : state_(state), host_(host), name_(name) {}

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

  // Reads the whole part: shapes go into out.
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
        continue;
      }
      s = Push(tag);
      if (s) return s;
      s = Element(tag);
      if (s) return s;
    }
  }

 private:
  static constexpr const char* kOa12UriRels =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

  uint16_t Push(const O12TagRecord& tag) { return FutStatusWord(O12TagStackPush(&tag, &state_->tagStack)); }
  uint16_t Pop(const O12TagRecord& tag) { return FutStatusWord(O12TagStackPop(&tag, &state_->tagStack)); }
  uint16_t Skip() { return FutStatusWord(O12SkipTag(&reader_, &state_->tagStack)); }

  static bool Filter(const O12TagRecord& tag, uint64_t id) {
    return (tag.group == kOa12GroupFilter || tag.group == kOa12GroupFilter2) && tag.id == id;
  }

  // A start tag met while walking the part outside shapes: shapes are read,
  // containers are walked into, markup compatibility takes the Fallback.
  uint16_t Element(const O12TagRecord& tag) {
    if (tag.group == kOa12GroupMarkupCompat && tag.id == kOa12McTagChoice) return Skip();
    if (tag.group == kOa12GroupFilter || tag.group == kOa12GroupFilter2) {
      switch (tag.id) {
        case kSp: case kCxnSp: case kPic: case kGraphicFrame:
          return Shape(tag);
        case kInline: case kAnchor:
          if (tag.group == kOa12GroupFilter2) return Shape(tag);
          return 0;
        case kGrpSp:
          return Group();
        default:
          return 0;  // walked into: its children come to the caller's loop
      }
    }
    // Text bodies and other DrawingML content outside shapes are passed over.
    if (tag.group == kOa12GroupMain) return Skip();
    return 0;
  }

  // A group: its properties into a group record, its shapes in the list.
  uint16_t Group() {
    const int32_t top = state_->tagStack.top;
    uint16_t s = Oa12AddGroup(&out_->groups);
    if (s) return s;
    const int32_t index = out_->groups.count - 1;
    OA12_LIST_AT(&out_->groups, Oa12Group, index)->parent = -1;
    OA12_LIST_AT(&out_->groups, Oa12Group, index)->first = out_->shapes.count;
    for (;;) {
      O12TagRecord tag;
      s = FutStatusWord(UTXMLReadNextTag(&reader_, &tag, nullptr));
      if (s == kFutXmlText) continue;
      if (s != 0 && s != kFutXmlTag) return s;
      if (tag.flags & kO12TagEnd) {
        s = Pop(tag);
        if (s) return s;
        if (state_->tagStack.top < top) break;
        continue;
      }
      s = Push(tag);
      if (s) return s;
      if (Filter(tag, kGrpSpPr)) {
        Oa12Shape props{};
        s = Oa12ParseSPPR(&reader_, &props, state_);
        Oa12Group* g = OA12_LIST_AT(&out_->groups, Oa12Group, index);
        g->flags |= kOa12GroupProps;
        g->xfrm = props.xfrm;
        Oa12DestroyShape(&props);
        if (s) return s;
        continue;
      }
      if (Filter(tag, kNvGrpSpPr)) {
        s = Skip();
        if (s) return s;
        continue;
      }
      s = Element(tag);
      if (s) return s;
    }
    Oa12Group* g = OA12_LIST_AT(&out_->groups, Oa12Group, index);
    g->last = out_->shapes.count - 1;
    return 0;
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
        if (UTXMLGetAttribute(&reader_, tag.group, "type", &v, nullptr) == 0 && v) ph->type = v;
        if (ph->type == u"ctrTitle") ph->type = u"title";
        if (UTXMLGetAttribute(&reader_, tag.group, "idx", &v, nullptr) == 0 && v) ph->idx = v;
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

  // One shape element (sp, cxnSp, pic, graphicFrame, or a word-processing
  // inline or anchor), read into a zeroed record and appended to the list.
  uint16_t Shape(const O12TagRecord& own) {
    Oa12Shape shape{};
    PlaceholderInfo ph;
    const uint16_t s = ReadShape(own, &shape, &ph);
    if (s) {
      Oa12DestroyShape(&shape);
      return s;
    }
    const uint16_t added = Oa12AddShape(&out_->shapes, &shape);
    if (added) {
      Oa12DestroyShape(&shape);
      return added;
    }
    out_->placeholders.push_back(ph.present ? Placeholder{ph.type, ph.idx} : Placeholder{u"", u""});
    return 0;
  }

  uint16_t ReadShape(const O12TagRecord& own, Oa12Shape* shape, PlaceholderInfo* ph) {
    ph->type = u"obj";
    const int32_t top = state_->tagStack.top;
    Oa12SetCurrentShape(shape, state_);
    uint16_t s = 0;
    int32_t frameId = 0;
    bool haveFrameId = false;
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
            break;  // attributes only: its end tag comes to this loop
          }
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
    (void)own;
    if (haveFrameId) shape->id = frameId;
    Oa12SetCurrentShape(nullptr, state_);
    return s;
  }

  Oa12State* state_;
  zavhost::RecordingHost& host_;
  std::string name_;
  UTXMLREADER reader_{};
  bool started_ = false;
  PartShapes* out_ = nullptr;
};

// ---- Inheritance and output ------------------------------------------------

// The parent part's shape that a placeholder names: by idx, else by type.
int FindPlaceholder(const PartShapes& parent, const Placeholder& ph) {
  if (ph.type.empty() && ph.idx.empty()) return -1;
  if (!ph.idx.empty()) {
    for (size_t i = 0; i < parent.placeholders.size(); ++i)
      if (parent.placeholders[i].idx == ph.idx) return static_cast<int>(i);
  }
  for (size_t i = 0; i < parent.placeholders.size(); ++i)
    if (!parent.placeholders[i].type.empty() && parent.placeholders[i].type == ph.type)
      return static_cast<int>(i);
  return -1;
}

void Inherit(PartShapes* child, const PartShapes* parent) {
  if (!parent) return;
  for (int32_t i = 0; i < child->shapes.count; ++i) {
    const Placeholder& ph = child->placeholders[static_cast<size_t>(i)];
    if (ph.type.empty() && ph.idx.empty()) continue;
    const int p = FindPlaceholder(*parent, ph);
    if (p < 0) continue;
    Oa12InheritShapeProps(OA12_LIST_AT(&child->shapes, Oa12Shape, i),
                          OA12_LIST_AT(&parent->shapes, Oa12Shape, p));
  }
}

void Output(PartShapes* part, Oa12State* state) {
  for (int32_t i = 0; i < part->shapes.count; ++i) {
    Oa12Shape* shape = OA12_LIST_AT(&part->shapes, Oa12Shape, i);
    uint32_t done = 0;
    // A stopped output is continued with the same shape; the bound keeps a
    // host that stops every time from holding the dump.
    for (int tries = 0; tries < 100000 && !done; ++tries) Oa12OutputShape(&done, shape, state);
  }
}

void Destroy(PartShapes* part) {
  Oa12DestroyShapeList(&part->shapes);
  Oa12DestroyGroupList(&part->groups);
}

struct PartEntry {
  std::string name;
  PartKind kind;
  std::string parent;  // the layout of a slide, the master of a layout
};

// The member path of the first relationship of the given kind from part.
std::string RelatedPart(PKGFile* package, const std::string& name, PartKind kind) {
  PKGFile* part = nullptr;
  if ((PKGOpenFileByTarget(&part, (u"/" + WalkUtf16(name)).c_str(), package) & 0xFFFF) != 0) return "";
  std::string found;
  const std::string type =
      std::string(kRelBase) + (kind == kLayout ? "slideLayout" : "slideMaster");
  PKGFile* related = nullptr;
  uint32_t index = 0;
  if ((PKGOpenFileByType(&related, &index, type.c_str(), part) & 0xFFFF) == 0 && related) {
    HIOFILE stream = PKGGetHIOFILE(related);
    char path[kIOMaxPath] = {0};
    if ((stream->GetInfo(stream, kIOInfoMemberPath, path) & 0xFFFF) == 0) {
      path[kIOMaxPath - 1] = 0;
      found = path;
    }
    PKGCloseFile(related);
  }
  PKGCloseFile(part);
  return found;
}

uint16_t ReadPart(PKGFile* package, const PartEntry& e, Oa12State* state,
                  zavhost::RecordingHost& host, PartShapes* out) {
  PKGFile* part = nullptr;
  uint16_t s = FutStatusWord(PKGOpenFileByTarget(&part, (u"/" + WalkUtf16(e.name)).c_str(), package));
  if (s) return s;
  {
    PartReader reader(state, host, e.name);
    s = reader.Start(part);
    if (!s) s = reader.Read(out);
  }
  Oa12SetPkgFile(nullptr, state);
  PKGCloseFile(part);
  return s;
}

void ReadTheme(PKGFile* package, const std::string& name, Oa12State* state) {
  PKGFile* part = nullptr;
  if ((PKGOpenFileByTarget(&part, (u"/" + WalkUtf16(name)).c_str(), package) & 0xFFFF) != 0) return;
  HIOFILE stream = PKGGetHIOFILE(part);
  UTXMLREADER reader{};
  if (stream && (stream->Seek(stream, kIOSeekStart, 0), UTXMLInit(&reader, stream) == 0)) {
    if (Oa12AddTagMaps(&reader) == 0) {
      O12TagStackReset(&state->tagStack);
      Oa12ParseTheme(&reader, WalkUtf16(name).c_str(), state);
      O12TagStackReset(&state->tagStack);
    }
    UTXMLDeInit(&reader);
  }
  PKGCloseFile(part);
}

}  // namespace

int DumpDrawings(PKGFile* package, zavhost::RecordingHost& host) {
  // The parts to read, each once, in the order the walk first reaches them.
  std::vector<PartEntry> parts;
  std::string theme;
  WalkPackage(package, [&](const WalkEntry& w, PKGFile* part) {
    if (!w.firstVisit || !part || w.external) return 0;
    const PartKind k = KindOfType(w.type);
    if (k == kTheme) {
      if (theme.empty()) theme = w.part;
    } else if (k != kOther) {
      parts.push_back({w.part, k, ""});
    }
    return 0;
  });
  if (parts.empty()) return 0;

  Oa12State* state = new Oa12State();
  std::memset(static_cast<void*>(state), 0, sizeof *state);
  Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
  state->shapeMarker = 1;  // every shape is framed by its markers
  if (!theme.empty()) ReadTheme(package, theme, state);
  host.Record(Oa12OutputTextBody
                  ? "zavdump: drawings: picture content and graphic-frame content (tables, charts, "
                    "diagrams, OLE and VML drawings) are skipped"
                  : "zavdump: drawings: picture content, graphic-frame content (tables, charts, "
                    "diagrams, OLE and VML drawings) and text output are skipped");

  int rc = 0;
  std::map<std::string, PartShapes> kept;  // masters and layouts, for their placeholders
  // Masters first, then layouts, then everything else, so that a slide's
  // placeholders find their parents read.
  for (int pass = 0; pass < 3; ++pass) {
    for (const PartEntry& e : parts) {
      const int want = e.kind == kMaster ? 0 : e.kind == kLayout ? 1 : 2;
      if (want != pass) continue;
      PartShapes shapes;
      const uint16_t s = ReadPart(package, e, state, host, &shapes);
      char line[512];
      if (s) {
        std::snprintf(line, sizeof line, "zavdump: %s %s: status 0x%X", KindName(e.kind), e.name.c_str(), s);
        host.Record(line);
        std::fprintf(stderr, "%s\n", line);
        rc = 1;
      }
      if (e.kind == kSlide || e.kind == kLayout) {
        const std::string parent = RelatedPart(package, e.name, e.kind == kSlide ? kLayout : kMaster);
        auto it = kept.find(parent);
        Inherit(&shapes, it == kept.end() ? nullptr : &it->second);
      }
      std::snprintf(line, sizeof line, "zavdump: %s %s: %d shapes", KindName(e.kind), e.name.c_str(),
                    shapes.shapes.count);
      if (e.kind != kWordPart || shapes.shapes.count > 0) host.Record(line);
      Output(&shapes, state);
      if (e.kind == kMaster || e.kind == kLayout) {
        PartShapes& slot = kept[e.name];
        Destroy(&slot);
        slot = shapes;
      } else {
        Destroy(&shapes);
      }
    }
  }
  for (auto& k : kept) Destroy(&k.second);
  Oa12DeInit(state);
  delete state;
  return rc;
}
