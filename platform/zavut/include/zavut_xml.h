/* zavut_xml.h: the XML pull reader of the utility library.
 *
 * The reader lives in 576 bytes of its caller's memory (UTXMLREADER),
 * zero-filled before UTXMLInit; the record points to a heap object that holds
 * the whole part and the reader's state. UTXMLInit reads the part from the
 * stream's current position to its end (at most kUTXMLMaxPart bytes) and keeps
 * it; the stream is not used afterwards.
 *
 * Input: UTF-8 with or without a byte-order mark, UTF-16 in either byte
 * order (by mark, or by the "<?" pattern), or a declared single-byte Latin
 * encoding (ISO-8859-1, Latin-1, US-ASCII, windows-1252). UTF-16 and Latin
 * input is converted to UTF-8 once at UTXMLInit; every byte offset the reader
 * reports (position word, bookmarks) counts bytes of that UTF-8 form, which
 * for UTF-8 input is the part itself. A byte that does not form a valid
 * character becomes U+FFFD.
 *
 * The reader is lexical: it reports tags as written and does not check that
 * they nest (the element stack and the callers do). Namespace scopes follow
 * the elements: a start tag opens an element, an end tag closes the innermost
 * open element of the same qualified name together with the unclosed elements
 * inside it, and an end tag that closes nothing (a stray one) changes no scope.
 * So an unclosed <br> inside a VML text box affects nothing after its parent
 * closes. A self-closing element gives its start tag, then its end tag.
 *
 * Safe by construction: the document type declaration is skipped with its
 * internal subset; only &lt; &gt; &amp; &quot; &apos; and numeric character
 * references are decoded (a reference to a character XML does not allow gives
 * U+FFFD); any other reference stays as literal text, so nothing is expanded
 * and nothing is fetched. Comments and processing instructions are passed
 * over. Line ends are normalised as XML does (CR LF and CR become LF in text;
 * in attribute values literal tab, CR, LF and CR LF become one space each).
 * A '<' that cannot begin markup is taken as text.
 *
 * Limits, each giving its own status (kUTXMLErr...): element depth, attribute
 * count of a tag, length of a name, of an attribute value and of a run of
 * text, size of the part. Once the reader has answered an error status it
 * answers that status to every further read.
 *
 * Strings the reader hands out (local names, prefixes, attribute names and
 * values) are NUL-terminated UTF-16 and stay valid until the next
 * UTXMLReadNextTag, restore or UTXMLDeInit on that reader. */
#ifndef ZAVUT_XML_H
#define ZAVUT_XML_H

#include <stdint.h>

#include "fut_types.h"
#include "o12tagrecord.h"
#include "zavut_io.h"

