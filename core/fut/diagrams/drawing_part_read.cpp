// The drawing part a data model names: the diagram as its producer laid it
// out, as ordinary shapes in a shape tree with groups. Read with at least
// one shape, it replaces the semantic model; otherwise the diagram keeps
// that model and goes out through it.
//
// Only sp, pic and cxnsp are read as shapes; graphic frames inside the
// drawing are passed over, so a drawing cannot lead into another diagram
// through its relationships.

#include <string.h>

#include "diagrams/dgm_part_reader.h"
#include "drawingml/shared/host_output.h"
#include "drawingml/shared/read_steps.h"
#include "drawingml/state/state_internal.h"
#include "oa12diagram.h"
#include "oa12paint.h"
#include "oa12shaperead.h"
#include "oa12tags.h"
#include "oa12textread.h"

namespace {

constexpr uint32_t kDsp = kOa12GroupDiagramDrawing;
constexpr uint32_t kBodyDiagramWrap = 0x2000;  // the text wraps in the diagram's way

bool IsDsp(const O12TagRecord& tag, uint32_t id) { return tag.group == kDsp && tag.id == id; }
// Carried by Oa12DgmReadPart to DrawingChild as its untyped context. The background waits here
// instead of going straight into the diagram, because only the outcome of the whole part decides
// whether the diagram takes it over.
struct DrawingContext {
  Oa12Diagram* diagram;
  Oa12Fill background;  // the drawing's own bg, zero-filled until read
};

// bgPr and bgRef both write into the same fill. The first describes a fill in place, the second
// picks one from the theme and may recolour it.
uint16_t ReadBg(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state) {
  return Oa12DgmChildrenIn(reader, state, kDsp, kOa12DspTagBg,
                           [&](const O12TagRecord& tag, bool* handled) {
                             *handled = true;
                             if (IsDsp(tag, kOa12DspTagBgPr))
                               return Oa12ParseDgmBgPr(reader, fill, state);
                             if (IsDsp(tag, kOa12DspTagBgRef))
                               return Oa12ParseDgmBgRef(reader, fill, state);
                             *handled = false;
                             return uint16_t{0};
                           });
}

// The context must be the DrawingContext that Oa12ParseDgmDrawingPart set up. Every branch
// consumes the child it was called for, through a reader or through Oa12ReadSkip.
uint16_t DrawingChild(UTXMLREADER* reader, const O12TagRecord& tag, void* context,
                      Oa12State* state) {
  auto* ctx = static_cast<DrawingContext*>(context);
  if (IsDsp(tag, kOa12DspTagBg)) {
    // A second bg replaces the first.
    Oa12DestroyFill(&ctx->background);
    // Destroying alone is not enough: if the new bg gives no fill, the struct must not still
    // describe the released one, since Oa12ParseDgmDrawingPart later destroys it or hands it over.
    memset(&ctx->background, 0, sizeof ctx->background);
    return ReadBg(reader, &ctx->background, state);
  }
  // A further spTree appends to the same shape and group lists, under another group without
  // parent.
  if (IsDsp(tag, kOa12DspTagSpTree)) return Oa12ParseDgmSpTree(reader, ctx->diagram, state);
  return Oa12ReadSkip(reader, state);
}

Oa12Group* GroupAt(Oa12Diagram* diagram, int32_t i) {
  // Groups are passed around by index and looked up here on use. A pointer from here should not be
  // held across Oa12AddGroup, which may have to move the list's block to grow it.
  return OA12_LIST_AT(&diagram->groups, Oa12Group, i);
}

// Appends a group enclosed by parent, its shapes starting at the next shape.
uint16_t OpenGroup(Oa12Diagram* diagram, int32_t parent, int32_t* current) {
  // Too many groups fail the read; the excess is not dropped quietly, because the shapes of a
  // missing group would end up under the wrong parent.
  if (diagram->groups.count >= kOa12DgmMaxGroups) return kFutNoMemoryList;
  const uint16_t s = Oa12AddGroup(&diagram->groups);
  if (s) return s;
  *current = diagram->groups.count - 1;
  Oa12Group* g = GroupAt(diagram, *current);
  g->parent = parent;
  // This is the index the next appended shape will get. With 3 shapes read so far first is 3; if
  // two more follow, CloseGroup sees a count of 5 and sets last to 4.
  g->first = diagram->shapes.count;
  g->last = -1;
  return 0;
}

// Ends the current group: its last shape, or first -1 when it holds none;
// its parent becomes current.
void CloseGroup(Oa12Diagram* diagram, int32_t* current) {
  Oa12Group* g = GroupAt(diagram, *current);
  // Shapes are appended in document order, so the range of a group also covers the shapes of the
  // groups nested in it. If a group opened at count 3 and the count is still 3, both first and
  // last become -1.
  if (diagram->shapes.count > g->first)
    g->last = diagram->shapes.count - 1;
  else
    g->first = -1;
  *current = g->parent;
}

// cxnsp: its properties and style only.
uint16_t ReadConnector(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  return Oa12DgmChildrenIn(reader, state, kDsp, kOa12DspTagCxnsp,
                           [&](const O12TagRecord& tag, bool* handled) {
                             *handled = true;
                             if (IsDsp(tag, kOa12TagSpPr))
                               return Oa12ParseSPPR(reader, shape, state);
                             if (IsDsp(tag, kOa12TagStyle))
                               return Oa12ParseSTYLE(reader, shape, state);
                             *handled = false;
                             return uint16_t{0};
                           });
}

}  // namespace

