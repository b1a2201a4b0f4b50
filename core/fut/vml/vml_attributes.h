// vml_attributes.h: the attribute vocabularies that the shape, stroke, fill
// and image handlers of the reading pass share, and the walk over a start
// tag's attributes by those ids.
#ifndef FUT_VML_ATTRIBUTES_H
#define FUT_VML_ATTRIBUTES_H

#include <cstdint>

#include "vml_internal.h"

// Attribute ids: the VML attributes 1..74, the Office attributes
// 5001..5051 and the word-processing attributes 10001..10006, each in the
// order of its vocabulary; the relationships "id" is 15001.
enum VMLAttribute : uint32_t {
  kVMLAttrNone = 0,
  kVMLAttrId = 1, kVMLAttrAdj, kVMLAttrPath, kVMLAttrHref, kVMLAttrTarget, kVMLAttrClass,
  kVMLAttrTitle, kVMLAttrAlt, kVMLAttrOnMouseOver, kVMLAttrPrint, kVMLAttrCoordSize,
  kVMLAttrCoordOrigin, kVMLAttrFilled, kVMLAttrStroked, kVMLAttrFillColor, kVMLAttrStrokeColor,
  kVMLAttrStyle, kVMLAttrStrokeWeight, kVMLAttrType, kVMLAttrOpacity, kVMLAttrChromaKey,
  kVMLAttrWrapCoords, kVMLAttrInset, kVMLAttrArcSize, kVMLAttrTextboxRect, kVMLAttrStartArrow,
  kVMLAttrStartArrowWidth, kVMLAttrStartArrowLength, kVMLAttrEndArrow, kVMLAttrEndArrowWidth,
  kVMLAttrEndArrowLength, kVMLAttrBiLevel, kVMLAttrBlackLevel, kVMLAttrCropBottom,
  kVMLAttrCropLeft, kVMLAttrCropRight, kVMLAttrCropTop, kVMLAttrEmbossColor, kVMLAttrGain,
  kVMLAttrGamma, kVMLAttrGrayscale, kVMLAttrSrc, kVMLAttrFrom, kVMLAttrTo, kVMLAttrPoints,
  kVMLAttrStartAngle, kVMLAttrEndAngle, kVMLAttrOn, kVMLAttrWeight, kVMLAttrColor,
  kVMLAttrLineStyle, kVMLAttrMiterLimit, kVMLAttrJoinStyle, kVMLAttrEndCap, kVMLAttrDashStyle,
  kVMLAttrFillType, kVMLAttrImageAspect, kVMLAttrImageSize, kVMLAttrImageAlignShape,
  kVMLAttrColor2, kVMLAttrInsetPen, kVMLAttrAlignShape, kVMLAttrAngle, kVMLAttrAspect,
  kVMLAttrColors, kVMLAttrFocus, kVMLAttrFocusPosition, kVMLAttrFocusSize, kVMLAttrMethod,
  kVMLAttrOrigin, kVMLAttrPosition, kVMLAttrRecolor, kVMLAttrRotate, kVMLAttrSize,

  kVMLAttrOfficeWrapCoords = 5001, kVMLAttrPreferRelative, kVMLAttrSpt, kVMLAttrOned,
  kVMLAttrRegroupId, kVMLAttrDoubleClickNotify, kVMLAttrButton, kVMLAttrUserHidden,
  kVMLAttrBullet, kVMLAttrHr, kVMLAttrHrStd, kVMLAttrHrNoShade, kVMLAttrHrHeight,
  kVMLAttrHrWidth, kVMLAttrHrPct, kVMLAttrHrAlign, kVMLAttrRelativePosition,
  kVMLAttrAllowInCell, kVMLAttrAllowOverlap, kVMLAttrUserDrawn, kVMLAttrTableProperties,
  kVMLAttrTableLimits, kVMLAttrBorderTopColor, kVMLAttrBorderLeftColor,
  kVMLAttrBorderBottomColor, kVMLAttrBorderRightColor, kVMLAttrMaster, kVMLAttrRuleInitiator,
  kVMLAttrRuleProxy, kVMLAttrConnectorType, kVMLAttrBwMode, kVMLAttrBwPure, kVMLAttrBwNormal,
  kVMLAttrForceDash, kVMLAttrOleIcon, kVMLAttrOle, kVMLAttrSpid, kVMLAttrInsetMode,
  kVMLAttrAltHref, kVMLAttrDetectMouseClick, kVMLAttrMovie, kVMLAttrOleId,
  kVMLAttrOfficeTitle, kVMLAttrOfficeBottom, kVMLAttrOfficeColumn, kVMLAttrOfficeHref,
  kVMLAttrOfficeLeft, kVMLAttrRelId, kVMLAttrOfficeRight, kVMLAttrOfficeTop, kVMLAttrOpacity2,

  kVMLAttrAnchorX = 10001, kVMLAttrAnchorY, kVMLAttrShadow, kVMLAttrSide, kVMLAttrWordType,
  kVMLAttrWidth,

  kVMLAttrRelationshipId = 15001
};

// One attribute of a start tag, as the walk delivers it.
struct VMLAttributeValue {
  uint32_t id;             // kVMLAttr..., kVMLAttrNone for one of no vocabulary
  const char16_t* value;   // NUL-terminated
  uint32_t length;         // units counting the NUL
};

// The id of the attribute name of tag group group (the relationships "id"
// also when its namespace is not registered, group 0), or kVMLAttrNone.
uint32_t VMLAttributeId(uint32_t group, const char16_t* name);

// Calls f(group, name, value, length) for every attribute of the reader's
// current start tag that has a name and a value (length in units counting
// the NUL), until f answers false; answers 0 when the walk ended normally or
// was stopped by f, else 18.
template <class F>
uint16_t VMLWalkEachAttribute(UTXMLREADER* reader, F&& f) {
  for (;;) {
    uint32_t group = 0, word = 0, length = 0;
    const char16_t* name = nullptr;
    const char16_t* value = nullptr;
    const uint32_t s = FutStatusWord(UTXMLGetNextAttribute(reader, &group, &name, &value, &word, &length));
    if (s == 0xFFFF) return 0;
    if (s != 0) return 18;
    if (!name || !value) continue;
    if (!f(group, name, value, length)) return 0;
  }
}

// Calls f(attribute) for every attribute of the reader's current start tag
// that has an id, until f answers false; answers as VMLWalkEachAttribute.
template <class F>
uint16_t VMLWalkAttributes(UTXMLREADER* reader, F f) {
  return VMLWalkEachAttribute(
      reader, [&](uint32_t group, const char16_t* name, const char16_t* value, uint32_t length) {
        const VMLAttributeValue a = {VMLAttributeId(group, name), value, length};
        return a.id == kVMLAttrNone || f(a);
      });
}

#endif
