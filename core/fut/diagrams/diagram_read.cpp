// The diagram behind a graphic frame: relIds names its parts, which are
// opened from the state's package part, read and closed in their order.

#include <string.h>

#include "drawingml/shared/read_steps.h"
#include "oa12diagram.h"
#include "oa12state.h"
#include "pkg.h"

namespace {

typedef uint16_t (*PartReader)(UTXMLREADER*, Oa12Diagram*, PKGFile*, Oa12State*);

// Opens the part named by id from the state's package part and reads it;
// the open's status when it fails.
uint16_t ReadPart(const char16_t* id, PartReader read, Oa12Diagram* diagram, Oa12State* state) {
  UTXMLREADER reader;
  memset(&reader, 0, sizeof reader);
  PKGFile* part = nullptr;
  const uint16_t opened = FutStatusWord(PKGOpenFileByRelId(&part, id, state->pkgFile));
  if (opened) return opened;
  if (!part) return kFutPkgOpenFailed;
  const uint16_t s = read(&reader, diagram, part, state);
  PKGDeinit(part);
  return s;
}

}  // namespace

uint16_t Oa12ParseDiagram(UTXMLREADER* reader, Oa12Diagram* diagram, Oa12State* state) {
  if (!reader || !diagram || !state) return kFutNullArgument;
  memset(diagram, 0, sizeof *diagram);
  Oa12Shape* const current = state->currentShape;
  diagram->id = state->objectCounter++;
  diagram->layoutKind = kOa12DgmDefaultLayout;
  diagram->defaultColorLabel = -1;
  diagram->defaultStyleLabel = -1;

  struct Part {
    const char* attribute;
    PartReader read;
  };
  // Colours and quick style first, so that the data model and the layout
  // definition can refer to their labels.
  const Part parts[] = {
      {"cs", Oa12ParseDgmColorsPart},
      {"qs", Oa12ParseDgmStylePart},
      {"dm", Oa12ParseDgmDataPart},
      {"lo", Oa12ParseDgmLayoutPart},
  };
  uint16_t status = 0;
  uint32_t read = 0;
  for (size_t i = 0; i < sizeof parts / sizeof parts[0]; ++i) {
    uint16_t failure = 0;
    const char16_t* id =
        Oa12ReadAttr(reader, kOa12GroupRelationships, parts[i].attribute, nullptr, &failure);
    if (failure) {
      status = failure;
      break;
    }
    if (!id) continue;
    status = ReadPart(id, parts[i].read, diagram, state);
    if (status == 0) read |= 1u << i;
    // Out of memory ends the diagram at once: it is the one failure that
    // the frame's reader passes on.
    if (Oa12ReadIsNoMemory(status)) break;
  }
  if (!Oa12ReadIsNoMemory(status) && (diagram->flags & kOa12DgmDrawing)) {
    UTXMLREADER drawing;
    memset(&drawing, 0, sizeof drawing);
    PKGFile* part = nullptr;
    if (FutStatusWord(PKGOpenFileByRelId(&part, diagram->drawingRelId, state->pkgFile)) || !part) {
      diagram->flags &= ~kOa12DgmDrawing;
      status = 0;
    } else {
      status = Oa12ParseDgmDrawingPart(&drawing, diagram, part, state);
      PKGDeinit(part);
    }
  }
  if (read == 0xF) {
    diagram->flags |= kOa12DgmComplete;
    if (!Oa12ReadIsNoMemory(status)) status = 0;
  }
  state->currentShape = current;
  return status;
}
