/* oa12diagram.h: the diagram record that a graphic frame of the diagram
 * vocabulary carries, the records of its data model, colour labels and
 * quick-style labels, and the readers of the diagram's parts.
 *
 * A diagram frame names its parts by relationship id (relIds: colours,
 * quick style, data model, layout definition); the data model may name a
 * pre-drawn drawing part. Oa12ParseDiagram opens each part from the state's
 * package part, hands it to its reader and closes it again.
 *
 * Ownership: the Oa12Diagram owns every list, the background's and
 * outline's blocks and everything hanging from the list entries;
 * Oa12DestroyDiagram (oa12shape.h) frees them. Name fields of 48 units hold
 * at most 48 units and carry no terminator when the name fills them. */
#ifndef OA12DIAGRAM_H
#define OA12DIAGRAM_H

#include <stdint.h>

#include "fut_types.h"
#include "host.h"
#include "oa12base.h"
#include "oa12color.h"
#include "oa12fill.h"
#include "oa12line.h"
#include "oa12shape.h"
#include "zavut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Units of every name field (label names, presentation names, ids). */
#define kOa12DgmNameUnits 48

/* Oa12Diagram.flags. */
enum {
  kOa12DgmComplete = 0x1,   /* all four parts were read */
  kOa12DgmPrepared = 0x2,   /* the once-only preparation before output ran */
  kOa12DgmBackground = 0x4, /* background given */
  kOa12DgmLayoutTree = 0x8, /* layout tree read */
  kOa12DgmDrawing = 0x10,   /* a drawing part is named and holds shapes */
  kOa12DgmOutline = 0x20    /* outline ("whole" line) given */
};

/* The layout kind of a diagram whose layout definition names no known
 * layout. */
#define kOa12DgmDefaultLayout 23u

/* Forms of a model id. */
enum { kOa12DgmIdNone = 0, kOa12DgmIdGuid = 1, kOa12DgmIdDecimal = 2 };

/* A model identifier as the data model writes it. */
typedef struct Oa12DgmModelId {
  uint32_t form;                      /* kOa12DgmId* */
  uint8_t guid[16];                   /* the GUID's 32 digits in text order, high nibble first */
  char16_t digits[kOa12DgmNameUnits]; /* a decimal id as written ('-' and at most 47 units),
                                         NUL-terminated */
} Oa12DgmModelId;

/* Point types. */
enum {
  kOa12DgmPtOther = 0,
  kOa12DgmPtAsst = 1,
  kOa12DgmPtDoc = 2,
  kOa12DgmPtNode = 3, /* the default */
  kOa12DgmPtParTrans = 4,
  kOa12DgmPtPres = 5,
  kOa12DgmPtSibTrans = 6
};

/* Custom presentation values of a presentation point's prSet: a flag per
 * attribute given and the values of those that carry one. */
enum {
  kOa12DgmCustAng = 0x1,
  kOa12DgmCustFlipHor = 0x2,
  kOa12DgmCustFlipVert = 0x4,
  kOa12DgmCustLinFactNeighborX = 0x8,
  kOa12DgmCustLinFactNeighborY = 0x10,
  kOa12DgmCustLinFactX = 0x20,
  kOa12DgmCustLinFactY = 0x40,
  kOa12DgmCustRadScaleInc = 0x80,
  kOa12DgmCustRadScaleRad = 0x100,
  kOa12DgmCustScaleX = 0x200,
  kOa12DgmCustScaleY = 0x400,
  kOa12DgmCustSzX = 0x800,
  kOa12DgmCustSzY = 0x1000
};

typedef struct Oa12DgmCustom {
  uint32_t flags;     /* kOa12DgmCust* */
  int32_t values[11]; /* custAng, custLinFactNeighborX, custLinFactNeighborY,
                         custLinFactX, custLinFactY, custRadScaleInc,
                         custRadScaleRad, custScaleX, custScaleY, custSzX,
                         custSzY */
} Oa12DgmCustom;

/* One point of the data model. order .. styleLabel and presAssoc are filled
 * by the linking before output, not by the reader (-1 until then). */
