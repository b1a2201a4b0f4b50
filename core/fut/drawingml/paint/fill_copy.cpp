// Deep copy and inheritance of fills.

#include <string.h>

#include "heap.h"
#include "oa12paint.h"

namespace {

// Duplicates a fill along with the heap block that its kind owns, or completes a child fill from
// its parent. Both public functions hand the block to CopyBlock, which allocates a new one per
// kind, so each fill can later go through Oa12DestroyFill on its own. A failed allocation is not
// reported: the fill gets its kind and a null block.
void* Alloc(size_t bytes, bool zero) {
  return HeapAlloc(GetProcessHeap(), zero ? HEAP_ZERO_MEMORY : 0, bytes);
}

// A new block of the given kind copied from source's block; NULL when the
// kind has no block or the allocation fails. When inheriting, a gradient
// whose parent has no stops gives the child a zero-filled block.
void* CopyBlock(uint32_t kind, const void* block, bool inherit) {
  if (!block) return nullptr;
  switch (kind) {
    case kOa12FillPicture: {
      const Oa12PictureBlock* src = static_cast<const Oa12PictureBlock*>(block);
      Oa12PictureBlock* dst = static_cast<Oa12PictureBlock*>(Alloc(sizeof *dst, false));
      if (!dst) return nullptr;
      *dst = *src;
      // The struct copy brought over the source's text pointers. They are cleared before anything
      // can fail, or two blocks would own one string and Oa12DestroyFill would free it twice.
      dst->linkTarget = nullptr;
      dst->linkTargetView = nullptr;
      // The limit keeps the byte count within 32 bits: the longest accepted length, 2147483645,
      // needs 4294967292 bytes with its terminator.
      if (src->linkLength != 0 && src->linkTarget && src->linkLength < UINT32_MAX / 2 - 1) {
        const size_t units = static_cast<size_t>(src->linkLength) + 1;
        char16_t* text = static_cast<char16_t*>(Alloc(units * sizeof(char16_t), false));
        if (text) {
          memcpy(text, src->linkTarget, (units - 1) * sizeof(char16_t));
          text[units - 1] = 0;
          dst->linkTarget = text;
          dst->linkTargetView = text;
        }
      }
      // Without a text the length must not stay, since it would describe a string that is not
      // there.
      if (!dst->linkTarget) dst->linkLength = 0;
      return dst;
    }
    case kOa12FillGradient: {
      const Oa12GradientBlock* src = static_cast<const Oa12GradientBlock*>(block);
      Oa12GradientBlock* dst = static_cast<Oa12GradientBlock*>(Alloc(sizeof *dst, true));
      if (!dst) return nullptr;
      const int32_t count = src->stops.block ? src->stops.count : 0;
      // Path, flags and angle are left at zero here too. A plain copy goes on instead and keeps
      // them even with no stops.
      if (inherit && count <= 0) return dst;  // the child keeps an empty block
      dst->path = src->path;
      dst->flags = src->flags;
      dst->angle = src->angle;
      memcpy(dst->fillToRect, src->fillToRect, sizeof dst->fillToRect);
      if (count > 0) {
        const size_t bytes = static_cast<size_t>(count) * sizeof(Oa12GradientStop);
        void* stops = Alloc(bytes, false);
        // If the stops cannot be allocated, the gradient is still returned with its path and
        // angle; its stop list stays empty from the zeroed block.
        if (stops) {
          memcpy(stops, src->stops.items, bytes);
          dst->stops.count = count;
          dst->stops.block = stops;
          dst->stops.items = stops;
        }
      }
      return dst;
    }
    case kOa12FillPattern: {
      Oa12PatternBlock* dst = static_cast<Oa12PatternBlock*>(Alloc(sizeof(Oa12PatternBlock), false));
      if (dst) *dst = *static_cast<const Oa12PatternBlock*>(block);
      return dst;
    }
    default:
      return nullptr;
  }
}

}  // namespace

void Oa12CopyFill(Oa12Fill* destination, const Oa12Fill* source) {
  if (!destination || !source || destination == source) return;
  // This comes before the assignments because destroying resets kind and flags.
  if (destination->kind != kOa12FillNotGiven) Oa12DestroyFill(destination);
  destination->kind = source->kind;
  destination->flags = source->flags;
  destination->color = source->color;
  destination->block = CopyBlock(source->kind, source->block, false);
}

void Oa12InheritFill(Oa12Fill* child, const Oa12Fill* parent) {
  if (!child || !parent || child == parent) return;
  // The colour is inherited apart from the kind: a gradient child without a colour takes a solid
  // parent's colour and still stays a gradient.
  if (!(child->flags & kOa12FillHasColor) && (parent->flags & kOa12FillHasColor)) {
    child->color = parent->color;
    child->flags |= kOa12FillHasColor;
  }
  if (child->kind != kOa12FillNotGiven) return;
  child->kind = parent->kind;
  if (!child->block && parent->block) child->block = CopyBlock(parent->kind, parent->block, true);
}
