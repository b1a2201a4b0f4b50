/* oa12textout.h: sending DrawingML text to the host: the text frame of a
 * shape (rectangle, insets, anchoring, rotation, vertical text), then each
 * paragraph with its properties, bullet and runs, each run with its
 * character attributes, text, fields and line breaks, closing every
 * attribute it opened. The chart and diagram writers use the paragraph, run
 * and character operations for their own text, with no current shape.
 *
 * Every operation takes (record, state, host table) and sends through that
 * table (normally the state's copy) with the table's two contexts; host
 * answers are ignored. Lengths go out in twips. */
#ifndef OA12TEXTOUT_H
#define OA12TEXTOUT_H

#include <stdint.h>

#include "host.h"
#include "oa12base.h"
#include "oa12shape.h"
#include "oa12state.h"
#include "oa12text.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Text frame (record 804): the text rectangle in twips, its flags and its
 * rotation about the centre. */
typedef struct HostTextFrame {
  int32_t left, top, right, bottom;
  uint32_t flags;      /* kHostTextFrame* */
  uint32_t zero;
  uint32_t rotation;   /* tenths of a degree */
  int32_t centerX, centerY;
  uint32_t reserved[5];
} HostTextFrame;

enum {
  kHostTextFrameNoWrap = 0x4,
  kHostTextFrameTop = 0x10,
  kHostTextFrameBottom = 0x20,
  kHostTextFrameMiddle = 0x40,
  kHostTextFrameTextRole = 0x80,    /* content role 4 or 16 */
  kHostTextFrameAnchorCtr = 0x2000,
  kHostTextFrameEffects = 0x4000,
  kHostTextFrameDefault = 0x8000,
  kHostTextFrameCorrected = 0x18000, /* the diagram corrections turned the text */
  kHostTextFrameDiagramWrap = 0x20000
};

/* List level (HostDefineListLevel(10, level, rec)). */
typedef struct HostListLevel {
  uint32_t zero1;
  uint32_t startAt;    /* automatic numbers, else 0 */
  uint32_t automatic;  /* 1 for an automatic number */
  uint32_t zero2[3];
  uint32_t bulletId;   /* the bullet object's id */
  uint32_t zero3;
  uint32_t numberStyle; /* automatic numbers, else 0 */
} HostListLevel;

/* Tab stop (HostPutTabStop). */
typedef struct HostTabStop {
  uint32_t kind;       /* 1 left, 2 right, 3 centre, 4 decimal; | the state's tab flags */
  uint32_t decimalChar; /* 46 for decimal stops, else 0 */
  uint32_t zero;
  int32_t position;    /* twips */
} HostTabStop;

/* The shape's text body: frame, paragraphs each followed by the paragraph
 * break, the list levels opened, and the end of the frame. Nothing when the
 * body has no paragraph or no text. */
FUT_EXPORT void Oa12OutputTextBody(Oa12Shape* shape, Oa12State* state,
                                   const HostFunctionTable* table);
/* Record 804 and the begin of the text block (attribute 1024). */
FUT_EXPORT void Oa12OutputTextFrame(Oa12Shape* shape, Oa12State* state,
                                    const HostFunctionTable* table);
/* One paragraph (properties, bullet, runs, end properties), without the
 * paragraph break. May complete the bullet record in place. */
FUT_EXPORT void Oa12OutputPara(Oa12Para* para, Oa12State* state, const HostFunctionTable* table);
FUT_EXPORT void Oa12OutputParaProps(const Oa12ParaFormat* format, Oa12State* state,
                                    const HostFunctionTable* table);
/* The paragraph's bullet object and list level; completes size, font and
 * colour of the bullet from the first run with text. */
FUT_EXPORT void Oa12OutputBullet(Oa12Para* para, Oa12State* state, const HostFunctionTable* table);
FUT_EXPORT void Oa12OutputRun(const Oa12Run* run, Oa12State* state, const HostFunctionTable* table);
/* Switch a run's attributes on, and off again. */
FUT_EXPORT void Oa12OutputCharProps(const Oa12CharProps* props, Oa12State* state,
                                    const HostFunctionTable* table);
FUT_EXPORT void Oa12EndRunProps(const Oa12CharProps* props, Oa12State* state,
                                const HostFunctionTable* table);
/* One character: HostPutChars(&character, 1, kOa12Charset). */
FUT_EXPORT void Oa12OutputChar(char16_t character, const HostFunctionTable* table);
/* The text colour of a run into *colour (0x00BBGGRR); left unchanged when
 * the run has no usable fill. Nothing when an argument is missing. */
FUT_EXPORT void Oa12GetRunColor(uint32_t* colour, const Oa12CharProps* props, Oa12State* state);

/* The text rectangle of a shape laid into transform (in the transform's
 * unit): the transform's box turned into the preset's text rectangle with
 * the shape's adjust values, turned by textAngle (0, 90, 180, 270); wholeBox
 * 1 takes the whole box. */
FUT_EXPORT void Oa12GetTextRect(const Oa12Shape* shape, const Oa12Xfrm* transform,
                                uint32_t textAngle, uint16_t wholeBox, uint32_t vertMode,
                                int32_t rect[4]);

#ifdef __cplusplus
}
static_assert(sizeof(HostTextFrame) == 56, "text frame record is 56 bytes");
static_assert(sizeof(HostListLevel) == 36, "list level record is 36 bytes");
static_assert(sizeof(HostTabStop) == 16, "tab stop record is 16 bytes");
#endif

#endif /* OA12TEXTOUT_H */