typedef struct Oa12DgmPoint {
  uint32_t id;        /* host object id */
  uint32_t type;      /* kOa12DgmPt* */
  int32_t order;      /* position among its siblings */
  int32_t parent;     /* id of its parent point */
  int32_t parTrans;   /* id of its parent-transition point */
  int32_t sibTrans;   /* id of its sibling-transition point */
  int32_t colorLabel; /* index of its colour label */
  int32_t styleLabel; /* index of its style label */
  Oa12DgmModelId modelId;
  int32_t presAssoc;    /* id of the point presAssocId names */
  int32_t presStyleCnt; /* -1 until given */
  int32_t presStyleIdx; /* -1 until given */
  char16_t presStyleLbl[kOa12DgmNameUnits];
  char16_t presName[kOa12DgmNameUnits];
  Oa12DgmModelId presAssocId;
  Oa12DgmCustom custom;
  Oa12Shape shape; /* shape properties, style and text; owned */
} Oa12DgmPoint;

/* Connection types. */
enum { kOa12DgmCxnOther = 0, kOa12DgmCxnParOf = 1, kOa12DgmCxnPresOf = 2 };

/* One connection of the data model. */
typedef struct Oa12DgmCxn {
  uint32_t type;   /* kOa12DgmCxn*; parOf by default */
  int32_t srcOrd;  /* -1 when absent */
  int32_t destOrd; /* -1 when absent */
  Oa12DgmModelId srcId, destId, parTransId, sibTransId;
} Oa12DgmCxn;

/* Methods of distributing a colour list over the nodes. */
enum { kOa12DgmMethOther = 0, kOa12DgmMethCycle = 1, kOa12DgmMethRepeat = 2, kOa12DgmMethSpan = 3 };

/* A list of colours of a colour label. */
typedef struct Oa12DgmColorList {
  int32_t count;
  uint32_t method;   /* kOa12DgmMeth*; span when not given */
  Oa12Color* colors; /* heap block of count entries in document order, owned */
} Oa12DgmColorList;

/* In-use bit of a label's flags (referred to by a layout node, a point or
 * as the default label). */
#define kOa12DgmLabelInUse 0x80000000u

/* A colour label of the colours part. */
typedef struct Oa12DgmColorLabel {
  uint32_t flags; /* kOa12DgmLabelInUse */
  uint32_t id;    /* host object id */
  char16_t name[kOa12DgmNameUnits];
  Oa12DgmColorList fillColors;
  Oa12DgmColorList lineColors;
} Oa12DgmColorLabel;

/* Oa12DgmStyleLabel.flags beyond kOa12DgmLabelInUse. */
enum { kOa12DgmStyleLine = 0x1, kOa12DgmStyleFill = 0x2, kOa12DgmStyleFont = 0x4 };

/* A quick-style label of the quick-style part. */
typedef struct Oa12DgmStyleLabel {
  uint32_t flags;       /* kOa12DgmStyle*, kOa12DgmLabelInUse */
  uint32_t id;          /* host object id of the label */
  uint32_t textStyleId; /* host object id of its text style */
  char16_t name[kOa12DgmNameUnits];
  Oa12Line line;    /* from lnRef */
  Oa12Fill fill;    /* from fillRef */
  Oa12FontRef font; /* from fontRef */
} Oa12DgmStyleLabel;

/* One child of a layout-tree element: the diagram tag id of the child and
 * its record (owned), or kind 0 and no record. */
typedef struct Oa12DgmLayoutChild {
  uint32_t kind;
  void* record;
} Oa12DgmLayoutChild;

/* A layout node of the layout definition. */
typedef struct Oa12DgmLayoutNode {
  char16_t name[kOa12DgmNameUnits];
  char16_t moveWith[kOa12DgmNameUnits];
  int32_t colorLabel;  /* colour label id, -1 */
  int32_t styleLabel;  /* style label id, -1 */
  uint32_t chOrder;    /* 0 b, 1 t */
  int32_t chMax;       /* -1 */
  int32_t chPref;      /* -1 */
  uint32_t dir;        /* 0 norm, 1 rev */
  uint32_t hierBranch; /* 4 std by default */
  Oa12List children;   /* Oa12DgmLayoutChild */
} Oa12DgmLayoutNode;

