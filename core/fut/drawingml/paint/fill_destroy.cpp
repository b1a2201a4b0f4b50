// Destroying fills and lines: the kind blocks and what they own.

#include <string.h>

#include "drawingml/shared/list_grow.h"
#include "oa12fill.h"
#include "oa12line.h"

// Releases what fills, fill lists and lines own and marks them as not given, so they can be filled
// again. The kind says what hangs off the block, so it is reset only after the block and its
// contents are freed.
void Oa12DestroyFill(Oa12Fill* fill) {
  if (!fill) return;
  if (fill->block) {
    if (fill->kind == kOa12FillPicture) {
      Oa12PictureBlock* picture = static_cast<Oa12PictureBlock*>(fill->block);
      picture->linkTargetView = nullptr;
      Oa12HeapFree(picture->linkTarget);
      picture->linkTarget = nullptr;
      picture->linkLength = 0;
    } else if (fill->kind == kOa12FillGradient) {
      Oa12DestroyArray(&static_cast<Oa12GradientBlock*>(fill->block)->stops);
    }
    Oa12HeapFree(fill->block);
    fill->block = nullptr;
  }
  fill->kind = kOa12FillNotGiven;
  fill->flags = 0;
}

void Oa12DestroyFillList(Oa12List* list) {
  if (!list) return;
  if (list->block) {
    for (int32_t i = 0; i < list->count; ++i) Oa12DestroyFill(OA12_LIST_AT(list, Oa12Fill, i));
  }
  Oa12DestroyArray(list);
}

void Oa12DestroyLine(Oa12Line* line) {
  if (!line) return;
  Oa12DestroyFill(&line->fill);
  // Oa12CopyLine reads dash 0 as a line with nothing to destroy.
  line->dash = 0;
  line->present = 0;
}
