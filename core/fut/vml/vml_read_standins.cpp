// Weak stand-ins for the VML reading routines that are still being built:
// each is replaced by its real definition in the same library. They send
// nothing.

#include "vml/vml_read.h"

// Lets each definition below yield at link time to a strong one without a duplicate-symbol error.
// The parameter types must match vml_read.h exactly, or C++ makes a separate overload.
#define ZAV_WEAK __attribute__((weak))

// The reader does not advance, so 0 here does not mean that a shape was consumed.
ZAV_WEAK uint16_t VMLReadDrawingElements(UTXMLREADER*, VMLState*) { return 0; }
ZAV_WEAK uint16_t VMLDispatchElement(const O12TagRecord*, UTXMLREADER*, VMLState*) { return 0; }
ZAV_WEAK uint16_t VMLHandleStroke(const O12TagRecord*, UTXMLREADER*, VMLState*) { return 0; }
ZAV_WEAK uint16_t VMLHandleFill(const O12TagRecord*, UTXMLREADER*, VMLState*) { return 0; }
ZAV_WEAK uint16_t VMLHandleImageData(const O12TagRecord*, UTXMLREADER*, VMLState*) { return 0; }
ZAV_WEAK void VMLOutputPenBrush(VMLState*) {}
ZAV_WEAK uint16_t VMLOutputFill(VMLState*) { return 0; }
// Answers 15 for a null id; otherwise 0 with *id unwritten, so the caller's earlier value stays.
ZAV_WEAK uint16_t VMLOutputImageObject(VMLImageRel*, uint32_t* id, VMLState*) {
  return id ? 0 : 15;
}
ZAV_WEAK uint16_t VMLOutputDrawingObject(VMLState*) { return 0; }
ZAV_WEAK uint16_t VMLOutputShapePicture(VMLState*) { return 0; }
// Consumes the whole element although nothing is sent, so that the caller's next read does not
// land inside the text box content.
ZAV_WEAK uint16_t VMLReadTextboxContent(UTXMLREADER* reader, VMLState*) {
  O12TagRecord tag{};
  const uint32_t r = UTXMLReadNextTag(reader, &tag, nullptr);
  // A nonzero status is still accepted when its status word is kFutXmlTag.
  if (r != 0 && FutStatusWord(r) != kFutXmlTag) return 0xFFFF;
  return VMLSkipElement(&tag, reader) == 0xFFFF ? 0xFFFF : 0;
}
ZAV_WEAK void VMLOutputTextboxFrame(const VMLStyle*, VMLState*) {}
// Unlike VMLReadTextboxContent, this leaves the reader where it stands.
ZAV_WEAK uint16_t VMLOutputTextPath(UTXMLREADER*, VMLState*) { return 0; }
ZAV_WEAK uint16_t VMLOutputCommentTextData(UTXMLREADER*, VMLState*) { return 0; }
ZAV_WEAK uint16_t VMLOutputControlObject(VMLState*) { return 0; }
ZAV_WEAK uint16_t VMLOutputControlGlyph(VMLState*) { return 0; }
