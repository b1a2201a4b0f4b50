// Pictures (pic) and linked videos (videoFile).

#include <string.h>

#include "drawingml/shared/list_grow.h"
#include "drawingml/shape/shape_read_links.h"
#include "drawingml/shape/shape_read_steps.h"
#include "oa12shaperead.h"
#include "oa12tags.h"
#include "pkg.h"

namespace {

// Reads a picture element into a shape record and a linked video element into a media record. The
// picture readers walk the children with an Oa12ShapeLoop: a child is either handed to its parser
// or skipped, and the first nonzero status ends the read, with whatever was already stored left in
// the shape. The video reader has no child loop; it takes the link attribute and asks the package
// about it twice, first for a byte range and then for the relationship's target.
const uint32_t kPicGroups[] = {kOa12GroupMain, kOa12GroupPicture, kOa12GroupChartDrawing};

// nvPicPr: cNvPr is read, everything else skipped.
uint16_t ReadNvPicPr(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    if (Oa12GroupIn(tag.group, kPicGroups, 3)) {
      if (tag.id == kOa12TagNvPicPr) [[unlikely]] return 9;
      if (tag.id == kOa12TagCNvPr) {
        const uint16_t s = Oa12ParseCNVPR(reader, shape, state);
        if (s) [[unlikely]] return s;
        continue;
      }
    }
    if (!loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}

}  // namespace

uint16_t Oa12ParsePIC(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state) {
  Oa12ShapeLoop loop(reader, state);
  while (loop.NextChild()) {
    const O12TagRecord& tag = loop.tag();
    uint16_t s = 0;
    // Stays true when a parser took the child; a foreign group or an unknown id clears it, which
    // sends the child to Skip below.
    bool read = true;
    if (!Oa12GroupIn(tag.group, kPicGroups, 3)) {
      read = false;
    } else {
      switch (tag.id) {
        case kOa12TagPic:
          return 9;
        case kOa12TagNvPicPr:
          s = ReadNvPicPr(reader, shape, state);
          break;
        case kOa12TagBlipFill:
          // A second blipFill replaces the first.
          Oa12DestroyFill(&shape->pictureFill);
          s = Oa12ParseBLIPFILL(reader, &shape->pictureFill, state);
          // Set only after a successful parse, so a failed blipFill does not mark the shape as a
          // picture.
          if (!s) shape->flags |= kOa12ShapePicture;
          break;
        case kOa12TagSpPr:
          s = Oa12ParseSPPR(reader, shape, state);
          break;
        case kOa12TagStyle:
          s = Oa12ParseSTYLE(reader, shape, state);
          break;
        default:
          read = false;
          break;
      }
    }
    if (s) [[unlikely]] return s;
    if (!read && !loop.Skip()) [[unlikely]] return loop.status();
  }
  return loop.status();
}

uint16_t Oa12ParseVIDEOFILE(UTXMLREADER* reader, Oa12Media* media, Oa12State* state) {
  uint32_t units = 0;
  uint16_t failure = 0;
  const char16_t* link = Oa12ShapeAttr(reader, kOa12GroupRelationships, "link", &units, &failure);
  // With no link the media record stays untouched, and the result is whatever failure the
  // attribute lookup reported, 0 if none.
  if (!link) return failure;
  if (state->pkgFile) {
    IOByteRange range;
    memset(&range, 0, sizeof range);
    if (FutStatusWord(PKGGetFileRange(&range, link, state->pkgFile)) == 0) {
      // The record keeps 32-bit offsets: a range beyond them counts as none.
      if (range.last > range.first && range.last - range.first < 0xFFFFFFFFu &&
          range.last <= 0xFFFFFFFFu) {
        media->rangeStart = static_cast<uint32_t>(range.first);
        // Both ends are inclusive, hence the + 1: first 100 and last 299 give length 200. The test
        // above keeps the difference below 0xFFFFFFFF, so adding 1 still fits in 32 bits.
        media->rangeLength = static_cast<uint32_t>(range.last - range.first + 1);
        if (range.compressed) {
          media->flags |= kOa12MediaRangeFlag;
          media->extraCode = range.compressed;
        }
      } else {
        media->rangeStart = 0;
        media->rangeLength = 0;
      }
    }
  }
  media->relNumber = O12wstrtol(link, units);
  if (!state->pkgFile || units == 0) return 0;
  PKGRelAttr rel;
  memset(&rel, 0, sizeof rel);
  const uint16_t s = FutStatusWord(PKGGetRelAttr(&rel, link, state->pkgFile));
  // A relationship the package lacks: no media target, the shape reads on.
  if (s == kFutRelAbsent || s == kFutPkgAbsent) return 0;
  if (s) [[unlikely]] return s;
  // Returns before the media record's target fields are touched, so a target from an earlier
  // videoFile stays.
  if (rel.external == 0xFFFF) return 0;
  media->targetMode = rel.external;
  const uint32_t n = rel.target ? rel.targetLength : 0;
  // Copied before the old block is freed: if memory runs out, the earlier target is still whole.
  char16_t* copy = Oa12ShapeCopyText(rel.target, n);
  if (!copy) return kFutNoMemoryStack;
  Oa12HeapFree(media->block);  // a second videoFile replaces the first
  media->block = copy;
  // target points into the same allocation as block; block is the owner and the one to free, so
  // target must never be freed by itself.
  media->target = copy;
  media->targetLength = n;
  return 0;
}
