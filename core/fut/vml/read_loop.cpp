// The reading calls, the reading loop and the dispatcher: one top-level VML
// shape is read per prepare/read/finish cycle, its element tree walked tag
// by tag, foreign elements handed to the filter's element callback and VML
// elements to their handlers. A read pauses at the end of a shape-like
// element when the host's break answer asks for it and continues from the
// bookmark on the next call.
#include <cstring>

#include "vml_attributes.h"
#include "vml_read.h"
#include "vml_shapes.h"

namespace {

// Reads one shape of a part and passes its elements on: VML ones to their handlers, others and
// text to the filter's callback. A prepare call selects where to start, VMLBlockReadDrawing is
// repeated until *done is 1, and VMLFinishDrawing sends the drawing object that the read left
// pending. The flags, root element and bookmark that link these calls live in the state's
// VMLDrawInfo, so just one drawing can be under way per state. While a read is running,
// kVMLReadActive makes the exported calls refuse, which keeps a callback from starting another
// read inside it.
constexpr uint32_t kObjectDrawing = 0xA0150000u;
constexpr uint32_t kBreakDrawing = 23;
constexpr uint32_t kCheckedText = 6;  // units of x:Checked compared

// Compares the element's identity and id but not its depth, so a group nested in a group looks
// like the root too; rootDepth tells them apart.
bool IsRoot(const O12TagRecord& tag, const VMLDrawInfo* info) {
  return tag.identity == info->root.identity && tag.id == info->root.id;
}

bool Active(const VMLState* s) { return s && (s->readingFlags & kVMLReadActive); }

// Recomputes the three frame pointers from the block and the frame count. Needed whenever the
// block or the count may have changed; with no frames open, the top pointers are null.
void PointAtFrames(VMLState* s) {
  VMLDrawInfo* info = s->drawInfo;
  s->frameBase = static_cast<VMLFrame*>(s->frames.pointer);
  s->topFrame = s->frameBase && info->frameCount ? &s->frameBase[info->frameCount - 1] : nullptr;
  s->topPlacement = s->topFrame ? &s->topFrame->x : nullptr;
}

// After the drawing's root element has closed.
void CompleteDrawing(VMLState* s) {
  VMLDrawInfo* info = s->drawInfo;
  // Without an open frame there is nothing to complete. Clearing the flag also makes the next read
  // take its first tag as a new root.
  if (!(info->drawingFlags & kVMLDrawFrameOpen)) return;
  info->drawingFlags &= ~static_cast<uint32_t>(kVMLDrawFrameOpen);
  // In this mode the drawing is closed quietly: no object becomes pending and no break is sent.
  if (info->mode == 2) return;
  // A hidden shape uses up its flag and leaves nothing pending, so VMLFinishDrawing sends no
  // object for it.
  if (info->drawingFlags & kVMLDrawHidden) {
    info->drawingFlags &= ~static_cast<uint32_t>(kVMLDrawHidden);
  } else {
    info->drawingFlags |= kVMLDrawObjectPending;
  }
  if (info->position.horizontalRelative == 1) {
    info->drawingFlags &= ~static_cast<uint32_t>(kVMLDrawRootKnown);  // inline
  }
  const VMLShapeEntry* e = VMLCurrentShape(s);
  // The record takes the anchor that the pre-scan worked out, not one computed during the read.
  if (e) std::memcpy(info->drawing.anchor, e->anchor, sizeof info->drawing.anchor);
  info->drawing.zero = 0;
  if (e && e->serial) {
    FUT_HOST_CALL(&s->host, HostPutBreak, kBreakDrawing, 0u);
    FUT_HOST_CALL(&s->host, HostEndObject, kObjectDrawing, e->serial | 0x100000u);
  }
}

// The element callback; the read's part and shape are made current again
// afterwards, whatever the callback asked of the state.
uint16_t Callback(uint32_t isText, O12TagRecord* tag, UTXMLREADER* reader, const char16_t* name,
                  VMLState* s) {
  // With no callback, foreign elements and text are passed over without error.
  if (!s->callback) return 0;
  const uint16_t part = s->currentCache;
  const int32_t shape = s->currentShape;
  const uint16_t answer = s->callback(isText, tag, reader, name, s->callbackContext);
  // The part goes first, because a shape index has a meaning only within its part. The frame
  // pointers come last, as the callback may have led to changes in the frame block.
  VMLSelectPart(part, s);
  s->currentShape = shape;
  PointAtFrames(s);
  return answer;
}

// Part and shape of a reading call; 15 when either is out of range.
uint16_t SelectShape(uint16_t cacheIndex, uint32_t shapeIndex, VMLState* s) {
  if (shapeIndex == 0xFFFFFFFFu || VMLSelectPart(cacheIndex, s) != 0) return kFutBadArgument;
  // The part stays selected even when the shape index turns out to be too large.
  if (shapeIndex >= s->currentEntry->shapeCount) return kFutBadArgument;
  s->currentShape = static_cast<int32_t>(shapeIndex);
  return 0;
}

// What a prepare resets: the flags and frames a read that ended early may
// have left behind.
void StartShape(VMLState* s) {
  // An assignment, not an OR: it also drops a pending object, so a prepare before the finish of
  // the previous drawing loses that object. The remaining flag makes the next read start at the
  // shape's own bookmark.
  s->drawInfo->drawingFlags = kVMLDrawFromShapeBookmark;
  s->drawInfo->frameCount = 0;
  s->readingFlags &= ~static_cast<uint32_t>(kVMLReadInShape | kVMLReadShapeTypeContent |
                                            kVMLReadShapeTypeOpen | kVMLReadSendingText);
}

}  // namespace