#ifdef __cplusplus
#define UTXML_OPTIONAL = 0
extern "C" {
#else
#define UTXML_OPTIONAL
#endif

/* The caller's reader record. Byte offset 8 holds the mode word and byte
 * offset 12 the option word (u32 each; see UTXMLSetMode/UTXMLSetOptions),
 * which callers may also set directly; the rest is the reader's. */
typedef struct UTXMLREADER {
  uint64_t words[72];
} UTXMLREADER;

/* A saved reader position: 48 bytes, valid while the reader that took it
 * lives (and on any other reader over the same part, see below). */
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

/* Reader answers beyond the common numbering (fut_types.h): kFutXmlText (101)
 * character data, kFutXmlEnd (0xFF9B) end of the part. A tag is answered 0;
 * callers also accept kFutXmlTag (0xFFFF) as a tag. Errors: */
#define kUTXMLErrSyntax 0xFF99u      /* markup cut off by the end of the part */
#define kUTXMLErrDepth 0xFF98u       /* more than kUTXMLMaxDepth open elements */
#define kUTXMLErrAttrCount 0xFF97u   /* more than kUTXMLMaxAttrs attributes on a tag */
#define kUTXMLErrNameLength 0xFF96u  /* a name longer than kUTXMLMaxName bytes */
#define kUTXMLErrValueLength 0xFF95u /* an attribute value longer than kUTXMLMaxValue bytes */
#define kUTXMLErrTextLength 0xFF94u  /* a run of text longer than kUTXMLMaxText bytes */
#define kUTXMLErrPartSize 0xFF93u    /* a part larger than kUTXMLMaxPart bytes */
/* Also: kFutNullArgument (0xFFFE), kFutNoMemory (0xFFFD), kFutBadArgument (15)
 * for a bad mode, capacity or bookmark, and the IO object's own statuses. */

#define kUTXMLMaxDepth 16384u
#define kUTXMLMaxAttrs 4096u
#define kUTXMLMaxName 4096u
#define kUTXMLMaxValue (4u << 20)
#define kUTXMLMaxText (64u << 20)
#define kUTXMLMaxPart (1u << 30)

/* Starts a reader on an IO object: reads the part from the stream's current
 * position to its end. 0; kFutNullArgument; kFutNoMemory; kUTXMLErrPartSize;
 * the stream's failing status. */
ZAVUT_API uint32_t UTXMLInit(UTXMLREADER* reader, HIOFILE stream);
/* Frees the reader and zero-fills the record; a zero record answers 0. */
ZAVUT_API uint32_t UTXMLDeInit(UTXMLREADER* reader);

/* Registers a namespace by its URI (8-bit, copied): its tags carry the tag
 * group and the id of their row in table (0 when the local name has no row;
 * the id is cut to 32 bits); the tag record's identity word is nsId. Tags of
 * a namespace without a map have identity, id and group 0. The table (rows
 * sorted by name in byte order) must outlive the reader. Registering a URI
 * again replaces its map. May be called at any time; it applies from the
 * next read. 0; kFutNullArgument; kFutNoMemory. */
ZAVUT_API uint32_t UTXMLAddTagMap(UTXMLREADER* reader, const char* nsUri, uint32_t nsId,
                                  uint32_t group, const UTXMLMAPENTRY* table, uint16_t rows);

/* Reads the next tag or run of text. A tag: 0 with tag filled (flags
 * kO12TagEnd for an end tag). Text: 101, tag zero-filled; the text is not
 * consumed: UTXMLReadContent reads it, and the next UTXMLReadNextTag passes
 * over what is left of it. Every run of text is reported, whitespace too; a
 * run goes on across comments, processing instructions and CDATA sections.
 * End of the part: 0xFF9B. localName, when not NULL, receives the tag's local
 * name (an empty string for text). */
ZAVUT_API uint32_t UTXMLReadNextTag(UTXMLREADER* reader, O12TagRecord* tag,
                                    const char16_t** localName);

/* Attribute of the current start tag by tag group and local name (8-bit,
 * compared byte for byte with the name as written); an unprefixed attribute
 * is in its element's group. While option bit kUTXMLOptionAnyNamespaceAttrs
 * is set the group is not compared. The first match in document order: 0,
 * *value the decoded value, *length its units counting the NUL. Otherwise
 * kFutNotFound (25), outputs untouched; namespace declarations never match.
 * value and length may be NULL. */
ZAVUT_API uint32_t UTXMLGetAttribute(UTXMLREADER* reader, uint32_t group, const char* name,
                                     const char16_t** value, uint32_t* length);

/* Iterates the current start tag's attributes in document order, from the
 * first after each read: 0 for each attribute, 0xFFFF when there is none left
 * (also on an end tag or text). *group is the attribute's tag group (its
 * element's for an unprefixed one; 0 unregistered), *name its local name,
 * *word the namespace id of its namespace's map (likewise its element's for
 * an unprefixed one; 0 none), *length the value's
 * units counting the NUL. Namespace declarations are passed over unless mode
 * bit kUTXMLModeNamespaceDecls is set: they then come as attributes with
 * prefix "xmlns" and the declared prefix as local name (empty for the default
 * namespace), group and word 0. Any out pointer may be NULL. */
ZAVUT_API uint32_t UTXMLGetNextAttribute(UTXMLREADER* reader, uint32_t* group,
                                         const char16_t** name, const char16_t** value,
                                         uint32_t* word, uint32_t* length);

/* Character data at the reader's position, in chunks of at most capacity
 * units (entities decoded, CDATA content as written, comments and processing
 * instructions passed over), each call continuing where the last stopped.
 * Standing on a start tag it reads the text after it; standing on text it
 * reads that text. It stops before the next tag and never consumes it: *count
 * 0 means no text is left before the next tag (always so on a self-closing
 * element's start tag, an end tag, or at the end). A character outside the
 * basic plane may be split across two calls when only one unit is left in
 * the buffer. Modes 0 and 1 deliver the same (both names are used by the
 * callers); another mode, a capacity of 0 or a NULL buffer: 15. An error
 * delivers no text: a call that meets one (CDATA or a comment cut off by the
 * end of the part, a run of text over the limit) answers it with *count 0,
 * whatever it had read before in that call, and so does every later call. */
ZAVUT_API uint32_t UTXMLReadContent(UTXMLREADER* reader, uint32_t mode, char16_t* buffer,
                                    uint32_t capacity, uint32_t* count);

/* Bookmarks. UTXMLGetStateInfo saves the reader's position;
 * UTXMLRestoreStateInfo puts the reader back exactly as it was then (the
 * current tag with its attributes, a position inside text, a pending end tag
 * of a self-closing element, an error status); UTXMLRestoreStateInfoEx stands
 * the reader just before the bookmarked tag (or text) so that the next read
 * delivers it again (a bookmark taken on a self-closing element's end tag
 * delivers that end tag again). A bookmark taken before the first read
 * brings the reader back to the start of the part.
 *
 * On the reader that took it, a bookmark names a saved namespace scope in
 * the reader's own table (kept until UTXMLDeInit), so a restore costs the
 * depth of the element. On another reader over the same part both restores
 * work too: the reader finds the scope by reading the part's tags from its
 * own position (or from the start, when the bookmark lies behind it) up to
 * the bookmarked offset. A bookmark that does not fit the reader (garbage, an
 * offset that is not a token of this part) answers 15 and leaves the reader
 * as it was. */
ZAVUT_API uint32_t UTXMLGetStateInfo(UTXMLREADER* reader, UTXMLBOOKMARK* mark);
ZAVUT_API uint32_t UTXMLRestoreStateInfo(UTXMLREADER* reader, const UTXMLBOOKMARK* mark);
ZAVUT_API uint32_t UTXMLRestoreStateInfoEx(UTXMLREADER* reader, const UTXMLBOOKMARK* mark);

/* The position word: the byte offset of the current tag's '<' (of the start
 * of the current run of text; before the first read, or just after
 * UTXMLRestoreStateInfoEx, the offset where the next read begins). */
ZAVUT_API uint32_t UTXMLGetPosition(UTXMLREADER* reader);

/* Prefixes of the current element (start or end tag) and of the attribute
 * that UTXMLGetNextAttribute delivered last; an empty string when none. */
ZAVUT_API const char16_t* UTXMLGetElementPrefix(UTXMLREADER* reader);
ZAVUT_API const char16_t* UTXMLGetAttributePrefix(UTXMLREADER* reader);

/* The mode word. Bit kUTXMLModeNamespaceDecls (8192): UTXMLGetNextAttribute
 * also delivers namespace declarations. Other bits are kept and ignored. */
#define kUTXMLModeNamespaceDecls 0x2000u
ZAVUT_API void UTXMLSetMode(UTXMLREADER* reader, uint32_t mode);
ZAVUT_API uint32_t UTXMLGetMode(UTXMLREADER* reader);
/* The option word. While kUTXMLOptionAnyNamespaceAttrs is set,
 * UTXMLGetAttribute matches by local name whatever the namespace. */
#define kUTXMLOptionAnyNamespaceAttrs 0x1u
ZAVUT_API void UTXMLSetOptions(UTXMLREADER* reader, uint32_t options);
ZAVUT_API uint32_t UTXMLGetOptions(UTXMLREADER* reader);

/* Converters. Each reads from the start of text (leading XML whitespace
 * passed over, except for UTXMLFindStringInMap and UTXMLGetRGBColor), answers
 * 0, 15 when the text does not begin with what it reads (value untouched) or
 * 0xFFFE for a NULL text or value. end, when not NULL, receives the first
 * unit not read. */

/* Exact match of the whole text against the rows' names (binary search over
 * rows sorted in byte order; a unit above 0xFF matches no name): 0 and *id;
 * 25 when absent. */
ZAVUT_API uint32_t UTXMLFindStringInMap(const char16_t* text, const UTXMLMAPENTRY* table,
                                        uint32_t rows, uint64_t* id);
/* An optional sign and decimal digits, as a 32-bit value (wrapping; a minus
 * sign gives the two's complement). */
ZAVUT_API uint32_t UTXMLGetDecDWord(const char16_t* text, uint32_t* value, const char16_t** end UTXML_OPTIONAL);
/* A decimal number: sign, digits, optional fraction and exponent (".5" and
 * "5." too), or INF, -INF, NaN; locale-free and correctly rounded. */
ZAVUT_API uint32_t UTXMLGetDouble(const char16_t* text, double* value, const char16_t** end UTXML_OPTIONAL);
/* Hexadecimal digits (no prefix) into a 32-bit value; digits beyond the
 * eighth shift the first ones out. */
ZAVUT_API uint32_t UTXMLHexToDW(const char16_t* text, uint32_t* value, const char16_t** end UTXML_OPTIONAL);
/* Exactly six hexadecimal digits "RRGGBB" and nothing after them: *color =
 * 0x00BBGGRR. */
ZAVUT_API uint32_t UTXMLGetRGBColor(const char16_t* text, uint32_t* color);

/* A W3C date-time: YYYY[-MM[-DD]] optionally followed by Thh:mm[:ss[.f...]]
 * and a zone (Z or +hh:mm / -hh:mm). The fields are in UTC: the zone is
 * already applied (carrying into day, month and year); zoneMinutes tells the
 * zone as written (+120 for +02:00, 0 for Z or none) and is not to be applied
 * again. Absent month and day are 1, an absent time is 00:00:00 with hasTime
 * 0. Fields are range-checked (month 1-12, day 1 to the month's length, hour
 * 0-23 or 24:00:00, minute 0-59, second 0-60); text after the date-time
 * answers 15. */
typedef struct UTXMLDATETIME {
  int32_t year, month, day, hour, minute, second;
  int32_t millisecond;
  int32_t hasTime;
  int32_t zoneMinutes;
} UTXMLDATETIME;
ZAVUT_API uint32_t UTXMLGetDateTime(const char16_t* text, UTXMLDATETIME* value);

#ifdef __cplusplus
}
#endif

#endif /* ZAVUT_XML_H */
