// paint_fixture.h: what the pen, brush and image suites share: the
// relationships namespace declaration of their fragments and a recorder of
// graphics attributes as words, so that their goldens read by eye.
#ifndef ZAV_TESTS_VML_PAINT_FIXTURE_H
#define ZAV_TESTS_VML_PAINT_FIXTURE_H

#include <string>

#include "vml_fixture.h"

namespace vmltest {

constexpr const char* kRelNs =
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// HostPutGraphicsAttribute as "#52 attr <code> <words>".
inline uint32_t AttributeWords(uint32_t code, uint32_t size, const void* data, void* c1, void*) {
  static_cast<zavhost::RecordingHost*>(c1)->Record("#52 attr " + std::to_string(code) +
                                                   Words(data, size));
  return 0;
}

}  // namespace vmltest

#endif