// The loop behind a read. It runs from the reader's position until the root closes, a handler or
// callback returns a non-zero status, the host asks for a break, or the reader fails, which gives
// 0xFFFF. The frame pointers are valid only inside it.
uint16_t VMLReadDrawingElements(UTXMLREADER* reader, VMLState* s) {
  if (!reader || !s) return kFutBadArgument;
  VMLDrawInfo* info = s->drawInfo;
  O12TagRecord tag;
  const char16_t* name = nullptr;
  uint32_t r = FutStatusWord(UTXMLReadNextTag(reader, &tag, &name));
  if (r != 0 && r != kFutXmlTag && r != kFutXmlText) return 0xFFFF;
  // A first call takes the tag just read as the root. When a frame is still open, this call
  // continues a paused drawing, and root and depth must stay as they were.
  if (!(info->drawingFlags & kVMLDrawFrameOpen)) {
    info->root = tag;
    info->rootDepth = 0;
    info->drawingFlags |= kVMLDrawRootKnown;
  }
  PointAtFrames(s);
  info->breakAnswer = 0;
  uint16_t status = 0;
  bool complete = false;
  while (info->breakAnswer == 0) {
    const bool text = r == kFutXmlText;
    const bool end = !text && (tag.flags & kO12TagEnd);
    // Counted before the element is handled, so the root itself makes the depth 1. For a group
    // inside a group the depth runs 1, 2, 1, 0, and only the last end tag completes the drawing.
    if (!text && !end && IsRoot(tag, info) && info->rootDepth < 0xFFFF) ++info->rootDepth;
    if (text || !VMLIsVmlGroup(tag.group)) {
      status = Callback(text ? 1 : 0, &tag, reader, name, s);
    } else {
      status = VMLDispatchElement(&tag, reader, s);
    }
    // Tested before the break answer, so that a pause asked for at the root's own end tag still
    // completes the drawing.
    if (!text && end && IsRoot(tag, info) && info->rootDepth > 0 && --info->rootDepth == 0) {
      complete = true;
      break;
    }
    if (status != 0 || info->breakAnswer != 0) break;
    r = FutStatusWord(UTXMLReadNextTag(reader, &tag, &name));
    if (r != 0 && r != kFutXmlTag && r != kFutXmlText) {
      status = 0xFFFF;
      break;
    }
  }
  if (complete) CompleteDrawing(s);
  s->frameBase = nullptr;
  s->topFrame = nullptr;
  s->topPlacement = nullptr;
  return status;
}

