// The drawing part a data model names. Its structure is read through the
// part frame (root drawing); its shapes and groups come with the drawing
// reader, which takes over this entry point. A drawing without shapes
// leaves the diagram to its semantic model.

#include "diagrams/dgm_part_reader.h"
#include "oa12diagram.h"
#include "oa12tags.h"

uint16_t Oa12ParseDgmDrawingPart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                                 Oa12State* state) {
  if (!diagram) return kFutNullArgument;
  const Oa12DgmPartPlan plan = {kOa12DgmMapDrawing, kOa12DgmTagDrawing, kOa12DspTagDrawing, nullptr,
                                Oa12DgmSkipChild};
  const uint16_t s = Oa12DgmReadPart(reader, part, state, plan, diagram);
  if (s || diagram->shapes.count == 0 || !diagram->shapes.block) diagram->flags &= ~kOa12DgmDrawing;
  return s;
}