/* Kinds of layout-tree children: the diagram tag ids of the elements that
 * get a record (Oa12DgmLayoutChild.kind); 0 for an entry without one. */
enum {
  kOa12DgmChildAlg = 3,
  kOa12DgmChildChoose = 12,
  kOa12DgmChildConstrLst = 18,
  kOa12DgmChildElse = 26,
  kOa12DgmChildForEach = 29,
  kOa12DgmChildIf = 31,
  kOa12DgmChildLayoutNode = 35,
  kOa12DgmChildPresOf = 41,
  kOa12DgmChildRuleLst = 47,
  kOa12DgmChildShape = 50
};

/* Deepest nesting of layout-tree elements (layout nodes, forEach, choose,
 * if, else) a layout definition may have; deeper ones make the reader
 * answer 9, so reading, output and destroy are bounded. */
#define kOa12DgmMaxLayoutDepth 64

/* One parameter of an algorithm. */
typedef struct Oa12DgmParam {
  uint32_t type;  /* parameter id 278..332, 0 when unknown */
  uint32_t flags; /* 0x1 value given */
  char16_t value[kOa12DgmNameUnits]; /* the text as written */
} Oa12DgmParam;

/* alg: the algorithm and its parameters. */
typedef struct Oa12DgmAlg {
  uint32_t type;   /* algorithm id 1..10, 0 when absent or unknown */
  Oa12List params; /* Oa12DgmParam */
} Oa12DgmAlg;

/* choose and else: a name and the children. */
typedef struct Oa12DgmChoose {
  char16_t name[kOa12DgmNameUnits];
  Oa12List children; /* Oa12DgmLayoutChild */
} Oa12DgmChoose;
typedef Oa12DgmChoose Oa12DgmElse;

/* The six value lists of forEach, if and presOf: lists of u32, one entry
 * per word of the attribute (axis ids, element-type ids, counts, signed
 * start and step values, 0/1). */
typedef struct Oa12DgmValueLists {
  Oa12List axis, ptType, cnt, st, step, hideLastTrans;
} Oa12DgmValueLists;

/* forEach. */
typedef struct Oa12DgmForEach {
  char16_t name[kOa12DgmNameUnits];
  char16_t ref[kOa12DgmNameUnits];
  Oa12DgmValueLists values;
  Oa12List children; /* Oa12DgmLayoutChild */
} Oa12DgmForEach;

/* if. */
typedef struct Oa12DgmIf {
  char16_t name[kOa12DgmNameUnits];
  uint32_t flags; /* 0x1 val given */
  uint32_t arg;   /* function-argument id */
  uint32_t func;  /* function id */
  uint32_t op;    /* operator id */
  int32_t val;
  Oa12DgmValueLists values;
  Oa12List children; /* Oa12DgmLayoutChild */
} Oa12DgmIf;

/* presOf. */
typedef struct Oa12DgmPresOf {
  Oa12DgmValueLists values;
} Oa12DgmPresOf;

/* Flag of a constraint, rule or condition whose val was given. */
#define kOa12DgmValGiven 0x1u
/* The value of a constraint's val "INF". */
#define kOa12DgmValInf 0x7F800000

/* constr. Factors and values are x 10000, truncated. */
typedef struct Oa12DgmConstraint {
  uint32_t flags;     /* kOa12DgmValGiven */
  uint32_t forAxis;   /* 3 ch, 4 des, 12 self; 0 otherwise */
  uint32_t op;        /* operator id */
  uint32_t ptType;    /* element-type id */
  uint32_t refFor;    /* as forAxis */
  uint32_t refPtType; /* element-type id */
  uint32_t refType;   /* constraint type id */
  uint32_t type;      /* constraint type id */
  int32_t fact;
  int32_t val; /* kOa12DgmValInf for "INF" */
  char16_t forName[kOa12DgmNameUnits];
  char16_t refForName[kOa12DgmNameUnits];
} Oa12DgmConstraint;

