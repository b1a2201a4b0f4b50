// Text output driven by bytes: a shape with a text body whose every field
// (frame, insets, rotations, vertical text, roles, list levels, spacing,
// tabs, bullets, fields, character properties, fills, hyperlinks, text with
// tabs, CR LF and trailing spaces) comes from the input, sent through the
// recording host with and without a current shape. Checks that every host
// object and reference is closed in nesting order and that every heap block
// comes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "heap.h"
#include "oa12.h"
#include "oa12textout.h"
#include "recording_host.h"

namespace {

// Calls abort rather than assert, so the check also holds in builds with NDEBUG, and libFuzzer
// reports it as a crash.
void Check(bool ok) {
  if (!ok) abort();
}

// A cursor over the input that never runs out: past the end every read gives 0, so a short input
// still builds a complete shape. Loops that should end with the input ask Done.
class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  uint8_t U8() { return i_ < n_ ? d_[i_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
  uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // A small value most of the time, any 32-bit value sometimes.
  int32_t Value(int32_t small) {
    const uint8_t k = U8();
    // Gives 0 up to just under small: with small = 1000, k = 50 gives 250 and k = 199 gives 995.
    // The product needs 64 bits, since 199 * 21600000 is beyond int32_t. A k of 200 or more takes
    // a full 32-bit value instead, which may be negative.
    if (k < 200) return static_cast<int32_t>(static_cast<int64_t>(k) * small / 200);
    return I32();
  }
  // Value(span) moved down by span / 2, wrapping instead of overflowing when
  // Value gave a large 32-bit value.
  int32_t Centered(int32_t span) {
    // With a span of 1000, k = 0 gives -500 and k = 199 gives 495. A spent input therefore gives
    // -span / 2 here, not 0.
    return static_cast<int32_t>(static_cast<uint32_t>(Value(span)) - static_cast<uint32_t>(span / 2));
  }
  bool Done() const { return i_ >= n_; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

// The blocks come from the process heap because the shape that holds them is later handed to
// Oa12DestroyShape to free.
void* Alloc(size_t n) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n); }

// Appends n zeroed entries of T; NULL when the heap refuses.
template <typename T>
T* Grow(Oa12List* list, int n = 1) {
  const size_t bytes = static_cast<size_t>(list->count + n) * sizeof(T);
  void* block = list->block ? HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, list->block, bytes) : Alloc(bytes);
  if (!block) return nullptr;
  list->block = list->items = block;
  T* first = static_cast<T*>(block) + list->count;
  std::memset(first, 0, n * sizeof(T));
  list->count += n;
  return first;
}

void MakeColor(Bytes& b, Oa12Color* c) {
  const uint8_t k = b.U8();
  // An odd k gives the high bit plus an index from 0 to 19: k = 43 gives 43 >> 1 = 21, 21 % 20 =
  // 1, so 0x80000001. An even k gives a plain 24-bit value. The top bit of k separately decides
  // whether the adjustments below are filled; otherwise they stay as the caller zeroed them.
  c->value = (k & 1) ? (0x80000000u | (k >> 1) % 20) : (b.U32() & 0xFFFFFF);
  if (k & 0x80) {
    c->flags = b.U32() & 0x800003FFu;
    c->tint = b.Value(100000);
    c->shade = b.Value(100000);
    c->lumMod = b.Value(2000);
    c->lumOff = b.Centered(1000);
    c->hueOff = b.Value(3600);
  }
}

void MakeFill(Bytes& b, Oa12Fill* fill) {
  const uint8_t k = b.U8() % 6;
  fill->kind = k;
  fill->flags = b.U8() & 3;
  MakeColor(b, &fill->color);
  if (k == kOa12FillGradient) {
    auto* g = static_cast<Oa12GradientBlock*>(Alloc(sizeof(Oa12GradientBlock)));
    fill->block = g;
    if (g) {
      // Zero to two stops, so a gradient with an empty stop list is also sent.
      const int stops = b.U8() % 3;
      Oa12GradientStop* s = stops ? Grow<Oa12GradientStop>(&g->stops, stops) : nullptr;
      for (int i = 0; s && i < stops; ++i) MakeColor(b, &s[i].color);
    }
  } else if (k == kOa12FillPattern) {
    auto* p = static_cast<Oa12PatternBlock*>(Alloc(sizeof(Oa12PatternBlock)));
    fill->block = p;
    if (p) MakeColor(b, &p->foreground);
  }
}

void MakeLink(Bytes& b, Oa12Hyperlink* link) {
  const uint8_t k = b.U8();
  // Mode and length come from the same byte, so a link of mode kOa12LinkNone can still carry a
  // target: k = 14 gives 14 % 3 = 2, hence no link, and 14 >> 2 = 3, hence the target "abc".
  link->mode = k % 3 == 2 ? kOa12LinkNone : k % 3;
  const uint32_t n = (k >> 2) % 6;
  if (n == 0) return;
  // One unit more than the text, left zero by Alloc as the terminator, which length does not
  // count. The block is what gets freed; target only points into it.
  link->block = Alloc((n + 1) * sizeof(char16_t));
  link->target = static_cast<char16_t*>(link->block);
  if (!link->target) return;
  for (uint32_t i = 0; i < n; ++i) link->target[i] = static_cast<char16_t>(u'a' + i);
  link->length = n;
}

void MakeCharProps(Bytes& b, Oa12CharProps* p) {
  p->present = b.U32();
  p->values = b.U32();
  p->size = static_cast<uint32_t>(b.Value(80000));
  p->baseline = b.Centered(1000);
  const uint8_t sc = b.U8();
  // The low two bits pick the strike, where 3 passes the whole byte through as an arbitrary value;
  // the next two pick the caps. For sc = 11 the strike is 11 and the caps value is 9.
  p->strike = (sc & 3) == 1 ? 12 : (sc & 3) == 2 ? 40 : (sc & 3) == 3 ? sc : 0;
  p->caps = (sc >> 2 & 3) == 1 ? 6 : (sc >> 2 & 3) == 2 ? 9 : 0;
  p->spacing = b.Centered(4000);
  p->language = b.U8() % 7;
  p->fonts.latin = b.U8() % 4;
  p->fonts.eastAsian = b.U8() % 4;
  p->fonts.complexScript = b.U8() % 4;
  p->fonts.symbol = b.U8() % 4;
  p->fonts.script = b.U8() % 4;
  p->fonts.flags = b.U8() & 1;
  MakeColor(b, &p->fonts.color);
  MakeFill(b, &p->fill);
  MakeLink(b, &p->hyperlink);
}

void MakeText(Bytes& b, Oa12Run* run) {
  static const char16_t kAlphabet[] = {u'a', u'b', u' ', u'\t', u'\r', u'\n', 0xD83D, 0xDE00, u'7', 0};
  const uint8_t k = b.U8();
  // Mostly 0 to 39 units; a k of 250 or more gives 2040 to 5039, to send long runs.
  uint32_t n = k < 250 ? k % 40 : 2040 + b.U16() % 3000;
  if (n == 0) return;
  char16_t* text = Grow<char16_t>(&run->text, static_cast<int>(n));
  if (!text) return;
  const uint8_t seed = b.U8();
  // Only the first 40 units take an input byte each; the rest follow from the seed, so a long run
  // does not eat the input. With seed 2 and zero bytes the indexes run 2, 5, 8, 1: space, LF, '7',
  // 'b'. Nothing keeps the two surrogates together, so halves can stand alone.
  for (uint32_t i = 0; i < n; ++i) text[i] = kAlphabet[(seed + i * (seed | 1) + (i < 40 ? b.U8() : 0)) % 10];
}

void MakePara(Bytes& b, Oa12Para* para) {
  para->hasText = b.U8() & 1;
  para->props.level = b.U8() % 12;
  Oa12ParaFormat& f = para->props.format;
  f.present = b.U32();
  f.alignment = b.U8() % 6;
  f.marL = b.Value(80640);
  f.marR = b.Value(80640);
  f.indent = b.Centered(161280);
  f.defaultTab = static_cast<uint32_t>(b.Value(3000));
  f.lineSpacing = b.U32();
  f.spaceBefore = b.U32();
  f.spaceAfter = b.U32();
  Oa12Bullet& u = f.bullet;
  u.flags = b.U32();
  u.kind = b.U8() % 5;
  u.ch = b.U16();
  u.startAt = b.U16();
  u.scheme = b.U8() % 44;
  u.size = b.U32();
  u.font = b.U8() % 4;
  MakeColor(b, &u.color);
  const int tabs = b.U8() % 5;
  Oa12TabStop* t = tabs ? Grow<Oa12TabStop>(&f.tabs, tabs) : nullptr;
  // Positions are drawn independently, so the stops may be out of order or repeated.
  for (int i = 0; t && i < tabs; ++i) {
    t[i].position = b.Value(20000);
    t[i].alignment = b.U8() % 7;
  }
  para->props.defaults.size = static_cast<uint32_t>(b.Value(1000));
  para->endProps.present = b.U32();
  para->endProps.size = static_cast<uint32_t>(b.Value(1000));
  para->endProps.fonts.latin = b.U8() % 3;
  para->endProps.fonts.eastAsian = b.U8() % 3;
  const int runs = b.U8() % 6;
  // Stops at the end of the input instead of adding runs made of zeros. The run pointer is used
  // only within its own turn, as the next Grow may move the list.
  for (int r = 0; r < runs && !b.Done(); ++r) {
    Oa12Run* run = Grow<Oa12Run>(&para->runs);
    if (!run) return;
    run->kind = b.U8() % 3;
    run->fieldType = b.U8() % 18;
    MakeCharProps(b, &run->props);
    MakeText(b, run);
  }
}

void MakeXfrm(Bytes& b, Oa12Xfrm* x) {
  x->flips = b.U8() & 3;
  x->rot = b.Value(21600000);
  x->x = b.Value(10000000);
  x->y = b.Value(10000000);
  x->cx = b.Value(10000000);
  x->cy = b.Value(10000000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HeapTestFailAt(0);
  const int64_t live = HeapTestLive();
  Bytes b(data, size);
  {
    zavhost::RecordingHost host;
    auto state = std::make_unique<Oa12State>();
    std::memset(state.get(), 0, sizeof(Oa12State));
    // Bit 0 picks the second argument of Oa12InitFunc, bit 1 installs a colour map, and bit 2
    // sends the body without a current shape.
    const uint8_t mode = b.U8();
    Oa12InitFunc(state.get(), (mode & 1) ? 2262 : 1, host.table(), host.context1(), host.context2());
    state->slideNumber = b.U32();
    state->tabFlags = b.U16();
    // Filled only when bit 1 of mode is set. It is declared at this level so that it is still
    // there when Oa12DeInit runs.
    Oa12ColorMap map;
    if (mode & 2) {
      for (Oa12Color& c : map.colors) {
        std::memset(&c, 0, sizeof c);
        MakeColor(b, &c);
      }
      Oa12SetColorMap(&map, state.get());
    }

    Oa12Shape shape;
    std::memset(&shape, 0, sizeof shape);
    const uint8_t kind = b.U8();
    // Below 200 the byte is the kind itself, from 200 to 229 it gives 0x80000000 plus 0 to 5 (205
    // gives 0x80000001), and above that the kind is any 32-bit value.
    shape.kind = kind < 200 ? kind : kind < 230 ? 0x80000000u + kind % 6 : b.U32();
    shape.twips = b.U8() & 1;
    shape.contentRole = b.U8() % 18;
    shape.flags = kOa12ShapeTextBody;
    MakeXfrm(b, &shape.xfrm);
    const int adjusts = b.U8() % 4;
    Oa12Adjust* a = adjusts ? Grow<Oa12Adjust>(&shape.adjusts, adjusts) : nullptr;
    for (int i = 0; a && i < adjusts; ++i) {
      a[i].nameIndex = b.U8() % 11;
      a[i].value = b.Value(100000);
    }
    Oa12TextBody& body = shape.textBody;
    body.flags = b.U32();
    body.anchor = b.U8() % 6;
    body.vert = b.U8() % 9;
    body.lIns = b.Value(200000);
    body.tIns = b.Value(200000);
    body.rIns = b.Value(200000);
    body.bIns = b.Value(200000);
    body.fontScale = b.Value(100000);
    body.lnSpcReduction = b.Value(400);
    MakeXfrm(b, &body.xfrm);
    const uint8_t angle = b.U8();
    // Below 200 gives a right angle, 7 becoming 3 * 90 = 270; from 200 up the byte itself is the
    // angle, so odd angles are sent too.
    body.textAngle = angle < 200 ? (angle % 4) * 90 : angle;
    body.wholeBox = b.U8() % 3;
    body.centred = b.U8() % 3;
    // At most eight paragraphs, and none once the input is spent, so a short input sends a body
    // with no paragraphs.
    while (!b.Done() && body.paras.count < 8) {
      Oa12Para* para = Grow<Oa12Para>(&body.paras);
      if (!para) break;
      MakePara(b, para);
    }

    state->currentShape = (mode & 4) ? nullptr : &shape;
    Oa12OutputTextBody(&shape, state.get(), &state->host);
    // The chart and diagram writers' way: paragraphs with no current shape.
    state->currentShape = nullptr;
    // Sends the same paragraphs a second time, so the first output must have left them usable.
    for (int32_t i = 0; i < body.paras.count; ++i) {
      Oa12Para* para = OA12_LIST_AT(&body.paras, Oa12Para, i);
      Oa12OutputPara(para, state.get(), &state->host);
      for (int32_t r = 0; r < para->runs.count; ++r) {
        uint32_t colour = 0;
        Oa12GetRunColor(&colour, &OA12_LIST_AT(&para->runs, Oa12Run, r)->props, state.get());
      }
    }
    // Checked before the teardown, so the output itself must have closed everything it opened.
    Check(zavhost::CheckPairs(host).empty());

    Oa12DestroyShape(&shape);
    Oa12DeInit(state.get());
  }
  // Stands after the block so that the host and the state are gone before the count is compared.
  Check(HeapTestLive() == live);
  return 0;
}
