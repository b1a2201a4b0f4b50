/* msbin.h: legacy presentation text. Presentations keep beside their markup
 * some text in the older binary record format: a document text-information
 * part listing the fonts, and text parts holding the text of VML shapes with
 * its paragraph and character runs. MSBINCreateLegacyDocTextInfoImp declares
 * the fonts to the host; MSBINOutputTextDataImp sends one text part. */
#ifndef FUT_MSBIN_H
#define FUT_MSBIN_H

#include <stdint.h>

#include "fut_types.h"
#include "host.h"
#include "zavut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The filter's record of the document text information. */
typedef struct MSBINLegacyDocTextInfo {
  uint16_t fontCount;        /* fonts declared, ids 0x10000000 + index */
  uint16_t reserved;
  uint32_t schemeColors[8];  /* colour scheme entries 0 to 7, 0x00BBGGRR; filled by the filter */
} MSBINLegacyDocTextInfo;

#ifdef __cplusplus
static_assert(sizeof(MSBINLegacyDocTextInfo) == 36, "MSBINLegacyDocTextInfo layout");
#endif

/* The VML subsystem's state; only the host table at its start is read. */
struct VMLState;

/* Reads the text-information part textInfo, declares its fonts to the host
 * (one font table per font collection) and sets info->fontCount. Answers 15
 * for a null record or table, 9 when the stream's size cannot be taken, else
 * 0 whatever the records hold. */
FUT_EXPORT uint32_t MSBINCreateLegacyDocTextInfoImp(HIOFILE textInfo, MSBINLegacyDocTextInfo* info,
                                                    const HostFunctionTable* host, void* context1,
                                                    void* context2);

/* Zero-fills the record; a null pointer is allowed. Frees nothing. */
FUT_EXPORT void MSBINDestroyLegacyDocTextInfo(MSBINLegacyDocTextInfo* info);

/* Sends the characters of the legacy text part textPart, with the paragraph
 * and character attributes at each run boundary, through the host table at
 * the start of vml. Answers 15 when info or vml is null, else 0, also when
 * the part cannot be read (nothing is then sent). */
FUT_EXPORT uint32_t MSBINOutputTextDataImp(HIOFILE textPart, const MSBINLegacyDocTextInfo* info,
                                           const struct VMLState* vml, void* context1,
                                           void* context2);

#ifdef __cplusplus
}
#endif

#endif /* FUT_MSBIN_H */