/* rule. Factors, maxima and values are x 10000, truncated. */
typedef struct Oa12DgmRule {
  uint32_t flags;   /* kOa12DgmValGiven */
  uint32_t forAxis; /* as a constraint's */
  uint32_t ptType;
  uint32_t type; /* constraint type id */
  int32_t fact;
  int32_t max;
  int32_t val; /* kOa12DgmValInf for "INF" */
  char16_t forName[kOa12DgmNameUnits];
} Oa12DgmRule;

/* The shape type of a connector shape. */
#define kOa12DgmShapeConn 0x10000u
/* Oa12DgmShape.flags: the picture's byte range came with a non-zero third
 * word. */
#define kOa12DgmShapePictureFlag 0x1u

/* shape of a layout node. */
typedef struct Oa12DgmShape {
  uint32_t flags;         /* kOa12DgmShapePictureFlag */
  uint32_t type;          /* preset id 1..187, kOa12DgmShapeConn, 0 absent or unknown */
  uint32_t pictureOffset; /* offset of the picture part in the package file */
  uint32_t pictureLength; /* its length in bytes; 0: no picture */
  uint32_t hideGeom;      /* 1 when hidden */
  int32_t rot;            /* tenths of a degree, truncated */
  int32_t zOrderOff;
  Oa12List adjusts; /* Oa12Adjust: name index 2..9 (0 unknown) and value */
} Oa12DgmShape;

/* The whole diagram behind a graphic frame (graphic data of kind
 * kOa12KindDiagram). */
struct Oa12Diagram {
  uint32_t flags;            /* kOa12Dgm* */
  uint32_t id;               /* host object id of the diagram */
  uint32_t layoutKind;       /* 1..96; kOa12DgmDefaultLayout until a known layout is read */
  int32_t defaultColorLabel; /* index of the colour label "node1", -1 */
  int32_t defaultStyleLabel; /* index of the style label "node1", -1 */
  Oa12Fill background;
  Oa12Line outline;
  Oa12List points;            /* Oa12DgmPoint */
  Oa12List connections;       /* Oa12DgmCxn */
  Oa12List colorLabels;       /* Oa12DgmColorLabel */
  Oa12List styleLabels;       /* Oa12DgmStyleLabel */
  Oa12DgmLayoutNode rootNode; /* the layout definition's top layout node */
  char16_t
      drawingRelId[kOa12DgmNameUnits]; /* relationship id of the drawing part, NUL-terminated */
  Oa12List groups;                     /* Oa12Group of the drawing part */
  Oa12List shapes;                     /* Oa12Shape of the drawing part, document order */
};

/* Most points and connections one data model may hold; beyond them the
 * data-model reader answers 30. */
#define kOa12DgmMaxPoints 8192
#define kOa12DgmMaxConnections 16384

/* Reads a diagram from the frame's relIds (the XML reader on its start
 * tag; only its attributes are read, the caller's loop meets its end tag).
 * Zero-fills the diagram, takes its id from the object counter and reads the
 * colours, quick-style, data and layout parts in this order, then the
 * drawing part the data model names. 0 when all four parts were read (flag
 * kOa12DgmComplete); otherwise the status of the last part opened or read,
 * or, as soon as one is met, an out-of-memory status. The state's current
 * shape and package part are the same afterwards. */
FUT_EXPORT uint16_t Oa12ParseDiagram(UTXMLREADER* reader, Oa12Diagram* diagram, Oa12State* state);

/* The part readers. Each takes the memory of an XML reader (zero-filled by
 * the caller), the diagram, the opened part and the state; makes the part
 * the state's package part while it reads; leaves the state's tag stack and
 * package part as they were on every way out. */
FUT_EXPORT uint16_t Oa12ParseDgmColorsPart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                                           Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseDgmStylePart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                                          Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseDgmDataPart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                                         Oa12State* state);
/* The layout definition (root layoutDef): uniqueId selects the layout kind,
 * the first top-level layout node is read into rootNode (flag
 * kOa12DgmLayoutTree when that succeeds); the rest is passed over. */
