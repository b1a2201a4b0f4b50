// Fuzzes the text of VML shapes on a package whose VML part is the input:
// every form control through VMLProcessControl, then, for each v:textbox of
// the part, the end of a shape holding it (its content read while text is
// sent, with and without an element callback), with the part's first text
// path and p:textdata (a small legacy text part) as its text path and text
// data.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/zipbuild.h"
#include "msbin.h"
#include "pkg.h"
#include "recording_host.h"
#include "vml.h"
#include "vml/vml_read.h"
#include "vml/vml_text.h"
#include "zavut_io.h"

namespace {

uint16_t Callback(uint32_t isText, O12TagRecord*, UTXMLREADER*, const char16_t*, void* context) {
  // Mostly "handled"; now and then an answer that ends the read.
  uint32_t* n = static_cast<uint32_t*>(context);
  return ++*n % 7 == 0 ? static_cast<uint16_t>(isText + 2) : 1;
}

// Bookmark of the first start tag of (group, id) from the part's start.
bool Mark(UTXMLREADER* reader, const UTXMLBOOKMARK& start, uint32_t group, uint32_t id, int n,
          UTXMLBOOKMARK* mark) {
  if (UTXMLRestoreStateInfoEx(reader, &start) != 0) return false;
  O12TagRecord tag;
  for (int guard = 0; guard < 100000; ++guard) {
    const uint32_t r = UTXMLReadNextTag(reader, &tag, nullptr);
    if (r != 0 && r != kFutXmlText) return false;
    if (r == 0 && !(tag.flags & kO12TagEnd) && tag.group == group && tag.id == id && n-- == 0) {
      UTXMLGetStateInfo(reader, mark);
      return true;
    }
  }
  return false;
}

void ReadTextboxes(VMLState* s, UTXMLREADER* reader, bool withCallback) {
  UTXMLBOOKMARK start{};
  if (s->currentEntry->shapeCount == 0) return;
  start = VMLShapeAt(0, s)->start;
  uint32_t calls = 0;
  for (int n = 0; n < 16; ++n) {
    UTXMLBOOKMARK box;
    if (!Mark(reader, start, kVMLGroupVml, kVMLTagTextbox, n, &box)) return;
    const O12TagRecord tag = {kVMLNsVml, kVMLTagRect, 0, kVMLGroupVml};
    if (VMLPushFrame(&tag, reader, s) != 0) return;
    VMLApplyShapeStyle(nullptr, 0, s);
    s->shape.bounds[2] = 2000;
    s->shape.bounds[3] = 1000;
    s->topFrame->height = 1000;
    s->shape.flags |= kVMLBlockTextBox | kVMLBlockTextPath | kVMLBlockTextData |
                      (n & 1 ? kVMLBlockControl | kVMLBlockCheckBox : 0u) |
                      (n & 2 ? kVMLBlockRadio | kVMLBlockChecked : 0u);
    s->shape.textBox = box;
    Mark(reader, start, kVMLGroupVml, kVMLTagTextpath, 0, &s->shape.textPath);
    Mark(reader, start, kVMLGroupPowerPoint, kVMLTagTextData, 0, &s->shape.textData);
    s->callback = withCallback ? Callback : nullptr;
    s->callbackContext = &calls;
    const O12TagRecord end = {kVMLNsVml, kVMLTagRect, kO12TagEnd, kVMLGroupVml};
    VMLEndShape(&end, reader, s);
    while (s->drawInfo->frameCount > 0) VMLEndShape(&end, reader, s);
    s->callback = nullptr;
    s->drawInfo->drawingFlags = 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/vmlDrawing\" Target=\"d.vml\"/>"
      "<Relationship Id=\"rId3\" Type=\"t\" Target=\"t.bin\"/>"
      "<Relationship Id=\"rId4\" Type=\"t\" Target=\"http://example.com/t.bin\" TargetMode=\"External\"/>"
      "</Relationships>";
  // A text part of one 8-bit text atom.
  const std::string text = std::string("\x0F\x00\x22\x10\x0D\x00\x00\x00", 8) +
                           std::string("\x00\x00\xA8\x0F\x05\x00\x00\x00", 8) + "Hello";
  const std::string zip = zavtest::BuildZip(
      {{"_rels/.rels", rels}, {"d.vml", std::string(reinterpret_cast<const char*>(data), size)},
       {"_rels/d.vml.rels", rels}, {"t.bin", text}});
  HIOFILE file = nullptr;
  if (IOOpenMemory(&file, zip.data(), zip.size(), 0) != 0) return 0;
  PKGFile* pkg = nullptr;
  PKGFile* part = nullptr;
  if (PKGInit(file, &pkg) == 0 && PKGOpenFileByRelId(&part, u"rId1", pkg) == 0) {
    for (uint16_t kind = 1; kind < 3; ++kind) {
      zavhost::RecordingHost host;
      host.SetLineSink([](void*, const std::string&) {}, nullptr);
      VMLHandle handle{};
      VMLDrawInfo info{};
      if (VMLInitImp(&handle, &info, kind, host.table(), host.context1(), host.context2()) != 0) continue;
      MSBINLegacyDocTextInfo legacy{};
      VMLSetLegacyDocTextInfo(&handle, &legacy);
      uint16_t index = 0xFFFF;
      if (VMLFileCache(&handle, &index, file, part) == 0) {
        uint32_t n = 0;
        VMLGetControlCnt(&handle, index, &n);
        for (uint32_t c = 0; c < n && c < 8; ++c) {
          info.drawingFlags = 0;
          VMLProcessControl(&handle, index, c, c, 300);
        }
        VMLState* s = handle.state;
        info.drawingFlags = 0;
        info.frameCount = 0;
        ReadTextboxes(s, s->currentEntry->reader, kind == 2);
      }
      VMLDeinit(&handle);
    }
  }
  PKGCloseFile(part);
  PKGDeinit(pkg);
  file->Close(file);
  return 0;
}
