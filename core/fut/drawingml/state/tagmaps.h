// tagmaps.h: the DrawingML tag maps and the namespace URIs they are
// registered under (library-internal; the ids are in oa12tags.h).
#ifndef ZAV_DRAWINGML_TAGMAPS_H
#define ZAV_DRAWINGML_TAGMAPS_H

#include "zavut_xml.h"

// Row counts.
enum {
  kOa12MainTagRows = 200,
  kOa12DiagramTagRows = 66,
  kOa12CompatTagRows = 1,
  kOa12LockedCanvasTagRows = 1,
  kOa12PictureTagRows = 5,
  kOa12MarkupCompatTagRows = 3,
  kOa12RelTagRows = 1
};

extern const UTXMLMAPENTRY kOa12MainTagMap[kOa12MainTagRows];
extern const UTXMLMAPENTRY kOa12DiagramTagMap[kOa12DiagramTagRows];
extern const UTXMLMAPENTRY kOa12CompatTagMap[kOa12CompatTagRows];
extern const UTXMLMAPENTRY kOa12LockedCanvasTagMap[kOa12LockedCanvasTagRows];
extern const UTXMLMAPENTRY kOa12PictureTagMap[kOa12PictureTagRows];
extern const UTXMLMAPENTRY kOa12MarkupCompatTagMap[kOa12MarkupCompatTagRows];
// The relationships namespace on the readers of related parts: one dummy row,
// registered only so that relationship attributes are found by group.
extern const UTXMLMAPENTRY kOa12RelTagMap[kOa12RelTagRows];

// Namespace URIs.
#define kOa12UriRelationships "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
#define kOa12UriMain "http://schemas.openxmlformats.org/drawingml/2006/main"
#define kOa12UriMain2006_3 "http://schemas.openxmlformats.org/drawingml/2006/3/main"
#define kOa12UriChart "http://schemas.openxmlformats.org/drawingml/2006/chart"
#define kOa12UriChart2006_3 "http://schemas.openxmlformats.org/drawingml/2006/3/chart"
#define kOa12UriChartDrawing "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing"
#define kOa12UriPicture "http://schemas.openxmlformats.org/drawingml/2006/picture"
#define kOa12UriCompat "http://schemas.openxmlformats.org/drawingml/2006/compatibility"
#define kOa12UriLockedCanvas "http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas"
#define kOa12UriDiagram "http://schemas.openxmlformats.org/drawingml/2006/diagram"
#define kOa12UriDiagramDrawing "http://schemas.microsoft.com/office/drawing/2008/diagram"
#define kOa12UriMarkupCompat "http://schemas.openxmlformats.org/markup-compatibility/2006"

// One registration of Oa12AddTagMaps, in order.
struct Oa12TagMapRegistration {
  const char* uri;
  uint32_t nsId;
  uint32_t group;
  const UTXMLMAPENTRY* table;  // NULL: the chart family's registration
  uint16_t rows;
};
extern const Oa12TagMapRegistration kOa12TagMapRegistrations[];
extern const unsigned kOa12TagMapRegistrationCount;

#endif
