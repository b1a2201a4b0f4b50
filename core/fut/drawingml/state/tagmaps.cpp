// The small DrawingML tag maps and the registration of every map on a reader.

#include "drawingml/state/tagmaps.h"

#include "oa12state.h"

// Holds the small tag tables and puts tables on a reader. Oa12AddTagMaps walks
// kOa12TagMapRegistrations from the first row to the last and registers each row's table under its
// URI, namespace id and group, stopping at the first failure. The relationship table has no row
// there, so a reader that needs it must get it by a separate call.
const UTXMLMAPENTRY kOa12CompatTagMap[kOa12CompatTagRows] = {
    {kOa12CompatTagLegacyDrawing, "legacyDrawing"},
};

const UTXMLMAPENTRY kOa12LockedCanvasTagMap[kOa12LockedCanvasTagRows] = {
    {kOa12LockedCanvasTag, "lockedCanvas"},
};

// The picture vocabulary's names are all shared with the main vocabulary
// and carry its ids.
const UTXMLMAPENTRY kOa12PictureTagMap[kOa12PictureTagRows] = {
    {0x10014, "blipFill"}, {0x10023, "cNvPr"}, {0x10081, "nvPicPr"},
    {0x1008B, "pic"},      {0x100A0, "spPr"},
};

const UTXMLMAPENTRY kOa12MarkupCompatTagMap[kOa12MarkupCompatTagRows] = {
    {kOa12McTagAlternateContent, "AlternateContent"},
    {kOa12McTagChoice, "Choice"},
    {kOa12McTagFallback, "Fallback"},
};

const UTXMLMAPENTRY kOa12RelTagMap[kOa12RelTagRows] = {
    {0xFFFFFFFF, "dummy_tag_string"},
};

// Both main URIs share one table and one group, so a tag name from either namespace yields the
// same id; only the namespace id constant differs.
const Oa12TagMapRegistration kOa12TagMapRegistrations[] = {
    {kOa12UriMain, kOa12NsMain, kOa12GroupMain, kOa12MainTagMap, kOa12MainTagRows},
    {kOa12UriMain2006_3, kOa12NsMain2006_3, kOa12GroupMain, kOa12MainTagMap, kOa12MainTagRows},
    {nullptr, 0, 0, nullptr, 0},  // chart, chart 2006/3 and chart drawing
    {kOa12UriCompat, kOa12NsCompat, kOa12GroupCompat, kOa12CompatTagMap, kOa12CompatTagRows},
    {kOa12UriDiagram, kOa12NsDiagram, kOa12GroupDiagram, kOa12DiagramTagMap,
     kOa12DiagramTagRows},
    {kOa12UriLockedCanvas, kOa12NsLockedCanvas, kOa12GroupLockedCanvas, kOa12LockedCanvasTagMap,
     kOa12LockedCanvasTagRows},
    {kOa12UriPicture, kOa12NsPicture, kOa12GroupPicture, kOa12PictureTagMap,
     kOa12PictureTagRows},
    {kOa12UriMarkupCompat, kOa12NsMarkupCompat, kOa12GroupMarkupCompat, kOa12MarkupCompatTagMap,
     kOa12MarkupCompatTagRows},
};
const unsigned kOa12TagMapRegistrationCount =
    sizeof kOa12TagMapRegistrations / sizeof kOa12TagMapRegistrations[0];

uint16_t Oa12AddTagMaps(UTXMLREADER* reader) {
  for (unsigned i = 0; i < kOa12TagMapRegistrationCount; ++i) {
    const Oa12TagMapRegistration& r = kOa12TagMapRegistrations[i];
    // A row without a table hands over to Oa12AddChartTagMaps, and its URI and ids are not read.
    const uint32_t status =
        r.table ? UTXMLAddTagMap(reader, r.uri, r.nsId, r.group, r.table, r.rows)
                : Oa12AddChartTagMaps(reader);
    // Nothing here takes back the tables added before the failing one.
    if (FutStatusWord(status)) return FutStatusWord(status);
  }
  return 0;
}