// Handles one tag of the VML vocabularies. Shape elements, shapetype, path and textbox get both
// their start and end tags; most others act on the start alone. A non-zero answer stops the
// reading loop.
uint16_t VMLDispatchElement(const O12TagRecord* tag, UTXMLREADER* reader, VMLState* s) {
  if (!tag || !reader || !s) return kFutBadArgument;
  const bool start = !(tag->flags & kO12TagEnd);
  uint32_t n = 0;
  switch (tag->group) {
    case kVMLGroupVml:
      switch (tag->id) {
        case kVMLTagArc: case kVMLTagGroup: case kVMLTagLine: case kVMLTagOval:
        case kVMLTagPolyline: case kVMLTagRect: case kVMLTagRoundrect: case kVMLTagShape:
        case kVMLTagShapetype: case kVMLTagPath: case kVMLTagTextbox:
          return VMLShapeElement(tag, reader, s);
        case kVMLTagFill: return start ? VMLHandleFill(tag, reader, s) : 0;
        case kVMLTagImagedata: return start ? VMLHandleImageData(tag, reader, s) : 0;
        case kVMLTagStroke: return start ? VMLHandleStroke(tag, reader, s) : 0;
        case kVMLTagF: {
          if (!start) return 0;
          const char16_t* eqn = VMLGetAttr(reader, kVMLGroupVml, "eqn", &n);
          // A formula without an equation ends the read with 18.
          if (!eqn) return 18;
          // Past the last result slot nothing is evaluated.
          if (s->formulaCount >= kVMLMaxFormulas) return 0;
          VMLEvalFormula(eqn, n, &s->formulas[s->formulaCount], s);
          return 0;
        }
        case kVMLTagFormulas:
          // Results are numbered from 0 within each formulas element, which is what "@0" in a path
          // refers to.
          if (start) s->formulaCount = 0;
          return 0;
        case kVMLTagTextpath: {
          if (!start) return 0;
          if (VMLGetAttr(reader, kVMLGroupVml, "string", &n)) {
            UTXMLGetStateInfo(reader, &s->shape.textPath);
            // This flag makes VMLOutputPath and VMLPathIsRectangle drop the path, so no outline is
            // drawn behind the text.
            s->shape.flags |= 4;
          }
          if (s->readingFlags & kVMLReadShapeTypeContent) {
            const char16_t* fit = VMLGetAttr(reader, kVMLGroupVml, "fitshape", &n);
            if (fit && fit[0] == 't') s->shape.textPathFits = 1;
          }
          return 0;
        }
        default: return 0;
      }
    case kVMLGroupWord:
      // Only the outermost frame can take wrapping: inside a group, more than one frame is open
      // and the element is ignored.
      if (tag->id == kVMLTagWrap && s->drawInfo->frameCount == 1) {
        return VMLHandleWrap(tag, reader, s);
      }
      return 0;
    case kVMLGroupExcel:
      if (!start) return 0;
      if (tag->id == kVMLTagChecked) {
        char16_t text[kCheckedText + 1];
        uint32_t got = 0;
        // The content must be the single character "1". "10" gives two units and does not count as
        // checked.
        if (UTXMLReadContent(reader, 0, text, kCheckedText, &got) == 0 && got == 1 &&
            text[0] == '1') {
          s->shape.flags |= 64;
        }
      } else if (tag->id == kVMLTagClientData) {
        const char16_t* type = VMLGetAttr(reader, kVMLGroupExcel, "ObjectType", &n);
        // Bit 0x20 is common to both kinds of button; 0x80 and 0x100 tell them apart.
        if (type && VMLValueIs(type, n, "Checkbox")) s->shape.flags |= 0x20 | 0x80;
        if (type && VMLValueIs(type, n, "Radio")) s->shape.flags |= 0x20 | 0x100;
      }
      return 0;
    case kVMLGroupPowerPoint:
      if (start && tag->id == kVMLTagTextData) {
        s->shape.flags |= 16;
        UTXMLGetStateInfo(reader, &s->shape.textData);
      }
      return 0;
    default:
      return 0;
  }
}

