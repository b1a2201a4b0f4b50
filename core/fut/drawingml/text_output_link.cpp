// Stand-in for the shape output's hyperlink object until the shape output
// defines it: a weak definition, so the shape output's own one takes its
// place as soon as it is linked in. Registers the target, describes it in a
// data reference and opens the hyperlink object with the reference id.

#include <stdint.h>

#include "drawingml/host_output.h"
#include "drawingml/text_output_internal.h"

__attribute__((weak)) void Oa12OutputHyperlink(const Oa12Hyperlink* hyperlink, Oa12State* state,
                                               const HostFunctionTable* table) {
  (void)state;
  if (!hyperlink || !table || hyperlink->length == 0 || !hyperlink->target) return;
  uint32_t stringId = 0xFFFFFFFFu;
  FUT_HOST_CALL(table, HostRegisterString, hyperlink->target, kOa12Charset, hyperlink->length,
                &stringId);
  HostReference reference;
  Oa12BeginReference(table, &reference);
  if (hyperlink->mode == kOa12LinkInternal)
    Oa12ReferenceProperty(table, kOa12RefLinkAnchor, stringId, 0);
  else if (hyperlink->mode == kOa12LinkExternal)
    Oa12ReferenceProperty(table, kOa12RefLinkPath, stringId, 0);
  const uint32_t id = Oa12EndReference(table, &reference);
  const uint32_t data[3] = {0, id, 0};
  FUT_HOST_CALL(table, HostBeginObject, kOa12ObjHyperlink, id, data);
}
