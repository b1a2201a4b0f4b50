/* oa12state.h: the DrawingML state record that every DrawingML, chart and
 * diagram operation works on, its set-up and tear-down, setters and getters,
 * the two callbacks the filter registers on it, and the DrawingML tag maps.
 *
 * Ownership: the filter allocates the state zero-filled and keeps it. What
 * the state points at is either the filter's (colour map, package part,
 * callbacks, VML handle, current shape) or the state's own (themes,
 * overrides, table styles, typefaces, related parts, dynamic store, tag
 * stack), which Oa12DeInit frees. */
#ifndef OA12STATE_H
#define OA12STATE_H

#include <stdint.h>

#include "fut_base.h"
#include "fut_dynstore.h"
#include "host.h"
#include "o12tagstack.h"
#include "oa12base.h"
#include "oa12color.h"
#include "oa12shape.h"
#include "oa12table.h"
#include "oa12theme.h"
#include "zavut_xml.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Namespace ids and tag groups of the DrawingML tag maps. Several
 * namespaces may share a group; elements are known by (group, tag id). */
enum {
  kOa12NsRelationships = 0x10000, kOa12GroupRelationships = 0x10000,
  kOa12NsMain = 0x90000,          kOa12GroupMain = 0x90000,
  kOa12NsMain2006_3 = 0xA0000,    /* group kOa12GroupMain */
  kOa12NsChart = 0x100000,        kOa12GroupChart = 0xD0000,
  kOa12NsChart2006_3 = 0x170000,  /* group kOa12GroupChart */
  kOa12NsPicture = 0x130000,      kOa12GroupPicture = 0x100000,
  kOa12NsCompat = 0x140000,       kOa12GroupCompat = 0x110000,
  kOa12NsLockedCanvas = 0x190000, kOa12GroupLockedCanvas = 0x130000,
  kOa12NsDiagram = 0x1A0000,      kOa12GroupDiagram = 0x140000,
  kOa12NsChartDrawing = 0x1B0000, kOa12GroupChartDrawing = 0x150000,
  kOa12NsDiagramDrawing = 0x1C0000, kOa12GroupDiagramDrawing = 0x160000,
  kOa12NsMarkupCompat = 0x1D0000, kOa12GroupMarkupCompat = 0x170000,
  /* The filter's own vocabularies. */
  kOa12GroupFilter = 0x80000,
  kOa12GroupFilter2 = 0x120000
};

/* Tag ids of the one-row maps. */
enum {
  kOa12CompatTagLegacyDrawing = 1,
  kOa12LockedCanvasTag = 1,
  kOa12McTagAlternateContent = 1,
  kOa12McTagChoice = 2,
  kOa12McTagFallback = 3
};

/* Option bits (Oa12SetOptions), read by the chart code. */
enum {
  kOa12OptionCellRefs = 1,       /* cell references of chart data wanted */
  kOa12OptionNoChartBreaks = 2,  /* no host break calls between chart tags */
  kOa12OptionNoChartFill = 4     /* no default fill for chart and plot area */
};

/* Output flag values. */
enum { kOa12OutputIdle = 0, kOa12OutputBusy = 1, kOa12OutputStopped = 2 };

/* Kind, flags and transform of the shape being output (transform in twips). */
typedef struct Oa12OutputFrame {
  uint32_t kind;
  uint32_t flags;
  Oa12Xfrm xfrm;
} Oa12OutputFrame;

/* The filter's save-point record: the same fields, in the same order, as
 * the leading block of the state. */
typedef struct Oa12SavedState {
  int32_t theme;           /* current theme at the save point */
  int32_t themeOverride;   /* current theme override */
  int32_t openPartCounter; /* the related-part slot the next opening takes */
  uint32_t objectCounter;
  uint32_t slideNumber;
  Oa12OutputFrame frame;
  uint16_t outputFlag;     /* kOa12Output* */
  uint32_t options;        /* kOa12Option* bits */
} Oa12SavedState;

/* One slot of the state's related-part cache. Each slot is a heap block of
 * its own, so that a reader in use never moves when another part opens. */
