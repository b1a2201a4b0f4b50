// The edges of a preset's text box: through the guide list, and in place.
#include "fut/geometry/preset_edges.h"

#include <stdint.h>

#include <string>
#include <string_view>

#include "fut/geometry/oa12guides/oa12guides.h"

namespace futgeom {

namespace {

// The box edges, which need no guide; false for any other name.
bool boxEdge(std::string_view name, const double frame[12], double* value) {
  if (name == "l" || name == "t") {
    *value = 0;
    return true;
  }
  if (name == "r" || name == "b") {
    *value = name == "r" ? frame[3] : frame[1];
    return true;
  }
  return false;
}

// The guide values of one preset, named as a guide list names its guides
// and looked up as it looks them up (the newest of a name first).
class InPlaceGuides {
 public:
  explicit InPlaceGuides(const double frame[12]) : frame_(frame) {
    for (int i = 0; i < gd::kFrameGuides; ++i)
      pushNamed(gd::kFrameGuideNames[i], frame[gd::kFrameGuideSource[i]]);
  }

  // Enters a guide as gdShapeGuideList::addGuide does.
  bool add(const char* name, const char* formula) {
    const char* rest = formula != nullptr ? formula : "";
    const std::string_view op = nextToken(&rest);
    double value = 0;
    if (op == "val") {
      size_t end = 0;
      value = gd::leadingInteger(nextToken(&rest), &end);
    } else {
      gd::Operator kind;
      if (!gd::findOperator(op, &kind)) return false;  // the list makes a built-in of it
      double v[3] = {0, 0, 0};
      for (int i = 0; i < gd::operandCount(kind); ++i) {
        if (!resolve(nextToken(&rest), &v[i])) return false;
      }
      value = gd::operate(kind, v[0], v[1], v[2]);
    }
    return pushNamed(name != nullptr ? name : "", value);
  }

  // The value of an operand token, as gdShapeGuideList::resolveOperand binds
  // it and the guide it binds to evaluates.
  bool resolve(std::string_view token, double* value) {
    // A token that starts with a letter holds no leading integer.
    if (token.empty() || !isLetter(token[0])) {
      size_t end = 0;
      const int32_t literal = gd::leadingInteger(token, &end);
      if (token.empty() || end == token.size()) {
        *value = static_cast<double>(literal);
        return true;
      }
    }
    // Literals the list enters are all named so; this keeps no entry for them.
    if (token == "Literal") return false;
    const int i = find(token);
    if (i >= 0) {
      *value = values_[i];
      return true;
    }
    // Unbound: the list would enter a guide named by the token itself.
    gd::Operator kind;
    if (token == "val" || gd::findOperator(token, &kind)) return false;
    if (!gd::constantBuiltin(token, frame_[0], frame_[1], frame_[2], frame_[3], value))
      return false;
    return push(token, *value);
  }

 private:
  // Room for the frame guides, the longest preset's guides and every
  // constant built-in.
  static constexpr int kRoom = 320;
  // Name slots: a power of two well above kRoom, so probes stay short.
  static constexpr int kSlotBits = 9;
  static constexpr uint32_t kSlots = 1u << kSlotBits;
  static_assert(kSlots > 3 * kRoom / 2, "the name table stays at most two thirds full");

  static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

  // The token before the next blank (or the end of the text); *rest moves
  // past the blank. Past the last token every token is empty.
  static std::string_view nextToken(const char** rest) {
    const char* start = *rest;
    const char* p = start;
    while (*p != '\0' && *p != ' ') ++p;
    *rest = *p == ' ' ? p + 1 : p;
    return std::string_view(start, static_cast<size_t>(p - start));
  }

  // The first slot of a name: a hash of its bytes, then of its size.
  static uint32_t slotFromHash(uint32_t h, size_t size) {
    return ((h + static_cast<uint32_t>(size)) * 0x9E3779B1u) >> (32 - kSlotBits);
  }

  static uint32_t slotOf(std::string_view name) {
    uint32_t h = 0;
    for (char c : name) h = h * 31u + static_cast<unsigned char>(c);
    return slotFromHash(h, name.size());
  }

  // The newest entry of the name, or -1.
  int find(std::string_view name) const {
    for (uint32_t s = slotOf(name);; s = (s + 1) & (kSlots - 1)) {
      const int i = static_cast<int>(slots_[s]) - 1;
      if (i < 0) return -1;
      if (sameName(i, name)) return i;
    }
  }

  // Enters a value under a name; a name entered again is found as its
  // newest entry from then on.
  bool push(std::string_view name, double value) { return enter(name, slotOf(name), value); }

  // push for a name given as C text: its size and slot in one pass.
  bool pushNamed(const char* name, double value) {
    uint32_t h = 0;
    size_t size = 0;
    for (; name[size] != '\0'; ++size) h = h * 31u + static_cast<unsigned char>(name[size]);
    return enter(std::string_view(name, size), slotFromHash(h, size), value);
  }

  bool enter(std::string_view name, uint32_t slot, double value) {
    if (count_ >= kRoom) return false;
    names_[count_] = name.data();
    sizes_[count_] = name.size();
    values_[count_] = value;
    uint32_t s = slot;
    while (slots_[s] != 0 && !sameName(slots_[s] - 1, name)) s = (s + 1) & (kSlots - 1);
    ++count_;
    slots_[s] = static_cast<uint16_t>(count_);
    return true;
  }

  bool sameName(int i, std::string_view token) const {
    return gd::sameText(std::string_view(names_[i], sizes_[i]), token);
  }

  const double* frame_;
  int count_ = 0;
  // Entry index + 1 of the newest entry of each name placed there; 0: none.
  uint16_t slots_[kSlots] = {};
  // Entries below count_ are set (these arrays are left uninitialised).
  const char* names_[kRoom];
  size_t sizes_[kRoom];
  double values_[kRoom];
};

}  // namespace

void PresetEdgesByGuideList(const PresetGuide* guides, uint32_t count, const char* const names[4],
                            const double frame[12], double edges[4]) {
  gd::gdShapeGuideList list;
  list.setFrame(frame);
  for (uint32_t i = 0; i < count; ++i) list.addGuide(guides[i].name, guides[i].formula);
  for (int e = 0; e < 4; ++e) {
    if (boxEdge(names[e], frame, &edges[e])) continue;
    gd::gdShapeGuide* g = list.resolveOperand(names[e]);
    edges[e] = g != nullptr ? g->evaluate(false, 0) : 0;
  }
}

bool PresetEdgesInPlace(const PresetGuide* guides, uint32_t count, const char* const names[4],
                        const double frame[12], double edges[4]) {
  InPlaceGuides values(frame);
  for (uint32_t i = 0; i < count; ++i) {
    if (!values.add(guides[i].name, guides[i].formula)) return false;
  }
  double found[4];
  for (int e = 0; e < 4; ++e) {
    if (!boxEdge(names[e], frame, &found[e]) && !values.resolve(names[e], &found[e])) return false;
  }
  for (int e = 0; e < 4; ++e) edges[e] = found[e];
  return true;
}

}  // namespace futgeom
