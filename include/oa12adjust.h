/* oa12adjust.h: the adjust-value records of preset geometry and the preset
 * shape ids, shared by the DrawingML readers, the diagram corrections and the
 * shape geometry. */
#ifndef OA12ADJUST_H
#define OA12ADJUST_H

#include "fut_types.h"
#include "zavut_xml.h"

/* One adjust value of a shape's adjust list, as the avLst reader appends it. */
typedef struct Oa12Adjust {
  uint32_t nameIndex; /* kOa12AdjustNameAdj (adj) .. kOa12AdjustNameAdj8 (adj8); 0 unknown */
  int32_t value;      /* the integer of a "val n" formula, else 0 */
} Oa12Adjust;

/* One slot of Oa12PresetAdjusts. */
typedef struct Oa12PresetAdjust {
  uint32_t present; /* non-zero when the shape gives this adjust value */
  int32_t value;    /* the value in the unit of the adjust value */
} Oa12PresetAdjust;

/* The adjust values a shape gives, slots adj1..adj8 in order. */
typedef struct Oa12PresetAdjusts {
  Oa12PresetAdjust slot[8];
} Oa12PresetAdjusts;

#ifdef __cplusplus
static_assert(sizeof(Oa12Adjust) == 8, "Oa12Adjust is 8 bytes");
static_assert(sizeof(Oa12PresetAdjust) == 8, "an adjust slot is 8 bytes");
static_assert(sizeof(Oa12PresetAdjusts) == 64, "Oa12PresetAdjusts is 64 bytes");
#endif

/* Name indexes of the adjust-name map (adj 1, adj1 2 .. adj8 9). */
enum {
  kOa12AdjustNameAdj = 1,
  kOa12AdjustNameAdj1 = 2,
  kOa12AdjustNameAdj8 = 9
};

/* Preset ids: id n is the n-th preset name in byte order, 1 to 187
 * (PresetShapeTypeMap). */
enum {
  kOa12PresetFirst = 1,
  kOa12PresetLast = 187,
  kOa12PresetCount = 187,
  kOa12PresetEllipse = 64,
  kOa12PresetOctagon = 133,
  kOa12PresetPentagon = 135,
  kOa12PresetRect = 143
};

/* The preset names with their ids, sorted by name in byte order. */
FUT_EXTERN_C const UTXMLMAPENTRY PresetShapeTypeMap[kOa12PresetCount];

#endif /* OA12ADJUST_H */
