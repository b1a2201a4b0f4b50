// drawings.h: zavdump reads the drawings of a document as a filter does:
// the shape trees of every slide, slide layout and slide master, the anchors
// of every spreadsheet drawing part, and the inline and anchored drawings of
// word-processing parts, each part once. Every shape is read with the
// DrawingML element readers, completed from its placeholder where the slide
// names one, appended to the part's shape list and sent to the host framed
// by its shape markers.
#ifndef ZAVDUMP_DRAWINGS_H
#define ZAVDUMP_DRAWINGS_H

#include "pkg.h"
#include "recording_host.h"

// Answers 0, or 1 when a part could not be read (its status is noted in the
// trace and on the standard error stream; the other parts are still read).
int DumpDrawings(PKGFile* package, zavhost::RecordingHost& host);
// As above; encrypted says that the package stream is a decrypted package
// (embedded data then goes out as encrypted ranges).
int DumpDrawings(PKGFile* package, zavhost::RecordingHost& host, bool encrypted);

#endif
