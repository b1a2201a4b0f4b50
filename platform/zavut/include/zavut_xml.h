/* zavut_xml.h: the XML pull reader of the utility library.
 *
 * The reader lives in 576 bytes of its caller's memory, zero-filled before
 * UTXMLInit. It reports tags as written, with the (group, id) that the tag
 * map of the tag's namespace gives them; nesting is the caller's to check.
 * The full contract is written beside each function below. */
#ifndef ZAVUT_XML_H
#define ZAVUT_XML_H

#include <stdint.h>

#include "fut_types.h"
#include "o12tagrecord.h"
#include "zavut_io.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UTXMLREADER {
  uint64_t words[72];
} UTXMLREADER;

/* A saved reader position: 48 bytes, valid while the reader lives. */
typedef struct UTXMLBOOKMARK {
  uint64_t words[6];
} UTXMLBOOKMARK;

/* A row of a tag map or a value map: sorted by name in byte order. */
typedef struct UTXMLMAPENTRY {
  uint64_t id;
  const char* name;
} UTXMLMAPENTRY;

#ifdef __cplusplus
static_assert(sizeof(UTXMLREADER) == 576, "reader is 576 bytes");
static_assert(sizeof(UTXMLBOOKMARK) == 48, "bookmark is 48 bytes");
static_assert(sizeof(UTXMLMAPENTRY) == 16, "map row is 16 bytes");
#endif

/* Reader answers beyond the common numbering: kFutXmlText (101) character
 * data, kFutXmlEnd (0xFF9B) end of the part, kFutXmlTag (0xFFFF) a tag. */

/* Starts a reader on an IO object read from its current position. */
ZAVUT_API uint32_t UTXMLInit(UTXMLREADER* reader, HIOFILE stream);
ZAVUT_API uint32_t UTXMLDeInit(UTXMLREADER* reader);

/* Registers a namespace: its tags carry (group, row id); identity = nsId. */
ZAVUT_API uint32_t UTXMLAddTagMap(UTXMLREADER* reader, const char* nsUri, uint32_t nsId,
                                  uint32_t group, const UTXMLMAPENTRY* table, uint16_t rows);

/* Reads the next tag or text. localName, when not NULL, receives a pointer to
 * the tag's NUL-terminated UTF-16 local name, valid until the next read. */
ZAVUT_API uint32_t UTXMLReadNextTag(UTXMLREADER* reader, O12TagRecord* tag,
                                    const char16_t** localName);

/* Attribute of the current start tag by tag group and local name; an
 * unprefixed attribute is in its element's group. *value points at a
 * NUL-terminated UTF-16 value, valid until the next read; *length counts the
 * NUL. Answers 0 when present. */
ZAVUT_API uint32_t UTXMLGetAttribute(UTXMLREADER* reader, uint32_t group, const char* name,
                                     const char16_t** value, uint32_t* length);

/* Iterates the current start tag's attributes in document order: 0 for each
 * attribute, 0xFFFF when there is none left. *group is the attribute's tag
 * group (0 unregistered); *name its local name; *word the namespace id. */
ZAVUT_API uint32_t UTXMLGetNextAttribute(UTXMLREADER* reader, uint32_t* group,
                                         const char16_t** name, const char16_t** value,
                                         uint32_t* word, uint32_t* length);

/* Character data of the current element in chunks of at most capacity
 * units, continuing where the last call stopped, never consuming the end
 * tag. mode 0: text only; mode 1: as the callers of mode 1 expect. */
ZAVUT_API uint32_t UTXMLReadContent(UTXMLREADER* reader, uint32_t mode, char16_t* buffer,
                                    uint32_t capacity, uint32_t* count);

ZAVUT_API uint32_t UTXMLGetStateInfo(UTXMLREADER* reader, UTXMLBOOKMARK* mark);
ZAVUT_API uint32_t UTXMLRestoreStateInfo(UTXMLREADER* reader, const UTXMLBOOKMARK* mark);
/* Stands reader on the bookmarked tag so that the next read delivers that tag
 * again; reader may be another reader over the same part. */
ZAVUT_API uint32_t UTXMLRestoreStateInfoEx(UTXMLREADER* reader, const UTXMLBOOKMARK* mark);

/* The byte offset of the current tag in the part. */
ZAVUT_API uint32_t UTXMLGetPosition(UTXMLREADER* reader);

/* Prefixes of the current element and of the attribute that
 * UTXMLGetNextAttribute delivered last (empty when none). */
ZAVUT_API const char16_t* UTXMLGetElementPrefix(UTXMLREADER* reader);
ZAVUT_API const char16_t* UTXMLGetAttributePrefix(UTXMLREADER* reader);
/* The reader mode word and option bits. */
ZAVUT_API void UTXMLSetMode(UTXMLREADER* reader, uint32_t mode);
ZAVUT_API uint32_t UTXMLGetMode(UTXMLREADER* reader);
/* While kUTXMLOptionAnyNamespaceAttrs is set, attributes match by local name
 * whatever their namespace. */
#define kUTXMLOptionAnyNamespaceAttrs 0x1u
ZAVUT_API void UTXMLSetOptions(UTXMLREADER* reader, uint32_t options);
ZAVUT_API uint32_t UTXMLGetOptions(UTXMLREADER* reader);

/* Converters. */
ZAVUT_API uint32_t UTXMLFindStringInMap(const char16_t* text, const UTXMLMAPENTRY* table,
                                        uint32_t rows, uint64_t* id);
ZAVUT_API uint32_t UTXMLGetDecDWord(const char16_t* text, uint32_t* value);
ZAVUT_API uint32_t UTXMLGetDouble(const char16_t* text, double* value);
ZAVUT_API uint32_t UTXMLHexToDW(const char16_t* text, uint32_t* value);
ZAVUT_API uint32_t UTXMLGetRGBColor(const char16_t* text, uint32_t* color);

/* A W3C date-time broken down; the zone offset already applied (UTC). */
typedef struct UTXMLDATETIME {
  int32_t year, month, day, hour, minute, second;
  int32_t millisecond;
  int32_t hasTime;
} UTXMLDATETIME;
ZAVUT_API uint32_t UTXMLGetDateTime(const char16_t* text, UTXMLDATETIME* value);

#ifdef __cplusplus
}
#endif

#endif /* ZAVUT_XML_H */
