// vml_drawings.h: zavdump reads VML drawings as a filter does, through one VML state
// per document: every shape of a spreadsheet's legacy drawing parts through
// the part cache and the reading loop; every w:pict and w:object block of a
// word-processing part through the inline-block road on the part's own
// reader; and, for presentations, the VML part of each slide, layout or
// master handed to the DrawingML state, whose graphic frames draw their VML
// fallbacks themselves (mode 2). Each shape read is named in the trace; its
// records follow.
#ifndef ZAVDUMP_VML_DRAWINGS_H
#define ZAVDUMP_VML_DRAWINGS_H

#include <cstdint>
#include <map>
#include <string>

#include "oa12state.h"
#include "pkg.h"
#include "recording_host.h"
#include "vml.h"

class VmlDrawings {
 public:
  // kind: the VML host kind (0 word processing, 1 spreadsheet, 2 neither).
  VmlDrawings(PKGFile* package, zavhost::RecordingHost& host, uint16_t kind, bool encrypted,
              uint32_t locator);
  ~VmlDrawings();
  VmlDrawings(const VmlDrawings&) = delete;
  VmlDrawings& operator=(const VmlDrawings&) = delete;

  // The handle, or NULL when the state could not be made.
  VMLHandle* handle() { return handle_.state ? &handle_ : nullptr; }

  // Caches the VML part named name (once); its cache index, or 0xFFFF when
  // it cannot be read (noted in the trace).
  uint16_t Cache(const std::string& name);
  // Every top-level shape of VML part name: prepared, read until done and
  // finished. Answers 0, or 1 when the part or a shape failed.
  int ReadShapes(const std::string& name);
  // Every form control (check box, radio button) of the cached VML part
  // name, in row order, through VMLProcessControl in a row of the default
  // height. Answers 0, or 1 when a control failed.
  int ReadControls(const std::string& name);
  // Every w:pict and w:object block of the word-processing part name.
  int ReadBlocks(const std::string& name);

  // The DrawingML element callback of presentations: an OLE object or
  // control of a graphic frame (a filter element with spid) takes its VML
  // shape from the cached part, drawn in mode 2.
  static uint16_t ElementCallback(uint32_t code, void* arg, const void* info);

 private:
  // Notes a failed shape, block or control in the trace and on stderr.
  void Failure(const char* what, uint32_t n, const std::string& name, uint16_t s);

  PKGFile* package_;
  zavhost::RecordingHost& host_;
  VMLHandle handle_{};
  VMLDrawInfo info_{};
  std::map<std::string, uint16_t> cached_;
  bool failed_ = false;  // the last Cache failed
};

#endif
