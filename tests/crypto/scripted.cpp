/*
 * Answers the library's password callback from a fixed list, keeping the latest two opaque values
 * and a call count; since the callback holds a bare this pointer, the object must stay put while
 * installed.
 */
#include "scripted.h"

#include <cstring>

namespace cryptofix {

ScriptedPasswords::ScriptedPasswords(std::vector<std::u16string> answers, uint32_t refusal)
    : answers_(std::move(answers)), refusal_(refusal) {
  UTSetFileAccessCallback(Answer, this);
}

ScriptedPasswords::~ScriptedPasswords() { UTSetFileAccessCallback(nullptr, nullptr); }

uint32_t ScriptedPasswords::Answer(void* self, uint32_t kind, void* v1, char16_t* buffer,
                                   uint32_t bytes, void* v2) {
  auto* s = static_cast<ScriptedPasswords*>(self);
  s->value1_ = v1;
  s->value2_ = v2;
  if (kind != 1 || size_t(s->calls_) >= s->answers_.size()) {
    ++s->calls_;
    return s->refusal_;
  }
  const std::u16string& p = s->answers_[s->calls_++];
  size_t units = bytes / 2;
  size_t n = p.size() < units ? p.size() : units;
  // Zeroing first leaves an answer shorter than the buffer terminated.
  memset(buffer, 0, bytes);
  memcpy(buffer, p.data(), n * 2);
  return 0;
}

}  // namespace cryptofix
