// host_output.h: the conventions that every writer follows when it talks to
// the host: units, text handed over in chunks, object ids from the state's
// counter, and data references (library-internal).
#ifndef ZAV_DRAWINGML_HOST_OUTPUT_H
#define ZAV_DRAWINGML_HOST_OUTPUT_H

#include <stdint.h>

#include "host.h"
#include "oa12host.h"
#include "oa12state.h"

// ---- Units -----------------------------------------------------------------

// EMU to twips: (v + 318) / 635, truncated toward zero (in 64 bits, so no
// value overflows).
inline int32_t Oa12EmuToTwips(int32_t emu) {
  return static_cast<int32_t>((static_cast<int64_t>(emu) + 318) / 635);
}

// A clockwise angle in 60000ths of a degree to the host's counter-clockwise
// tenths of a degree: 3600 - angle / 6000 (truncated).
inline int32_t Oa12HostAngle(int32_t angle) { return 3600 - angle / 6000; }

// ---- Text --------------------------------------------------------------------

// Whether a piece of text ending in last, followed by next, would end
// between the two units of a surrogate pair.
inline bool Oa12IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool Oa12CutsPair(char16_t last, char16_t next) {
  return Oa12IsHighSurrogate(last) && next >= 0xDC00 && next <= 0xDFFF;
}

// The units of the next piece of a text handed over in pieces of at most max
// units: max, or max - 1 when the piece would end between the two units of a
// surrogate pair (each piece then holds whole characters); count itself when
// it is not above max.
inline uint32_t Oa12PieceUnits(const char16_t* text, uint32_t count, uint32_t max) {
  if (count <= max) return count;
  return max > 1 && Oa12CutsPair(text[max - 1], text[max]) ? max - 1 : max;
}

// Hands a full buffer of used units to the host as one piece. When cut (its
// last unit opens a surrogate pair whose second unit is still to come), that
// unit stays back, moved to the buffer's start, to go out with the next
// piece. Answers the units left in the buffer: 0, or 1 when cut.
inline uint32_t Oa12PutFullBuffer(const HostFunctionTable* table, char16_t* buffer, uint32_t used,
                                  bool cut) {
  const uint32_t piece = cut ? used - 1 : used;
  FUT_HOST_CALL(table, HostPutChars, buffer, piece, kOa12Charset);
  if (piece < used) buffer[0] = buffer[piece];
  return used - piece;
}

// Collects characters and hands them to HostPutChars in pieces of at most
// kOa12TextChunk units: whenever the buffer is full, before every special
// character and at the end of the text (Oa12TextFlush).
struct Oa12TextWriter {
  const HostFunctionTable* table;
  uint32_t count;
  char16_t buffer[kOa12TextChunk];
};

void Oa12TextBegin(Oa12TextWriter* writer, const HostFunctionTable* table);
void Oa12TextPut(Oa12TextWriter* writer, const char16_t* text, uint32_t count);
// Flushes, then HostPutSpecialChar(code).
void Oa12TextPutSpecial(Oa12TextWriter* writer, uint32_t code);
void Oa12TextFlush(Oa12TextWriter* writer);

// Hands text over through buffers the host gives (HostGetCharBuffer, then
// HostCommitCharBuffer), in pieces of at most kOa12TextChunk units. When the
// host gives no buffer, reports error 30 and drops the rest of the text.
void Oa12PutTextThroughBuffer(const HostFunctionTable* table, const char16_t* text,
                              uint32_t count);

// ---- Objects -------------------------------------------------------------------

// Opens an object with the state's object counter as its id and answers
// that id. The counter is raised once the object is complete (after its end,
// or after its placement) by Oa12CompleteObject.
uint32_t Oa12BeginObject(Oa12State* state, uint32_t code, const void* data);
void Oa12EndObject(Oa12State* state, uint32_t code, uint32_t id);
void Oa12CompleteObject(Oa12State* state);

// ---- Data references ---------------------------------------------------------

// HostBeginReference with the record's first word preset to
// kOa12NoReference; the properties follow, then Oa12EndReference, which
// answers the id the host left in the record (the reference id of the object
// that follows).
void Oa12BeginReference(const HostFunctionTable* table, HostReference* record);
void Oa12ReferenceProperty(const HostFunctionTable* table, uint32_t property, uint32_t value,
                           uint32_t value2);
uint32_t Oa12EndReference(const HostFunctionTable* table, const HostReference* record);
// Property 1 with the package locator id, unless none was set.
void Oa12ReferenceLocator(const Oa12State* state);
// The byte range of a part: property 256 in an encrypted package, else 8.
void Oa12ReferenceRange(const Oa12State* state, uint32_t offset, uint32_t length);

#endif
