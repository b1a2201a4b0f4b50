// The library's entry hook. The loader tells the library of process attach
// and detach; at attach the hook keeps the module handle in the library's
// one global (nothing reads it) and it answers success for every reason.
#include <dlfcn.h>

#include <cstdint>

#include "fut_types.h"

namespace {
constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;
}  // namespace

void* g_futModule = nullptr;

extern "C" int FUTEntryHook(void* module, uint32_t reason, void* reserved) {
  if (reason == kProcessAttach) g_futModule = module;
  return 1;
}

namespace {

// ELF has no entry hook; the loader's init and fini arrays stand in for the
// attach and detach notifications, with the module's load address as handle.
void* ModuleBase() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&FUTEntryHook), &info) == 0) return nullptr;
  return info.dli_fbase;
}

__attribute__((constructor)) void OnAttach() { FUTEntryHook(ModuleBase(), kProcessAttach, nullptr); }
__attribute__((destructor)) void OnDetach() { FUTEntryHook(ModuleBase(), kProcessDetach, nullptr); }

}  // namespace