// Gets a shape already found by the scan ready for reading. Just -1 is refused here; whether the
// index exists in its part is checked when the read selects it.
FUT_EXPORT uint16_t VMLFilePrepDrawing(VMLHandle* handle, int32_t shapeIndex, uint16_t mode) {
  VMLState* s = VMLStateOf(handle);
  if (!s || shapeIndex == -1 || Active(s)) return kFutBadArgument;
  s->drawInfo->mode = mode;
  StartShape(s);
  return 0;
}

// Reads the next stretch of the shape and puts the reader back where the caller had it. *done is 0
// while the root is still open, which can also be the case with a failing status, so a caller's
// loop has to look at both.
FUT_EXPORT uint16_t VMLBlockReadDrawing(VMLHandle* handle, uint32_t shapeIndex, uint16_t cacheIndex,
                                        UTXMLREADER* reader, VMLElementCallback callback,
                                        void* context, uint32_t* done) {
  // Set before any check, so a loop that waits for *done ends on a bad argument too.
  if (done) *done = 1;
  VMLState* s = VMLStateOf(handle);
  if (!s || !done || !reader || Active(s)) return kFutBadArgument;
  if (SelectShape(cacheIndex, shapeIndex, s) != 0) return kFutBadArgument;
  VMLDrawInfo* info = s->drawInfo;
  s->callback = callback;
  s->callbackContext = context;
  // What was collected for a shape does not carry over from one call to the next; titleId needs
  // -1, since 0 would be a value.
  std::memset(&s->shape, 0, sizeof s->shape);
  s->shape.titleId = -1;

  UTXMLBOOKMARK back;
  UTXMLGetStateInfo(reader, &back);
  uint32_t moved;
  // The first call after a prepare goes to the shape's start tag, later ones to the place where
  // the previous call stopped. Clearing the flag is what switches from one to the other.
  if (info->drawingFlags & kVMLDrawFromShapeBookmark) {
    moved = UTXMLRestoreStateInfoEx(reader, &VMLCurrentShape(s)->start);
    info->drawingFlags &= ~static_cast<uint32_t>(kVMLDrawFromShapeBookmark);
  } else {
    moved = UTXMLRestoreStateInfo(reader, &info->bookmark);
  }
  uint16_t status = FutStatusWord(moved);
  if (status == 0) {
    s->readingFlags |= kVMLReadActive;
    status = VMLReadDrawingElements(reader, s);
    s->readingFlags &= ~static_cast<uint32_t>(kVMLReadActive);
    // Taken on every outcome of the loop and before the caller's position is restored, as it is
    // where a paused read goes on.
    UTXMLGetStateInfo(reader, &info->bookmark);
    if (info->rootDepth == 0) {
      // The handle gets a pointer into the state, not a copy. VMLFinishDrawing sets it back to
      // null.
      handle->drawingRecord = &info->drawing;
      if (info->position.percentFlags & 2) {
        handle->flags |= 1;
        handle->topPercent = static_cast<uint32_t>(info->position.topPercent);
      }
      if (info->position.percentFlags & 8) {
        handle->flags |= 2;
        handle->leftPercent = static_cast<uint32_t>(info->position.leftPercent);
      }
    } else {
      *done = 0;
    }
    UTXMLRestoreStateInfo(reader, &back);
  }
  s->callback = nullptr;
  s->callbackContext = nullptr;
  return status;
}