// Reads the part through DrawingChild, which appends shapes and groups to the diagram and keeps
// the background in ctx. The semantic model is released only after the whole part was read without
// failure and gave a shape; until then points, connections, labels and layout stay untouched, so
// the caller can still fall back on them.
uint16_t Oa12ParseDgmDrawingPart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                                 Oa12State* state) {
  if (!diagram) return kFutNullArgument;
  DrawingContext ctx{diagram, {}};
  const Oa12DgmPartPlan plan = {kOa12DgmMapDrawing, kOa12DgmTagDrawing, kOa12DspTagDrawing, nullptr,
                                DrawingChild};
  const uint16_t s = Oa12DgmReadPart(reader, part, state, plan, &ctx);
  // A part that reads well but holds no shape also ends here, and then s is 0: the caller sees
  // success and has to look at kOa12DgmDrawing to learn that the drawing was not taken. Its
  // background is dropped with it.
  if (s || diagram->shapes.count == 0 || !diagram->shapes.block) {
    diagram->flags &= ~kOa12DgmDrawing;
    Oa12DestroyFill(&ctx.background);
    return s;
  }
  // The drawing stands for the diagram: the semantic model goes.
  Oa12DestroyDgmPoints(&diagram->points);
  Oa12DestroyList(&diagram->connections);
  Oa12DestroyDgmColorLabels(&diagram->colorLabels);
  Oa12DestroyDgmStyleLabels(&diagram->styleLabels);
  // Only the children are released; the root node is a member of the diagram itself.
  Oa12DestroyDgmLayoutChildren(&diagram->rootNode.children);
  diagram->flags &= ~kOa12DgmLayoutTree;  // the tree went with the model
  // Without a bg of its own the drawing leaves the diagram's present background and its flag as
  // they are.
  if (ctx.background.kind != kOa12FillNotGiven) {
    Oa12DestroyFill(&diagram->background);
    // The struct is copied whole, so from here on ctx.background must not be destroyed: the
    // diagram owns what it points to.
    diagram->background = ctx.background;  // hands its block over
    diagram->flags |= kOa12DgmBackground;
  } else {
    Oa12DestroyFill(&ctx.background);
  }
  return 0;
}

