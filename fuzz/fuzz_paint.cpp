// The paint readers over hostile XML: the input is read as a theme part
// (Oa12ParseTheme, or Oa12ParseThemeOverride when the first byte is odd),
// then walked again with every fill, outline, style reference, colour and
// colour-map element handed to its reader; each result is copied, inherited
// and destroyed. Everything must be freed again by the destroyers and
// Oa12DeInit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "heap.h"
#include "oa12.h"
#include "oa12paint.h"
#include "recording_host.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

const UTXMLMAPENTRY kRelRow[1] = {{0xFFFFFFFF, "dummy_tag_string"}};

// On a false return the reader may be half set up and the stream may already be open, so the
// caller runs StopReader either way. The zeroed reader and null stream give StopReader defined
// values to look at even when the memory stream was never opened.
bool StartReader(UTXMLREADER* reader, HIOFILE* stream, const uint8_t* data, size_t size) {
  std::memset(reader, 0, sizeof *reader);
  *stream = nullptr;
  if (IOOpenMemory(stream, data, size, 0) != 0 || !*stream) return false;
  return UTXMLInit(reader, *stream) == 0 && Oa12AddTagMaps(reader) == 0 &&
         UTXMLAddTagMap(reader,
                        "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                        kOa12NsRelationships, kOa12GroupRelationships, kRelRow, 1) == 0;
}

// Takes the reader down before closing the stream it was set up on. Nulling the stream keeps a
// later call from closing it twice, which matters for inputs of one or two bytes: the third read
// is skipped there, but its StopReader still runs.
void StopReader(UTXMLREADER* reader, HIOFILE* stream) {
  UTXMLDeInit(reader);
  if (*stream) (*stream)->Close(*stream);
  *stream = nullptr;
}

// The source fill stays with the caller, who destroys it. The second Oa12CopyFill writes over a
// copy that already holds contents, so anything the old copy owned has to be given back there, or
// the live count at the end of the run is off.
void Exercise(const Oa12Fill& fill) {
  Oa12Fill copy{}, child{};
  Oa12CopyFill(&copy, &fill);
  Oa12InheritFill(&child, &copy);
  Oa12CopyFill(&copy, &child);
  Oa12DestroyFill(&child);
  Oa12DestroyFill(&copy);
}

void Exercise(const Oa12Line& line) {
  Oa12Line copy{}, child{};
  Oa12CopyLine(&copy, &line);
  Oa12InheritLine(&child, &copy);
  Oa12CopyLine(&copy, &child);
  Oa12DestroyLine(&child);
  Oa12DestroyLine(&copy);
}

// Elements that have no case stay on the tag stack and the loop goes on into their children, so a
// fill nested at any depth is still met. Their end tags are popped here later.
void Walk(UTXMLREADER* reader, Oa12State* state, Oa12ColorMap* map) {
  O12TagStackReset(&state->tagStack);
  for (int steps = 0; steps < 100000; ++steps) {
    O12TagRecord tag{};
    const uint16_t s = FutStatusWord(UTXMLReadNextTag(reader, &tag, nullptr));
    if (s == kFutXmlText) continue;
    // Both 0 and kFutXmlTag go on as a tag; any other status, whether the end of the input or an
    // error, ends the walk.
    if (s != 0 && s != kFutXmlTag) return;
    if (tag.flags & kO12TagEnd) {
      if (O12TagStackPop(&tag, &state->tagStack) != 0) return;
      continue;
    }
    // The tag has to be on the stack before a reader is called, since the readers work on the same
    // state->tagStack.
    if (O12TagStackPush(&tag, &state->tagStack) != 0) return;
    if (tag.group != kOa12GroupMain && tag.group != kOa12GroupPicture) continue;
    Oa12Fill fill{};
    Oa12Line line{};
    Oa12Color colour{};
    uint16_t r = 0;
    bool isFill = true, isLine = false;
    switch (tag.id) {
      case kOa12TagSolidFill: r = Oa12ParseSOLIDFILL(reader, &fill, state); break;
      case kOa12TagGradFill: r = Oa12ParseGRADFILL(reader, &fill, state); break;
      case kOa12TagPattFill: r = Oa12ParsePATTFILL(reader, &fill, state); break;
      case kOa12TagBlipFill: r = Oa12ParseBLIPFILL(reader, &fill, state); break;
      case kOa12TagFill: r = Oa12ParseFILL(reader, &fill, state); break;
      case kOa12TagFillRef: r = Oa12ParseFILLREF(reader, &fill, state); break;
      case kOa12TagLn: case kOa12TagLnL: case kOa12TagLnR: case kOa12TagLnT: case kOa12TagLnB:
        isFill = false, isLine = true;
        r = Oa12ParseLine(reader, &line, state);
        break;
      case kOa12TagLnRef:
        isFill = false, isLine = true;
        r = Oa12ParseLNREF(reader, &line, state);
        break;
      case kOa12TagSrgbClr: case kOa12TagScrgbClr: case kOa12TagHslClr: case kOa12TagSchemeClr:
      case kOa12TagPrstClr: case kOa12TagSysClr: {
        isFill = false;
        r = Oa12ParseColorType(reader, tag.id, &colour, state);
        uint32_t out = 0;
        // Only a value with the scheme bit goes through the colour map. It is resolved in place,
        // so Oa12CalculateColor sees the mapped value.
        if (colour.value & kOa12SchemeBit) Oa12GetMapColor(colour.value, &colour.value, state);
        out = Oa12CalculateColor(&colour);
        (void)out;
        break;
      }
      case kOa12TagMasterClrMapping: case kOa12TagOverrideClrMapping:
        isFill = false;
        // The new map applies to scheme colours met later in the walk. It belongs to the caller,
        // which keeps it until after Oa12DeInit.
        Oa12ParseColorMap(reader, map, state);
        Oa12SetColorMap(map, state);
        continue;
      default:
        continue;
    }
    if (isFill) {
      Exercise(fill);
      Oa12DestroyFill(&fill);
    }
    if (isLine) {
      Exercise(line);
      Oa12DestroyLine(&line);
    }
    // Tested only after the result was exercised and destroyed, because a reader that failed may
    // have left a partly filled fill or line that would otherwise leak.
    if (r) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  HeapTestFailAt(0);
  // Taken before the host and the state exist and compared after both are gone, so nothing they
  // hold counts as a leak.
  const int64_t live = HeapTestLive();
  {
    zavhost::RecordingHost host;
    Oa12State* state = static_cast<Oa12State*>(std::calloc(1, sizeof(Oa12State)));
    if (!state) return 0;
    Oa12InitFunc(state, 1, host.table(), host.context1(), host.context2());
    const bool override = data[0] & 1;
    UTXMLREADER reader;
    std::memset(&reader, 0, sizeof reader);
    HIOFILE stream = nullptr;
    if (StartReader(&reader, &stream, data + 1, size - 1)) {
      O12TagStackReset(&state->tagStack);
      if (override) Oa12ParseThemeOverride(&reader, u"o", state);
      else Oa12ParseTheme(&reader, u"t", state);
    }
    StopReader(&reader, &stream);
    // Fonts asked for by every script of both collections.
    for (uint32_t which = 0; which <= 3; ++which)
      for (uint32_t script = 0; script <= 4; ++script) {
        uint32_t id = 0;
        Oa12GetThemeFont(which, script, &id, state);
      }
    Oa12ColorMap map{};
    // A fresh reader starts again at the first XML byte, while the state keeps what the theme read
    // left in it.
    if (StartReader(&reader, &stream, data + 1, size - 1)) Walk(&reader, state, &map);
    StopReader(&reader, &stream);
    // Allocation failures in a second theme read must be reported, not lost.
    if (size > 2 && StartReader(&reader, &stream, data + 1, size - 1)) {
      O12TagStackReset(&state->tagStack);
      // Armed only after StartReader, so the set-up allocations are not the ones that fail. The
      // argument lies in 1 to 16: a last byte of 37 gives 1 + 5 = 6. It goes back to 0 before the
      // teardown.
      HeapTestFailAt(1 + data[size - 1] % 16);
      Oa12ParseTheme(&reader, u"t2", state);
      HeapTestFailAt(0);
    }
    StopReader(&reader, &stream);
    Oa12DeInit(state);
    std::free(state);
  }
  if (HeapTestLive() != live) abort();
  return 0;
}
