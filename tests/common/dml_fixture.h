// dml_fixture.h: helpers of the DrawingML tests: heap accounting around a
// test body, and small records built on the process heap as the readers
// would build them.
#ifndef ZAV_TESTS_DML_FIXTURE_H
#define ZAV_TESTS_DML_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>

#include "common/dml_reader_fixture.h"
#include "heap.h"
#include "oa12.h"

namespace dmltest {

using dmlreader::HeapBalance;

inline void* HeapBytes(size_t n) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n); }
inline void FreeBytes(void* p) { HeapFree(GetProcessHeap(), 0, p); }

// A heap copy of text, without NUL (hyperlink style: block and pointer).
inline void SetHyperlink(Oa12Hyperlink* link, const char16_t* text, uint32_t mode) {
  const size_t n = std::char_traits<char16_t>::length(text);
  link->block = HeapBytes((n + 1) * sizeof(char16_t));
  link->target = static_cast<char16_t*>(link->block);
  std::memcpy(link->target, text, n * sizeof(char16_t));
  link->length = static_cast<uint32_t>(n);
  link->mode = mode;
}

inline void SetString(Oa12String* s, const char16_t* text) {
  const size_t n = std::char_traits<char16_t>::length(text);
  s->text = static_cast<char16_t*>(HeapBytes(n * sizeof(char16_t) + 2));
  std::memcpy(s->text, text, n * sizeof(char16_t));
  s->length = static_cast<uint32_t>(n);
}

// Appends n zeroed entries of type T to a list, as the readers grow them.
template <typename T>
T* Grow(Oa12List* list, int n = 1) {
  T* last = nullptr;
  for (int i = 0; i < n; ++i) {
    const size_t bytes = static_cast<size_t>(list->count + 1) * sizeof(T);
    void* block = list->block ? HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, list->block, bytes)
                              : HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes);
    list->block = list->items = block;
    last = static_cast<T*>(block) + list->count;
    std::memset(last, 0, sizeof(T));
    list->count += 1;
  }
  return last;
}

// Fills: a picture with a link target, a gradient with stops, a pattern.
inline void MakePictureFill(Oa12Fill* fill) {
  fill->kind = kOa12FillPicture;
  fill->flags = kOa12FillHasColor;
  auto* pic = static_cast<Oa12PictureBlock*>(HeapBytes(sizeof(Oa12PictureBlock)));
  pic->linkTarget = static_cast<char16_t*>(HeapBytes(16));
  pic->linkTargetView = pic->linkTarget;
  pic->linkLength = 3;
  fill->block = pic;
}

inline void MakeGradientFill(Oa12Fill* fill, int stops = 2) {
  fill->kind = kOa12FillGradient;
  auto* grad = static_cast<Oa12GradientBlock*>(HeapBytes(sizeof(Oa12GradientBlock)));
  Grow<Oa12GradientStop>(&grad->stops, stops);
  fill->block = grad;
}

inline void MakePatternFill(Oa12Fill* fill) {
  fill->kind = kOa12FillPattern;
  fill->block = HeapBytes(sizeof(Oa12PatternBlock));
}

// Character properties with a gradient fill and a hyperlink.
inline void MakeCharProps(Oa12CharProps* props) {
  MakeGradientFill(&props->fill, 1);
  SetHyperlink(&props->hyperlink, u"#slide2", kOa12LinkInternal);
  props->present = kOa12CharFill | kOa12CharHyperlink;
}

// A text body with a list style level, two paragraphs of runs with text.
inline void MakeTextBody(Oa12TextBody* body) {
  body->flags = kOa12BodyHasText | kOa12BodyListStyle;
  Grow<Oa12TabStop>(&body->listStyle.levels[1].format.tabs, 3);
  MakeCharProps(&body->listStyle.levels[2].defaults);
  body->listStyle.present = 1;
  for (int p = 0; p < 2; ++p) {
    Oa12Para* para = Grow<Oa12Para>(&body->paras);
    Grow<Oa12TabStop>(&para->props.format.tabs, 1);
    MakeCharProps(&para->props.defaults);
    MakeCharProps(&para->endProps);
    for (int r = 0; r < 3; ++r) {
      Oa12Run* run = Grow<Oa12Run>(&para->runs);
      MakeCharProps(&run->props);
      Grow<char16_t>(&run->text, 5 + r);
    }
  }
}

// A shape owning one block of every kind it can own (graphic data aside).
inline void MakeFullShape(Oa12Shape* shape) {
  shape->id = 7;
  shape->kind = kOa12KindCustom;
  shape->flags = kOa12ShapeFill | kOa12ShapeLine | kOa12ShapeHyperlink | kOa12ShapePicture |
                 kOa12ShapeTextBody | kOa12ShapeMedia;
  MakeGradientFill(&shape->fill, 3);
  MakePatternFill(&shape->line.fill);
  shape->line.dash = 7;
  SetHyperlink(&shape->hyperlink, u"https://example.com/", kOa12LinkExternal);
  MakePictureFill(&shape->pictureFill);
  shape->media.block = HeapBytes(20);
  shape->media.target = static_cast<char16_t*>(shape->media.block);
  shape->media.targetLength = 4;
  Grow<Oa12Adjust>(&shape->adjusts, 2);
  for (int i = 0; i < 2; ++i) {
    Oa12Path* path = Grow<Oa12Path>(&shape->paths);
    Grow<Oa12PathCommand>(&path->commands, 4);
    for (int k = 0; k < 11; ++k) Oa12AddPoint(&path->points);
  }
  MakeTextBody(&shape->textBody);
  SetString(&shape->description, u"a description");
  SetString(&shape->name, u"TextBox 3");
}

}  // namespace dmltest

#endif