// The tree becomes a group with parent -1 and each grpSp a group below the current one; the parent
// links serve as the stack. In the first tree of an empty diagram the tree is group 0, a grpSp in
// it is group 1 with parent 0, and the end of that grpSp makes group 0 current again.
uint16_t Oa12ParseDgmSpTree(UTXMLREADER* reader, Oa12Diagram* diagram, Oa12State* state) {
  if (!reader || !diagram || !state) return kFutNullArgument;
  int32_t current = -1;
  uint16_t s = OpenGroup(diagram, -1, &current);
  if (s) return s;
  // Each shape is read here first and appended only when complete, so a shape that fails half way
  // never counts in the diagram's list.
  Oa12Shape scratch;
  memset(&scratch, 0, sizeof scratch);
  // Every grpSp is descended into rather than read by a nested call, so
  // that the depth of groups costs no stack; each end tag this loop meets
  // is the end of a grpSp (all other children are read or skipped whole).
  Oa12ShapeLoop loop(reader, state);
  for (;;) {
    const Oa12ShapeLoop::Step step = loop.Next();
    if (step == Oa12ShapeLoop::kFail) return loop.status();
    if (step == Oa12ShapeLoop::kDone) {
      // The end of the tree itself arrives as kDone, not as kEnd, so the tree's own group is
      // closed here and gets its shape range.
      if (current >= 0) CloseGroup(diagram, &current);
      return 0;
    }
    if (step == Oa12ShapeLoop::kEnd) {
      if (current >= 0) CloseGroup(diagram, &current);
      continue;
    }
    const O12TagRecord& tag = loop.tag();
    if (tag.group != kDsp) {
      // A foreign element has to be skipped whole. Were the loop to walk into it, its end tag
      // would arrive as kEnd and close a group too early.
      if (!loop.Skip()) return loop.status();
      continue;
    }
    switch (tag.id) {
      case kOa12DspTagSp:
      case kOa12DspTagPic:
      case kOa12DspTagCxnsp: {
        // Tested before the shape is read. The error takes the same way out as a failed read, past
        // Oa12AddShape and into the cleanup below.
        if (diagram->shapes.count >= kOa12DgmMaxShapes)
          s = kFutNoMemoryList;
        else if (tag.id == kOa12DspTagSp)
          s = Oa12ParseDgmSp(reader, &scratch, state);
        else if (tag.id == kOa12DspTagPic)
          s = Oa12ParseDgmPic(reader, &scratch, state);
        else
          s = ReadConnector(reader, &scratch, state);
        if (!s) {
          // A shape of a further shape tree (a group without parent) lies
          // directly in the drawing like those of the first.
          const bool inTree = current < 0 || GroupAt(diagram, current)->parent < 0;
          // For a shape of a drawing, twips carries the index of its enclosing group. 0 stands for
          // lying directly in a tree: a shape in group 1, whose parent is 0, gets 1, while a shape
          // in a second tree opened as group 4 gets 0, not 4.
          scratch.twips = inTree ? 0 : static_cast<uint32_t>(current);
          s = Oa12AddShape(&diagram->shapes, &scratch);
        }
        if (s) {
          Oa12DestroyShape(&scratch);
          return s;
        }
        // Cleared without being destroyed, because after a successful append the list's entry owns
        // what scratch points to. The zeroing also gives the next shape a fresh start.
        memset(&scratch, 0, sizeof scratch);
        break;
      }
      case kOa12DspTagGrpSp:
        // The parent is passed by value, so it is still the enclosing group when OpenGroup
        // overwrites current with the new one.
        s = OpenGroup(diagram, current, &current);
        if (s) return s;
        break;  // its children come to this loop
      case kOa12DspTagGrpSpPr: {
        Oa12Group* g = current >= 0 ? GroupAt(diagram, current) : nullptr;
        // The first grpSpPr of a group counts. The flag is set only after a successful read, and
        // later ones are skipped, so they cannot overwrite or convert the transform again.
        if (g && !(g->flags & kOa12GroupProps)) {
          s = Oa12ParseDgmGrpSpPr(reader, g, state);
          if (s) return s;
          GroupAt(diagram, current)->flags |= kOa12GroupProps;
        } else if (!loop.Skip()) {
          return loop.status();
        }
        break;
      }
      default:
        // Anything else in the drawing's namespace is consumed with its content, which keeps the
        // rule that an end tag seen by this loop belongs to a grpSp.
        if (!loop.Skip()) return loop.status();
        break;
    }
  }
}

