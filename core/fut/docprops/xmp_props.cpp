// The properties of an XMP packet: every namespace declaration becomes
// property 233 ("prefix=URI"), every attribute with a value and every element
// with text a named property whose name is the element path joined by
// commas. No XMP schema is interpreted; RDF only shapes the paths.
#include <cstring>

#include "docprops.h"
#include "docprops/props_host.h"
#include "fut_base.h"
#include "heap.h"
#include "zavut_xml.h"

namespace fut::docprops {
namespace {

// Reads the packet in one pass and keeps the names of the open elements as a path in a fixed
// buffer. Run drives it: a start tag first sends its attributes under the path of its parents,
// then saves the path length and adds its own name; text goes out under the whole path; an end tag
// restores the saved length. Nothing is sent before the packet root, and names join the path only
// inside a description. The path buffer must be allocated before Run, since every step writes to
// it.
constexpr uint32_t kRdfGroup = 1;
constexpr uint32_t kDescriptionTag = 1;
const UTXMLMAPENTRY kRdfTags[] = {{kDescriptionTag, "Description"}};
constexpr const char* kRdfUri = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

constexpr uint32_t kPathUnits = 256;      // the path, NUL included
constexpr uint32_t kPieceUnits = 256;     // text read per piece
constexpr uint32_t kReaderMode = 8192;    // namespace declarations delivered as attributes
constexpr uint32_t kDeclarationId = 233;
constexpr uint32_t kNamedId = 500;
constexpr uint32_t kAbnormalEnd = 0xFF99;

// Matches the whole name, not a beginning of it, and a null name matches nothing. A shorter name
// stops the loop at its own NUL.
bool IsName(const char16_t* s, const char* lit) {
  if (!s) return false;
  size_t i = 0;
  for (; lit[i]; ++i)
    if (s[i] != static_cast<unsigned char>(lit[i])) return false;
  return s[i] == 0;
}

size_t Len(const char16_t* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

// Empty text counts as blank, so it never opens a property.
bool IsBlank(const char16_t* p, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (p[i] != u'\n' && p[i] != u'\r' && p[i] != u' ') return false;
  return true;
}

class Xmp {
 public:
  explicit Xmp(const HostFunctionTable& host) : host_(host) {}
  ~Xmp() {
    FUTFreeImp(&path_.handle, &path_.pointer);
    if (lengths_) HeapFree(GetProcessHeap(), 0, lengths_);
  }

  uint32_t AllocPath() {
    uint32_t s = FUTAllocImp(&path_.handle, &path_.pointer, kPathUnits * sizeof(char16_t));
    if (FutStatusWord(s) != 0) return s;
    std::memset(path_.pointer, 0, kPathUnits * sizeof(char16_t));
    return 0;
  }

  uint32_t Run(HIOFILE packet);

 private:
  char16_t* Path() { return static_cast<char16_t*>(path_.pointer); }
  // Each open element remembers the path length before it, so that its end
  // removes exactly what its start added (nothing for a description or for
  // a name that did not fit).
  bool PushLength() {
    // The array grows 32, 64, 128 and so on. When that fails the old array stays in lengths_ and
    // the destructor frees it.
    if (depthOpen_ == lengthCap_) {
      uint32_t cap = lengthCap_ ? lengthCap_ * 2 : 32;
      void* p = lengths_ ? HeapReAlloc(GetProcessHeap(), 0, lengths_, cap * sizeof(uint16_t))
                         : HeapAlloc(GetProcessHeap(), 0, cap * sizeof(uint16_t));
      if (!p) return false;
      lengths_ = static_cast<uint16_t*>(p);
      lengthCap_ = cap;
    }
    lengths_[depthOpen_++] = static_cast<uint16_t>(pathLen_);
    return true;
  }
  void PopLength() {
    // An end tag with no saved start empties the path instead of reading below the array.
    if (depthOpen_ == 0) {
      pathLen_ = 0;
    } else {
      pathLen_ = lengths_[--depthOpen_];
    }
    Path()[pathLen_] = 0;
  }
  void Append(const char16_t* prefix, const char16_t* local);
  void CommitName(const char16_t* prefix, const char16_t* local);
  void SendAttributes(UTXMLREADER* r);
  void SendTextUnits(const char16_t* p, uint32_t n);
  void SendText(UTXMLREADER* r);

  PropsHost host_;
  FUTBlock path_{};
  uint32_t pathLen_ = 0;
  uint32_t descriptions_ = 0;  // open rdf:Description elements
  uint16_t* lengths_ = nullptr;
  uint32_t depthOpen_ = 0;
  uint32_t lengthCap_ = 0;
};

void Xmp::Append(const char16_t* prefix, const char16_t* local) {
  size_t p = Len(prefix), l = Len(local);
  // A comma only after an earlier name and a colon only after a prefix: "dc:title" followed by rdf
  // and li adds 1 + 4 + 2 = 7 and gives the 15 units of "dc:title,rdf:li".
  size_t add = (pathLen_ ? 1 : 0) + (p ? p + 1 : 0) + l;
  // A name that does not fit is left out whole, and text inside that element goes out under the
  // parents' path. At most 255 units are used, which leaves the NUL its place.
  if (pathLen_ + add >= kPathUnits) return;  // the path never grows past its buffer
  char16_t* d = Path() + pathLen_;
  if (pathLen_) *d++ = u',';
  if (p) {
    std::memcpy(d, prefix, p * sizeof(char16_t));
    d += p;
    *d++ = u':';
  }
  std::memcpy(d, local, l * sizeof(char16_t));
  d += l;
  *d = 0;
  pathLen_ += static_cast<uint32_t>(add);
}

// "prefix:local" (or the local name alone) as one committed piece.
void Xmp::CommitName(const char16_t* prefix, const char16_t* local) {
  size_t p = Len(prefix), l = Len(local);
  // A name this long, or one whose buffer cannot be allocated, is not sent; the property itself
  // still goes out with its value.
  if (p + l + 1 > 0xFFFF) return;
  char16_t stackBuf[512];
  char16_t* buf = stackBuf;
  if (p + l + 1 > 512) {
    buf = static_cast<char16_t*>(HeapAlloc(GetProcessHeap(), 0, (p + l + 1) * sizeof(char16_t)));
    if (!buf) return;
  }
  size_t n = 0;
  if (p) {
    std::memcpy(buf, prefix, p * sizeof(char16_t));
    n = p;
    buf[n++] = u':';
  }
  std::memcpy(buf + n, local, l * sizeof(char16_t));
  n += l;
  host_.CommitText(buf, static_cast<uint32_t>(n), true);
  // Only a name longer than the stack buffer came from the heap.
  if (buf != stackBuf) HeapFree(GetProcessHeap(), 0, buf);
}

// Sends what the current start tag carries, until the reader has no further attribute. Run calls
// it before the element's own name is added, so a lang attribute with prefix xml on an rdf:li
// inside dc:title and rdf:Alt is named "dc:title,rdf:Alt,xml:lang".
void Xmp::SendAttributes(UTXMLREADER* r) {
  for (;;) {
    uint32_t group = 0, word = 0, length = 0;
    const char16_t* name = nullptr;
    const char16_t* value = nullptr;
    if (FutStatusWord(UTXMLGetNextAttribute(r, &group, &name, &value, &word, &length)) != 0) return;
    const char16_t* prefix = UTXMLGetAttributePrefix(r);
    uint32_t valueLen = static_cast<uint32_t>(Len(value));
    if (IsName(prefix, "xmlns") || ((!prefix || !prefix[0]) && IsName(name, "xmlns"))) {
      // A namespace declaration: "prefix=URI" (the default namespace has an
      // empty prefix).
      bool isDefault = !IsName(prefix, "xmlns");
      size_t p = isDefault ? 0 : Len(name);
      // Prefix, equals sign and URI without a NUL: the prefix dc with a URI of 10 units takes 2 +
      // 1 + 10 = 13.
      size_t n = p + 1 + valueLen;
      // An oversized declaration, or one without memory for its copy, is passed over and the
      // remaining attributes still follow.
      if (n > 0xFFFFF) continue;
      auto* buf = static_cast<char16_t*>(HeapAlloc(GetProcessHeap(), 0, n * sizeof(char16_t)));
      if (!buf) continue;
      if (p) std::memcpy(buf, name, p * sizeof(char16_t));
      buf[p] = u'=';
      if (valueLen) std::memcpy(buf + p + 1, value, valueLen * sizeof(char16_t));
      uint32_t id = kDeclarationId;
      host_.BeginObject(kPropertyObject, kDeclarationId, &id);
      host_.SetCharset(kCharset);
      host_.CommitText(buf, static_cast<uint32_t>(n), true);
      host_.EndObject(kPropertyObject, kDeclarationId);
      HeapFree(GetProcessHeap(), 0, buf);
      continue;
    }
    // Ends the whole list: attributes after this one are not sent either.
    if (IsName(prefix, "xapGImg") && IsName(name, "image")) return;
    if (valueLen == 0) continue;
    uint32_t id = kNamedId;
    host_.BeginObject(kPropertyObject, kNamedId, &id);
    host_.SetCharset(kCharset);
    host_.BeginObject(kPropertyNameObject, kNamedId, nullptr);
    if (pathLen_) {
      // The comma takes the place of the NUL for one call and is taken back at once. It always
      // fits, as pathLen_ is at most 255.
      Path()[pathLen_] = u',';
      host_.CommitText(Path(), pathLen_ + 1, true);
      Path()[pathLen_] = 0;
    }
    CommitName(prefix, name);
    host_.EndObject(kPropertyNameObject, kNamedId);
    host_.CommitText(value, valueLen, true);
    host_.EndObject(kPropertyObject, kNamedId);
  }
}

// Runs of text go out as characters; tabs, no-break spaces and symbol units
// as their specials; line feeds are dropped.
void Xmp::SendTextUnits(const char16_t* p, uint32_t n) {
  uint32_t start = 0;
  auto flush = [&](uint32_t end) {
    if (end > start) host_.PutChars(p + start, end - start, kCharset);
  };
  for (uint32_t i = 0; i < n; ++i) {
    char16_t c = p[i];
    if (c == u'\t' || c == 0x00A0 || c == u'\n' || (c >= 0xF000 && c <= 0xF0FF)) {
      flush(i);
      if (c == u'\t') {
        host_.PutSpecialChar(1);
      } else if (c == 0x00A0) {
        host_.PutSpecialChar(6);
      } else if (c != u'\n') {
        // The charset is switched for the one symbol unit and set back, so that the run after it
        // is ordinary text again.
        host_.SetCharset(kSymbolCharset);
        host_.PutChars(p + i, 1, kSymbolCharset);
        host_.SetCharset(kCharset);
      }
      start = i + 1;
    }
  }
  flush(n);
}

void Xmp::SendText(UTXMLREADER* r) {
  // Text with no named element around it would have no property name, so none is opened.
  if (pathLen_ == 0) return;
  host_.BeginObject(kPropertyObject, kNamedId, nullptr);
  host_.SetCharset(kCharset);
  host_.BeginObject(kPropertyNameObject, kNamedId, nullptr);
  host_.CommitText(Path(), pathLen_, true);
  host_.EndObject(kPropertyNameObject, kNamedId);
  char16_t piece[kPieceUnits];
  // The pieces share one property object, so text of any length arrives as a single value.
  for (;;) {
    uint32_t got = 0;
    uint32_t s = FutStatusWord(UTXMLReadContent(r, 1, piece, kPieceUnits, &got));
    if ((s != 0 && s != kFutXmlText) || got == 0) break;
    if (got > kPieceUnits) got = kPieceUnits;
    SendTextUnits(piece, got);
  }
  host_.EndObject(kPropertyObject, kAnyId);
}

uint32_t Xmp::Run(HIOFILE packet) {
  host_.BeginProperties();
  host_.SetCharset(kCharset);
  UTXMLREADER reader{};
  if (FutStatusWord(UTXMLInit(&reader, packet)) != 0) return kFutPkgReaderSetup;
  UTXMLAddTagMap(&reader, kRdfUri, 1, kRdfGroup, kRdfTags, 1);
  UTXMLSetMode(&reader, kReaderMode);

  bool inside = false;
  bool inImage = false;
  uint32_t result = 0;
  for (;;) {
    O12TagRecord t{};
    const char16_t* local = nullptr;
    uint32_t s = FutStatusWord(UTXMLReadNextTag(&reader, &t, &local));
    // Tested before anything else, so this status is returned whether or not the root has been
    // found.
    if (s == kAbnormalEnd) {
      result = s;
      break;
    }
    bool isTag = s == 0 || s == kFutXmlTag;
    bool end = isTag && (t.flags & kO12TagEnd);
    bool isRoot = isTag && (IsName(local, "xmpmeta") || IsName(local, "xapmeta"));
    if (!inside) {
      if (isTag && !end && isRoot) {
        // Falls through on purpose: the root's own attributes, with its namespace declarations,
        // are sent and its path length is saved like that of any element.
        inside = true;
      } else if (s == kFutXmlText || isTag) {
        continue;  // text and tags before the packet root are passed over
      } else {
        // Without a root the reader's status is returned as it is, the end of the document
        // included; once inside, that same end counts as 0.
        result = s;
        break;
      }
    }
    if (s == kFutXmlText) {
      // Text directly after the start of an image element is skipped; the next tag of either kind
      // clears the flag.
      if (inImage) continue;
      // Look at the text without consuming it: blank text is passed over.
      UTXMLBOOKMARK mark{};
      // The position is saved and restored around the look, so SendText reads the same text from
      // its beginning. Only the first 256 units decide.
      UTXMLGetStateInfo(&reader, &mark);
      char16_t peek[kPieceUnits];
      uint32_t got = 0;
      UTXMLReadContent(&reader, 1, peek, kPieceUnits, &got);
      UTXMLRestoreStateInfo(&reader, &mark);
      if (got > kPieceUnits) got = kPieceUnits;
      if (IsBlank(peek, got)) continue;
      SendText(&reader);
      continue;
    }
    if (!isTag) {
      result = s == kFutXmlEnd ? 0 : s;
      break;
    }
    inImage = false;
    if (end) {
      // The root's end finishes the run; whatever follows in the stream is not read.
      if (isRoot) {
        result = 0;
        break;
      }
      if (t.group == kRdfGroup && t.id == kDescriptionTag && descriptions_ > 0) --descriptions_;
      PopLength();
      continue;
    }
    bool description = t.group == kRdfGroup && t.id == kDescriptionTag;
    SendAttributes(&reader);
    // Every start tag saves a length, even one that adds no name, because every end tag takes one
    // back.
    if (!PushLength()) {
      result = kFutNoMemory;
      break;
    }
    if (description) {
      ++descriptions_;
    } else {
      if (IsName(local, "image")) inImage = true;
      // Elements outside a description, such as the RDF wrapper, add nothing, and neither does a
      // description itself, so paths begin at the property: "dc:title,rdf:Alt,rdf:li".
      if (descriptions_ > 0 && !isRoot) Append(UTXMLGetElementPrefix(&reader), local);
    }
  }
  UTXMLDeInit(&reader);
  return result;
}

}  // namespace
}  // namespace fut::docprops

// Works on a copy of the host table carrying the two context values. When the path cannot be
// allocated the host is not called; later failures come after the host has been told that
// properties begin.
FUT_EXPORT uint32_t XMPSPutDocPropsImp(HIOFILE packet, const HostFunctionTable* host,
                                       void* context1, void* context2) {
  if (!packet || !host) return kFutNullArgument;
  HostFunctionTable table = *host;
  table.context1 = context1;
  table.context2 = context2;
  fut::docprops::Xmp xmp(table);
  uint32_t s = xmp.AllocPath();
  if (FutStatusWord(s) != 0) return s;
  return xmp.Run(packet);
}
