// Option sets: the process's global set and lookups by id.
#include <atomic>
#include <cstring>

#include "zavut_opt.h"

namespace {
// Holds one process-wide pointer to an option set and searches a given set by id. Just the pointer
// is atomic: the set is neither copied nor locked, so it must stay alive and unchanged while in
// use.
std::atomic<const UTOptionSet*> g_globalSet{nullptr};
}

extern "C" {

const UTOptionSet* UTGetGlobalOptionSet(void) { return g_globalSet.load(); }

void UTSetGlobalOptionSet(const UTOptionSet* set) { g_globalSet.store(set); }

uint32_t UTGetOption(const UTOptionSet* set, uint32_t id, void* value, uint32_t* size) {
  if (!set || !value || !size) return kFutBadArgument;
  for (uint32_t i = 0; i < set->count && set->entries; ++i) {
    const UTOptionEntry& e = set->entries[i];
    if (e.id != id) continue;
    // *size is the buffer's capacity on entry and the value's length on success; a buffer too
    // small fails with *size unchanged.
    if (e.size > *size || (e.size && !e.data)) return kFutBadArgument;
    if (e.size) std::memcpy(value, e.data, e.size);
    *size = e.size;
    return kFutOk;
  }
  return kUTOptAbsent;
}

}  // extern "C"