// Fills a shape that the caller has zeroed. Failures inside the children come back through s
// instead of leaving early, so the current shape in the state is reset in either case.
uint16_t Oa12ParseDgmSp(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  if (!reader || !shape || !state) return kFutNullArgument;
  // The state points at the caller's shape while its children are read. It must not outlast this
  // call, as Oa12ParseDgmSpTree reuses the same scratch shape for the next element.
  Oa12SetCurrentShape(shape, state);
  Oa12TextBody& body = shape->textBody;
  const uint16_t s = Oa12DgmChildrenIn(
      reader, state, kDsp, kOa12DspTagSp, [&](const O12TagRecord& tag, bool* handled) {
        *handled = tag.group == kDsp;
        // A tag of another namespace enters the switch as 0 and ends in the default, so an equal
        // id from a different group is not mistaken for one of these.
        switch (*handled ? tag.id : 0) {
          case kOa12TagNvSpPr:
            return Oa12DgmChildrenIn(reader, state, kDsp, kOa12TagNvSpPr,
                                     [&](const O12TagRecord& t, bool* h) {
                                       *h = true;
                                       if (IsDsp(t, kOa12TagCNvPr))
                                         return Oa12ParseCNVPR(reader, shape, state);
                                       if (IsDsp(t, kOa12TagCNvSpPr))
                                         return Oa12ParseCNVSPPR(reader, shape, state);
                                       *h = false;
                                       return uint16_t{0};
                                     });
          case kOa12TagSpPr:
            return Oa12ParseSPPR(reader, shape, state);
          case kOa12TagStyle:
            return Oa12ParseSTYLE(reader, shape, state);
          case kOa12TagTxBody: {
            const uint16_t r = Oa12ParseTXBODY(reader, &body, 1, state);
            body.flags |= kBodyDiagramWrap;
            // Both flags are set whatever the result was; a failure is still reported through r.
            shape->flags |= kOa12ShapeTextBody;
            return r;
          }
          case kOa12DspTagTxXfrm: {
            // txXfrm replaces any transform the body already has, so attributes it leaves out must
            // not keep older values.
            memset(&body.xfrm, 0, sizeof body.xfrm);
            const uint16_t r = Oa12ParseXFRM(reader, &body.xfrm, state);
            body.flags |= kOa12BodyXfrm;
            // Acts on the insets as they stand at this moment. A txBody read after this element
            // could set them again, so the order of the children matters.
            if (state->appVersion == 14) body.lIns = body.tIns = body.rIns = body.bIns = 0;
            return r;
          }
          default:
            *handled = false;
            return uint16_t{0};
        }
      });
  Oa12SetCurrentShape(nullptr, state);
  return s;
}

// Works like Oa12ParseDgmSp but without a text body, and without making the shape the state's
// current one. Of nvPicPr only cNvPr is read.
uint16_t Oa12ParseDgmPic(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  if (!reader || !shape || !state) return kFutNullArgument;
  return Oa12DgmChildrenIn(
      reader, state, kDsp, kOa12DspTagPic, [&](const O12TagRecord& tag, bool* handled) {
        *handled = tag.group == kDsp;
        switch (*handled ? tag.id : 0) {
          case kOa12DspTagNvPicPr:
            return Oa12DgmChildrenIn(reader, state, kDsp, kOa12DspTagNvPicPr,
                                     [&](const O12TagRecord& t, bool* h) {
                                       *h = IsDsp(t, kOa12TagCNvPr);
                                       return *h ? Oa12ParseCNVPR(reader, shape, state)
                                                 : uint16_t{0};
                                     });
          case kOa12TagBlipFill: {
            const uint16_t r = Oa12ParseBLIPFILL(reader, &shape->pictureFill, state);
            shape->flags |= kOa12ShapePicture;
            return r;
          }
          case kOa12TagSpPr:
            return Oa12ParseSPPR(reader, shape, state);
          case kOa12TagStyle:
            return Oa12ParseSTYLE(reader, shape, state);
          default:
            *handled = false;
            return uint16_t{0};
        }
      });
}

// Only the transform is taken from the group properties; other children are left unhandled. The
// group's parent must be set before the call, as OpenGroup does, because the unit of the result
// depends on it.
uint16_t Oa12ParseDgmGrpSpPr(UTXMLREADER* reader, Oa12Group* group, Oa12State* state) {
  if (!reader || !group || !state) return kFutNullArgument;
  return Oa12DgmChildrenIn(reader, state, kDsp, kOa12DspTagGrpSpPr,
                           [&](const O12TagRecord& tag, bool* handled) {
                             *handled = Oa12ReadIsMain(tag, kOa12TagXfrm);
                             if (!*handled) return uint16_t{0};
                             const uint16_t r = Oa12ParseXFRM(reader, &group->xfrm, state);
                             // Parent 0 marks a group lying directly in the first shape tree. Its
                             // position and size are turned into twips here, 914400 EMU (one inch)
                             // giving 1440; the tree's own group, with parent -1, and deeper
                             // groups keep the values as read.
                             if (group->parent == 0) {
                               Oa12Xfrm& x = group->xfrm;
                               x.x = Oa12EmuToTwips(x.x);
                               x.y = Oa12EmuToTwips(x.y);
                               x.cx = Oa12EmuToTwips(x.cx);
                               x.cy = Oa12EmuToTwips(x.cy);
                             }
                             return r;
                           });
}

