/* oa12geometry.h: the text rectangle of preset shapes and the default
 * adjust values behind it. */
#ifndef OA12GEOMETRY_H
#define OA12GEOMETRY_H

#include "oa12adjust.h"

/* Writes frame[4..11] (adj1..adj8 of the guide frame {t, b, l, r, adj1..adj8}):
 * each slot the shape gives, else the preset's default (ids outside 1..187
 * take 25000 for adj1 and 0 for the rest). Touches nothing else. */
FUT_EXPORT void Oa12GetPresetAdjustDefaults(uint32_t presetId, const Oa12PresetAdjusts* given,
                                            double frame[12]);

/* Turns rect, the frame {left, top, right, bottom}, into the text rectangle
 * of the preset shape presetId with the given adjust values, turned by
 * textAngle (0, 90, 180 or 270 clockwise; any other value counts as 0).
 * wholeBox 1 takes the whole frame. vertMode is not read. Ids outside
 * 1..187 take the whole frame. Never throws; when the computation cannot be
 * completed rect is left as it came in. */
FUT_EXPORT void Oa12CalcPresetTextRect(uint32_t presetId, uint32_t textAngle, uint16_t wholeBox,
                                       uint32_t vertMode, const Oa12PresetAdjusts* adjusts,
                                       int32_t rect[4]);

#endif /* OA12GEOMETRY_H */
