// Fuzzes the reading pass: VMLFileCache on a package whose VML part is the
// input (after four bytes that seed the host's break answers), then every
// shape read call after call, as a stand-alone drawing and in mode 2, for a
// word-processing and a spreadsheet host; and the input read as an inline
// block on a reader of its own. The host answers breaks at random, so reads
// pause and resume anywhere.
#include <cstddef>
#include <cstdint>
#include <string>

#include "recording_host.h"
#include "vml.h"
#include "vml_package.h"
#include "zavut_io.h"
#include "zavut_xml.h"

namespace {

constexpr uint32_t kMaxShapes = 64;
constexpr int kMaxCalls = 4096;

void Discard(void*, const std::string&) {}

void Answers(zavhost::RecordingHost& host, uint32_t seed) {
  host.script.breakAnswers.clear();
  for (int i = 0; i < 512; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    host.script.breakAnswers.push_back((seed & 3) == 0 ? 1 + (seed >> 8) % 3 : 0);
  }
}

void ReadShapes(VMLHandle* handle, uint16_t cache, uint16_t mode) {
  uint32_t count = 0;
  if (VMLGetShapeCnt(handle, cache, &count) != 0) return;
  for (uint32_t i = 0; i < count && i < kMaxShapes; ++i) {
    if (VMLFilePrepDrawing(handle, static_cast<int32_t>(i), mode) != 0) continue;
    uint32_t done = 0;
    for (int k = 0; k < kMaxCalls && !done; ++k) {
      if (VMLFileReadDrawing(handle, i, cache, nullptr, nullptr, &done) != 0) break;
    }
    if (mode != 2) VMLFinishDrawing(handle, cache, i);
  }
}

void ReadBlock(VMLHandle* handle, PKGFile* part, const std::string& xml) {
  HIOFILE stream = nullptr;
  if (IOOpenMemory(&stream, xml.data(), xml.size(), 0) != 0) return;
  UTXMLREADER reader{};
  if (UTXMLInit(&reader, stream) == 0) {
    VMLAddTagMaps(&reader);
    O12TagRecord tag;
    if (UTXMLReadNextTag(&reader, &tag, nullptr) == 0) {
      const uint32_t root[2] = {tag.identity, tag.id};
      uint32_t shape = 0;
      uint16_t cache = 0;
      if (VMLBlockPrepDrawing(handle, &shape, &cache, root, part, &reader) == 0 && shape != 0xFFFFFFFFu) {
        uint32_t done = 0;
        for (int k = 0; k < kMaxCalls && !done; ++k) {
          if (VMLBlockReadDrawing(handle, shape, cache, &reader, nullptr, nullptr, &done) != 0) break;
        }
        VMLFinishDrawing(handle, cache, shape);
      }
    }
  }
  UTXMLDeInit(&reader);
  stream->Close(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t seed = (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24) | 1u;
  const std::string xml(reinterpret_cast<const char*>(data + 4), size - 4);
  const vmlfuzz::VmlPackage package(xml);
  if (!package.part()) return 0;
  for (uint16_t kind = 0; kind < 2; ++kind) {
    zavhost::RecordingHost host;
    host.SetLineSink(Discard, nullptr);
    Answers(host, seed + kind);
    VMLHandle handle{};
    VMLDrawInfo info{};
    if (VMLInitImp(&handle, &info, kind, host.table(), host.context1(), host.context2()) != 0) continue;
    uint16_t index = 0xFFFF;
    if (VMLFileCache(&handle, &index, package.file(), package.part()) == 0) {
      ReadShapes(&handle, index, 0);
      ReadShapes(&handle, index, 2);
    }
    ReadBlock(&handle, package.part(), xml);
    VMLDeinit(&handle);
  }
  return 0;
}
