// The document properties of a package: the core, extended and custom
// property parts, each found by relationship type, sent to the host one
// property at a time and then to the filter's optional callback.
#include <algorithm>
#include <cstring>

#include "docprops.h"
#include "docprops/props_host.h"
#include "drawingml/shared/host_output.h"
#include "fut_base.h"
#include "pkg.h"
#include "zavut_xml.h"

namespace fut::docprops {
namespace {

// Tag ids and groups of the property vocabularies.
constexpr uint32_t kGroupCore = 1, kGroupExtended = 2, kGroupCustom = 3, kGroupVariant = 4,
                   kGroupDc = 5, kGroupDcTerms = 6;

// A capitalised and a small-letter spelling share one id, so "Keywords" and "keywords" end up as
// the same property, as do "Catagory" and "category" (0x1000B). The rows run in byte order of the
// names, capitals first.
const UTXMLMAPENTRY kCoreTags[] = {
    {0x1000B, "Catagory"},     {0x1000E, "ContentStatus"},  {0x1000D, "ContentType"},
    {0x10001, "CoreProperties"}, {0x10002, "Creator"},      {0x10003, "DateCreated"},
    {0x10004, "DateModified"}, {0x10005, "Description"},    {0x10011, "Identifier"},
    {0x10006, "Keywords"},     {0x1000F, "Language"},       {0x10007, "LastModifiedBy"},
    {0x10010, "LastPrinted"},  {0x10008, "Revision"},       {0x10009, "Subject"},
    {0x1000A, "Title"},        {0x1000C, "Version"},        {0x1000B, "category"},
    {0x1000E, "contentStatus"}, {0x1000D, "contentType"},   {0x10006, "keywords"},
    {0x10007, "lastModifiedBy"}, {0x10010, "lastPrinted"},  {0x10008, "revision"},
    {0x1000C, "version"},
};
// The ids repeat those of kCoreTags under another group, so "creator" here and "Creator" there
// reach the same row of kProperties. Code that compares two tags must therefore look at the group
// as well as the id.
const UTXMLMAPENTRY kDcTags[] = {
    {0x10002, "creator"}, {0x10005, "description"}, {0x10011, "identifier"},
    {0x1000F, "language"}, {0x10009, "subject"},    {0x1000A, "title"},
};
const UTXMLMAPENTRY kDcTermsTags[] = {{0x10003, "created"}, {0x10004, "modified"}};
// Not every tag here is a property: HeadingPairs, TitlesOfParts, HLinks, DigSig and the root have
// no row in kProperties. ReadProperty passes over them, and the tags inside them are then met one
// by one by ReadPropertyTags.
const UTXMLMAPENTRY kExtendedTags[] = {
    {0x20001, "AppVersion"},   {0x20002, "Application"},     {0x20003, "Characters"},
    {0x20004, "CharactersWithSpaces"}, {0x20005, "Company"}, {0x20012, "DigSig"},
    {0x20006, "DocSecurity"},  {0x20013, "HLinks"},          {0x20014, "HeadingPairs"},
    {0x20015, "HiddenSlides"}, {0x20016, "HyperlinkBase"},   {0x20007, "HyperlinksChanged"},
    {0x20008, "Lines"},        {0x20009, "LinksUpToDate"},   {0x20017, "MMClips"},
    {0x20018, "Manager"},      {0x20019, "Notes"},           {0x2000A, "Pages"},
    {0x2000B, "Paragraphs"},   {0x2001A, "PresentationFormat"}, {0x2000C, "Properties"},
    {0x2000D, "ScaleCrop"},    {0x2000E, "SharedDoc"},       {0x2001B, "Slides"},
    {0x2000F, "Template"},     {0x2001C, "TitlesOfParts"},   {0x20010, "TotalTime"},
    {0x20011, "Words"},
};
const UTXMLMAPENTRY kCustomTags[] = {{0x30001, "Properties"}, {0x30002, "property"}};
// A custom property takes its value type from one of these children; "vector" and "variant" carry
// no type themselves and leave it to the element inside them.
const UTXMLMAPENTRY kVariantTags[] = {
    {0x40002, "bool"}, {0x40003, "filetime"}, {0x40005, "i4"},     {0x40001, "lpwstr"},
    {0x40004, "r8"},   {0x40007, "variant"},  {0x40006, "vector"},
};

struct TagMap {
  const char* uri;
  uint32_t nsId;
  uint32_t group;
  const UTXMLMAPENTRY* rows;
  uint16_t count;
};

// The count comes from the array type, so a row added to a table is registered without a second
// edit.
template <size_t N>
constexpr uint16_t Rows(const UTXMLMAPENTRY (&)[N]) {
  return static_cast<uint16_t>(N);
}

// The namespaces of each part. The pre-standard forms of the custom and
// variant-type namespaces have no known URI and are not registered.
const TagMap kCoreMaps[] = {
    {"http://schemas.microsoft.com/package/2005/06/metadata/core-properties", 1, kGroupCore,
     kCoreTags, Rows(kCoreTags)},
    {"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", 2, kGroupCore,
     kCoreTags, Rows(kCoreTags)},
    {"http://purl.org/dc/elements/1.1/", 9, kGroupDc, kDcTags, Rows(kDcTags)},
    {"http://purl.org/dc/terms/", 10, kGroupDcTerms, kDcTermsTags, Rows(kDcTermsTags)},
};
const TagMap kExtendedMaps[] = {
    {"http://schemas.microsoft.com/office/2006/extended-properties", 3, kGroupExtended,
     kExtendedTags, Rows(kExtendedTags)},
    {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", 4,
     kGroupExtended, kExtendedTags, Rows(kExtendedTags)},
    {"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", 8, kGroupVariant,
     kVariantTags, Rows(kVariantTags)},
};
const TagMap kCustomMaps[] = {
    {"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties", 6, kGroupCustom,
     kCustomTags, Rows(kCustomTags)},
    {"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", 8, kGroupVariant,
     kVariantTags, Rows(kVariantTags)},
};

// ReadPart tries preStandardType first and falls back to standardType; kind is only handed through
// to the callback.
struct PartKind {
  uint16_t kind;
  const char* preStandardType;  // nullptr when none is known
  const char* standardType;
  const TagMap* maps;
  size_t mapCount;
};

// The order of the rows is the order in which the host receives the parts. The numbering of named
// properties runs on from one part to the next, so reordering the rows changes the ids.
const PartKind kParts[] = {
    {kMSOXPartCore,
     "http://schemas.microsoft.com/package/2005/06/relationships/metadata/core-properties",
     "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
     kCoreMaps, sizeof(kCoreMaps) / sizeof(kCoreMaps[0])},
    {kMSOXPartExtended, "http://schemas.microsoft.com/office/2006/relationships/docPropsApp",
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
     kExtendedMaps, sizeof(kExtendedMaps) / sizeof(kExtendedMaps[0])},
    {kMSOXPartCustom, nullptr,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
     kCustomMaps, sizeof(kCustomMaps) / sizeof(kCustomMaps[0])},
};

// What each known tag sends: the host id and value type, or for a named
// property (host id 500 plus the counter) its name. The custom property's
// name comes from its attribute and its type from its child.
struct PropertyRow {
  // Tags must be unique and ascending, since FindProperty searches by halving.
  uint32_t tag;
  uint32_t hostId;  // 0 for named properties
  uint16_t type;    // 0: from the variant-type child
  const char* name;
};

// The last row, 0x30002, leaves id, type and name open: all three are settled by ReadProperty from
// the document.
constexpr PropertyRow kProperties[] = {
    {0x10002, 4, kMSOXString, nullptr},    {0x10003, 23, kMSOXDate, nullptr},
    {0x10004, 62, kMSOXDate, nullptr},     {0x10005, 1, kMSOXString, nullptr},
    {0x10006, 2, kMSOXString, nullptr},    {0x10007, 3, kMSOXString, nullptr},
    {0x10008, 48, kMSOXInteger, nullptr},  {0x10009, 5, kMSOXString, nullptr},
    {0x1000A, 6, kMSOXString, nullptr},    {0x1000B, 16, kMSOXString, nullptr},
    {0x1000C, 58, kMSOXString, nullptr},   {0x1000D, 54, kMSOXString, nullptr},
    {0x1000E, 53, kMSOXString, nullptr},   {0x1000F, 32, kMSOXString, nullptr},
    {0x10010, 33, kMSOXDate, nullptr},     {0x10011, 0, kMSOXString, "identifier"},
    {0x20001, 162, kMSOXString, nullptr},  {0x20002, 52, kMSOXString, nullptr},
    {0x20003, 20, kMSOXInteger, nullptr},  {0x20004, 71, kMSOXInteger, nullptr},
    {0x20005, 61, kMSOXString, nullptr},   {0x20006, 51, kMSOXInteger, nullptr},
    {0x20007, 73, kMSOXBoolean, nullptr},  {0x20008, 65, kMSOXInteger, nullptr},
    {0x20009, 0, kMSOXBoolean, "links up to date"},
    {0x2000A, 21, kMSOXInteger, nullptr},  {0x2000B, 66, kMSOXInteger, nullptr},
    {0x2000D, 72, kMSOXBoolean, nullptr},  {0x2000E, 0, kMSOXBoolean, "shared doc"},
    {0x2000F, 234, kMSOXString, nullptr},  {0x20010, 28, kMSOXInteger, nullptr},
    {0x20011, 22, kMSOXInteger, nullptr},  {0x20015, 0, kMSOXInteger, "hidden slides"},
    {0x20016, 0, kMSOXString, "relative hyperlink base"},
    {0x20017, 0, kMSOXInteger, "multimedia clips"},
    {0x20018, 0, kMSOXString, "manager"},  {0x20019, 0, kMSOXInteger, "slide notes"},
    {0x2001A, 0, kMSOXString, "presentation format"},
    {0x2001B, 0, kMSOXInteger, "slides"},  {0x30002, 0, 0, nullptr},
};

constexpr uint32_t kNamedHostId = 500;
constexpr uint32_t kInitialUnits = 256;
constexpr uint32_t kGrowUnits = 256;
constexpr uint32_t kMaxUnits = 64u << 20;  // no property text grows past this
constexpr uint32_t kPieceUnits = 65280;    // longest HostPutChars of a value
constexpr uint32_t kTrue = 0x1012D, kFalse = 0x1012E;

// Compares neighbours with >=, so a repeated tag is refused as well as one out of order, and the
// build stops at the assertion below.
constexpr bool PropertiesAscend() {
  for (size_t i = 1; i < sizeof kProperties / sizeof kProperties[0]; ++i)
    if (kProperties[i - 1].tag >= kProperties[i].tag) return false;
  return true;
}
static_assert(PropertiesAscend(), "the property rows are searched by tag");

// The rows are in ascending tag order: most tags of a part are not
// properties, and a search answers them in a few steps.
const PropertyRow* FindProperty(uint32_t tag) {
  const PropertyRow* end = kProperties + sizeof kProperties / sizeof kProperties[0];
  const PropertyRow* r =
      std::lower_bound(kProperties, end, tag, [](const PropertyRow& row, uint32_t t) { return row.tag < t; });
  // lower_bound answers the first row not below the tag, which need not be the tag itself: 0x2000C
  // has no row and lands on 0x2000D. The equality test turns that into nullptr.
  return r != end && r->tag == tag ? r : nullptr;
}

// Answers 0 for a tag that names no simple type; the caller then keeps the type it already has.
uint16_t VariantType(uint32_t tag) {
  switch (tag) {
    case 0x40001: return kMSOXString;
    case 0x40005: return kMSOXInteger;
    case 0x40004: return kMSOXReal;
    case 0x40002: return kMSOXBoolean;
    case 0x40003: return kMSOXDate;
    default: return 0;  // vector, variant
  }
}

// Empty text counts as blank.
bool IsBlank(const char16_t* p, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (p[i] != u' ' && p[i] != u'\t' && p[i] != u'\r' && p[i] != u'\n') return false;
  return true;
}

// The lengths are compared first, so "true" matches only a text of exactly four units and the loop
// never reads past n.
bool Equals(const char16_t* p, uint32_t n, const char* lit) {
  size_t len = std::strlen(lit);
  if (n != len) return false;
  for (size_t i = 0; i < len; ++i)
    if (p[i] != static_cast<unsigned char>(lit[i])) return false;
  return true;
}

// The working record of one call.
class Props {
 public:
  Props(const HostFunctionTable& host, MSOXPropertyCallback cb, void* cbContext)
      : host_(host), callback_(cb), callbackContext_(cbContext) {}
  ~Props() { FUTFreeImp(&block_.handle, &block_.pointer); }

