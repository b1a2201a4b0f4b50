// What a shape draws, by graphic kind: preset shapes as host shape codes
// (a few as drawing primitives) with their adjust values, custom paths, and
// the content that the table, chart, diagram and VML families send.

#include <string.h>

#include "drawingml/shared/host_output.h"
#include "drawingml/shape/shape_read_links.h"
#include "oa12adjust.h"
#include "oa12shaperead.h"

namespace {

// Host record codes by preset id - 1. Primitive presets carry the code of
// their primitive: arc 800, ellipse 771, line/lineInv/straightConnector1
// 773, pieWedge 774, rect 777, roundRect 784.
const uint16_t kPresetCodes[kOa12PresetCount] = {
    890, 894, 898, 888, 892, 896,  // accentBorderCallout1, accentBorderCallout2, accentBorderCallout3, accentCallout1, accentCallout2, accentCallout3
    928, 930, 939, 936, 931, 929,  // actionButtonBackPrevious, actionButtonBeginning, actionButtonBlank, actionButtonDocument, actionButtonEnd, actionButtonForwardNext
    938, 932, 933, 935, 934, 937,  // actionButtonHelp, actionButtonHome, actionButtonInformation, actionButtonMovie, actionButtonReturn, actionButtonSound
    800, 954, 942, 876, 943, 944,  // arc, bentArrow, bentConnector2, bentConnector3, bentConnector4, bentConnector5
    842, 866, 946, 889, 893, 897,  // bentUpArrow, bevel, blockArc, borderCallout1, borderCallout2, borderCallout3
    872, 875, 887, 891, 895, 950,  // bracePair, bracketPair, callout1, callout2, callout3, can
    990, 991, 992, 846, 947, 919,  // chartPlus, chartStar, chartX, chevron, chord, circularArrow
    921, 902, 830, 993, 865, 877,  // cloud, cloudCallout, corner, cornerTabs, cube, curvedConnector2
    878, 879, 880, 908, 906, 905,  // curvedConnector3, curvedConnector4, curvedConnector5, curvedDownArrow, curvedLeftArrow, curvedRightArrow
    907, 827, 831, 822, 828, 910,  // curvedUpArrow, decagon, diagStripe, diamond, dodecagon, donut
    941, 836, 882, 771, 903, 904,  // doubleWave, downArrow, downArrowCallout, ellipse, ellipseRibbon, ellipseRibbon2
    960, 961, 962, 963, 964, 965,  // flowChartAlternateProcess, flowChartCollate, flowChartConnector, flowChartDecision, flowChartDelay, flowChartDisplay
    966, 967, 968, 969, 970, 971,  // flowChartDocument, flowChartExtract, flowChartInputOutput, flowChartInternalStorage, flowChartMagneticDisk, flowChartMagneticDrum
    972, 973, 974, 975, 976, 977,  // flowChartMagneticTape, flowChartManualInput, flowChartManualOperation, flowChartMerge, flowChartMultidocument, flowChartOfflineStorage
    978, 979, 980, 981, 982, 983,  // flowChartOffpageConnector, flowChartOnlineStorage, flowChartOr, flowChartPredefinedProcess, flowChartPreparation, flowChartProcess
    984, 985, 986, 987, 988, 867,  // flowChartPunchedCard, flowChartPunchedTape, flowChartSort, flowChartSummingJunction, flowChartTerminator, foldedCorner
    909, 994, 995, 996, 829, 951,  // frame, funnel, gear6, gear9, halfFrame, heart
    825, 824, 845, 956, 868, 869,  // heptagon, hexagon, homePlate, horizontalScroll, irregularSeal1, irregularSeal2
    834, 883, 870, 873, 997, 837,  // leftArrow, leftArrowCallout, leftBrace, leftBracket, leftCircularArrow, leftRightArrow
    885, 998, 999, 840, 841, 864,  // leftRightArrowCallout, leftRightCircularArrow, leftRightRibbon, leftRightUpArrow, leftUpArrow, lightningBolt
    773, 773, 850, 851, 848, 849,  // line, lineInv, mathDivide, mathEqual, mathMinus, mathMultiply
    852, 847, 945, 911, 1001, 844,  // mathNotEqual, mathPlus, moon, noSmoking, nonIsoscelesTrapezoid, notchedRightArrow
    826, 821, 823, 948, 774, 949,  // octagon, parallelogram, pentagon, pie, pieWedge, plaque
    1002, 832, 839, 886, 777, 958,  // plaqueTabs, plus, quadArrow, quadArrowCallout, rect, ribbon
    959, 833, 881, 871, 874, 918,  // ribbon2, rightArrow, rightArrowCallout, rightBrace, rightBracket, round1Rect
    917, 916, 784, 863, 952, 914,  // round2DiagRect, round2SameRect, roundRect, rtTriangle, smileyFace, snip1Rect
    913, 912, 915, 1003, 858, 859,  // snip2DiagRect, snip2SameRect, snipRoundRect, squareTabs, star10, star12
    860, 861, 862, 853, 854, 855,  // star16, star24, star32, star4, star5, star6
    856, 857, 773, 843, 955, 1004,  // star7, star8, straightConnector1, stripedRightArrow, sun, swooshArrow
    953, 820, 819, 835, 884, 838,  // teardrop, trapezoid, triangle, upArrow, upArrowCallout, upDownArrow
    1005, 920, 957, 940, 899, 900,  // upDownArrowCallout, uturnArrow, verticalScroll, wave, wedgeEllipseCallout, wedgeRectCallout
    901,  // wedgeRoundRectCallout
};

enum {
  kPresetArc = 19,
  kPresetEllipse = 64,
  kPresetLine = 121,
  kPresetLineInv = 122,
  kPresetPieWedge = 137,
  kPresetRect = 143,
  kPresetRoundRect = 153,
  kPresetStraightConnector1 = 171
};

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The eight adjust slots from the adjust list, in list order (adj and adj1
// both fill slot 1; later entries overwrite).
void FillSlots(const Oa12Shape* shape, Oa12PresetAdjusts* slots) {
  memset(slots, 0, sizeof *slots);
  if (!shape->adjusts.block) return;
  for (int32_t i = 0; i < shape->adjusts.count; ++i) {
    const Oa12Adjust* a = OA12_LIST_AT(&shape->adjusts, Oa12Adjust, i);
    if (a->nameIndex < 1 || a->nameIndex > 9) continue;
    const uint32_t slot = a->nameIndex <= 2 ? 0 : a->nameIndex - 2;
    slots->slot[slot].present = 1;
    slots->slot[slot].value = a->value;
  }
}

void OutputPreset(const Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  const Oa12Xfrm& f = state->saved.frame.xfrm;
  const int32_t left = f.x, top = f.y;
  const auto right = static_cast<int32_t>(static_cast<int64_t>(f.x) + f.cx);
  const auto bottom = static_cast<int32_t>(static_cast<int64_t>(f.y) + f.cy);
  // The adjust slots only for the records that carry adjust values: most
  // shapes are rectangles, which carry none.
  Oa12PresetAdjusts slots;
  const uint32_t id = shape->kind;
  const uint32_t code = kPresetCodes[id - 1];
  switch (id) {
    case kPresetArc: {
      FillSlots(shape, &slots);
      const int32_t s1 = slots.slot[0].present ? Clamp(slots.slot[0].value, 0, 21599999) : 16200000;
      const int32_t s2 = slots.slot[1].present ? Clamp(slots.slot[1].value, 0, 21599999) : 0;
      const int32_t r[6] = {left, top, right, bottom, Oa12HostAngle(s1), Oa12HostAngle(s2)};
      FUT_HOST_CALL(table, HostPutGraphicsRecord, code, sizeof r, r);
      return;
    }
    case kPresetRoundRect: {
      FillSlots(shape, &slots);
      const int32_t s1 = slots.slot[0].present ? Clamp(slots.slot[0].value, 0, 50000) : 16667;
      const int32_t side = f.cx < f.cy ? f.cx : f.cy;
      const auto corner = static_cast<int32_t>(static_cast<double>(side) * s1 / 50000.0);
      const int32_t r[6] = {left, top, right, bottom, corner, corner};
      FUT_HOST_CALL(table, HostPutGraphicsRecord, code, sizeof r, r);
      return;
    }
    case kPresetEllipse:
    case kPresetRect:
    case kPresetLine:
    case kPresetStraightConnector1: {
      const int32_t r[4] = {left, top, right, bottom};
      FUT_HOST_CALL(table, HostPutGraphicsRecord, code, sizeof r, r);
      return;
    }
    case kPresetLineInv: {
      const int32_t r[4] = {left, bottom, right, top};
      FUT_HOST_CALL(table, HostPutGraphicsRecord, code, sizeof r, r);
      return;
    }
    case kPresetPieWedge: {
      const int32_t r[8] = {left,
                            top,
                            static_cast<int32_t>(static_cast<int64_t>(left) + 2 * static_cast<int64_t>(f.cx)),
                            static_cast<int32_t>(static_cast<int64_t>(top) + 2 * static_cast<int64_t>(f.cy)),
                            right,
                            top,
                            left,
                            bottom};
      FUT_HOST_CALL(table, HostPutGraphicsRecord, code, sizeof r, r);
      return;
    }
    default:
      break;
  }
  FillSlots(shape, &slots);
  HostPresetShape record;
  memset(&record, 0, sizeof record);
  record.size = sizeof record;
  record.left = left;
  record.top = top;
  record.right = right;
  record.bottom = bottom;
  for (int i = 0; i < 8; ++i) {
    record.adjust[i].present = slots.slot[i].present;
    record.adjust[i].value = slots.slot[i].value;
  }
  FUT_HOST_CALL(table, HostPutGraphicsRecord, code, sizeof record, &record);
}

// The VML shape of a legacy drawing, read call after call until it is done.
// Each call reads the part on from where the last one stopped, and the end
// of the part is a status; the cap still bounds the calls, so that a part of
// very many shapes whose host breaks after each cannot keep the loop going.
const uint32_t kOa12VmlReadCap = 1u << 16;

void OutputLegacyDrawing(const Oa12LegacyDrawingRef* ref, Oa12State* state) {
  VMLHandle* vml = state->vmlHandle;
  if (VMLFilePrepDrawing(vml, static_cast<int32_t>(ref->shapeIndex), 2) != 0) return;
  uint32_t done = 0;
  for (uint32_t calls = 0; calls < kOa12VmlReadCap; ++calls) {
    if (VMLFileReadDrawing(vml, ref->shapeIndex, ref->cacheIndex, nullptr, nullptr, &done) != 0 ||
        done != 0)
      return;
  }
}

}  // namespace

uint32_t Oa12PresetHostCode(uint32_t presetId) {
  if (presetId < kOa12PresetFirst || presetId > kOa12PresetLast) return 0;
  return kPresetCodes[presetId - 1];
}

void Oa12OutputShapeContent(Oa12Shape* shape, Oa12State* state, const HostFunctionTable* table) {
  const uint32_t kind = shape->kind;
  if (kind >= kOa12PresetFirst && kind <= kOa12PresetLast) {
    OutputPreset(shape, state, table);
    return;
  }
  switch (kind) {
    case kOa12KindCustom:
      for (int32_t i = 0; shape->paths.block && i < shape->paths.count; ++i) {
        const Oa12Path* path = OA12_LIST_AT(&shape->paths, Oa12Path, i);
        if (path->valid) Oa12OutputPath(shape, path, table);
      }
      return;
    case kOa12KindTable:
      if (shape->graphicData)
        Oa12OutputTable(static_cast<Oa12Table*>(shape->graphicData), state, table);
      return;
    case kOa12KindChart:
      Oa12OutputChart(shape, state, table);
      return;
    case kOa12KindDiagram:
      if (shape->graphicData)
        Oa12OutputDiagram(static_cast<Oa12Diagram*>(shape->graphicData), state, table);
      return;
    case kOa12KindLegacy:
      if (shape->graphicData && state->vmlHandle)
        OutputLegacyDrawing(static_cast<const Oa12LegacyDrawingRef*>(shape->graphicData), state);
      return;
    default:
      return;
  }
}
