// fuzz_xml.cpp: drives the XML reader over arbitrary bytes: tags with tag
// maps, attributes by name and in order, content in small chunks, bookmarks
// (exact and onto the tag, on the same reader and on a second one) and the
// element skip. The first byte picks the buffer size and the skip depth.
#include <stddef.h>
#include <stdint.h>

#include "xml/mem_stream.h"
#include "o12tagstack.h"
#include "zavut_xml.h"

namespace {

const UTXMLMAPENTRY kRows[] = {{1, "a"}, {2, "b"}, {3, "br"}, {4, "shape"}, {5, "t"}, {6, "textbox"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t ctl = data[0];
  xmltest::MemStream ms(data + 1, size - 1, (ctl & 0x80) != 0, (ctl & 0x40) ? 7 : 0);
  xmltest::MemStream ms2(data + 1, size - 1);
  UTXMLREADER rd{}, rd2{};
  if (UTXMLInit(&rd, ms.handle()) != 0) return 0;
  if (UTXMLInit(&rd2, ms2.handle()) != 0) {
    UTXMLDeInit(&rd);
    return 0;
  }
  for (UTXMLREADER* r : {&rd, &rd2}) {
    UTXMLAddTagMap(r, "u", 1, 1, kRows, 6);
    UTXMLAddTagMap(r, "urn:schemas-microsoft-com:vml", 2, 2, kRows, 6);
  }
  UTXMLSetMode(&rd, (ctl & 1) ? kUTXMLModeNamespaceDecls : 0);
  UTXMLSetOptions(&rd, (ctl & 2) ? kUTXMLOptionAnyNamespaceAttrs : 0);
  uint32_t cap = 1 + (ctl & 7);
  char16_t buf[8];
  UTXMLBOOKMARK marks[4] = {};
  int have = 0;
  O12TagStack stack{};
  O12TagStackReset(&stack);
  for (int step = 0; step < 100000; ++step) {
    O12TagRecord t;
    const char16_t* local = nullptr;
    uint32_t s = UTXMLReadNextTag(&rd, &t, &local);
    if (s == kFutXmlText) {
      uint32_t n = 0;
      for (int k = 0; k < 4 && UTXMLReadContent(&rd, step & 1, buf, cap, &n) == 0 && n; ++k) {
      }
    } else if (s == 0) {
      const char16_t* v;
      uint32_t len;
      UTXMLGetAttribute(&rd, 1, "a", &v, &len);
      UTXMLGetElementPrefix(&rd);
      const char16_t* name;
      uint32_t g, w;
      while (UTXMLGetNextAttribute(&rd, &g, &name, &v, &w, &len) == 0) UTXMLGetAttributePrefix(&rd);
      if (!(t.flags & kO12TagEnd) && (step % 5) == 3) {
        O12TagStackReset(&stack);
        if (O12TagStackPush(&t, &stack) == 0) O12SkipTag(&rd, &stack);
      }
    } else {
      break;
    }
    if ((step % 3) == 0 && have < 4) UTXMLGetStateInfo(&rd, &marks[have++]);
    if (have && (step % 11) == 10) {
      const UTXMLBOOKMARK& m = marks[(step / 11) % have];
      if (step & 16) {
        UTXMLRestoreStateInfoEx(&rd2, &m);
        UTXMLReadNextTag(&rd2, &t, &local);
        UTXMLGetNextAttribute(&rd2, nullptr, nullptr, nullptr, nullptr, nullptr);
      } else if (step < 2000) {
        if (step & 32) UTXMLRestoreStateInfoEx(&rd, &m);
        else UTXMLRestoreStateInfo(&rd, &m);
      }
    }
  }
  O12DestroyTagStack(&stack);
  UTXMLDeInit(&rd);
  UTXMLDeInit(&rd2);
  return 0;
}
