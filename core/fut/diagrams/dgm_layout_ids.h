// dgm_layout_ids.h: the table of known layout ids (library-internal; the
// tests check its order and its kinds).
#ifndef ZAV_DIAGRAMS_DGM_LAYOUT_IDS_H
#define ZAV_DIAGRAMS_DGM_LAYOUT_IDS_H

#include "zavut_xml.h"

enum { kOa12DgmLayoutIdRows = 98 };
extern const UTXMLMAPENTRY kOa12DgmLayoutIds[kOa12DgmLayoutIdRows];

#endif
