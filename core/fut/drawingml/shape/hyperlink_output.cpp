// The hyperlink object.

#include "drawingml/shared/host_output.h"
#include "oa12shaperead.h"

void Oa12OutputHyperlink(const Oa12Hyperlink* link, Oa12State* state,
                         const HostFunctionTable* table) {
  (void)state;
  // A link can have a mode but no text, for example after a relationship with an empty target; it
  // gives no object.
  if (!link || !link->target || link->length == 0) return;
  uint32_t stringId = kOa12NoReference;
  FUT_HOST_CALL(table, HostRegisterString, link->target, kOa12Charset, link->length, &stringId);
  HostReference record;
  Oa12BeginReference(table, &record);
  // One string id serves as anchor or as path, depending on the mode. With any other mode the
  // reference gets neither property.
  if (link->mode == kOa12LinkInternal) Oa12ReferenceProperty(table, kOa12RefLinkAnchor, stringId, 0);
  if (link->mode == kOa12LinkExternal) Oa12ReferenceProperty(table, kOa12RefLinkPath, stringId, 0);
  const uint32_t reference = Oa12EndReference(table, &record);
  const uint32_t data[3] = {0, reference, 0};
  FUT_HOST_CALL(table, HostBeginObject, kOa12ObjHyperlink, reference, data);
}
