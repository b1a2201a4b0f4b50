// The password request: answered by the callback that the filter installs.
#include <mutex>

#include "zavut_crypto.h"

namespace {

// Keeps one callback with its context and forwards access requests to it. The lock guards the two
// as a pair, so a request cannot combine the callback of one installation with the context of
// another.
std::mutex g_lock;
UTFileAccessCallback g_callback = nullptr;
void* g_context = nullptr;

}  // namespace

extern "C" {

void UTSetFileAccessCallback(UTFileAccessCallback callback, void* context) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_callback = callback;
  g_context = context;
}

uint32_t UTGetFileAccess(uint32_t kind, void* value1, char16_t* buffer, uint32_t bufferBytes,
                         void* value2) {
  if (!buffer || bufferBytes < sizeof(char16_t)) return kFutBadArgument;
  UTFileAccessCallback callback;
  void* context;
  {
    // Copying the pair and releasing the lock before the call lets the callback install another
    // one without deadlock. A replaced callback may still be running, so its context must outlive
    // the replacement.
    std::lock_guard<std::mutex> hold(g_lock);
    callback = g_callback;
    context = g_context;
  }
  if (!callback) return kFutUnsupported;
  return callback(context, kind, value1, buffer, bufferBytes, value2);
}

}  // extern "C"
