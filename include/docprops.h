/* docprops.h: document properties. MSOXPutDocPropsImp sends the core,
 * extended and custom properties of a package to the host (and each one to
 * an optional callback); XMPSPutDocPropsImp sends the properties of an XMP
 * packet as named document properties. */
#ifndef FUT_DOCPROPS_H
#define FUT_DOCPROPS_H

#include <stdint.h>

#include "fut_types.h"
#include "host.h"
#include "pkg.h"
#include "zavut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Value types of MSOXProperty. */
enum {
  kMSOXString = 1,
  kMSOXInteger = 2,
  kMSOXReal = 3,
  kMSOXBoolean = 4,
  kMSOXDate = 5
};

/* Part kinds handed to the callback. */
enum { kMSOXPartExtended = 1, kMSOXPartCore = 2, kMSOXPartCustom = 3 };

/* One property as the callback sees it. The text buffer holds the name
 * (empty when the property has none), its NUL, then the value text; both
 * stay valid only during the callback. */
typedef struct MSOXProperty {
  uint32_t id;              /* host property id; 500 for every named property */
  const char16_t* text;     /* name, NUL, value text */
  uint16_t type;            /* kMSOXString ... kMSOXDate */
  uint16_t reserved;
  uint32_t reserved2;
  union {
    const char16_t* string; /* the value text inside the buffer */
    int32_t integer;
    uint32_t boolean;       /* 0 or 1 */
    double real;            /* reals and dates (a day number) */
  } value;
} MSOXProperty;

#ifdef __cplusplus
static_assert(sizeof(MSOXProperty) == 32, "MSOXProperty layout");
#endif

/* Called after each value sent without failure; its answer is ignored. */
typedef uint32_t (*MSOXPropertyCallback)(uint16_t partKind, const MSOXProperty* property,
                                         void* context);

/* Sends the document properties of package. Answers 0, the allocation
 * status of the text buffer, or the last failure among the three parts
 * (later parts are read all the same); a part that is absent is no failure. */
FUT_EXPORT uint32_t MSOXPutDocPropsImp(PKGFile* package, MSOXPropertyCallback callback,
                                       void* callbackContext, const HostFunctionTable* host,
                                       void* context1, void* context2);

/* Sends the properties of the XMP packet read from packet. Answers 0 at the
 * end of the packet root, 0xFFF8 when the reader cannot start, the path's
 * allocation status, or the reader status that ended the reading. */
FUT_EXPORT uint32_t XMPSPutDocPropsImp(HIOFILE packet, const HostFunctionTable* host,
                                       void* context1, void* context2);

#ifdef __cplusplus
}
#endif

#endif /* FUT_DOCPROPS_H */
