// Deep copy and inheritance of outlines.

#include "oa12paint.h"

// Copies an outline whole, or gives a child outline just the properties it lacks. The bits in
// present say which properties were really given, and inheritance goes by them and not by the
// values. The fill is deep-copied in both cases, so the two lines share no fill block.
void Oa12CopyLine(Oa12Line* destination, const Oa12Line* source) {
  if (!destination || !source || destination == source) return;
  if (destination->dash != 0) Oa12DestroyLine(destination);
  destination->dash = source->dash;
  destination->present = source->present;
  destination->width = source->width;
  destination->join = source->join;
  destination->cap = source->cap;
  destination->head = source->head;
  destination->tail = source->tail;
  Oa12CopyFill(&destination->fill, &source->fill);
}

void Oa12InheritLine(Oa12Line* child, const Oa12Line* parent) {
  if (!child || !parent || child == parent) return;
  // If the child has only a width and the parent a width and a dash, only the dash bit is left.
  const uint32_t missing = ~child->present & parent->present;
  if (missing & kOa12LineDash) child->dash = parent->dash;
  if (missing & kOa12LineWidth) child->width = parent->width;
  if (missing & kOa12LineJoin) child->join = parent->join;
  if (missing & kOa12LineCap) child->cap = parent->cap;
  if (missing & kOa12LineHead) child->head = parent->head;
  if (missing & kOa12LineTail) child->tail = parent->tail;
  // The fill is taken as a unit: a child with a fill of its own gets nothing from the parent's,
  // not even a colour.
  if (missing & kOa12LineFill) Oa12CopyFill(&child->fill, &parent->fill);
  child->present |= missing & (kOa12LineDash | kOa12LineWidth | kOa12LineJoin | kOa12LineCap |
                               kOa12LineHead | kOa12LineTail | kOa12LineFill);
}