uint16_t Oa12ParseDgmBgPr(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state) {
  if (!reader || !fill || !state) return kFutNullArgument;
  const uint16_t s = Oa12DgmChildrenIn(reader, state, kDsp, kOa12DspTagBgPr,
                                       [&](const O12TagRecord& tag, bool* handled) {
                                         return Oa12DgmReadFill(reader, tag, fill, state, handled);
                                       });
  if (s) {
    // A fill that failed is no fill; what it had read goes with it.
    Oa12DestroyFill(fill);
    // Oa12ParseDgmDrawingPart destroys the background once more when the part fails, so no
    // released pointer may be left in it.
    memset(fill, 0, sizeof *fill);
  }
  return s;
}

// idx selects a fill of the theme: 0 and 1000 mean no fill, 1 to 999 count from one in fillStyles,
// and 1001 upwards count in bgFillStyles. So 2 is entry 1 of fillStyles and 1003 is entry 2 of
// bgFillStyles. A colour child then replaces the colour of the chosen fill.
uint16_t Oa12ParseDgmBgRef(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state) {
  if (!reader || !fill || !state) return kFutNullArgument;
  uint16_t failure = 0;
  uint32_t units = 0;
  const char16_t* text = Oa12ReadAttr(reader, kDsp, "idx", &units, &failure);
  if (failure) return failure;
  Oa12Fill view{};
  bool chosen = false;
  if (text) {
    const int64_t idx = Oa12ReadToInt(text);
    if (idx == 0 || idx == 1000) {
      view.kind = kOa12FillNone;
      chosen = true;
    } else if (idx >= 1) {
      const bool bgList = idx >= 1001;
      const int64_t i = bgList ? idx - 1001 : idx - 1;
      Oa12List Oa12Theme::*list = bgList ? &Oa12Theme::bgFillStyles : &Oa12Theme::fillStyles;
      const Oa12Fill* style = nullptr;
      const Oa12Theme* over = Oa12StateOverride(state);
      const Oa12Theme* theme = Oa12StateTheme(state);
      // The override theme comes first, but only if it carries a format scheme and its list
      // reaches the index; otherwise the same index is tried in the state's own theme.
      if (over && (over->flags & kOa12ThemeFormatScheme) && (over->*list).block &&
          i < (over->*list).count)
        style = OA12_LIST_AT(&(over->*list), const Oa12Fill, i);
      else if (theme && (theme->*list).block && i < (theme->*list).count)
        style = OA12_LIST_AT(&(theme->*list), const Oa12Fill, i);
      if (style) {
        view = *style;  // shares the style's block; Oa12InheritFill copies it
        chosen = true;
      }
    }
    // An idx that leads to no fill, a negative one included, leaves the caller's fill untouched
    // and the element is passed over.
    if (!chosen) return Oa12ReadSkip(reader, state);
  }
  const uint16_t s = Oa12DgmChildrenIn(
      reader, state, kDsp, kOa12DspTagBgRef, [&](const O12TagRecord& tag, bool* handled) {
        *handled = tag.group == kOa12GroupMain &&
                   (tag.id == kOa12TagPrstClr || tag.id == kOa12TagSchemeClr ||
                    tag.id == kOa12TagScrgbClr || tag.id == kOa12TagSrgbClr ||
                    tag.id == kOa12TagSysClr);
        if (!*handled) return uint16_t{0};
        // The colour goes into the local view, so the theme's own style keeps its colour for other
        // users.
        const uint16_t r = Oa12ParseColorType(reader, tag.id, &view.color, state);
        if (!r) view.flags |= kOa12FillHasColor;
        return r;
      });
  // Without an idx the children are still read, to move the reader past them, but a colour alone
  // makes no fill.
  if (chosen) Oa12InheritFill(fill, &view);
  return s;
}
