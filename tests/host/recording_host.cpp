// The recording host: one function per typed position that writes the call
// as a line, and a trampoline per untyped position that notes the call.
#include "recording_host.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

namespace zavhost {
namespace {

// The second context every call must carry back.
int g_context2Marker;

// Recorders alive on this thread; the last one receives calls of the
// untyped positions (which cannot see their contexts).
thread_local std::vector<RecordingHost*> t_live;

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";

// "0x" and v in upper-case hexadecimal, at least `digits` digits.
std::string HexDigits(uint32_t v, int digits) {
  // The longest result is "0x" plus the eight digits of a 32-bit value, which fills these ten
  // characters exactly, so digits must not exceed 8. No terminator is needed because the string is
  // built from a pointer range.
  char b[10];
  char* end = b + sizeof b;
  // The digits are written backwards from the end, lowest first. HexDigits(0x1F, 1) gives "0x1F"
  // and HexDigits(0x1F, 8) gives "0x0000001F".
  char* p = end;
  do {
    *--p = kUpperDigits[v & 0xF];
    v >>= 4;
  } while (v != 0 || end - p < digits);
  *--p = 'x';
  *--p = '0';
  return std::string(p, end);
}

// Zero still yields one digit, "0x0", because the digit loop runs before it tests.
std::string Hex(uint32_t v) { return HexDigits(v, 1); }

// Object codes and flag words: eight hexadecimal digits.
std::string Code(uint32_t v) { return HexDigits(v, 8); }

// Appends a byte as two lower-case hexadecimal digits.
void AppendByte(std::string& out, unsigned char byte) {
  out += kLowerDigits[byte >> 4];
  out += kLowerDigits[byte & 0xF];
}

// Arguments arrive as unsigned words, so the cast brings back the sign: 0xFFFFFFFF prints as -1.
// Udec is for counts and sizes, where the same word must print as 4294967295.
std::string Dec(uint32_t v) { return std::to_string(static_cast<int32_t>(v)); }
std::string Udec(uint32_t v) { return std::to_string(v); }

// A 32-bit word of a record: small values (either sign) in decimal, the rest
// in hexadecimal.
std::string Word(uint32_t v) {
  int32_t s = static_cast<int32_t>(v);
  // Both bounds are exclusive: 65535 prints in decimal, 65536 as 0x10000, -1 as -1, and the word
  // for -65536 as 0xFFFF0000.
  return (s > -65536 && s < 65536) ? std::to_string(s) : Hex(v);
}

// Dumps a record of known size as a braced list of words. The caller vouches for the size: all of
// the given bytes are read. On a little-endian machine the six bytes 01 00 00 00 AB CD give "{1 ab
// cd}".
std::string Words(const void* p, size_t bytes) {
  if (!p) return "null";
  const unsigned char* b = static_cast<const unsigned char*>(p);
  std::string out = "{";
  size_t i = 0;
  for (; i + 4 <= bytes; i += 4) {
    uint32_t w;
    // Copying the word out avoids any demand on the alignment of the record, which arrives as an
    // untyped pointer.
    std::memcpy(&w, b + i, 4);
    if (i) out += ' ';
    out += Word(w);
  }
  // A tail shorter than a word is shown byte by byte, so a size that is not a multiple of 4 loses
  // nothing.
  for (; i < bytes; ++i) {
    out += ' ';
    AppendByte(out, b[i]);
  }
  return out + "}";
}

// Dumps raw data as one run of hexadecimal digits, cut after 512 bytes with the number left out:
// 600 bytes give 1024 digits and "...(+88)". A null pointer reads "null" whatever the size, and
// present but empty data reads "-", so the two can be told apart in a trace.
std::string Bytes(const void* p, size_t bytes) {
  if (!p) return "null";
  constexpr size_t kShown = 512;
  const unsigned char* b = static_cast<const unsigned char*>(p);
  std::string out;
  // Two digits per shown byte, and room for the "...(+n)" ending so that it does not force another
  // allocation.
  out.reserve(2 * (bytes < kShown ? bytes : kShown) + 24);
  for (size_t i = 0; i < bytes && i < kShown; ++i) AppendByte(out, b[i]);
  if (bytes > kShown) out += "...(+" + std::to_string(bytes - kShown) + ")";
  return bytes == 0 ? "-" : out;
}

// NUL-terminated UTF-16 text, read up to a cap.
std::string Terminated(const char16_t* s) {
  if (!s) return "null";
  size_t n = 0;
  while (n < 4096 && s[n]) ++n;
  // Text without a NUL in its first 4096 units is cut there, and the line carries no mark of the
  // cut.
  return QuoteUtf16(s, n);
}

// The length comes from the caller, so NULs inside the text do not end it; QuoteUtf16 shows them
// as escapes. Unlike Terminated, there is no cap.
std::string Counted(const char16_t* s, uint32_t n) {
  if (!s) return "null";
  return QuoteUtf16(s, n);
}

// The recorder a call belongs to; flags a call whose contexts are not the
// ones the table was given.
RecordingHost* Host(void* c1, void* c2, bool* badContext) {
  // c1 is compared with the live recorders and not dereferenced, so a wrong context cannot lead to
  // a read through it. A match on c1 alone picks the recorder; a wrong c2 then just sets the flag.
  for (RecordingHost* h : t_live) {
    if (h == c1) {
      *badContext = (c2 != &g_context2Marker);
      return h;
    }
  }
  *badContext = true;
  // An unknown first context falls back to the newest recorder of this thread, so the bad call
  // still shows up in a trace. With no live recorder the answer is null, which is why the position
  // functions test host() before using it.
  return t_live.empty() ? nullptr : t_live.back();
}

// Builds one line: "#<position> <name> key=value ...".
class Line {
 public:
  Line(unsigned position, void* c1, void* c2) {
    // Host writes bad_ through the pointer, so this must stay in the constructor body. In an
    // initializer list host_ would be set first, being declared first, and the default of bad_
    // would then overwrite the flag.
    host_ = Host(c1, c2, &bad_);
    text_.reserve(128);
    text_ += '#';
    // Ten digits are enough for a 32-bit unsigned, so twelve characters leave room to spare.
    char digits[12];
    char* p = digits + sizeof digits;
    unsigned n = position;
    do {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    text_.append(p, digits + sizeof digits);
    text_ += ' ';
    text_ += PositionName(position);
  }
  // Appends " key=value"; the key "->" marks what the host answered or
  // wrote back: " -> value".
  Line& operator()(const char* key, const std::string& value) {
    text_ += ' ';
    text_ += key;
    // The key is compared character by character; the && chain stops at the first difference and
    // so does not read past the end of a shorter key.
    text_ += (key[0] == '-' && key[1] == '>' && key[2] == '\0') ? ' ' : '=';
    text_ += value;
    return *this;
  }
  RecordingHost* host() const { return host_; }
  void Done() {
    // The flag goes at the very end, after all the arguments.
    if (bad_) text_ += " !contexts";
    // The text is moved away here, so Done must be the last use of a Line. A Line without Done
    // records nothing.
    if (host_) host_->Record(std::move(text_));
  }

 private:
  RecordingHost* host_;
  bool bad_ = false;
  std::string text_;
};

// Both contexts are the last parameters of each typed position, and LINE picks them up by the
// names c1 and c2.
#define CTX void *c1, void *c2
#define LINE(pos) Line L(pos, c1, c2)

uint32_t SetTextStyle(uint32_t style, CTX) { LINE(1); L("style", Dec(style)).Done(); return 0; }
uint32_t PutChars(const char16_t* chars, uint32_t count, uint32_t charset, CTX) {
  LINE(3);
  L("count", Udec(count))("charset", Hex(charset))("text", Counted(chars, count)).Done();
  return 0;
}
uint32_t GetCharBuffer(char16_t** buffer, uint32_t count, CTX) {
  LINE(5);
  L("count", Udec(count));
  RecordingHost* h = L.host();
  // Without a recorder there is no script to consult, and the caller gets null just as when the
  // script withholds the buffer.
  char16_t* b = (h && h->script.giveCharBuffer) ? h->CharBuffer(count) : nullptr;
  if (buffer) *buffer = b;
  L("->", b ? "buffer" : "null").Done();
  return 0;
}
uint32_t CommitCharBuffer(uint32_t count, uint32_t charset, CTX) {
  LINE(6);
  L("count", Udec(count))("charset", Hex(charset));
  RecordingHost* h = L.host();
  if (h && h->charBufferGiven()) {
    const auto& b = h->charBuffer();
    // The text shown is limited to what was handed out. After a request for 10 units, a commit of
    // 12 prints the 10 units and then "!overrun=10": the value is the size of the buffer, not the
    // excess.
    size_t n = count <= b.size() ? count : b.size();
    L("text", QuoteUtf16(b.data(), n));
    if (count > b.size()) L("!overrun", Udec(static_cast<uint32_t>(b.size())));
  } else {
    // A commit with no buffer handed out since construction or Clear is noted in the line instead
    // of reading an empty buffer.
    L("!nobuffer", "1");
  }
  L.Done();
  return 0;
}
uint32_t PutSpecialChar(uint32_t code, CTX) { LINE(7); L("code", Dec(code)).Done(); return 0; }
uint32_t SetTextPathSize(uint32_t size, CTX) { LINE(8); L("size", Dec(size)).Done(); return 0; }
uint32_t PutTabStop(const void* rec, CTX) { LINE(9); L("rec", Words(rec, 16)).Done(); return 0; }
uint32_t PutBreak(uint32_t code, uint32_t zero, CTX) {
  LINE(10);
  // Each call uses up one scripted answer, so it is fetched once and serves both the line and the
  // return value.
  uint32_t answer = L.host() ? L.host()->NextBreakAnswer() : 0;
  L("code", Dec(code))("b", Dec(zero))("->", Udec(answer)).Done();
  return answer;
}
uint32_t SetDrawingKind(uint32_t kind, uint32_t six, const void* data, CTX) {
  LINE(23);
  // Just the presence of the data is noted. The address itself could differ from run to run and
  // would spoil a comparison with a stored trace.
  L("kind", Dec(kind))("b", Dec(six))("data", data ? "set" : "null").Done();
  return 0;
}
uint32_t ReportError(uint32_t code, CTX) { LINE(25); L("code", Dec(code)).Done(); return 0; }
uint32_t BeginColorList(CTX) {
  LINE(34);
  // Pair must come before Done: it stores the current line count as the index of this call's line,
  // and Done raises that count. Swapped, the pair checker would name the line after the call. The
  // same order holds in the other begin and end functions.
  if (L.host()) L.host()->Pair(PairEvent::kColorList, true);
  L.Done();
  return 0;
}
uint32_t PutListColor(uint32_t r, uint32_t g, uint32_t b, CTX) {
  LINE(35); L("r", Dec(r))("g", Dec(g))("b", Dec(b)).Done(); return 0;
}
uint32_t EndColorList(CTX) {
  LINE(36);
  if (L.host()) L.host()->Pair(PairEvent::kColorList, false);
  L.Done();
  return 0;
}
uint32_t BeginAlphaList(CTX) {
  LINE(40);
  if (L.host()) L.host()->Pair(PairEvent::kAlphaList, true);
  L.Done();
  return 0;
}
uint32_t PutListAlpha(uint32_t a1, uint32_t a2, uint32_t a3, CTX) {
  LINE(41); L("a", Dec(a1))("b", Dec(a2))("c", Dec(a3)).Done(); return 0;
}
uint32_t EndAlphaList(CTX) {
  LINE(42);
  if (L.host()) L.host()->Pair(PairEvent::kAlphaList, false);
  L.Done();
  return 0;
}
uint32_t SelectFont(uint32_t font, CTX) { LINE(43); L("font", Word(font)).Done(); return 0; }
uint32_t SetFontName(uint32_t which, const char16_t* name, CTX) {
  LINE(44); L("which", Dec(which))("name", Terminated(name)).Done(); return 0;
}
uint32_t BeginFontTable(CTX) {
  LINE(46);
  if (L.host()) L.host()->Pair(PairEvent::kFontTable, true);
  L.Done();
  return 0;
}
uint32_t DeclareFont(uint32_t font, uint32_t one, const char16_t* name, uint32_t length,
                     uint32_t charset, CTX) {
  LINE(48);
  // length does double duty: it is printed as an argument and it also bounds how much of name is
  // read.
  L("font", Word(font))("b", Dec(one))("length", Udec(length))("charset", Hex(charset))(
      "name", Counted(name, length)).Done();
  return 0;
}
uint32_t EndFontTable(CTX) {
  LINE(49);
  if (L.host()) L.host()->Pair(PairEvent::kFontTable, false);
  L.Done();
  return 0;
}
uint32_t PutDrawingHeader(const void* rec, CTX) { LINE(50); L("rec", Words(rec, 48)).Done(); return 0; }
uint32_t PutGraphicsRecord(uint32_t code, uint32_t size, const void* data, CTX) {
  // The record's own size argument decides how much of data is read, up to the limit in Bytes.
  LINE(51); L("code", Dec(code))("size", Udec(size))("data", Bytes(data, size)).Done(); return 0;
}
uint32_t PutGraphicsAttribute(uint32_t code, uint32_t size, const void* data, CTX) {
  LINE(52); L("code", Dec(code))("size", Udec(size))("data", Bytes(data, size)).Done(); return 0;
}
uint32_t EndTable(CTX) {
  LINE(54);
  if (L.host()) L.host()->Pair(PairEvent::kTable, false);
  L.Done();
  return 0;
}
uint32_t BeginTableRow(uint32_t a, uint32_t height, uint32_t b, uint32_t c, uint16_t d,
                       uint16_t cells, CTX) {
  LINE(55);
  L("a", Dec(a))("height", Dec(height))("b", Dec(b))("c", Dec(c))("d", Udec(d))(
      "cells", Udec(cells)).Done();
  return 0;
}
uint32_t PutGraphicObject(const void* rec, CTX) {
  LINE(58);
  // The record states its own size in its first word (196).
  uint32_t size = 0;
  // A null record leaves size at 0, and Words then answers "null" before it looks at the size.
  if (rec) std::memcpy(&size, rec, 4);
  // A record that states 196 is dumped whole, as 49 words. With another size just the first word
  // is read, since nothing more is known to be there.
  L("rec", Words(rec, size == 196 ? 196 : 4)).Done();
  return 0;
}
// Opens an object pair under its code and id. With code 0x00010020 the low half is 0x20, so 32
// bytes of data are dumped as eight words.
uint32_t BeginObject(uint32_t code, uint32_t id, const void* data, CTX) {
  LINE(62);
  // The low 16 bits of an object code give the size of its data record.
  L("code", Code(code))("id", Word(id))("data", data ? Words(data, code & 0xFFFFu) : "null");
  if (L.host()) L.host()->Pair(PairEvent::kObject, true, code, id);
  L.Done();
  return 0;
}
uint32_t EndObject(uint32_t code, uint32_t id, CTX) {
  LINE(63);
  L("code", Code(code))("id", Word(id));
  // The end passes code and id along, because objects must match on them and not just on the kind.
  // An id of 0xFFFFFFFF, which matches any open object with that code, appears in the trace as
  // id=-1.
  if (L.host()) L.host()->Pair(PairEvent::kObject, false, code, id);
  L.Done();
  return 0;
}
uint32_t RegisterString(const char16_t* text, uint32_t charset, uint32_t length, uint32_t* outId,
                        CTX) {
  LINE(64);
  L("charset", Hex(charset))("length", Udec(length))("text", Counted(text, length));
  RecordingHost* h = L.host();
  // String ids have their own counter, so the first string gets 1 even if brushes were defined
  // before it.
  if (outId && h && h->script.writeIds) *outId = h->NextId(kIdString);
  // The value is read back from the caller's variable. When the script writes no ids, the line
  // therefore shows what the caller had in it, which must be initialized.
  L("->", outId ? Word(*outId) : "null").Done();
  return 0;
}
uint32_t PutCellReference(const void* cell, uint32_t a, uint32_t b, uint32_t kind, CTX) {
  LINE(65);
  L("cell", Words(cell, 12))("style", Dec(a))("format", Dec(b))("kind", Dec(kind)).Done();
  return 0;
}
uint32_t SetValueFormat(uint32_t a, uint32_t b, int32_t format, CTX) {
  LINE(74); L("a", Dec(a))("b", Dec(b))("format", std::to_string(format)).Done(); return 0;
}
uint32_t PutValue(uint32_t kind, uint32_t zero, const void* value, CTX) {
  LINE(75);
  L("kind", Dec(kind))("b", Dec(zero));
  if (!value) {
    L("value", "null");
  } else if (kind == 4) {
    double d;
    std::memcpy(&d, value, 8);
    char t[40];
    // Seventeen significant digits identify a double exactly, so 0.1 prints as
    // 0.10000000000000001. The longest such text, like -1.7976931348623157e+308, has 24 characters
    // and fits.
    std::snprintf(t, sizeof t, "%.17g", d);
    L("value", t);
  } else {
    uint32_t w;
    std::memcpy(&w, value, 4);
    L("value", Dec(w));
  }
  L.Done();
  return 0;
}
uint32_t DefineListLevel(uint32_t ten, uint32_t level, const void* rec, CTX) {
  LINE(84); L("a", Dec(ten))("level", Dec(level))("rec", Words(rec, 36)).Done(); return 0;
}
uint32_t PutTextBodyLink(uint32_t zero, uint32_t id, uint32_t n, CTX) {
  LINE(87); L("a", Dec(zero))("id", Word(id))("n", Dec(n)).Done(); return 0;
}
uint32_t PlaceObject(uint32_t zero, uint32_t id, const void* rec, CTX) {
  LINE(89); L("a", Dec(zero))("id", Word(id))("rec", Words(rec, 188)).Done(); return 0;
}
uint32_t PlaceAnchoredObject(uint32_t flags, uint32_t id, const void* rec, CTX) {
  LINE(90);
  // The drawing record's first 84 bytes (its fixed head).
  L("flags", Code(flags))("id", Word(id))("rec", Words(rec, 84)).Done();
  return 0;
}
uint32_t PutTextBodyRecord(uint32_t kind, uint32_t n, const void* rec, CTX) {
  LINE(91); L("kind", Dec(kind))("n", Dec(n))("rec", Words(rec, 84)).Done(); return 0;
}
uint32_t SetTextBorder(uint32_t one, const void* rec, CTX) {
  LINE(102); L("a", Dec(one))("rec", Words(rec, 20)).Done(); return 0;
}
uint32_t SetTextColor(uint32_t zero, uint32_t colour, CTX) {
  LINE(103); L("a", Dec(zero))("colour", Hex(colour)).Done(); return 0;
}
uint32_t SetCharset(uint32_t charset, CTX) { LINE(105); L("charset", Hex(charset)).Done(); return 0; }
uint32_t DefineBrush(uint32_t one, uint32_t size, uint32_t one2, const void* rec, uint32_t* outId,
                     CTX) {
  LINE(106);
  // At most 4096 bytes of the record are dumped; the size key still shows the full size that was
  // passed.
  L("a", Dec(one))("size", Udec(size))("c", Dec(one2))("rec", Words(rec, size <= 4096 ? size : 4096));
  RecordingHost* h = L.host();
  if (outId && h && h->script.writeIds) *outId = h->NextId(kIdBrush);
  L("->", outId ? Word(*outId) : "null").Done();
  return 0;
}
uint32_t PutGradient(uint32_t code, const void* rec, uint32_t* outId, CTX) {
  LINE(107);
  L("code", Dec(code))("rec", Words(rec, 20));
  RecordingHost* h = L.host();
  if (outId && h && h->script.writeIds) *outId = h->NextId(kIdGradient);
  L("->", outId ? Word(*outId) : "null").Done();
  return 0;
}
uint32_t BeginReference(void* rec, CTX) {
  LINE(111);
  // The record is dumped before the id is written into it, so the line shows what the library
  // passed in and then, after the arrow, the answer.
  L("rec", Words(rec, 4));
  RecordingHost* h = L.host();
  if (rec && h && h->script.writeIds) {
    uint32_t id = h->NextId(kIdReference);
    // The id replaces the first four bytes of the caller's record; the rest is left alone.
    std::memcpy(rec, &id, 4);
    L("->", Word(id));
  }
  if (h) h->Pair(PairEvent::kReference, true);
  L.Done();
  return 0;
}
uint32_t PutBooleanValue(uint32_t code, CTX) { LINE(112); L("code", Hex(code)).Done(); return 0; }
uint32_t SetExtAttribute(uint32_t code, uint32_t a, uint32_t b, uint32_t c, CTX) {
  LINE(114); L("code", Dec(code))("a", Dec(a))("b", Dec(b))("c", Dec(c)).Done(); return 0;
}
uint32_t BeginProperties(uint32_t charset, uint32_t a, uint32_t b, CTX) {
  LINE(119); L("charset", Hex(charset))("b", Dec(a))("c", Dec(b)).Done(); return 0;
}
uint32_t BeginTable(const void* rec, CTX) {
  LINE(131);
  L("rec", Words(rec, 184));
  if (L.host()) L.host()->Pair(PairEvent::kTable, true);
  L.Done();
  return 0;
}
uint32_t BeginTableCell(const void* rec, CTX) { LINE(133); L("rec", Words(rec, 224)).Done(); return 0; }
uint32_t SetAttribute(uint32_t code, uint32_t a, uint32_t b, uint32_t c, CTX) {
  LINE(142); L("code", Dec(code))("a", Dec(a))("b", Dec(b))("c", Dec(c)).Done(); return 0;
}
uint32_t SetScriptFont(uint32_t kind, uint32_t font, uint32_t script, uint32_t zero, CTX) {
  LINE(145); L("a", Dec(kind))("font", Word(font))("script", Dec(script))("d", Dec(zero)).Done();
  return 0;
}
uint32_t SetReferenceProperty(uint32_t property, uint32_t value, uint32_t value2, CTX) {
  LINE(146);
  L("property", Dec(property))("value", Word(value))("value2", Word(value2)).Done();
  return 0;
}
uint32_t EndReference(CTX) {
  LINE(147);
  // No id is passed on an end, so references are matched by kind and nesting alone.
  if (L.host()) L.host()->Pair(PairEvent::kReference, false);
  L.Done();
  return 0;
}

#undef LINE
#undef CTX

// Untyped positions: the arguments are unknown, so the call is only noted.
template <unsigned N>
uint64_t Untyped() {
  // There is no context to look up here, so the newest recorder of this thread gets the note, even
  // if the call came through an older recorder's table. With none alive the call leaves no trace.
  if (!t_live.empty())
    t_live.back()->Record("#" + std::to_string(N) + " " + PositionName(N) + " (unknown arguments)");
  return 0;
}

// Expands to one assignment per number in the sequence: slots[0] gets Untyped<0>, slots[1] gets
// Untyped<1>, and so on. Each position needs its own function because the number is known to it
// only at compile time.
template <unsigned... N>
void FillUntyped(void** slots, std::integer_sequence<unsigned, N...>) {
  ((slots[N] = reinterpret_cast<void*>(&Untyped<N>)), ...);
}

struct NamedPosition {
  unsigned position;
  const char* name;
};

// P pairs the position constant with the field name as text: P(HostPutBreak) becomes
// {kHostPutBreak, "HostPutBreak"}.
constexpr NamedPosition kNames[] = {
#define P(n) {k##n, #n}
    P(HostSetTextStyle), P(HostPutChars), P(HostGetCharBuffer), P(HostCommitCharBuffer),
    P(HostPutSpecialChar), P(HostSetTextPathSize), P(HostPutTabStop), P(HostPutBreak),
    P(HostSetDrawingKind), P(HostReportError), P(HostBeginColorList), P(HostPutListColor),
    P(HostEndColorList), P(HostBeginAlphaList), P(HostPutListAlpha), P(HostEndAlphaList),
    P(HostSelectFont), P(HostSetFontName), P(HostBeginFontTable), P(HostDeclareFont),
    P(HostEndFontTable), P(HostPutDrawingHeader), P(HostPutGraphicsRecord),
    P(HostPutGraphicsAttribute), P(HostEndTable), P(HostBeginTableRow), P(HostPutGraphicObject),
    P(HostBeginObject), P(HostEndObject), P(HostRegisterString), P(HostPutCellReference),
    P(HostSetValueFormat), P(HostPutValue), P(HostDefineListLevel), P(HostPutTextBodyLink),
    P(HostPlaceObject), P(HostPlaceAnchoredObject), P(HostPutTextBodyRecord), P(HostSetTextBorder),
    P(HostSetTextColor), P(HostSetCharset), P(HostDefineBrush), P(HostPutGradient),
    P(HostBeginReference), P(HostPutBooleanValue), P(HostSetExtAttribute), P(HostBeginProperties),
    P(HostBeginTable), P(HostBeginTableCell), P(HostSetAttribute), P(HostSetScriptFont),
    P(HostSetReferenceProperty), P(HostEndReference),
#undef P
};
// Catches an entry dropped or added by mistake. It checks the count alone, so a new typed position
// also needs its assignment in the RecordingHost constructor.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 53, "the library calls 53 positions");

// The switch has no default, which lets a compiler warn when a new kind is not handled; the return
// after it covers values outside the enum.
const char* PairName(PairEvent::Kind k) {
  switch (k) {
    case PairEvent::kObject: return "object";
    case PairEvent::kReference: return "reference";
    case PairEvent::kTable: return "table";
    case PairEvent::kFontTable: return "font table";
    case PairEvent::kColorList: return "colour list";
    case PairEvent::kAlphaList: return "alpha list";
  }
  return "?";
}

std::string Describe(const PairEvent& e) {
  std::string s = std::string(e.begin ? "begin " : "end ") + PairName(e.kind);
  if (e.kind == PairEvent::kObject) s += " " + Hex(e.code) + " id " + Word(e.id);
  return s + " (line " + std::to_string(e.line + 1) + ")";
}

}  // namespace

const char* PositionName(unsigned position) {
  // The tables are static, so the returned pointers stay valid for callers that keep them.
  static const char* names[kHostPositionCount];
  // Eight characters hold "Slot", three digits and the terminator, enough for positions up to 999.
  static char slots[kHostPositionCount][8];
  // Initializing a static runs the lambda once, on the first call, and the language makes other
  // threads wait until it is done.
  static bool ready = [] {
    for (unsigned i = 0; i < kHostPositionCount; ++i) {
      std::snprintf(slots[i], sizeof slots[i], "Slot%u", i);
      names[i] = slots[i];
    }
    // The real names go in after the loop has given every position a "Slot" name; the other way
    // round they would be overwritten.
    for (const NamedPosition& p : kNames) names[p.position] = p.name;
    return true;
  }();
  (void)ready;
  return position < kHostPositionCount ? names[position] : "?";
}

// Fills the table in two passes, trampolines for all positions and then the typed functions over
// them, so a position without a typed function still has something to call. Finally it sets the
// contexts and registers the recorder with its thread.
RecordingHost::RecordingHost() {
  std::memset(&table_, 0, sizeof table_);
  void* slots[kHostPositionCount];
  FillUntyped(slots, std::make_integer_sequence<unsigned, kHostPositionCount>{});
  // The copy below treats the start of the table as a plain array of pointers, which holds only if
  // the slots fill it without gaps up to context1.
  static_assert(sizeof(void*) * kHostPositionCount == offsetof(HostFunctionTable, context1));
  std::memcpy(&table_, slots, sizeof slots);
  HostFunctionTable& t = table_;
  // These assignments have no cast, so a function whose parameters differ from its field's type
  // does not compile. They must follow the copy above, which would otherwise replace them with
  // trampolines.
  t.HostSetTextStyle = SetTextStyle;
  t.HostPutChars = PutChars;
  t.HostGetCharBuffer = GetCharBuffer;
  t.HostCommitCharBuffer = CommitCharBuffer;
  t.HostPutSpecialChar = PutSpecialChar;
  t.HostSetTextPathSize = SetTextPathSize;
  t.HostPutTabStop = PutTabStop;
  t.HostPutBreak = PutBreak;
  t.HostSetDrawingKind = SetDrawingKind;
  t.HostReportError = ReportError;
  t.HostBeginColorList = BeginColorList;
  t.HostPutListColor = PutListColor;
  t.HostEndColorList = EndColorList;
  t.HostBeginAlphaList = BeginAlphaList;
  t.HostPutListAlpha = PutListAlpha;
  t.HostEndAlphaList = EndAlphaList;
  t.HostSelectFont = SelectFont;
  t.HostSetFontName = SetFontName;
  t.HostBeginFontTable = BeginFontTable;
  t.HostDeclareFont = DeclareFont;
  t.HostEndFontTable = EndFontTable;
  t.HostPutDrawingHeader = PutDrawingHeader;
  t.HostPutGraphicsRecord = PutGraphicsRecord;
  t.HostPutGraphicsAttribute = PutGraphicsAttribute;
  t.HostEndTable = EndTable;
  t.HostBeginTableRow = BeginTableRow;
  t.HostPutGraphicObject = PutGraphicObject;
  t.HostBeginObject = BeginObject;
  t.HostEndObject = EndObject;
  t.HostRegisterString = RegisterString;
  t.HostPutCellReference = PutCellReference;
  t.HostSetValueFormat = SetValueFormat;
  t.HostPutValue = PutValue;
  t.HostDefineListLevel = DefineListLevel;
  t.HostPutTextBodyLink = PutTextBodyLink;
  t.HostPlaceObject = PlaceObject;
  t.HostPlaceAnchoredObject = PlaceAnchoredObject;
  t.HostPutTextBodyRecord = PutTextBodyRecord;
  t.HostSetTextBorder = SetTextBorder;
  t.HostSetTextColor = SetTextColor;
  t.HostSetCharset = SetCharset;
  t.HostDefineBrush = DefineBrush;
  t.HostPutGradient = PutGradient;
  t.HostBeginReference = BeginReference;
  t.HostPutBooleanValue = PutBooleanValue;
  t.HostSetExtAttribute = SetExtAttribute;
  t.HostBeginProperties = BeginProperties;
  t.HostBeginTable = BeginTable;
  t.HostBeginTableCell = BeginTableCell;
  t.HostSetAttribute = SetAttribute;
  t.HostSetScriptFont = SetScriptFont;
  t.HostSetReferenceProperty = SetReferenceProperty;
  t.HostEndReference = EndReference;
  // The table carries the recorder's own address, so the object must stay where it is while the
  // library uses the table.
  t.context1 = this;
  t.context2 = &g_context2Marker;
  // The list is per thread: calls made on another thread do not find this recorder, and it must be
  // destroyed on the thread that made it.
  t_live.push_back(this);
}

RecordingHost::~RecordingHost() {
  // The search runs from the newest back and removes just this entry, so recorders may be
  // destroyed in any order. The test lowers i before the body uses it, which suits an unsigned
  // index and an empty list.
  for (size_t i = t_live.size(); i-- > 0;) {
    if (t_live[i] == this) {
      t_live.erase(t_live.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

std::string RecordingHost::Trace() const {
  std::string out;
  for (const std::string& l : lines_) out += l + "\n";
  return out;
}

// Besides the script, the line sink and the registration with the thread also stay, so the same
// table can be used for another run.
void RecordingHost::Clear() {
  lines_.clear();
  pairs_.clear();
  pairState_.Reset();
  // The count restarts together with the lines, or the indexes stored by Pair would no longer
  // point at the right line.
  lineCount_ = 0;
  charBuffer_.clear();
  charBufferGiven_ = false;
  breakIndex_ = 0;
  for (uint32_t& id : ids_) id = 0;
}

void RecordingHost::Pair(PairEvent::Kind kind, bool begin, uint32_t code, uint32_t id) {
  const PairEvent e{kind, begin, code, id, lineCount_};
  // The running check is fed in both modes; only the list of events depends on whether a sink is
  // set.
  pairState_.Feed(e);
  if (!sink_) pairs_.push_back(e);
}

uint32_t RecordingHost::NextBreakAnswer() {
  // The index stops at the end of the list. With answers {1, 2}, the calls return 1, 2, 0, 0 and
  // so on.
  return breakIndex_ < script.breakAnswers.size() ? script.breakAnswers[breakIndex_++] : 0;
}

char16_t* RecordingHost::CharBuffer(uint32_t count) {
  // The sum is made in size_t, so where that is 64 bits wide the largest count does not wrap to 0.
  charBuffer_.reserve(static_cast<size_t>(count) + 1);  // non-null even for 0 units
  charBuffer_.assign(count, u'\0');
  charBufferGiven_ = true;
  return charBuffer_.data();
}

// The first fault ends the check: later events are not looked at.
void PairState::Feed(const PairEvent& e) {
  if (!fault_.empty()) return;
  if (e.begin) {
    open_.push_back(e);
    return;
  }
  if (open_.empty()) {
    fault_ = "unopened " + Describe(e);
    return;
  }
  const PairEvent& top = open_.back();
  // An end must fit the innermost open pair. For objects the code must agree as well, and the id
  // unless the end gives 0xFFFFFFFF. Begin table, begin reference, end table is therefore a
  // crossed pair.
  bool match = top.kind == e.kind &&
               (e.kind != PairEvent::kObject ||
                (top.code == e.code && (e.id == 0xFFFFFFFFu || e.id == top.id)));
  if (!match) {
    // The open list is left as it is: once a fault is set, Answer no longer consults it.
    fault_ = "crossed pair: " + Describe(e) + " while the innermost open is " + Describe(top);
    return;
  }
  open_.pop_back();
}

std::string PairState::Answer() const {
  if (!fault_.empty()) return fault_;
  if (open_.empty()) return "";
  std::string s = "unclosed:";
  for (const PairEvent& e : open_) s += " [" + Describe(e) + "]";
  return s;
}

void PairState::Reset() {
  open_.clear();
  fault_.clear();
}

std::string CheckPairs(const RecordingHost& host) { return host.pairState().Answer(); }

// Turns UTF-16 into one printable line of UTF-8. text must not be null unless units is 0; the
// callers in this file check for null first.
std::string QuoteUtf16(const char16_t* text, size_t units) {
  std::string out = "\"";
  // Encodes one code point in one to four bytes. U+20AC falls in the three-byte range and becomes
  // E2 82 AC.
  auto put = [&out](uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  for (size_t i = 0; i < units; ++i) {
    uint32_t c = text[i];
    // The i + 1 < units test comes before the reads of the next unit, so a high surrogate at the
    // very end is treated as unpaired.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half supplies ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The extra ++i skips the low half.
      put(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kUpperDigits[(c >> shift) & 0xF];
    } else {
      put(c);
    }
  }
  return out + "\"";
}

}  // namespace zavhost