typedef struct Oa12Part {
  PKGFile* part;           /* the opened part, owned by the state; NULL when not opened */
  UTXMLREADER reader;      /* the part's XML reader (unused when shared is set) */
  UTXMLBOOKMARK start;     /* the reader's bookmark of the part's start */
  uint16_t status;         /* 0 opened, else the status the opening returned */
  uint16_t started;        /* 1 once reader was started (Oa12DeInit ends only these) */
  /* An earlier slot of the same package member whose reader (and so its one
   * copy of the member's bytes) this slot reads through; NULL: its own. */
  struct Oa12Part* shared;
} Oa12Part;

/* Element callback: code 1 for an element of group kOa12GroupFilter inside
 * graphicData or a markup-compatibility Choice (arg NULL, info an
 * Oa12ElementCallbackInfo); code 2 for a chart cell formula. A non-zero
 * answer ends the reader that called. */
typedef uint16_t (*Oa12ElementCallback)(uint32_t code, void* arg, const void* info);

typedef struct Oa12ElementCallbackInfo {
  UTXMLREADER* reader;     /* positioned on the element */
  Oa12Shape* shape;        /* the shape being read */
  Oa12State* state;
} Oa12ElementCallbackInfo;

/* Hyperlink callback: code 3, a zeroed buffer of 256 units and an
 * Oa12HyperlinkCallbackInfo; answer 0 with a non-empty NUL-terminated text in
 * the buffer makes that text the hyperlink target. */
typedef uint16_t (*Oa12HyperlinkCallback)(uint32_t code, char16_t* buffer, const void* info);

typedef struct Oa12HyperlinkCallbackInfo {
  void* context;           /* the hyperlink callback's context */
  const char16_t* action;  /* the "ppaction:" action text */
} Oa12HyperlinkCallbackInfo;

/* Handles of the state's dynamic-store variables, in creation order. */
enum {
  kOa12VarChart = 0,        /* the chart record */
  kOa12VarChartGroups,
  kOa12VarChartStrings,     /* the string pool */
  kOa12VarSeriesNames,
  kOa12VarCategoryLabels,
  kOa12VarCount
};

#define kOa12ScratchUnits 512
#define kOa12NoVmlCache 0xFFFFu

struct Oa12State {
  /* The block that saving and restoring copy whole (Oa12SavedState). */
  Oa12SavedState saved;
  int32_t currentTheme;          /* index into themes, -1 none */
  int32_t currentThemeOverride;  /* index into themeOverrides, -1 none; checked at use */
  uint32_t objectCounter;        /* the next host object id; from kOa12FirstObjectId */
  uint32_t slideNumber;
  uint32_t listLevelMask;        /* bit n: picture bullet of level n sent */
  uint32_t defaultAltStringId;
  uint32_t encrypted;            /* non-zero: byte ranges go as reference property 256 */
  uint16_t tabFlags;
  uint32_t packageLocatorId;     /* kOa12NoLocator until set */
  uint32_t shapeMarker;          /* non-zero: every shape wrapped in the marker object */
  FUTDynamicStore store;         /* save-point snapshots of chart data */
  uint16_t vars[kOa12VarCount];  /* store variable handles, 0xFFFF when absent */
  char16_t scratch[kOa12ScratchUnits]; /* text buffer of the readers */
  Oa12ColorMap* colorMap;        /* the filter's; NULL: colours resolve through the theme */
  Oa12Shape* currentShape;
  PKGFile* pkgFile;              /* the filter's part whose relationships resolve ids */
  Oa12ElementCallback elementCallback;
  void* elementContext;
  Oa12HyperlinkCallback hyperlinkCallback;
  void* hyperlinkContext;
  VMLHandle* vmlHandle;          /* the filter's */
  uint16_t vmlCacheIndex;        /* kOa12NoVmlCache until set */
  Oa12List tableStyles;          /* Oa12TableStyle; word: default style index (-1 none) */
  Oa12List themes;               /* Oa12Theme */
  Oa12List themeOverrides;       /* Oa12Theme */
  Oa12FontCache fonts;           /* typeface cache */
  int32_t partCount;             /* related-part slots */
  FUTBlock parts;                /* array of Oa12Part* slots, in order of opening */
  O12TagStack tagStack;          /* elements open in the part being read */
  HostFunctionTable host;        /* copy of the filter's table and its two contexts */
  uint16_t formatId;             /* the calling filter's format id */
  uint32_t appVersion;
};

