// legacy_writer.h: a test-only writer of the legacy binary record format:
// records, containers, text atoms of both widths, paragraph and character
// runs with any mask bits (fields written in the record format's order),
// tab stops, master runs and font entities.
#ifndef ZAV_TESTS_LEGACY_WRITER_H
#define ZAV_TESTS_LEGACY_WRITER_H

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace legacytest {

inline std::string U16(uint32_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline std::string U32(uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

inline std::string Header(uint16_t type, uint32_t length, uint16_t verInstance = 0) {
  return U16(verInstance) + U16(type) + U32(length);
}
inline std::string Record(uint16_t type, const std::string& body) {
  return Header(type, static_cast<uint32_t>(body.size())) + body;
}
inline std::string Container(uint16_t type, const std::string& body) {
  return Header(type, static_cast<uint32_t>(body.size()), 0xF) + body;
}

inline std::string TextChars(const std::u16string& text) {
  std::string body;
  for (char16_t u : text) body += U16(u);
  return Record(4000, body);
}
inline std::string TextBytes(const std::string& text) { return Record(4008, text); }

// A font entity: the face name in a 32-unit field (NUL-padded), then the
// charset, clip, quality and pitch bytes.
inline std::string FontEntity(const std::u16string& name) {
  std::string body;
  for (size_t i = 0; i < 32; ++i) body += U16(i < name.size() ? name[i] : 0);
  return Record(4023, body + std::string(4, '\0'));
}
inline std::string FontCollection(const std::vector<std::u16string>& names) {
  std::string body;
  for (const auto& n : names) body += FontEntity(n);
  return Container(2005, body);
}
// A text-information part: an environment holding the collection, inside
// the part's container.
inline std::string TextInfoPart(const std::vector<std::u16string>& names) {
  return Container(4131, Container(1010, FontCollection(names)));
}

// Field widths by mask bit, in the order the fields follow the masks. A
// field that several bits share is listed under its first bit with the
// bits it stands for.
struct Field {
  uint32_t bits;
  int width;
};
inline const std::vector<Field>& ParaFields() {
  static const std::vector<Field> f = {
      {0xFu, 2},      {1u << 7, 2},  {1u << 4, 2},  {1u << 6, 2},  {1u << 5, 4},  {1u << 11, 2},
      {1u << 12, 2},  {1u << 13, 2}, {1u << 14, 2}, {1u << 8, 2},  {1u << 9, 2},  {1u << 10, 2},
      {1u << 15, 2},  {1u << 20, 0}, {1u << 16, 2}, {7u << 17, 2}, {1u << 21, 2}};
  return f;
}
inline const std::vector<Field>& CharFields() {
  static const std::vector<Field> f = {
      {0xFFFFu, 2},   {1u << 16, 2}, {1u << 21, 2}, {1u << 22, 2}, {1u << 23, 2}, {1u << 17, 2},
      {1u << 18, 4},  {1u << 19, 2}, {1u << 20, 4}, {1u << 24, 2}, {1u << 25, 2}, {1u << 26, 4}};
  return f;
}

// Field values by the field's bits (as listed above); absent ones are 0.
using Values = std::map<uint32_t, uint32_t>;
using Tabs = std::vector<std::pair<int16_t, uint16_t>>;

inline std::string Fields(const std::vector<Field>& order, uint32_t masks, const Values& v,
                          const Tabs& tabs = {}, uint32_t tabCount = 0xFFFFFFFF) {
  std::string out;
  for (const Field& f : order) {
    if (!(masks & f.bits)) continue;
    auto it = v.find(f.bits);
    const uint32_t value = it == v.end() ? 0 : it->second;
    if (f.width == 0) {  // tab stops
      out += U16(tabCount == 0xFFFFFFFF ? static_cast<uint32_t>(tabs.size()) : tabCount);
      for (const auto& t : tabs) out += U16(static_cast<uint16_t>(t.first)) + U16(t.second);
    } else {
      out += f.width == 2 ? U16(value) : U32(value);
    }
  }
  return out;
}

inline std::string ParaRun(uint32_t count, uint16_t level, uint32_t masks, const Values& v = {},
                           const Tabs& tabs = {}) {
  return U32(count) + U16(level) + U32(masks) + Fields(ParaFields(), masks, v, tabs);
}
inline std::string MasterRun(uint32_t count, uint16_t level) { return U32(count) + U16(level); }
inline std::string CharRun(uint32_t count, uint32_t masks, const Values& v = {}) {
  return U32(count) + U32(masks) + Fields(CharFields(), masks, v);
}
inline std::string StyleText(const std::string& paraRuns, const std::string& charRuns) {
  return Record(4001, paraRuns + charRuns);
}
inline std::string MasterText(const std::string& runs) { return Record(4002, runs); }
// A text part: its records inside the text container.
inline std::string TextPart(const std::string& records) { return Container(4130, records); }

}  // namespace legacytest

#endif
