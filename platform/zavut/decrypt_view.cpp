// The decrypting view (open type 19): reads the plain package of standard
// encryption out of its AES-ECB ciphertext, a window of blocks at a time.
#include <string.h>

#include "io_hooks.h"
#include "io_internal.h"
#include "zavut_crypto.h"

namespace {

constexpr uint32_t kBlock = 16;
// Decrypted bytes kept for the small sequential reads of a ZIP reader.
constexpr uint32_t kWindow = 16384;

uint32_t KeyLengthOf(uint32_t cipher) {
  switch (cipher) {
    case kUTCipherAES128: return 16;
    case kUTCipherAES192: return 24;
    case kUTCipherAES256: return 32;
    default: return 0;
  }
}

class DecryptView final : public zavut::IoStream {
 public:
  DecryptView(HIOFILE source, uint32_t cipher, uint32_t plainSize, const uint8_t* key,
              uint32_t keyLength)
      : source_(source), cipher_(cipher), size_(plainSize), keyLength_(keyLength) {
    memcpy(key_, key, keyLength);
  }

  ~DecryptView() override {
    explicit_bzero(key_, sizeof key_);
    explicit_bzero(window_, sizeof window_);
  }

  uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
    if (!got || (!buffer && count)) return kIOErrArgument;
    *got = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0 && pos_ < size_) {
      if (pos_ < windowStart_ || pos_ >= windowStart_ + windowLength_) {
        uint32_t s = Fill(pos_ - pos_ % kBlock);
        if (s != 0) return s;
      }
      uint64_t offset = pos_ - windowStart_;
      uint64_t n = windowLength_ - offset;
      if (n > count) n = count;
      memcpy(out, window_ + offset, n);
      out += n;
      *got += static_cast<uint32_t>(n);
      count -= static_cast<uint32_t>(n);
      pos_ += n;
    }
    return kFutOk;
  }

  uint32_t Seek(uint16_t origin, int64_t offset) override {
    return zavut::IoResolveSeek(origin, offset, pos_, size_, &pos_);
  }

  uint32_t Tell(uint64_t* position) override {
    if (!position) return kIOErrArgument;
    *position = pos_;
    return kFutOk;
  }

 private:
  // Decrypts the window that starts at the block-aligned plain offset start.
  // Only whole blocks that arrived are decrypted; a source that ends before
  // the byte asked for is malformed, and nothing of it is handed out.
  uint32_t Fill(uint64_t start) {
    windowStart_ = start;
    windowLength_ = 0;
    uint64_t left = size_ - start;
    uint64_t want = (left + kBlock - 1) / kBlock * kBlock;
    if (want > kWindow) want = kWindow;
    uint32_t arrived = 0;
    uint32_t s = zavut::IoReadAt(source_, start, window_, static_cast<uint32_t>(want), &arrived);
    if ((s & 0xFFFF) != 0) return s;
    uint32_t whole = arrived - arrived % kBlock;
    if (whole == 0) return kFutMalformed;
    O12DecryptKey key{};
    key.size = sizeof key;
    key.chaining = kUTChainECB;
    key.key = key_;
    key.keyLength = keyLength_;
    s = UTAESDecrypt(cipher_, &key, window_, whole, window_, whole);
    if (s != 0) return s;
    windowLength_ = whole < left ? whole : static_cast<uint32_t>(left);
    return kFutOk;
  }

  HIOFILE source_;
  uint32_t cipher_;
  uint64_t size_;
  uint64_t pos_ = 0;
  uint8_t key_[32];
  uint32_t keyLength_;
  uint64_t windowStart_ = 0;
  uint32_t windowLength_ = 0;
  uint8_t window_[kWindow];
};

}  // namespace

uint32_t ZavDecryptViewOpen(HIOFILE source, void* params, uint32_t flags, HIOFILE* out) {
  if (!out) return kIOErrArgument;
  *out = nullptr;
  auto* spec = static_cast<const O12DecryptViewSpec*>(params);
  if (!spec || !spec->key) return kIOErrArgument;
  const O12DecryptKey* key = spec->key;
  uint32_t keyLength = KeyLengthOf(spec->cipher);
  if (keyLength == 0 || key->size != sizeof(O12DecryptKey) || key->chaining != kUTChainECB ||
      !key->key || key->keyLength != keyLength)
    return kIOErrArgument;
  HIOFILE from = spec->source ? spec->source : source;
  if (!from) return kIOErrArgument;
  DecryptView* view = zavut::IoNew<DecryptView>(from, spec->cipher, spec->plainSize, key->key,
                                                keyLength);
  if (!view) return kIOErrNoMemory;
  *out = view->handle();
  return kFutOk;
}
