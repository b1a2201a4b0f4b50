// The attribute vocabularies of the reading pass: names in the order of
// their ids, sorted once at compile time for the lookup.
#include "vml_attributes.h"

#include <algorithm>
#include <array>

namespace {

// Turns attribute names into numeric ids, with one table for each of three vocabularies. A name's
// place in its list fixes its id, so the lists must keep the order of the id constants. At compile
// time each list becomes rows of id and name sorted by name, and the build fails on a repeated
// name. At run time a lookup picks the table by group and searches it; relationship attributes
// need no table, since one name is known there.
constexpr const char* kVmlNames[] = {
    "id", "adj", "path", "href", "target", "class", "title", "alt", "onmouseover", "print",
    "coordsize", "coordorigin", "filled", "stroked", "fillcolor", "strokecolor", "style",
    "strokeweight", "type", "opacity", "chromakey", "wrapcoords", "inset", "arcsize",
    "textboxrect", "startarrow", "startarrowwidth", "startarrowlength", "endarrow",
    "endarrowwidth", "endarrowlength", "bilevel", "blacklevel", "cropbottom", "cropleft",
    "cropright", "croptop", "embosscolor", "gain", "gamma", "grayscale", "src", "from", "to",
    "points", "startangle", "endangle", "on", "weight", "color", "linestyle", "miterlimit",
    "joinstyle", "endcap", "dashstyle", "filltype", "imageaspect", "imagesize",
    "imagealignshape", "color2", "insetpen", "alignshape", "angle", "aspect", "colors", "focus",
    "focusposition", "focussize", "method", "origin", "position", "recolor", "rotate", "size"};
constexpr const char* kOfficeNames[] = {
    "wrapcoords", "preferrelative", "spt", "oned", "regroupid", "doubleclicknotify", "button",
    "userhidden", "bullet", "hr", "hrstd", "hrnoshade", "hrheight", "hrwidth", "hrpct", "hralign",
    "relativeposition", "allowincell", "allowoverlap", "userdrawn", "tableproperties",
    "tablelimits", "bordertopcolor", "borderleftcolor", "borderbottomcolor", "borderrightcolor",
    "master", "ruleinitiator", "ruleproxy", "connectortype", "bwmode", "bwpure", "bwnormal",
    "forcedash", "oleicon", "ole", "spid", "insetmode", "althref", "detectmouseclick", "movie",
    "oleid", "title", "bottom", "column", "href", "left", "relid", "right", "top", "opacity2"};
constexpr const char* kWordNames[] = {"anchorx", "anchory", "shadow", "side", "type", "width"};

// These checks catch a changed count or a shifted last id, but not two names swapped within a
// list.
static_assert(std::size(kVmlNames) == 74 && kVMLAttrSize == 74, "74 VML attributes");
static_assert(std::size(kOfficeNames) == 51 && kVMLAttrOpacity2 == 5051, "51 Office attributes");
static_assert(std::size(kWordNames) == 6 && kVMLAttrWidth == 10006, "6 word-processing attributes");

// Compares bytes as unsigned values; a name that is a prefix of another sorts first, as "endarrow"
// does before "endarrowlength".
constexpr bool Less(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// The rows {first + i, names[i]}, sorted by name.
template <size_t N>
constexpr std::array<UTXMLMAPENTRY, N> Map(const char* const (&names)[N], uint32_t first) {
  std::array<UTXMLMAPENTRY, N> rows{};
  // The id is bound to the name before sorting: "adj" at place 1 gets first + 1 and keeps it
  // although it sorts to the front.
  for (size_t i = 0; i < N; ++i) rows[i] = {first + i, names[i]};
  std::sort(rows.begin(), rows.end(),
            [](const UTXMLMAPENTRY& a, const UTXMLMAPENTRY& b) { return Less(a.name, b.name); });
  return rows;
}

constexpr auto kVmlMap = Map(kVmlNames, kVMLAttrId);
constexpr auto kOfficeMap = Map(kOfficeNames, kVMLAttrOfficeWrapCoords);
constexpr auto kWordMap = Map(kWordNames, kVMLAttrAnchorX);

template <size_t N>
constexpr bool Unique(const std::array<UTXMLMAPENTRY, N>& rows) {
  for (size_t i = 1; i < N; ++i) {
    // In sorted rows equal names are neighbours and neither is less, so a strict comparison finds
    // them. Uniqueness holds per table only: "title" is in both the VML and the Office list.
    if (!Less(rows[i - 1].name, rows[i].name)) return false;
  }
  return true;
}
static_assert(Unique(kVmlMap) && Unique(kOfficeMap) && Unique(kWordMap), "names unique");

template <size_t N>
uint32_t Find(const std::array<UTXMLMAPENTRY, N>& rows, const char16_t* name) {
  uint64_t id = 0;
  return UTXMLFindStringInMap(name, rows.data(), N, &id) == 0 ? static_cast<uint32_t>(id)
                                                             : kVMLAttrNone;
}

}  // namespace

// The same name can give different ids in different groups, so the group has to be that of the
// attribute's own namespace. A null name, an unknown name and an unknown group all give
// kVMLAttrNone.
uint32_t VMLAttributeId(uint32_t group, const char16_t* name) {
  if (!name) return kVMLAttrNone;
  switch (group) {
    case kVMLGroupVml: return Find(kVmlMap, name);
    case kVMLGroupOffice: return Find(kOfficeMap, name);
    case kVMLGroupWord: return Find(kWordMap, name);
    case kVMLGroupRelationships:
    case 0:  // the relationships namespace, not registered on the part's reader
      // The tests run left to right and stop at the first mismatch, so a shorter name is not read
      // past its NUL.
      return name[0] == 'i' && name[1] == 'd' && name[2] == 0 ? kVMLAttrRelationshipId
                                                              : kVMLAttrNone;
    default: return kVMLAttrNone;
  }
}