/* Set-up: copies the host table (with the two contexts given), sets the
 * counters and indexes to their starting values and creates the dynamic
 * store with its five variables. Answers 0, or the status of the dynamic
 * store when a variable could not be created: the store is then left empty
 * (no save point can be taken) and the state is otherwise ready; Oa12DeInit
 * is still called. */
FUT_EXPORT uint16_t Oa12InitFunc(Oa12State* state, uint16_t formatId,
                                 const HostFunctionTable* table, void* context1, void* context2);
/* Frees what the state owns and clears those fields; the filter's records
 * (the state, the colour map, the package part, the VML state) are left. */
FUT_EXPORT void Oa12DeInit(Oa12State* state);
/* Registers the DrawingML tag maps on an XML reader; the first failing
 * registration's status, else 0. */
FUT_EXPORT uint16_t Oa12AddTagMaps(UTXMLREADER* reader);
/* Registers the chart, chart 2006/3 and chart-drawing maps (the chart
 * family's). */
FUT_EXPORT uint16_t Oa12AddChartTagMaps(UTXMLREADER* reader);

FUT_EXPORT void Oa12SetAppVersion(uint32_t version, Oa12State* state);
FUT_EXPORT void Oa12SetCallback(Oa12ElementCallback callback, void* context, Oa12State* state);
FUT_EXPORT void Oa12SetColorMap(Oa12ColorMap* map, Oa12State* state);
FUT_EXPORT void Oa12SetCurrentShape(Oa12Shape* shape, Oa12State* state);
/* 15 when index is negative or not below the number of themes read (the
 * old index stays); else 0. */
FUT_EXPORT uint16_t Oa12SetCurrentTheme(int32_t index, Oa12State* state);
/* Stored unchecked (-1 none); every use checks it against the overrides. */
FUT_EXPORT void Oa12SetCurrentThemeOverride(int32_t index, Oa12State* state);
FUT_EXPORT void Oa12SetDefaultAltStringId(uint32_t id, Oa12State* state);
FUT_EXPORT void Oa12SetEncrypted(uint32_t flag, Oa12State* state);
FUT_EXPORT void Oa12SetHyperlinkCallback(Oa12HyperlinkCallback callback, void* context,
                                         Oa12State* state);
/* set non-zero: options |= bits; zero: options &= ~bits. */
FUT_EXPORT void Oa12SetOptions(uint32_t bits, uint32_t set, Oa12State* state);
FUT_EXPORT void Oa12SetPackageLocatorId(uint32_t id, Oa12State* state);
FUT_EXPORT void Oa12SetPkgFile(PKGFile* part, Oa12State* state);
FUT_EXPORT void Oa12SetSlideNumber(uint32_t number, Oa12State* state);
FUT_EXPORT void Oa12SetTabFlags(uint16_t flags, Oa12State* state);
FUT_EXPORT void Oa12SetVmlInfo(VMLHandle* handle, uint16_t cacheIndex, Oa12State* state);
/* Save points: the saved record takes the state's counters (open parts,
 * objects), current theme and override, slide number, output frame and
 * flag and option word; restoring puts them back, so that the openings of
 * related parts after a restore meet the slots that the openings after the
 * save met, each rewound to its part's start. Neither can fail. */
FUT_EXPORT void Oa12SaveState(Oa12SavedState* saved, Oa12State* state);
FUT_EXPORT void Oa12RestoreState(const Oa12SavedState* saved, Oa12State* state);
FUT_EXPORT Oa12Shape* Oa12GetCurrentShape(Oa12State* state);
FUT_EXPORT int32_t Oa12GetCurrentTheme(Oa12State* state);
FUT_EXPORT int32_t Oa12GetCurrentThemeOverride(Oa12State* state);
FUT_EXPORT uint32_t Oa12GetDefaultAltStringId(Oa12State* state);
FUT_EXPORT PKGFile* Oa12GetPkgFile(Oa12State* state);

#ifdef __cplusplus
}
static_assert(offsetof(Oa12State, saved) == 0, "the saved block leads the state");
static_assert(sizeof(Oa12OutputFrame) == 48, "output frame: kind, flags, transform");
static_assert(sizeof(UTXMLREADER) == 576, "a part keeps a whole reader");
#endif

#endif /* OA12STATE_H */
