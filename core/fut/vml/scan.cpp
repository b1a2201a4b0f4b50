// The pre-scan of a VML part or inline block. This first form walks the
// part to its end and reports a reader that fails; it registers nothing.
#include "vml_internal.h"

uint16_t VMLScanDrawing(const uint32_t* root, PKGFile* part, UTXMLREADER* reader,
                        VMLState* state) {
  if (!reader || !state) return kFutBadArgument;
  uint32_t depth = root ? 1 : 0;
  for (;;) {
    O12TagRecord tag;
    const uint32_t s = FutStatusWord(UTXMLReadNextTag(reader, &tag, nullptr));
    if (s == kFutXmlText) continue;
    if (!root && s == kFutXmlEnd) return 0;
    if (s != 0 && s != kFutXmlTag) return 0xFFFF;
    if (root && tag.identity == root[0] && tag.id == root[1]) {
      if (tag.flags & kO12TagEnd) {
        if (--depth == 0) return 0;
      } else {
        ++depth;
      }
    }
  }
}