// The same read with the part's own reader. For an index out of range the reader stays null, and
// the block call turns that into a bad argument with *done 1.
FUT_EXPORT uint16_t VMLFileReadDrawing(VMLHandle* handle, uint32_t shapeIndex, uint16_t cacheIndex,
                                       VMLElementCallback callback, void* context, uint32_t* done) {
  VMLState* s = VMLStateOf(handle);
  UTXMLREADER* reader = nullptr;
  if (s && cacheIndex != kVMLNoIndex && cacheIndex < s->entryCount) {
    reader = (static_cast<VMLFileEntry*>(s->entries.pointer) + cacheIndex)->reader;
  }
  return VMLBlockReadDrawing(handle, shapeIndex, cacheIndex, reader, callback, context, done);
}

// Prepares a drawing written inline in another part: finds or registers the part, scans the block
// up to the end of root and returns the shape found. A result of 0 does not mean there is one:
// without a shape, *shapeIndex stays 0xFFFFFFFF and *cacheIndex kVMLNoIndex.
FUT_EXPORT uint16_t VMLBlockPrepDrawing(VMLHandle* handle, uint32_t* shapeIndex,
                                        uint16_t* cacheIndex, const uint32_t* root, PKGFile* part,
                                        UTXMLREADER* reader) {
  if (shapeIndex) *shapeIndex = 0xFFFFFFFFu;
  if (cacheIndex) *cacheIndex = kVMLNoIndex;
  VMLState* s = VMLStateOf(handle);
  if (!s || !shapeIndex || !cacheIndex || !root || !part || !reader || Active(s)) {
    return kFutBadArgument;
  }
  if (!s->archive) s->archive = PKGGetZipHIOFILE(part);  // the package's, not owned
  PKGRelAttr attr;
  const uint16_t rs = FutStatusWord(PKGGetRelAttrByHandle(&attr, part));
  if (rs != 0) return rs;
  if (!attr.target || attr.targetLength == 0) return kFutBadArgument;
  uint16_t index = kVMLNoIndex;
  if (VMLFindFileEntry(&index, attr.target, attr.targetLength, s) != 0) {
    const uint16_t as = VMLAddFileEntry(&index, attr.target, attr.targetLength, s);
    if (as != 0) return as;
  }
  VMLSelectPart(index, s);
  // The scan treats a current shape as one already met, so a shape without an id would be skipped
  // if an old index were left here.
  s->currentShape = -1;
  const uint16_t scan = VMLScanDrawing(root, part, reader, s);
  // Must follow the scan, which clears drawingFlags at each top-level shape and would wipe the
  // start flag set here.
  StartShape(s);
  UTXMLBOOKMARK here;
  UTXMLGetStateInfo(reader, &here);
  UTXMLRestoreStateInfoEx(reader, &here);
  if (scan != 0) return scan;
  const VMLShapeEntry* e = VMLCurrentShape(s);
  if (e) {
    s->drawInfo->bookmark = e->start;
    *shapeIndex = static_cast<uint32_t>(s->currentShape);
    *cacheIndex = index;
  }
  return 0;
}

// Ends the cycle: takes the record away from the handle and sends the object if the read left one
// pending. With nothing pending, as after a hidden shape or in mode 2, it returns 0.
FUT_EXPORT uint16_t VMLFinishDrawing(VMLHandle* handle, uint16_t cacheIndex, uint32_t shapeIndex) {
  if (!handle || Active(handle->state)) return kFutBadArgument;
  VMLState* s = handle->state;
  handle->drawingRecord = nullptr;
  if (!s || shapeIndex == 0xFFFFFFFFu) return kFutBadArgument;
  handle->topPercent = 0;
  // The output works on the current part and shape, and these may have changed since the read.
  if (SelectShape(cacheIndex, shapeIndex, s) != 0) return kFutBadArgument;
  if (!(s->drawInfo->drawingFlags & kVMLDrawObjectPending)) return 0;
  const uint16_t status = VMLOutputDrawingObject(s);
  // Sent once: a second finish finds nothing pending.
  s->drawInfo->drawingFlags &= ~static_cast<uint32_t>(kVMLDrawObjectPending);
  return status;
}