FUT_EXPORT uint16_t Oa12ParseDgmLayoutPart(UTXMLREADER* reader, Oa12Diagram* diagram, PKGFile* part,
                                           Oa12State* state);
/* The drawing part (root drawing): its background and shape tree go into
 * the diagram's background, groups and shapes. Group 0 stands for the
 * shape tree; each shape's twips word holds the index of the innermost
 * group open when it was read (0: directly in the tree). The transform of
 * a group directly in the tree is converted to twips (offset and extent),
 * everything else stays in EMU. With a status other than 0, or without a
 * shape, flag kOa12DgmDrawing is cleared and the semantic model kept (the
 * shapes and groups read stay and go with the record); otherwise the
 * semantic model is freed and a background of the drawing replaces the
 * data model's. */
FUT_EXPORT uint16_t Oa12ParseDgmDrawingPart(UTXMLREADER* reader, Oa12Diagram* diagram,
                                            PKGFile* part, Oa12State* state);

/* Most shapes and groups one drawing part may hold; beyond them the reader
 * answers 30. */
#define kOa12DgmMaxShapes 8192
#define kOa12DgmMaxGroups 8192

/* Element readers of the drawing part, each entered on its start tag
 * (pushed) and returning after its end tag. */
/* spTree: the root group, then shapes and groups in document order. */
FUT_EXPORT uint16_t Oa12ParseDgmSpTree(UTXMLREADER* reader, Oa12Diagram* diagram,
                                       Oa12State* state);
/* sp into shape (the state's current shape meanwhile): names, properties,
 * style, text body and the text body's own transform (txXfrm). */
