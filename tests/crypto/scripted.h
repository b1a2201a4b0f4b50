// scripted.h: a password request that answers from a list and refuses once
// the list runs out; it records what it was asked.
#ifndef ZAV_TESTS_CRYPTO_SCRIPTED_H
#define ZAV_TESTS_CRYPTO_SCRIPTED_H

#include <cstdint>
#include <string>
#include <vector>

#include "zavut_crypto.h"

namespace cryptofix {

class ScriptedPasswords {
 public:
  // Installs itself as the password request; uninstalls in the destructor.
  explicit ScriptedPasswords(std::vector<std::u16string> answers,
                             uint32_t refusal = kUTFileAccessCancelled);
  ~ScriptedPasswords();
  int calls() const { return calls_; }
  void* value1() const { return value1_; }
  void* value2() const { return value2_; }

 private:
  static uint32_t Answer(void* self, uint32_t kind, void* v1, char16_t* buffer, uint32_t bytes,
                         void* v2);
  std::vector<std::u16string> answers_;
  uint32_t refusal_;
  int calls_ = 0;
  void* value1_ = nullptr;
  void* value2_ = nullptr;
};

}  // namespace cryptofix

#endif
