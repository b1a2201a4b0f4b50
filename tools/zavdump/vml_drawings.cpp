// VML drawings of a document, read as a filter does (vml_drawings.h).
#include "vml_drawings.h"

#include <cstdio>

#include "fut_base.h"
#include "heap.h"
#include "oa12shape.h"
#include "walk.h"

namespace {

// A host that answers every break with 0 still bounds the calls of a shape.
constexpr int kMaxCalls = 1 << 20;

// These ids are what the tag map hands back for the two elements; ReadBlocks compares tag.id with
// them.
constexpr uint64_t kObject = 1, kPict = 2;
const UTXMLMAPENTRY kWordBlocks[] = {{kObject, "object"}, {kPict, "pict"}};
const UTXMLMAPENTRY kRelMap[] = {{0xFFFFFFFFu, "dummy_tag_string"}};
// The transitional and strict namespaces both map to kWordNs, so ReadBlocks needs to test one
// identity for either kind of document.
const char* const kWordUris[] = {"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                                 "http://purl.oclc.org/ooxml/wordprocessingml/main"};
constexpr uint32_t kWordNs = 0x200000;

// Reads a prepared shape call after call until it is done or a call fails.
template <class Read>
uint16_t UntilDone(Read read) {
  // The first non-zero status ends the loop, as does done. Reaching kMaxCalls leaves s at 0, so
  // the caller goes on to finish the shape.
  uint32_t done = 0;
  uint16_t s = 0;
  for (int k = 0; s == 0 && !done && k < kMaxCalls; ++k) s = read(&done);
  return s;
}

// Names carry no leading slash, while the package call takes an absolute target:
// "word/document.xml" is opened as "/word/document.xml". The caller must close the part it gets;
// any failure gives null.
PKGFile* Open(PKGFile* package, const std::string& name) {
  std::u16string target;
  target.reserve(name.size() + 1);
  target += u'/';
  WalkUtf16Append(name, &target);
  PKGFile* part = nullptr;
  if (FutStatusWord(PKGOpenFileByTarget(&part, target.c_str(), package)) != 0) return nullptr;
  return part;
}

}  // namespace

VmlDrawings::VmlDrawings(PKGFile* package, zavhost::RecordingHost& host, uint16_t kind,
                         bool encrypted, uint32_t locator)
    : package_(package), host_(host) {
  // A null state makes handle() answer NULL, which Cache and ReadBlocks test before they use the
  // library.
  if (VMLInitImp(&handle_, &info_, kind, host.table(), host.context1(), host.context2()) != 0) {
    handle_.state = nullptr;
    return;
  }
  VMLSetEncrypted(&handle_, encrypted ? 1 : 0);
  VMLSetPackageLocatorId(&handle_, locator);
}

VmlDrawings::~VmlDrawings() { VMLDeinit(&handle_); }

// One text serves both the trace and stderr, so the two agree; snprintf cuts a line that would
// pass 639 characters.
void VmlDrawings::Failure(const char* what, uint32_t n, const std::string& name, uint16_t s) {
  char line[640];
  std::snprintf(line, sizeof line, "zavdump: VML %s %u of %s: status 0x%X", what, n, name.c_str(), s);
  host_.Record(line);
  std::fprintf(stderr, "%s\n", line);
}

uint16_t VmlDrawings::Cache(const std::string& name) {
  // Cleared before the lookup, so a failure counts once: the first ReadShapes of a bad part
  // answers 1, a second finds 0xFFFF in the map and answers 0.
  failed_ = false;
  auto it = cached_.find(name);
  if (it != cached_.end()) return it->second;
  uint16_t index = 0xFFFF;
  // This status is the one reported when there is no handle or the part does not open, since
  // VMLFileCache is then not reached.
  uint16_t s = kFutBadArgument;
  if (PKGFile* part = handle() ? Open(package_, name) : nullptr) {
    s = VMLFileCache(&handle_, &index, PKGGetHIOFILE(package_), part);
    PKGCloseFile(part);
  }
  char line[640];
  // A zero status with the index still at 0xFFFF counts as a failure too.
  if (s != 0 || index == 0xFFFF) {
    std::snprintf(line, sizeof line, "zavdump: VML part %s: status 0x%X", name.c_str(), s);
    host_.Record(line);
    std::fprintf(stderr, "%s\n", line);
    failed_ = true;
    index = 0xFFFF;
  } else {
    uint32_t shapes = 0;
    VMLGetShapeCnt(&handle_, index, &shapes);
    std::snprintf(line, sizeof line, "zavdump: VML part %s: %u shapes", name.c_str(), shapes);
    host_.Record(line);
  }
  // Failures are stored as well, so a bad part is tried and reported once.
  cached_[name] = index;
  return index;
}

int VmlDrawings::ReadShapes(const std::string& name) {
  const uint16_t cache = Cache(name);
  if (cache == 0xFFFF) return failed_ ? 1 : 0;
  uint32_t shapes = 0;
  VMLGetShapeCnt(&handle_, cache, &shapes);
  int rc = 0;
  for (uint32_t i = 0; i < shapes; ++i) {
    char line[640];
    std::snprintf(line, sizeof line, "zavdump: VML shape %u of %s", i, name.c_str());
    host_.Record(line);
    // Prepare, read and finish each run only if the step before gave 0. A failed shape sets rc and
    // the loop goes on to the next.
    uint16_t s = VMLFilePrepDrawing(&handle_, static_cast<int32_t>(i), 0);
    if (s == 0) s = UntilDone([&](uint32_t* done) { return VMLFileReadDrawing(&handle_, i, cache, nullptr, nullptr, done); });
    // The cache index comes before the shape here but after it in VMLFileReadDrawing; both are
    // integers, so a swap would still compile.
    if (s == 0) s = VMLFinishDrawing(&handle_, cache, i);
    if (s != 0) {
      Failure("shape", i, name, s);
      rc = 1;
    }
  }
  return rc;
}

int VmlDrawings::ReadControls(const std::string& name) {
  // A sheet's default row height (15 points): zavdump reads no row heights.
  constexpr uint32_t kRowHeight = 300;
  const uint16_t cache = Cache(name);
  // Cache has already noted the failure in the trace, so it is not counted again here.
  if (cache == 0xFFFF) return 0;
  uint32_t controls = 0;
  VMLGetControlCnt(&handle_, cache, &controls);
  int rc = 0;
  for (uint32_t c = 0; c < controls; ++c) {
    char line[640];
    std::snprintf(line, sizeof line, "zavdump: VML control %u of %s", c, name.c_str());
    host_.Record(line);
    const uint16_t s = VMLProcessControl(&handle_, cache, c, c, kRowHeight);
    // 25: a control without a cell anchor is not placed; not a failure.
    if (s != 0 && s != kFutNotFound) {
      Failure("control", c, name, s);
      rc = 1;
    }
  }
  return rc;
}

// The tag loop and the VML calls share one reader: after a block, the loop goes on from wherever
// those calls left it.
int VmlDrawings::ReadBlocks(const std::string& name) {
  if (!handle()) return 0;
  PKGFile* part = Open(package_, name);
  if (!part) return 0;  // the DrawingML road reports a part it cannot open
  HIOFILE stream = PKGGetHIOFILE(part);
  UTXMLREADER reader{};
  int rc = 0;
  // The comma discards the status of the rewind; only UTXMLInit decides whether the part is read.
  if (stream && (stream->Seek(stream, kIOSeekStart, 0), UTXMLInit(&reader, stream) == 0)) {
    VMLAddTagMaps(&reader);
    // The last argument is the number of entries in kWordBlocks and must change with it.
    for (const char* uri : kWordUris) UTXMLAddTagMap(&reader, uri, kWordNs, kOa12GroupFilter, kWordBlocks, 2);
    UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                   kOa12NsRelationships, kOa12GroupRelationships, kRelMap, 1);
    uint32_t block = 0;
    for (;;) {
      O12TagRecord tag;
      const uint16_t r = FutStatusWord(UTXMLReadNextTag(&reader, &tag, nullptr));
      if (r == kFutXmlText) continue;
      // Any other status, end of input or error, ends the loop and leaves rc as it is.
      if (r != 0 && r != kFutXmlTag) break;
      // End tags are passed over, so each block is handled once, at its start tag.
      if (tag.group != kOa12GroupFilter || tag.identity != kWordNs || (tag.flags & kO12TagEnd) ||
          (tag.id != kObject && tag.id != kPict))
        continue;
      const uint32_t root[2] = {tag.identity, tag.id};
      uint32_t shape = 0xFFFFFFFFu;
      uint16_t cache = 0xFFFF;
      uint16_t s = VMLBlockPrepDrawing(&handle_, &shape, &cache, root, part, &reader);
      // A shape left at 0xFFFFFFFF with status 0 means there is nothing to draw, so no line is
      // traced.
      if (s == 0 && shape != 0xFFFFFFFFu) {
        char line[640];
        std::snprintf(line, sizeof line, "zavdump: VML block %u of %s: shape %u", block, name.c_str(), shape);
        host_.Record(line);
        s = UntilDone([&](uint32_t* done) {
          return VMLBlockReadDrawing(&handle_, shape, cache, &reader, nullptr, nullptr, done);
        });
        if (s == 0) s = VMLFinishDrawing(&handle_, cache, shape);
      }
      if (s != 0) {
        Failure("block", block, name, s);
        rc = 1;
      }
      // Blocks without a shape and failed ones are counted too: if block 0 has no shape, the next
      // is still traced as block 1.
      ++block;
    }
    // The reader works on the part's stream, so it is released before the part is closed.
    UTXMLDeInit(&reader);
  }
  PKGCloseFile(part);
  return rc;
}