  // Must succeed before ReadPart, because the property reader writes through Buffer() without a
  // check. When the allocation fails the host has not been called at all.
  uint32_t Start() {
    uint32_t s = FUTAllocImp(&block_.handle, &block_.pointer, kInitialUnits * sizeof(char16_t));
    if (FutStatusWord(s) != 0) return s;
    capacity_ = kInitialUnits;
    host_.BeginProperties();
    host_.SetCharset(kCharset);
    return 0;
  }

  uint32_t ReadPart(const PartKind& part, PKGFile* package);

 private:
  char16_t* Buffer() { return static_cast<char16_t*>(block_.pointer); }
  uint32_t Grow(uint32_t units);
  uint32_t ReadPropertyTags(UTXMLREADER* r, uint16_t kind);
  uint32_t ReadProperty(UTXMLREADER* r, const O12TagRecord& tag, uint16_t kind);
  uint32_t ReadValue(UTXMLREADER* r, uint32_t* length);
  uint32_t SendValue(uint32_t length);
  void DefineFormat(int32_t id, const uint16_t* tokens, size_t n, bool blankAt5);
  void DefineRealFormats();

  PropsHost host_;
  MSOXPropertyCallback callback_;
  void* callbackContext_;
  // One buffer holds the name, a NUL, the value and a NUL. For "slides" the name fills units 0 to
  // 5, the NUL is unit 6 and the value starts at 7; without a name the value starts at 1.
  FUTBlock block_{};
  uint32_t capacity_ = 0;     // units in the text buffer
  uint32_t valueStart_ = 0;   // the name's length plus 1
  uint32_t counter_ = 0;      // start tags handed to the property reader
  uint16_t kind_ = 0;
  uint16_t type_ = 0;
  MSOXProperty prop_{};
  // Each number format is defined once per call, just before its first use; the flags last across
  // all the parts.
  bool haveInteger_ = false, haveReal_ = false, haveDate_ = false;
};

// Grows the text buffer by at least units, and by its whole capacity when
// that is more (within kMaxUnits), so that a long value read piece by piece
// costs linear time.
uint32_t Props::Grow(uint32_t units) {
  // Written as a subtraction so that it cannot wrap: capacity_ never exceeds kMaxUnits.
  if (units > kMaxUnits - capacity_) return kFutNoMemory;
  uint32_t step = units;
  // With requests of 256 the capacity goes 256, 512, 1024, 2048. Near the limit, where doubling
  // would pass kMaxUnits, only the requested units are added.
  if (capacity_ > step && capacity_ <= kMaxUnits - capacity_) step = capacity_;
  // The block may move, so a pointer taken from Buffer() earlier must be taken again after this
  // call. ReadValue relies on the text already read being kept.
  uint32_t s = FUTAllocImp(&block_.handle, &block_.pointer, (capacity_ + step) * sizeof(char16_t));
  if (FutStatusWord(s) != 0) return s;
  capacity_ += step;
  return 0;
}

// Sends the tokens in order inside one format object. The ids are negative and go out as unsigned,
// so -16 is passed as 0xFFFFFFF0. With blankAt5 a blank goes between the fifth and the sixth
// token.
void Props::DefineFormat(int32_t id, const uint16_t* tokens, size_t n, bool blankAt5) {
  host_.BeginObject(kNumberFormatObject, static_cast<uint32_t>(id), nullptr);
  for (size_t i = 0; i < n; ++i) {
    if (blankAt5 && i == 5) {
      static const char16_t kBlank = u' ';
      host_.PutChars(&kBlank, 1, kCharset);
    }
    host_.PutSpecialChar(tokens[i]);
  }
  host_.EndObject(kNumberFormatObject, static_cast<uint32_t>(id));
}

// Format -14 is the one SendValue selects; it refers to -13 and -12, each followed by the limit,
// and those two are defined right after it.
void Props::DefineRealFormats() {
  static const double kLimit = 99999999999999.0;
  host_.BeginObject(kNumberFormatObject, static_cast<uint32_t>(-14), nullptr);
  host_.SetExtAttribute(128, 2, 1, static_cast<uint32_t>(-13));
  host_.PutValue(4, &kLimit);
  host_.SetExtAttribute(128, 4, 1, static_cast<uint32_t>(-12));
  host_.PutValue(4, &kLimit);
  host_.EndObject(kNumberFormatObject, static_cast<uint32_t>(-14));
  // Both arrays are filled exactly: 1 + 1 + 13 + 1 + 2 makes 18 and 13 + 1 + 13 makes 27. A
  // further token needs a larger array.
  uint16_t t13[18], t12[27];
  size_t n = 0;
  t13[n++] = 257;
  t13[n++] = 259;
  for (int i = 0; i < 13; ++i) t13[n++] = 257;
  t13[n++] = 267;
  t13[n++] = 257;
  t13[n++] = 257;
  DefineFormat(-13, t13, n, false);
  n = 0;
  for (int i = 0; i < 13; ++i) t12[n++] = 257;
  t12[n++] = 259;
  for (int i = 0; i < 13; ++i) t12[n++] = 257;
  DefineFormat(-12, t12, n, false);
}

// Reads the text content after the name into the buffer; strings grow the
// buffer until their whole text is in.
uint32_t Props::ReadValue(UTXMLREADER* r, uint32_t* length) {
  uint32_t total = 0;
  for (;;) {
    // One unit is kept back for the NUL. With capacity 256 and no name, room is 256 - 1 - 0 - 1 =
    // 254; ReadProperty has made sure that it is at least 1 at the start.
    uint32_t room = capacity_ - valueStart_ - total - 1;
    uint32_t got = 0;
    uint32_t s = UTXMLReadContent(r, 0, Buffer() + valueStart_ + total, room, &got);
    // The text status is accepted here beside 0; any other status makes the whole value
    // unreadable.
    if (FutStatusWord(s) != 0 && FutStatusWord(s) != kFutXmlText) return kFutPkgUnreadable;
    // Keeps total, and with it the NUL written below, inside the buffer whatever count the reader
    // reports.
    if (got > room) got = room;
    total += got;
    bool filled = got == room;
    // Numbers, booleans and dates are read once and never grow the buffer. The string type and the
    // undecided type 0 go on.
    bool isString = type_ != kMSOXInteger && type_ != kMSOXReal && type_ != kMSOXBoolean &&
                    type_ != kMSOXDate;
    // A read that did not fill the room was the last one. After 254 units have filled a buffer of
    // 256, it grows to 512 and the next read has room for 256.
    if (!filled || !isString || got == 0) break;
    uint32_t g = Grow(kGrowUnits);
    if (FutStatusWord(g) != 0) {
      // The text stays terminated and its length is reported even when the buffer could not grow.
      Buffer()[valueStart_ + total] = 0;
      *length = total;
      return g;
    }
  }
  Buffer()[valueStart_ + total] = 0;
  *length = total;
  return 0;
}

// Sends the value now in the buffer; answers whether one was sent.
uint32_t Props::SendValue(uint32_t length) {
  // Points into the shared buffer, which nothing below grows, so it stays good until this value
  // has been sent.
  const char16_t* text = Buffer() + valueStart_;
  switch (type_) {
    case kMSOXInteger: {
      int32_t v = O12wstrtol(text, length);
      // The format has to be defined before SetValueFormat refers to it, hence the check ahead of
      // the first integer.
      if (!haveInteger_) {
        uint16_t t[13];
        for (uint16_t& x : t) x = 257;
        DefineFormat(-15, t, 13, false);
        haveInteger_ = true;
      }
      host_.SetValueFormat(-15);
      host_.PutValue(1, &v);
      prop_.value.integer = v;
      return 1;
    }
    case kMSOXReal: {
      if (!haveReal_) {
        DefineRealFormats();
        haveReal_ = true;
      }
      host_.SetValueFormat(-14);
      double d = 0;
      // A number that cannot be read sends no value, and with the answer 0 the callback is not
      // called either.
      if (FutStatusWord(UTXMLGetDouble(text, &d)) != 0) return 0;
      host_.PutValue(4, &d);
      prop_.value.real = d;
      return 1;
    }
    case kMSOXBoolean: {
      // "true" and "1" are true, as XML booleans are; anything else is false.
      bool v = Equals(text, length, "true") || Equals(text, length, "1");
      host_.PutBooleanValue(v ? kTrue : kFalse);
      prop_.value.boolean = v ? 1 : 0;
      return 1;
    }
    case kMSOXDate: {
      UTXMLDATETIME dt{};
      // A date that cannot be read sends no value rather than a wrong one.
      if (FutStatusWord(UTXMLGetDateTime(text, &dt)) != 0) return 0;
      int64_t y = dt.year, m = dt.month;
      // The month indexes kBefore, so it must be 1 to 12 before the table is used.
      if (y < 1 || m < 1 || m > 12) return 0;
      static const int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
      bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      // Counts days: 365 for each full year before y, a fixed base, the days before the month, the
      // leap day once February is past, and the leap days of earlier years. For 2000-01-01 that is
      // 729635 + 1721424 + 0 + 499 - 19 + 4 + 1 = 2451544.
      int64_t day = (y - 1) * 365 + 1721424 + kBefore[m - 1] + (leap && m > 2 ? 1 : 0) +
                    (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 + dt.day;
      // The time of day becomes the fraction, so 06:00:00 on that day gives 2451544.25.
      double v = static_cast<double>(day) +
                 static_cast<double>(int64_t(dt.minute) * 60 + int64_t(dt.hour) * 3600 +
                                     dt.second) / 86400.0;
      if (!haveDate_) {
        static const uint16_t kTokens[11] = {292, 304, 290, 304, 295, 306, 297, 305, 299, 305, 301};
        DefineFormat(-16, kTokens, 11, true);
        haveDate_ = true;
      }
      host_.SetExtAttribute(84, 1, 0, 0);
      host_.SetValueFormat(-16);
      host_.PutValue(4, &v);
      prop_.value.real = v;
      return 1;
    }
    // Strings and values of no known type. Long text goes out in several calls of at most the
    // piece size, and the loop moves on by the count each piece really had.
    default: {
      for (uint32_t done = 0; done < length;) {
        const uint32_t n = Oa12PieceUnits(text + done, length - done, kPieceUnits);
        host_.PutChars(text + done, n, kCharset);
        done += n;
      }
      // Points into the buffer, which the next value overwrites; the callback must copy what it
      // wants to keep.
      prop_.value.string = text;
      return 1;
    }
  }
}

// Handles one start tag: settles id, name and type, opens the host object, then reads on until the
// matching end tag and sends each value it meets. A tag without a row returns at once with nothing
// consumed beyond it.
uint32_t Props::ReadProperty(UTXMLREADER* r, const O12TagRecord& tag, uint16_t kind) {
  type_ = 0;
  const PropertyRow* row = FindProperty(tag.id);
  if (!row || tag.id == 0) return 0;
  type_ = row->type;
  bool named = row->hostId == 0;
  // The host gets a separate id for each named property, while the callback sees plain 500 in
  // prop_.id and tells them apart by name.
  uint32_t hostId = named ? kNamedHostId + counter_ : row->hostId;
  prop_ = MSOXProperty{};
  prop_.id = named ? kNamedHostId : row->hostId;

  // The name: the row's literal, or the custom property's name attribute.
  uint32_t nameLen = 0;
  if (named) {
    if (row->name) {
      nameLen = static_cast<uint32_t>(std::strlen(row->name));
      for (uint32_t i = 0; i < nameLen; ++i) Buffer()[i] = static_cast<unsigned char>(row->name[i]);
    } else {
      const char16_t* v = nullptr;
      uint32_t len = 0;
      if (FutStatusWord(UTXMLGetAttribute(r, kGroupCustom, "name", &v, &len)) == 0 && v && len) {
        // Growing comes before any object is opened, so a failure here leaves the host with no
        // unfinished property.
        while (capacity_ <= len) {
          uint32_t s = Grow(kGrowUnits);
          if (FutStatusWord(s) != 0) return s;
        }
        // The last of the len units is not copied; the NUL is written after the name below.
        nameLen = len - 1;
        std::memcpy(Buffer(), v, nameLen * sizeof(char16_t));
      }
    }
  }
  Buffer()[nameLen] = 0;
  valueStart_ = nameLen + 1;
  // The value needs room for at least one unit and its NUL. A name of 254 units gives valueStart_
  // 255, and 256 >= 256 makes a buffer of 256 grow.
  if (valueStart_ + 1 >= capacity_) {
    uint32_t s = Grow(kGrowUnits);
    if (FutStatusWord(s) != 0) return s;
  }

  host_.BeginObject(kPropertyObject, hostId, &hostId);
  if (named) {
    host_.BeginObject(kPropertyNameObject, hostId, nullptr);
    host_.CommitText(Buffer(), nameLen, false);
    host_.EndObject(kPropertyNameObject, kAnyId);
  }

  uint32_t last = 0;
  uint32_t depth = 1;
  // Together these tell indentation from content. In a property with a line break before its typed
  // child, the blank text is pending until the child's start tag drops it; in an element holding
  // just a space, the end tag follows and the space is sent.
  bool lastWasStart = true;   // the property's own start tag
  bool pending = false;       // blank text right after a start tag, not yet known to be a value
  uint32_t pendingLength = 0;
  // Type 0 is reported to the callback as a string, matching the default branch of SendValue.
  auto deliver = [&](uint32_t length) {
    prop_.type = type_ ? type_ : static_cast<uint16_t>(kMSOXString);
    if (SendValue(length) && callback_) {
      prop_.text = Buffer();
      callback_(kind, &prop_, callbackContext_);
    }
  };
  while (depth > 0) {
    O12TagRecord t{};
    uint32_t s = FutStatusWord(UTXMLReadNextTag(r, &t, nullptr));
    if (s == kFutXmlText) {
      uint32_t length = 0;
      uint32_t rs = ReadValue(r, &length);
      // Leaves the loop rather than the method, so that the host object is still closed below.
      if (FutStatusWord(rs) != 0) {  // unreadable text, or the buffer could not grow
        last = rs;
        break;
      }
      // Blank text between elements (indentation) is no value; blank text
      // that is an element's whole content is decided by the next tag.
      if (IsBlank(Buffer() + valueStart_, length)) {
        pending = lastWasStart;
        pendingLength = length;
        continue;
      }
      pending = false;
      deliver(length);
      last = 0;
      continue;
    }
    // Any other status, such as the end of the document, ends the property with the result 0; the
    // caller's next read then decides how the part ends.
    if (s != 0 && s != kFutXmlTag) break;
    bool end = (t.flags & kO12TagEnd) != 0;
    // Runs before the flag is cleared; the blank text is still in the buffer, as nothing has been
    // read into it since.
    if (end && pending) deliver(pendingLength);
    pending = false;
    if (!end) {
      // An element of the same name nested inside must close first, so depth rises here and falls
      // at each matching end.
      if (t.group == tag.group && t.id == tag.id) ++depth;
      if (t.group == kGroupVariant) {
        uint16_t v = VariantType(t.id);
        // For a child i4 holding 42 the type becomes integer here, and the text met next is sent
        // as the number 42.
        if (v) type_ = v;
      }
      lastWasStart = true;
    } else {
      if (t.group == tag.group && t.id == tag.id) --depth;
      lastWasStart = false;
    }
  }
  host_.EndObject(kPropertyObject, kAnyId);
  return last;
}

// Walks a whole part. Text and end tags at this level are skipped, and the first property that
// fails ends the part with its status.
uint32_t Props::ReadPropertyTags(UTXMLREADER* r, uint16_t kind) {
  uint32_t last = 0;
  for (;;) {
    O12TagRecord t{};
    uint32_t s = FutStatusWord(UTXMLReadNextTag(r, &t, nullptr));
    if (s == kFutXmlText) continue;
    if (s == kFutXmlEnd) return last;
    if (s != 0) return kFutPkgUnreadable;
    if (t.flags & kO12TagEnd) continue;
    last = ReadProperty(r, t, kind);
    // Counts tags without a row too. When only a custom part exists, its root takes 0 and the
    // properties become 501, 502 and so on; the typed children are consumed by ReadProperty and do
    // not count.
    ++counter_;
    if (FutStatusWord(last) != 0) return last;
  }
}

// Opens the part, registers its namespaces, reads it and closes it again. The reader works on the
// part's stream, so it is shut down before the part is closed.
uint32_t Props::ReadPart(const PartKind& part, PKGFile* package) {
  PKGFile* handle = nullptr;
  uint32_t s = kFutPkgAbsent;
  if (part.preStandardType) s = PKGOpenFileByType(&handle, nullptr, part.preStandardType, package);
  if (FutStatusWord(s) != 0) {
    handle = nullptr;
    s = PKGOpenFileByType(&handle, nullptr, part.standardType, package);
  }
  if (FutStatusWord(s) != 0) {
    // An absent part or relationship is no failure.
    uint16_t w = FutStatusWord(s);
    return (w == kFutPkgAbsent || w == kFutRelAbsent) ? 0 : s;
  }
  UTXMLREADER reader{};
  uint32_t result;
  if (FutStatusWord(UTXMLInit(&reader, PKGGetHIOFILE(handle))) != 0) {
    result = kFutPkgReaderSetup;
  } else {
    result = 0;
    // A map that fails does not stop the others, but the part is then not read and the setup error
    // is returned.
    for (size_t i = 0; i < part.mapCount; ++i) {
      const TagMap& m = part.maps[i];
      if (FutStatusWord(UTXMLAddTagMap(&reader, m.uri, m.nsId, m.group, m.rows, m.count)) != 0)
        result = kFutPkgReaderSetup;
    }
    if (result == 0) result = ReadPropertyTags(&reader, part.kind);
    UTXMLDeInit(&reader);
  }
  PKGCloseFile(handle);
  return result;
}

}  // namespace
}  // namespace fut::docprops

using fut::docprops::Props;

// Runs the parts through one Props, so buffer, formats and counter are shared. The host table is
// copied first because the two context values replace those in it; the caller's table is not
// changed.
FUT_EXPORT uint32_t MSOXPutDocPropsImp(PKGFile* package, MSOXPropertyCallback callback,
                                       void* callbackContext, const HostFunctionTable* host,
                                       void* context1, void* context2) {
  if (!package || !host) return kFutNullArgument;
  HostFunctionTable table = *host;
  table.context1 = context1;
  table.context2 = context2;
  Props props(table, callback, callbackContext);
  uint32_t s = props.Start();
  if (FutStatusWord(s) != 0) return s;
  uint32_t result = 0;
  for (const auto& part : fut::docprops::kParts) {
    uint32_t r = props.ReadPart(part, package);
    // A failing part does not stop those after it; when several fail, the status of the last one
    // is returned.
    if (FutStatusWord(r) != 0 && FutStatusWord(r) != kFutPkgAbsent) result = r;
  }
  return result;
}
