// The host output conventions shared by every writer.

#include "drawingml/shared/host_output.h"

#include <string.h>

// Carries text, objects and references to the host through its function table. A text writer
// collects UTF-16 units in a fixed buffer: begin sets it up, puts fill it and send full pieces,
// and a final flush must send the rest. Objects take their ids from a counter in the state, and a
// reference is a begin, its properties and an end on one record.
void Oa12TextBegin(Oa12TextWriter* writer, const HostFunctionTable* table) {
  writer->table = table;
  writer->count = 0;
}

// Oa12TextPut can leave a partly filled buffer, so this must follow the last put. An empty buffer
// makes no host call.
void Oa12TextFlush(Oa12TextWriter* writer) {
  if (writer->count == 0) return;
  FUT_HOST_CALL(writer->table, HostPutChars, writer->buffer, writer->count, kOa12Charset);
  writer->count = 0;
}

// Hands a full buffer to the host. A high surrogate at its end stays for the
// next piece, so that no piece ends inside a surrogate pair.
static void FlushFull(Oa12TextWriter* writer) {
  // The answer becomes the new fill count, so a surrogate held back is followed directly by the
  // next text.
  writer->count = Oa12PutFullBuffer(writer->table, writer->buffer, kOa12TextChunk,
                                    Oa12IsHighSurrogate(writer->buffer[kOa12TextChunk - 1]));
}

void Oa12TextPut(Oa12TextWriter* writer, const char16_t* text, uint32_t count) {
  while (count > 0) {
    // Flushing can leave a unit behind, so the room is worked out afterwards. With room for 10 and
    // 25 units to write, 10 are copied and sent before the rest follows.
    if (writer->count == kOa12TextChunk) FlushFull(writer);
    uint32_t room = kOa12TextChunk - writer->count;
    uint32_t take = count < room ? count : room;
    memcpy(writer->buffer + writer->count, text, take * sizeof(char16_t));
    writer->count += take;
    text += take;
    count -= take;
  }
  if (writer->count == kOa12TextChunk) FlushFull(writer);
}

// Buffered text goes out first, otherwise the special character would overtake the text written
// before it.
void Oa12TextPutSpecial(Oa12TextWriter* writer, uint32_t code) {
  Oa12TextFlush(writer);
  FUT_HOST_CALL(writer->table, HostPutSpecialChar, code);
}

void Oa12PutTextThroughBuffer(const HostFunctionTable* table, const char16_t* text,
                              uint32_t count) {
  while (count > 0) {
    const uint32_t take = Oa12PieceUnits(text, count, kOa12TextChunk);
    char16_t* buffer = nullptr;
    FUT_HOST_CALL(table, HostGetCharBuffer, &buffer, take);
    // The pointer starts as null, so a host that supplies no buffer is noticed; the error is
    // reported and the remaining text is dropped.
    if (!buffer) {
      FUT_HOST_CALL(table, HostReportError, kOa12ErrorNoCharBuffer);
      return;
    }
    memcpy(buffer, text, take * sizeof(char16_t));
    FUT_HOST_CALL(table, HostCommitCharBuffer, take, kOa12Charset);
    text += take;
    count -= take;
  }
}

// The id is the counter's present value and is not advanced here. The caller keeps it for
// Oa12EndObject, and objects begun before the next Oa12CompleteObject share it.
uint32_t Oa12BeginObject(Oa12State* state, uint32_t code, const void* data) {
  const uint32_t id = state->objectCounter;
  FUT_HOST_CALL(&state->host, HostBeginObject, code, id, data);
  return id;
}

void Oa12EndObject(Oa12State* state, uint32_t code, uint32_t id) {
  FUT_HOST_CALL(&state->host, HostEndObject, code, id);
}

void Oa12CompleteObject(Oa12State* state) { state->objectCounter += 1; }

void Oa12BeginReference(const HostFunctionTable* table, HostReference* record) {
  // Preset so that the record holds "no reference" unless the host writes an id into it.
  record->id = kOa12NoReference;
  FUT_HOST_CALL(table, HostBeginReference, record);
}

void Oa12ReferenceProperty(const HostFunctionTable* table, uint32_t property, uint32_t value,
                           uint32_t value2) {
  FUT_HOST_CALL(table, HostSetReferenceProperty, property, value, value2);
}

// The id is read after the host's end call, so the caller must pass the record given to
// Oa12BeginReference and keep it alive until here.
uint32_t Oa12EndReference(const HostFunctionTable* table, const HostReference* record) {
  FUT_HOST_CALL(table, HostEndReference);
  return record->id;
}

void Oa12ReferenceLocator(const Oa12State* state) {
  if (state->packageLocatorId == kOa12NoLocator) return;
  Oa12ReferenceProperty(&state->host, kOa12RefLocator, state->packageLocatorId, 0);
}

void Oa12ReferenceRange(const Oa12State* state, uint32_t offset, uint32_t length) {
  // An encrypted package uses a different property code for the same offset and length.
  Oa12ReferenceProperty(&state->host, state->encrypted ? kOa12RefRangeEncrypted : kOa12RefRange,
                        offset, length);
}