FUT_EXPORT uint16_t Oa12ParseDgmSp(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* pic into shape: name, picture fill, properties and style. */
FUT_EXPORT uint16_t Oa12ParseDgmPic(UTXMLREADER* reader, Oa12Shape* shape, Oa12State* state);
/* grpSpPr: the group's transform (twips when the group's parent is 0). */
FUT_EXPORT uint16_t Oa12ParseDgmGrpSpPr(UTXMLREADER* reader, Oa12Group* group, Oa12State* state);
/* bgPr: a fill; on failure the fill is freed and zero-filled. */
FUT_EXPORT uint16_t Oa12ParseDgmBgPr(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state);
/* bgRef: a theme fill style completes fill (what fill has stays). */
FUT_EXPORT uint16_t Oa12ParseDgmBgRef(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state);

/* ---- Corrections and output of the drawing ---------------------------- */

/* The layout kind of a layout definition's uniqueId (NUL-terminated), by
 * the sorted table of known layouts; kOa12DgmDefaultLayout for any other. */
FUT_EXPORT uint32_t Oa12DgmLayoutKind(const char16_t* uniqueId);

/* The working record of the corrections. */
typedef struct Oa12DgmCorrection {
  Oa12Diagram* diagram;
  uint16_t formatId;
  uint32_t corrected; /* 1 once a text rotation was changed */
} Oa12DgmCorrection;

/* Corrects the drawing's shapes once, before their first output (text
 * rotations and flags by layout kind and format id, custom paths of shapes
 * directly in the tree to twips, light text on a light fill made dark);
 * sets flag kOa12DgmPrepared. */
FUT_EXPORT void Oa12FixupDiagramDrawing(uint16_t formatId, Oa12Diagram* diagram);
/* 1 for a layout kind with corrections of its text; clears corrected. */
FUT_EXPORT uint32_t Oa12DgmLayoutHasCorrections(Oa12DgmCorrection* correction);
/* Applies the text corrections of the layout kind; answers corrected. */
FUT_EXPORT uint32_t Oa12CorrectDgmTextRotation(Oa12DgmCorrection* correction);

/* Sends the drawing while the frame shape is output: background rectangle,
 * the frame transform, each shape inside the transforms of its groups, the
 * outline rectangle. The state's current shape, output frame and output
 * flag are as before afterwards. Answers 0. */
FUT_EXPORT uint32_t Oa12OutputDgmDrawing(Oa12Diagram* diagram, Oa12State* state,
                                         const HostFunctionTable* table);
/* Closes the groups that end before shape index and opens those that begin
 * at or before it; answers the current group afterwards. */
FUT_EXPORT int32_t Oa12OutputDgmGroups(const Oa12List* groups, int32_t current, int32_t index,
                                       const HostFunctionTable* table);
/* The output of a diagram frame's content, while the frame shape is
 * output: a complete diagram with drawing shapes goes out as its drawing
 * (corrected once first); any other complete diagram as its semantic model
 * (linked once first): the diagram object over the frame's rectangle, its
 * header (layout kind, default labels, background brush, the labels in use
 * and the layout tree), then the points. Nothing for an incomplete one. */
FUT_EXPORT void Oa12OutputDiagram(Oa12Diagram* diagram, Oa12State* state,
                                  const HostFunctionTable* table);

/* ---- Output of the semantic model ----------------------------------------- */

/* Links the model once (sets kOa12DgmPrepared): the labels named "node1"
 * become the defaults; each point takes the first colour and style label
 * whose name begins with its presStyleLbl; a presentation point takes the
 * id of the point its presAssocId names; each parent-of connection gives
 * its destination order, parent, parTrans and sibTrans. Labels taken are
 * marked in use. Points are found through an index by model id; when that
 * index cannot be allocated the points stay unlinked. */
FUT_EXPORT void Oa12LinkDiagram(Oa12Diagram* diagram);
/* The colour labels in use, each with its fill and line colour lists. */
FUT_EXPORT void Oa12OutputDgmColorLabels(Oa12Diagram* diagram, Oa12State* state,
                                         const HostFunctionTable* table);
/* One colour list: code 0x320008 (fill) or 0x330008 (line), anything else
 * and an empty list nothing. Colours are resolved into copies (the list
 * keeps its scheme colours); a colour without alpha is opaque (255). */
FUT_EXPORT void Oa12OutputDgmColorList(const Oa12DgmColorList* list, uint32_t code,
                                       Oa12State* state, const HostFunctionTable* table);
/* The style labels in use: fill, line and text style. */
FUT_EXPORT void Oa12OutputDgmStyleLabels(Oa12Diagram* diagram, Oa12State* state,
                                         const HostFunctionTable* table);

/* The layout definition tree as nested objects with a fresh id each; the
 * depth sent is bounded by kOa12DgmMaxLayoutDepth. */
FUT_EXPORT void Oa12OutputDgmLayoutNode(const Oa12DgmLayoutNode* node, Oa12State* state,
                                        const HostFunctionTable* table);
FUT_EXPORT void Oa12OutputDgmLayoutChildren(const Oa12List* children, Oa12State* state,
                                            const HostFunctionTable* table);
FUT_EXPORT void Oa12OutputDgmForEach(const Oa12DgmForEach* each, Oa12State* state,
                                     const HostFunctionTable* table);
FUT_EXPORT void Oa12OutputDgmIf(const Oa12DgmIf* condition, Oa12State* state,
                                const HostFunctionTable* table);
/* One object per constraint or rule of the list. */
FUT_EXPORT void Oa12OutputDgmConstraints(const Oa12List* constraints, Oa12State* state,
                                         const HostFunctionTable* table);
FUT_EXPORT void Oa12OutputDgmRules(const Oa12List* rules, Oa12State* state,
                                   const HostFunctionTable* table);
/* A layout shape: a fresh id is taken even for a shape of type 0, which
 * sends nothing. */
FUT_EXPORT void Oa12OutputDgmShape(const Oa12DgmShape* shape, Oa12State* state,
                                   const HostFunctionTable* table);
/* One attribute of that code per entry, in list order. */
FUT_EXPORT void Oa12OutputDgmValueList(const Oa12List* list, uint16_t code,
                                       const HostFunctionTable* table);

/* Every point in list order (not those of type 0, nor presentation points
 * that stand for no point): its object with type and links, labels, fill
 * and line, then its presentation values or its text. */
FUT_EXPORT void Oa12OutputDgmPoints(Oa12Diagram* diagram, Oa12State* state,
                                    const HostFunctionTable* table);
/* The paragraph and character attributes of point text. */
FUT_EXPORT void Oa12OutputDgmParaProps(const Oa12ParaFormat* format, const Oa12TextBody* body,
                                       Oa12State* state, const HostFunctionTable* table);
FUT_EXPORT void Oa12OutputDgmRunProps(const Oa12CharProps* props, const Oa12TextBody* body,
                                      Oa12State* state, const HostFunctionTable* table);
/* The shape record of a preset id (primitives with zero data for arc,
 * ellipse, line, straightConnector1, rect and roundRect; the 88-byte record
 * with adj..adj8 for the others and for kOa12DgmShapeConn), or the paths of
 * shape for custom geometry; nothing for 0 and unknown kinds. */
FUT_EXPORT void Oa12OutputDgmPresetShape(uint32_t kind, const Oa12List* adjusts,
                                         const Oa12Shape* shape, const HostFunctionTable* table);

/* Element readers of the data model, each entered on its start tag (pushed)
 * and returning after its end tag. */
/* ptLst: one point per pt. */
FUT_EXPORT uint16_t Oa12ParseDgmPointList(UTXMLREADER* reader, Oa12List* points, Oa12State* state);
/* pt: the point's id, type, model id, prSet, spPr and text body. */
FUT_EXPORT uint16_t Oa12ParseDgmPoint(UTXMLREADER* reader, Oa12DgmPoint* point, Oa12State* state);
/* prSet: presentation attributes (pres points only) and the style, which
 * goes into style; the point reader applies it after spPr. */
FUT_EXPORT uint16_t Oa12ParseDgmPrSet(UTXMLREADER* reader, Oa12DgmPoint* point, Oa12Shape* style,
                                      Oa12State* state);
/* cxnLst: one connection per cxn. */
FUT_EXPORT uint16_t Oa12ParseDgmCxnList(UTXMLREADER* reader, Oa12List* connections,
                                        Oa12State* state);
/* cxn: attributes only are taken; the element is passed over. */
FUT_EXPORT uint16_t Oa12ParseDgmCxn(UTXMLREADER* reader, Oa12DgmCxn* cxn, Oa12State* state);
/* extLst of the data model: the drawing part's relationship id. */
FUT_EXPORT uint16_t Oa12ParseDgmDataExt(UTXMLREADER* reader, Oa12Diagram* diagram,
                                        Oa12State* state);
/* bg: a fill (no fill when the element holds none). */
FUT_EXPORT uint16_t Oa12ParseDgmBackground(UTXMLREADER* reader, Oa12Fill* fill, Oa12State* state);

/* Element readers of the colours and quick-style parts. */
/* styleLbl of the colours part (id from the object counter, name, lists). */
FUT_EXPORT uint16_t Oa12ParseDgmColorLabel(UTXMLREADER* reader, Oa12DgmColorLabel* label,
                                           Oa12State* state);
/* fillClrLst or linClrLst: method and colours. */
FUT_EXPORT uint16_t Oa12ParseDgmColorList(UTXMLREADER* reader, Oa12DgmColorList* list,
                                          Oa12State* state);
/* style of a quick-style label: lnRef, fillRef, fontRef. */
FUT_EXPORT uint16_t Oa12ParseDgmStyleRefs(UTXMLREADER* reader, Oa12DgmStyleLabel* label,
                                          Oa12State* state);

/* Decimal text to a double: optional '-', digits, optional '.' and
 * fraction digits, optional 'E' or 'e' with optional '-' and digits. Reads
 * at most count units and ends at the first that does not fit; no '+', no
 * blanks, no "INF" (0). The digits are taken as an integer (19 significant
 * ones) and the power of ten, clamped, applied once with pow; no result is
 * NaN. */
FUT_EXPORT double O12wstrtodbl(const char16_t* text, uint32_t count);

/* Appends a child of the given kind to a layout-tree child list, with a
 * zero-filled record for the ten kOa12DgmChild* kinds; any other kind gets
 * an entry of kind 0 without record. 0, or 30 when the entry or the record
 * cannot be allocated (the list as it was). */
FUT_EXPORT uint16_t Oa12AddDgmLayoutChild(Oa12List* children, uint32_t kind);

/* Element readers of the layout definition, each entered on its start tag
 * (pushed) and returning after its end tag. The readers of layout-tree
 * elements count their nesting from 1 when called from outside. */
/* layoutNode: attributes (the style label resolved against the diagram's
 * labels, which are marked in use), variables and children. */
FUT_EXPORT uint16_t Oa12ParseDgmLayoutNode(UTXMLREADER* reader, Oa12DgmLayoutNode* node,
                                           Oa12Diagram* diagram, Oa12State* state);
/* varLst: chMax, chPref, dir and hierBranch into the node. */
FUT_EXPORT uint16_t Oa12ParseDgmVarList(UTXMLREADER* reader, Oa12DgmLayoutNode* node,
                                        Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseDgmAlg(UTXMLREADER* reader, Oa12DgmAlg* alg, Oa12State* state);
/* choose: its if and else children. */
FUT_EXPORT uint16_t Oa12ParseDgmChoose(UTXMLREADER* reader, Oa12DgmChoose* choose,
                                       Oa12Diagram* diagram, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseDgmElse(UTXMLREADER* reader, Oa12DgmElse* otherwise,
                                     Oa12Diagram* diagram, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseDgmIf(UTXMLREADER* reader, Oa12DgmIf* condition, Oa12Diagram* diagram,
                                   Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseDgmForEach(UTXMLREADER* reader, Oa12DgmForEach* each,
                                        Oa12Diagram* diagram, Oa12State* state);
/* presOf: its value lists; the element is passed over. */
FUT_EXPORT uint16_t Oa12ParseDgmPresOf(UTXMLREADER* reader, Oa12DgmPresOf* presOf,
                                       Oa12State* state);
/* constrLst and ruleLst: lists of Oa12DgmConstraint and Oa12DgmRule. */
FUT_EXPORT uint16_t Oa12ParseDgmConstrList(UTXMLREADER* reader, Oa12List* constraints,
                                           Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseDgmConstr(UTXMLREADER* reader, Oa12DgmConstraint* constraint,
                                       Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseDgmRuleList(UTXMLREADER* reader, Oa12List* rules, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseDgmRule(UTXMLREADER* reader, Oa12DgmRule* rule, Oa12State* state);
/* shape of a layout node: type, picture range (from the state's package
 * part), hideGeom, rot, zOrderOff and adjusts. */
FUT_EXPORT uint16_t Oa12ParseDgmShape(UTXMLREADER* reader, Oa12DgmShape* shape, Oa12State* state);
FUT_EXPORT uint16_t Oa12ParseDgmAdjList(UTXMLREADER* reader, Oa12List* adjusts, Oa12State* state);

/* Destroyers: each frees what the list's entries own, then the list block;
 * the list is left with count 0 and no block. */
FUT_EXPORT void Oa12DestroyDgmPoints(Oa12List* points);
FUT_EXPORT void Oa12DestroyDgmColorLabels(Oa12List* labels);
FUT_EXPORT void Oa12DestroyDgmStyleLabels(Oa12List* labels);
/* The children of a layout-tree element, with their records. */
FUT_EXPORT void Oa12DestroyDgmLayoutChildren(Oa12List* children);

#ifdef __cplusplus
}
static_assert(sizeof(Oa12DgmModelId) == 116, "model id: form, 16 GUID bytes, 48 units");
static_assert(sizeof(Oa12DgmCustom) == 48, "custom values: flags and eleven values");
static_assert(sizeof(Oa12DgmColorList) == 16, "colour list: count, method, block");
static_assert(sizeof(Oa12DgmLayoutChild) == 16, "layout child: kind and record");
static_assert(sizeof(Oa12DgmParam) == 104, "parameter: type, flags, 48 units");
static_assert(sizeof(Oa12DgmConstraint) == 232, "constraint: ten words, two names");
static_assert(sizeof(Oa12DgmRule) == 124, "rule: seven words, a name");
static_assert(sizeof(Oa12DgmShape) == 56, "layout shape: seven words, adjusts");
#endif

#endif /* OA12DIAGRAM_H */