// Each path answers 0; a match shows only in shape->graphicData, which stays as it was when a
// check or lookup fails.
uint16_t VmlDrawings::ElementCallback(uint32_t code, void*, const void* data) {
  if (code != 1 || !data) return 0;
  const Oa12ElementCallbackInfo* info = static_cast<const Oa12ElementCallbackInfo*>(data);
  Oa12Shape* shape = info->shape;
  Oa12State* state = info->state;
  // A shape that already has graphicData is left alone, so an earlier record is not overwritten.
  if (!shape || !state || shape->kind != kOa12KindLegacy || shape->graphicData || !state->vmlHandle) return 0;
  const char16_t* spid = nullptr;
  if (UTXMLGetAttribute(info->reader, kOa12GroupFilter, "spid", &spid, nullptr) != 0 || !spid) return 0;
  uint32_t index = 0;
  VMLShapeEntry* entry = nullptr;
  // The spid is looked up in the part that state->vmlCacheIndex names, so that index must be set
  // before the callback runs.
  if (VMLFileGetDrawingInfo(state->vmlHandle, &index, &entry, state->vmlCacheIndex, spid) != 0) return 0;
  // Zeroed memory leaves the fields not set below at 0. The record passes to the shape and is not
  // freed here.
  auto* ref = static_cast<Oa12LegacyDrawingRef*>(
      HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Oa12LegacyDrawingRef)));
  if (!ref) return 0;
  ref->shapeIndex = index;
  ref->cacheIndex = state->vmlCacheIndex;
  shape->graphicData = ref;
  return 0;
}
