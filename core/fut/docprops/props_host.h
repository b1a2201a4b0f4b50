// props_host.h: the host calls of the document-property writers. Each call
// is skipped when the host left its position NULL, and passes both context
// values last.
#ifndef FUT_DOCPROPS_PROPS_HOST_H
#define FUT_DOCPROPS_PROPS_HOST_H

#include <cstdint>

#include "host.h"

namespace fut::docprops {

inline constexpr uint32_t kCharset = 0x14B00000u;        // all text
inline constexpr uint32_t kSymbolCharset = 0x201B0100u;  // symbol units of XMP text
inline constexpr uint32_t kPropertyObject = 0xA0010004u;
inline constexpr uint32_t kPropertyNameObject = 0x201C0000u;
inline constexpr uint32_t kNumberFormatObject = 0xA0100000u;
inline constexpr uint32_t kNoBufferError = 30;
inline constexpr uint32_t kAnyId = 0xFFFFFFFFu;

class PropsHost {
 public:
  explicit PropsHost(const HostFunctionTable& t) : t_(t) {}

  void BeginProperties() {
    FUT_HOST_CALL(&t_, HostBeginProperties, kCharset, 0, 0);
  }
  void SetCharset(uint32_t cs) {
    FUT_HOST_CALL(&t_, HostSetCharset, cs);
  }
  void BeginObject(uint32_t code, uint32_t id, const void* data) {
    FUT_HOST_CALL(&t_, HostBeginObject, code, id, data);
  }
  void EndObject(uint32_t code, uint32_t id) {
    FUT_HOST_CALL(&t_, HostEndObject, code, id);
  }
  void PutChars(const char16_t* p, uint32_t n, uint32_t cs) {
    FUT_HOST_CALL(&t_, HostPutChars, p, n, cs);
  }
  void PutSpecialChar(uint32_t code) {
    FUT_HOST_CALL(&t_, HostPutSpecialChar, code);
  }
  void ReportError(uint32_t code) {
    FUT_HOST_CALL(&t_, HostReportError, code);
  }
  void SetValueFormat(int32_t format) {
    FUT_HOST_CALL(&t_, HostSetValueFormat, 2, 0, format);
  }
  void PutValue(uint32_t kind, const void* value) {
    FUT_HOST_CALL(&t_, HostPutValue, kind, 0, value);
  }
  void PutBooleanValue(uint32_t code) {
    FUT_HOST_CALL(&t_, HostPutBooleanValue, code);
  }
  void SetExtAttribute(uint32_t code, uint32_t a, uint32_t b, uint32_t c) {
    FUT_HOST_CALL(&t_, HostSetExtAttribute, code, a, b, c);
  }

  // Hands count units to the host through its character buffer, leaving out
  // line feeds when dropLineFeeds is set; without a buffer the host is told
  // error 30 and the text is dropped.
  void CommitText(const char16_t* text, uint32_t count, bool dropLineFeeds) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
      if (!dropLineFeeds || text[i] != u'\n') ++kept;
    char16_t* buffer = nullptr;
    FUT_HOST_CALL(&t_, HostGetCharBuffer, &buffer, kept);
    if (!buffer) {
      ReportError(kNoBufferError);
      return;
    }
    uint32_t k = 0;
    for (uint32_t i = 0; i < count; ++i)
      if (!dropLineFeeds || text[i] != u'\n') buffer[k++] = text[i];
    FUT_HOST_CALL(&t_, HostCommitCharBuffer, kept, kCharset);
  }

 private:
  HostFunctionTable t_;
};

}  // namespace fut::docprops

#endif
