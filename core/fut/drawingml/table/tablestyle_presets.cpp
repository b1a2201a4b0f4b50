// The 61 built-in table styles: their ids (sorted for lookup), the rules
// that build them from the current theme as one data table, and the style
// lookup by id.

#include <string.h>

#include "drawingml/state/state_internal.h"
#include "oa12paint.h"
#include "oa12state.h"
#include "oa12table.h"

namespace {

// ---- Ids ---------------------------------------------------------------------

struct PresetId {
  // Exactly 38 characters count, braces included. CompareId reads that many and never looks for
  // the terminator, while IdsSorted does rely on one.
  const char* id;   // 38 ASCII characters
  // Starts at 1, which leaves 0 free as PresetIndex's answer for an id that is not built in.
  int32_t index;    // 1..61
};

// Sorted by id text (strcmp order), for a binary search.
constexpr PresetId kPresetIds[] = {
    {"{00A15C55-8517-42AA-B614-E9B94910E393}", 44},
    {"{0505E3EF-67EA-436B-97B2-0124C06EBD24}", 57},
    {"{0660B408-B3CF-4A94-85FC-2B1E0A45F4A2}", 9},
    {"{073A0DAA-6AF3-43AB-8588-CEC1D06C72B9}", 40},
    {"{0E3FDE45-AF77-4B5C-9715-49D594BDF05E}", 14},
    {"{10A1B5D5-9B99-4C35-A422-299274C87663}", 39},
    {"{125E5076-3810-47DD-B79F-674D7AD40C01}", 2},
    {"{16D9F66E-5EB9-4882-86FB-DCBF35E3C3E4}", 60},
    {"{17292A2E-F333-43FB-9621-5CBBE7FDCDCB}", 23},
    {"{1E171933-4619-4E11-9A3F-F7608DF75F80}", 37},
    {"{1FECB4D8-DB02-4DC6-A0A2-4F2EBAE1DC90}", 36},
    {"{21E4AEA4-8DFA-4A89-87EB-49C32662AFE0}", 42},
    {"{22838BEF-8BB2-4498-84A7-C5851F593DF1}", 59},
    {"{2A488322-F2BA-4B5B-9748-0D474271808F}", 53},
    {"{37CE84F3-28C3-443E-9E96-99CF82512B78}", 3},
    {"{3B4B98B0-60AC-42C2-AFA5-B58CD77FA1E5}", 13},
    {"{46F890A9-2807-4EBB-B81D-B2AA78EC7F39}", 11},
    {"{5202B0CA-FC54-4496-8BCA-5EF66A818D29}", 8},
    {"{5940675A-B579-460E-94D1-54222C63F5DA}", 61},
    {"{5A111915-BE36-4E01-A7E5-04B1672EAD32}", 24},
    {"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", 41},
    {"{5DA37D80-6434-44D0-A028-1B22A696006F}", 28},
    {"{5FD0F851-EC5A-4D38-B0AD-8093EC10F338}", 17},
    {"{616DA210-FB5B-4158-B5E0-FEB733F419BA}", 26},
    {"{68D230F3-CF80-4859-8CE7-A43EE81993B5}", 18},
    {"{69012ECD-51FC-41F1-AA8D-1B2483CD663E}", 20},
    {"{69CF1AB2-1976-4502-BF36-3FF5EA218861}", 55},
    {"{6E25E649-3F16-4E02-A733-19D2CDBF48F0}", 48},
    {"{72833802-FEF1-4C79-8D5D-14CF1EAF98D9}", 21},
    {"{74C1A8A3-306A-4EB7-A6B1-4F7E0EB9C5D6}", 52},
    {"{793D81CF-94F2-401A-BA57-92F5A7B2D0C5}", 33},
    {"{7DF18680-E054-41AD-8BC1-D1AEF772440D}", 45},
    {"{7E9639D4-E3E2-4D34-9284-5A2195B3D0D7}", 19},
    {"{85BE263C-DBD7-4A20-BB59-AAB30ACAA65A}", 49},
    {"{8799B23B-EC83-4686-B30A-512413B5E67A}", 29},
    {"{8A107856-5554-42FB-B03E-39F5DBC370BA}", 56},
    {"{8EC20E35-A176-4012-BC5E-935CFFF8708E}", 47},
    {"{8FD4443E-F989-4FC4-A0C8-D5A2AF1F390B}", 6},
    {"{912C8C85-51F0-491E-9774-3900AFEF0FD7}", 25},
    {"{91EBBBCC-DAD2-459C-BE2E-F6DE35CF9A28}", 10},
    {"{93296810-A885-4BE3-A3E7-6D5BEEA58F35}", 46},
    {"{9D7B26C5-4107-4FEC-AEDC-1716B250A1EF}", 12},
    {"{9DCAF9ED-07DC-4A11-8D7F-57B35C25682E}", 35},
    {"{AF606853-7671-496A-8E4F-DF71F8EC918B}", 7},
    {"{B301B821-A1FF-4177-AEE7-76D212191A09}", 34},
    {"{BC89EF96-8CEA-46FF-86C4-4CE0E7609802}", 27},
    {"{BDBED569-4797-4DF1-A0F4-6AAB3CD982D8}", 31},
    {"{C083E6E3-FA7D-4D7B-A595-EF9225AFEA82}", 15},
    {"{C4B1156A-380E-4F78-BDF5-A606A8083BF9}", 58},
    {"{D03447BB-5D67-496B-8E87-E561075AD55C}", 4},
    {"{D27102A9-8310-4765-A935-A1911B00CA55}", 16},
    {"{D7AC3CCA-C797-4891-BE02-D94E43425B78}", 54},
    {"{E8034E78-7F5D-4C2E-B375-FC64B27BC917}", 1},
    {"{E8B1032C-EA38-4F05-BA0D-38AFFFC7BED3}", 32},
    {"{E929F9F4-4A8F-4326-A1B4-22849713DDAB}", 5},
    {"{EB344D84-9AFB-497E-A393-DC336BA19D2E}", 50},
    {"{EB9631B5-78F2-41C9-869B-9F39066F8104}", 51},
    {"{ED083AE6-46FA-4A59-8FB0-9F97EB10719F}", 30},
    {"{F2DE63D5-997A-4646-A377-4702673A728D}", 22},
    {"{F5AB1C69-6EDB-4FF4-983F-18BD219EF322}", 43},
    {"{FABFCF23-3B69-468F-B69F-88F6DE6A72F2}", 38},
};
// Also the highest index Oa12GetPresetTableStyle accepts and the upper bound of the binary search,
// so it has to match the table's size.
constexpr int kPresetCount = 61;
static_assert(sizeof kPresetIds / sizeof kPresetIds[0] == kPresetCount, "61 built-in ids");

// Runs at compile time. The order must be strict: two equal ids would both stop at their
// terminators, where 0 >= 0 fails the check, so duplicates are refused as well.
constexpr bool IdsSorted() {
  for (int i = 1; i < kPresetCount; ++i) {
    const char* a = kPresetIds[i - 1].id;
    const char* b = kPresetIds[i].id;
    int k = 0;
    while (a[k] && a[k] == b[k]) ++k;
    // Compared as unsigned bytes, the same way CompareId does it, because the search only works if
    // both use one ordering.
    if (static_cast<unsigned char>(a[k]) >= static_cast<unsigned char>(b[k])) return false;
  }
  return true;
}
static_assert(IdsSorted(), "the id map is sorted");

// -1 when the units compare below the ASCII text, 1 above, 0 equal (over 38).
int CompareId(const char16_t* units, const char* ascii) {
  // Reads 38 units without a length check of its own, so the caller must have verified the length.
  // The units need no terminator.
  for (int i = 0; i < 38; ++i) {
    // Both sides are widened to unsigned values, so a unit outside ASCII sorts above every id
    // character. Case counts: a lowercase hex digit does not match its uppercase form.
    const uint32_t a = units[i], b = static_cast<unsigned char>(ascii[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// The built-in index of an id of exactly 38 units, or 0.
int32_t PresetIndex(const char16_t* id, uint32_t length) {
  // The length test must precede the search, since CompareId reads 38 units unconditionally.
  if (!id || length != 38) return 0;
  // With 61 entries at most six probes are needed. The id with index 41 sits at position 20 and is
  // reached through positions 30, 14, 22, 18 and 20.
  int lo = 0, hi = kPresetCount - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareId(id, kPresetIds[mid].id);
    if (c == 0) return kPresetIds[mid].index;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return 0;
}

// ---- Building rules ------------------------------------------------------------

// Colour roles: the style colours C and C2, fixed scheme colours, black.
enum Role : uint8_t { kNoRole = 0, kC, kC2, kDk1, kLt1, kTx1, kBg1 };
// Fill kinds of a rule.
enum FillRule : uint8_t {
  kNoFillRule = 0,  // no fill
  kSolid,           // solid fill of fillRole with the modifier
  kNone,            // noFill (kind 3)
  kEmpty,           // the fill flag with an empty fill
  kThemeFill        // the theme's first fill style in colour C
};
// A rule carries one modifier at most, and its amount comes from modValue. With kPlain the amount
// is ignored.
enum Mod : uint8_t { kPlain = 0, kTint, kShade, kAlpha };
// Which members of the family a rule is for: all, only the first (the dk1
// or tx1 member), or only the six accent members.
enum Members : uint8_t { kAll = 0, kFirst, kAccents };
// Border bits of a rule.
enum : uint8_t { bL = 1, bR = 2, bT = 4, bB = 8, bH = 16, bV = 32, bAll = 63 };
// Part bits of a rule (one per part, in part order).
enum : uint16_t {
  // Each bit is shifted by the part's own index, so Oa12GetPresetTableStyle can test 1u << part
  // while walking the parts array. A part index above 15 would not fit the 16-bit type.
  pW = 1 << kOa12PartWholeTbl, p1H = 1 << kOa12PartBand1H, p1V = 1 << kOa12PartBand1V,
  p2V = 1 << kOa12PartBand2V, pFC = 1 << kOa12PartFirstCol, pLC = 1 << kOa12PartLastCol,
  pFR = 1 << kOa12PartFirstRow, pLR = 1 << kOa12PartLastRow, pSE = 1 << kOa12PartSeCell,
  pSW = 1 << kOa12PartSwCell
};

// One step in building a style. It only adds to the parts it names, so what a row leaves out keeps
// the value from an earlier row of the same family.
struct Rule {
  uint8_t family;     // first index of the family
  Members members;
  // Several bits may be set; the same settings then go into each named part, as with first and
  // last column sharing one row.
  uint16_t parts;     // part bits the rule builds
  uint8_t bold;
  uint8_t fonts;      // the theme's minor fonts
  FillRule fill;
  Role fillRole;
  Mod mod;
  uint8_t modValue;   // thousands (40 is 40000)
  uint8_t borders;    // border bits
  // The 0 case takes the whole line from the theme and replaces only its colour, see BuildBorder.
  uint8_t width;      // border width, twips; 0 for the theme's first line
  // Has no effect when the border bits are 0.
  Role borderRole;
  Role text;          // text colour, kNoRole for none
};

// One row per rule; a part named by several rows takes all of them.
constexpr Rule kRules[] = {
    // family, members, parts, bold, fonts, fill, role, mod, value, borders, width, role, text
    {1, kFirst, pW, 0, 1, kSolid, kC, kTint, 20, 0, 0, kNoRole, kLt1},
    {1, kAccents, pW, 0, 1, kSolid, kC, kPlain, 0, 0, 0, kNoRole, kLt1},
    {1, kFirst, p1H | p1V, 0, 0, kSolid, kC, kTint, 40, 0, 0, kNoRole, kNoRole},
    {1, kAccents, p1H | p1V, 0, 0, kSolid, kC, kShade, 60, 0, 0, kNoRole, kNoRole},
    {1, kFirst, pFC, 1, 0, kSolid, kC, kTint, 60, bR, 40, kLt1, kNoRole},
    {1, kAccents, pFC, 1, 0, kSolid, kC, kShade, 60, bR, 40, kLt1, kNoRole},
    {1, kFirst, pLC, 1, 0, kSolid, kC, kTint, 60, bL, 40, kLt1, kNoRole},
    {1, kAccents, pLC, 1, 0, kSolid, kC, kShade, 60, bL, 40, kLt1, kNoRole},
    {1, kAll, pFR, 1, 0, kSolid, kDk1, kPlain, 0, bB, 40, kLt1, kNoRole},
    {1, kFirst, pLR, 1, 0, kSolid, kC, kTint, 60, bT, 40, kLt1, kNoRole},
    {1, kAccents, pLR, 1, 0, kSolid, kC, kShade, 40, bT, 40, kLt1, kNoRole},

    {8, kAll, pW, 0, 1, kSolid, kC, kTint, 20, 0, 0, kNoRole, kDk1},
    {8, kAll, p1H | p1V, 0, 0, kSolid, kC, kTint, 40, 0, 0, kNoRole, kNoRole},
    {8, kAll, pFC | pLC, 1, 0, kNoFillRule, kNoRole, kPlain, 0, 0, 0, kNoRole, kNoRole},
    {8, kAll, pFR, 1, 1, kSolid, kC2, kPlain, 0, 0, 0, kNoRole, kLt1},
    {8, kAll, pLR, 1, 0, kSolid, kC, kTint, 20, bT, 80, kDk1, kNoRole},

    {12, kAll, pW, 0, 1, kNoFillRule, kNoRole, kPlain, 0, bT | bB, 20, kC, kTx1},
    {12, kAll, p1H | p1V, 0, 0, kSolid, kC, kAlpha, 20, 0, 0, kNoRole, kNoRole},
    {12, kAll, pFC | pLC, 1, 0, kNoFillRule, kNoRole, kPlain, 0, 0, 0, kNoRole, kNoRole},
    {12, kAll, pFR, 1, 0, kNone, kNoRole, kPlain, 0, bB, 20, kC, kNoRole},
    {12, kAll, pLR, 1, 0, kEmpty, kNoRole, kPlain, 0, bT, 20, kC, kNoRole},

    {19, kAll, pW, 0, 1, kNoFillRule, kNoRole, kPlain, 0, bL | bR | bT | bB, 0, kC, kTx1},
    {19, kAll, p1H, 0, 0, kNoFillRule, kNoRole, kPlain, 0, bT | bB, 0, kC, kNoRole},
    {19, kAll, p1V | p2V, 0, 0, kNoFillRule, kNoRole, kPlain, 0, bL | bR, 0, kC, kNoRole},
    {19, kAll, pFC | pLC, 1, 0, kNoFillRule, kNoRole, kPlain, 0, 0, 0, kNoRole, kNoRole},
    {19, kAll, pFR, 1, 1, kThemeFill, kC, kPlain, 0, 0, 0, kNoRole, kBg1},
    {19, kAll, pLR, 1, 0, kNoFillRule, kNoRole, kPlain, 0, bT, 80, kC, kNoRole},

    {26, kAll, pW, 0, 1, kNoFillRule, kNoRole, kPlain, 0, bAll, 20, kC, kTx1},
    {26, kAll, p1H | p1V, 0, 0, kSolid, kC, kAlpha, 20, 0, 0, kNoRole, kNoRole},
    {26, kAll, pFC | pLC, 1, 0, kNoFillRule, kNoRole, kPlain, 0, 0, 0, kNoRole, kNoRole},
    {26, kAll, pFR, 1, 0, kNone, kNoRole, kPlain, 0, bB, 40, kC, kNoRole},
    {26, kAll, pLR, 1, 0, kNone, kNoRole, kPlain, 0, bT, 80, kC, kNoRole},

    {33, kAll, pW, 0, 1, kSolid, kLt1, kPlain, 0, bL | bR | bT | bB | bH, 20, kC, kDk1},
    {33, kAll, p1H | p1V, 0, 0, kSolid, kC, kTint, 20, 0, 0, kNoRole, kNoRole},
    {33, kAll, pFC | pLC, 1, 0, kNoFillRule, kNoRole, kPlain, 0, 0, 0, kNoRole, kNoRole},
    {33, kAll, pFR, 1, 1, kSolid, kC, kPlain, 0, 0, 0, kNoRole, kLt1},
    {33, kAll, pLR, 1, 0, kSolid, kLt1, kPlain, 0, bT, 80, kC, kNoRole},

    {40, kAll, pW, 0, 1, kSolid, kC, kTint, 20, bAll, 20, kLt1, kDk1},
    {40, kAll, p1H | p1V, 0, 0, kSolid, kC, kTint, 40, 0, 0, kNoRole, kNoRole},
    // lt1 text on the C fill for every member (accent text there would be
    // invisible).
    {40, kAll, pFC | pLC, 1, 1, kSolid, kC, kPlain, 0, 0, 0, kNoRole, kLt1},
    {40, kAll, pFR, 1, 1, kSolid, kC, kPlain, 0, bB, 60, kLt1, kLt1},
    {40, kAll, pLR, 1, 1, kSolid, kC, kPlain, 0, bT, 60, kLt1, kLt1},

    {47, kAll, pW, 0, 1, kSolid, kLt1, kPlain, 0, bT | bB, 40, kDk1, kDk1},
    {47, kAll, p1H | p1V, 0, 0, kSolid, kDk1, kTint, 20, 0, 0, kNoRole, kNoRole},
    {47, kAll, pFC | pLC, 1, 1, kSolid, kC, kPlain, 0, 0, 0, kNoRole, kLt1},
    {47, kAll, pFR, 1, 1, kSolid, kC, kPlain, 0, bB, 40, kDk1, kLt1},
    {47, kAll, pLR, 1, 0, kSolid, kLt1, kPlain, 0, bT, 80, kDk1, kNoRole},
    {47, kAll, pSE | pSW, 1, 1, kNoFillRule, kNoRole, kPlain, 0, 0, 0, kNoRole, kDk1},

    {54, kAll, pW, 0, 1, kSolid, kC, kTint, 20, bAll, 20, kC, kDk1},
    {54, kAll, p1H | p1V, 0, 0, kSolid, kC, kTint, 40, 0, 0, kNoRole, kNoRole},
    {54, kAll, pFC | pLC, 1, 0, kNoFillRule, kNoRole, kPlain, 0, 0, 0, kNoRole, kNoRole},
    {54, kAll, pFR, 1, 0, kSolid, kC, kTint, 20, 0, 0, kNoRole, kNoRole},
    {54, kAll, pLR, 1, 0, kSolid, kC, kTint, 20, bT, 40, kC, kNoRole},

    {61, kAll, pW, 0, 0, kNoFillRule, kNoRole, kPlain, 0, bAll, 20, kC, kNoRole},
};

// The first index of each family, in order.
constexpr uint8_t kFamilies[] = {1, 8, 12, 19, 26, 33, 40, 47, 54, 61};

// Finds the last family start that is not above the index: 18 gives 12, 19 gives 19. This depends
// on kFamilies being in ascending order. An index below 1 would also give 1, so callers check the
// range first.
uint8_t FamilyOf(int32_t index) {
  uint8_t family = 1;
  for (uint8_t f : kFamilies)
    if (index >= f) family = f;
  return family;
}

// The colour refers to a scheme slot instead of holding a literal value. All other fields start at
// zero, so no modifier is set until BuildPart adds one.
Oa12Color Scheme(uint32_t scheme) {
  Oa12Color c{};
  c.value = kOa12SchemeBit + scheme;
  return c;
}

// The style colours of a built-in index.
void StyleColors(int32_t index, Oa12Color* c, Oa12Color* c2) {
  *c = Oa12Color{};  // 61: literal black
  *c2 = *c;
  // The distance from the family's first index picks the member: 0 is the dark or text colour,
  // higher ones are accents. Index 41 is member 1 of family 40 and so takes accent 1.
  const uint8_t family = FamilyOf(index);
  const int32_t member = index - family;
  if (family == 61) return;
  // This family has only four members, 8 to 11, and pairs its accents, hence the step of two.
  // Index 9 gets accents 1 and 2, index 11 gets accents 5 and 6.
  if (family == 8) {
    *c = Scheme(member == 0 ? kOa12SchemeDk1 : kOa12SchemeAccent1 + 2 * (member - 1));
    *c2 = Scheme(member == 0 ? kOa12SchemeDk1 : kOa12SchemeAccent2 + 2 * (member - 1));
    return;
  }
  if (member == 0) {
    // These three families use tx1 for their first member, in line with the tx1 text in their
    // whole-table rules; the others use dk1.
    const bool tx = family == 12 || family == 19 || family == 26;
    *c = Scheme(tx ? kOa12SchemeTx1 : kOa12SchemeDk1);
  } else {
    *c = Scheme(kOa12SchemeAccent1 + (member - 1));
  }
  *c2 = *c;
}

// What the rules need from the theme, gathered once per style. The pointers borrow from the theme
// and are used only while the style is being built.
struct Palette {
  Oa12Color c, c2;
  // When NULL, theme lines are skipped and a theme fill gets only its colour.
  const Oa12Theme* formats;  // theme with the style lists, or NULL
  const Oa12FontRef* fonts;  // minor fonts, or NULL
};

// Returns a copy, so BuildPart can add a tint, shade or alpha without changing the palette for
// later rules.
Oa12Color ColorOf(Role role, const Palette& p) {
  switch (role) {
    case kC: return p.c;
    case kC2: return p.c2;
    case kDk1: return Scheme(kOa12SchemeDk1);
    case kLt1: return Scheme(kOa12SchemeLt1);
    case kTx1: return Scheme(kOa12SchemeTx1);
    case kBg1: return Scheme(kOa12SchemeBg1);
    // Reached for kNoRole, which gives a zeroed colour with no scheme bit.
    default: return Oa12Color{};
  }
}

// The fill must already be in a valid state, zeroed or built, because its old content is destroyed
// before the new kind is written.
void SetSolid(Oa12Fill* fill, const Oa12Color& colour) {
  // Has to come first: once block is overwritten below, whatever the old fill owned could no
  // longer be released.
  Oa12DestroyFill(fill);
  fill->kind = kOa12FillSolid;
  fill->flags = kOa12FillHasColor;
  fill->color = colour;
  fill->block = nullptr;
}

void BuildBorder(Oa12Line* line, const Rule& rule, const Palette& p) {
  const Oa12Color colour = ColorOf(rule.borderRole, p);
  if (rule.width == 0) {
    // The theme's first line style in colour C; without it no line.
    const Oa12Theme* t = p.formats;
    // The line is left as it was, though BuildPart still sets the border's flag for the part.
    if (!t || !t->lineStyles.block || t->lineStyles.count < 1) return;
    Oa12InheritLine(line, OA12_LIST_AT(&t->lineStyles, const Oa12Line, 0));
    // Done after the theme's line is taken, so the rule's colour replaces whatever fill came with
    // it.
    SetSolid(&line->fill, colour);
    line->present |= kOa12LineFill;
    return;
  }
  line->dash = 7;
  // Assigned, not or-ed: bits from an earlier rule for the same border are dropped and exactly
  // these three remain.
  line->present = kOa12LineDash | kOa12LineWidth | kOa12LineFill;
  // Twips are twentieths of a point, so a rule width of 20 is 1 pt and 80 is 4 pt.
  line->width = rule.width;
  SetSolid(&line->fill, colour);
}

// Applies one rule to one part. It may run several times on the same part; flags accumulate, and
// for a field set twice the later rule wins.
void BuildPart(Oa12CellStyle* part, const Rule& rule, const Palette& p) {
  part->hasContent = 1;
  if (rule.bold) part->flags |= kOa12CellBold;
  // Without a theme the fonts and their flag are both left out, so the part does not claim fonts
  // it lacks.
  if (rule.fonts && p.fonts) {
    part->fonts = *p.fonts;
    part->flags |= kOa12CellFonts;
  }
  if (rule.text != kNoRole) {
    part->textColor = ColorOf(rule.text, p);
    part->flags |= kOa12CellTextColor;
  }
  switch (rule.fill) {
    case kSolid: {
      Oa12Color colour = ColorOf(rule.fillRole, p);
      // The table's byte holds thousands, so 20 becomes 20000 and 60 becomes 60000. Even 255 stays
      // far inside 32 bits.
      const int32_t amount = static_cast<int32_t>(rule.modValue) * 1000;
      if (rule.mod == kTint) { colour.flags |= kOa12ColorTint; colour.tint = amount; }
      if (rule.mod == kShade) { colour.flags |= kOa12ColorShade; colour.shade = amount; }
      if (rule.mod == kAlpha) { colour.flags |= kOa12ColorAlpha; colour.alpha = amount; }
      SetSolid(&part->fill, colour);
      part->flags |= kOa12CellFill;
      break;
    }
    case kNone:
      Oa12ParseNOFILL(&part->fill);
      part->flags |= kOa12CellFill;
      break;
    case kEmpty:
      // Only the flag is set and the fill itself is untouched: the part counts as giving a fill
      // although the fill has no kind.
      part->flags |= kOa12CellFill;
      break;
    case kThemeFill: {
      const Oa12Theme* t = p.formats;
      if (t && t->fillStyles.block && t->fillStyles.count >= 1)
        Oa12CopyFill(&part->fill, OA12_LIST_AT(&t->fillStyles, const Oa12Fill, 0));
      // Must follow the copy, which would otherwise overwrite the colour. It is also set when the
      // theme offers no fill style, in which case the fill's kind does not change.
      part->fill.color = p.c;
      part->fill.flags |= kOa12FillHasColor;
      part->flags |= kOa12CellFill;
      break;
    }
    default: break;
  }
  // Ties each border bit to the part's flag and, through a member pointer, to the line it fills,
  // so one loop serves all six borders.
  static const struct {
    uint8_t bit;
    uint32_t flag;
    Oa12Line Oa12CellStyle::*line;
  } kBorders[] = {{bL, kOa12CellLeft, &Oa12CellStyle::left},
                  {bR, kOa12CellRight, &Oa12CellStyle::right},
                  {bT, kOa12CellTop, &Oa12CellStyle::top},
                  {bB, kOa12CellBottom, &Oa12CellStyle::bottom},
                  {bH, kOa12CellInsideH, &Oa12CellStyle::insideH},
                  {bV, kOa12CellInsideV, &Oa12CellStyle::insideV}};
  for (const auto& b : kBorders) {
    if (!(rule.borders & b.bit)) continue;
    BuildBorder(&(part->*b.line), rule, p);
    part->flags |= b.flag;
  }
}

}  // namespace

// Rules are added on top of what the style already holds; nothing is cleared here. An index out of
// range leaves the style untouched.
void Oa12GetPresetTableStyle(Oa12TableStyle* style, int32_t index, const char16_t* id,
                             uint32_t length, Oa12State* state) {
  if (!style || !state || index < 1 || index > kPresetCount) return;
  // At most 47 units are accepted, which leaves room for the terminator in the 48-unit id. With a
  // longer or null id the style keeps the id it has.
  if (id && length < 48) {
    memcpy(style->id, id, length * sizeof(char16_t));
    style->id[length] = 0;
  }
  Palette p{};
  StyleColors(index, &p.c, &p.c2);
  const Oa12Theme* over = Oa12StateOverride(state);
  const Oa12Theme* theme = Oa12StateTheme(state);
  // Fonts and formats are chosen separately: an override that carries only a font scheme supplies
  // the fonts, while lines and fills still come from the main theme.
  const Oa12Theme* fontTheme = over && (over->flags & kOa12ThemeFontScheme) ? over : theme;
  p.fonts = fontTheme ? &fontTheme->minorFont : nullptr;
  p.formats = over && (over->flags & kOa12ThemeFormatScheme) ? over : theme;
  const uint8_t family = FamilyOf(index);
  // True for the dk1 or tx1 member, and for 61, which is alone in its family.
  const bool first = index == family;
  for (const Rule& rule : kRules) {
    if (rule.family != family) continue;
    // Drops the rows meant for the other kind of member. Index 2 is an accent member of family 1,
    // so it skips that family's five kFirst rows and uses the remaining six.
    if ((rule.members == kFirst && !first) || (rule.members == kAccents && first)) continue;
    for (int part = 0; part < kOa12TableStylePartCount; ++part)
      if (rule.parts & (1u << part)) BuildPart(&style->parts[part], rule, p);
  }
}

// Returns a position in styles, or -1. A built-in style is built on first use and appended, so a
// lookup can lengthen the list.
int32_t Oa12FindTableStyle(Oa12List* styles, const char16_t* id, uint32_t length,
                           Oa12State* state) {
  // A null id is accepted only together with length 0.
  if (!styles || !state || (length > 0 && !id)) return -1;
  const int32_t count = styles->block ? styles->count : 0;
  // An empty id selects the first style in the list, if there is one.
  if (length == 0) return count > 0 ? 0 : -1;
  // The list is searched before the built-in ids, so a style already there under a built-in id is
  // used in place of the preset.
  for (int32_t i = 0; i < count; ++i) {
    const Oa12TableStyle* style = OA12_LIST_AT(styles, const Oa12TableStyle, i);
    // Bounded by the 48-unit array, so an id that fills it without a terminator is still measured
    // correctly.
    uint32_t n = 0;
    while (n < 48 && style->id[n]) ++n;
    if (n == length && memcmp(style->id, id, length * sizeof(char16_t)) == 0) return i;
  }
  const int32_t preset = PresetIndex(id, length);
  if (preset == 0) return -1;
  // A failed append gives the same -1 as an unknown id; Oa12ParseTBLPR then goes on without a
  // style.
  if (Oa12AddTableStyle(styles) != 0) return -1;
  Oa12TableStyle* style = OA12_LIST_AT(styles, Oa12TableStyle, styles->count - 1);
  // Passing the id stores it in the new entry, so the next lookup finds that entry in the loop
  // above and does not build it again.
  Oa12GetPresetTableStyle(style, preset, id, length, state);
  return styles->count - 1;
}
