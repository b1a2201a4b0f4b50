// Destroying text bodies, list styles and paragraph properties.

#include "drawingml/shared/destroy_fields.h"
#include "drawingml/shared/list_grow.h"
#include "drawingml/text/text_destroy.h"
#include "oa12text.h"

namespace {

// The blocks character properties and a level own, or-ed together: non-zero
// when there is one to free. Most own none, so one test passes over them.
uintptr_t CharBlocks(const Oa12CharProps& props) {
  return Oa12BlockBits(props.fill.block) | Oa12BlockBits(props.hyperlink.block);
}

uintptr_t LevelBlocks(const Oa12ParaProps& props) {
  return Oa12BlockBits(props.format.tabs.block) | CharBlocks(props.defaults);
}

// Free what the properties own and leave their words as they are: for
// records whose block is freed or that are zeroed next.
void FreeCharProps(Oa12CharProps* props) {
  if (props->fill.block) Oa12DestroyFill(&props->fill);
  if (props->hyperlink.block) Oa12HeapFree(props->hyperlink.block);
}

void FreeLevel(Oa12ParaProps* props) {
  if (props->format.tabs.block) Oa12HeapFree(props->format.tabs.block);
  FreeCharProps(&props->defaults);
}

// Frees the blocks of the ten levels, in level order, and leaves the words
// as they are. The pointers of every level are read and tested together
// first: a list style almost never owns anything.
void FreeStyleBlocks(Oa12ListStyle* style) {
  uintptr_t any = 0;
  for (const Oa12ParaProps& level : style->levels) any |= LevelBlocks(level);
  if (!any) return;
  for (Oa12ParaProps& level : style->levels)
    if (LevelBlocks(level)) FreeLevel(&level);
}

// The words of a level whose blocks are freed, as a destroyed level holds
// them.
void ClearLevel(Oa12ParaProps* props) {
  props->hasContent = 0;
  props->format.present = 0;
  props->format.tabs.count = 0;
  props->format.tabs.block = nullptr;
  props->format.tabs.items = nullptr;
  props->defaults.present = 0;
  props->defaults.fill.kind = kOa12FillNotGiven;
  props->defaults.fill.flags = 0;
  props->defaults.fill.block = nullptr;
  props->defaults.hyperlink = Oa12Hyperlink{};
}

// Frees the paragraphs, runs and text of a paragraph list whose block is
// freed with them, so no record in it is cleared first. The list's own
// words are left as they are.
void FreeParas(Oa12List* paras) {
  if (!paras->block) return;
  for (int32_t p = 0; p < paras->count; ++p) {
    Oa12Para* para = OA12_LIST_AT(paras, Oa12Para, p);
    if (LevelBlocks(para->props) | CharBlocks(para->endProps)) {
      FreeLevel(&para->props);
      FreeCharProps(&para->endProps);
    }
    if (para->runs.block) {
      for (int32_t r = 0; r < para->runs.count; ++r) {
        Oa12Run* run = OA12_LIST_AT(&para->runs, Oa12Run, r);
        if (CharBlocks(run->props)) FreeCharProps(&run->props);
        if (run->text.block) Oa12HeapFree(run->text.block);
      }
      Oa12HeapFree(para->runs.block);
    }
  }
  Oa12HeapFree(paras->block);
}

}  // namespace

void Oa12DestroyParaProps(Oa12ParaProps* props) {
  if (!props) return;
  FreeLevel(props);
  ClearLevel(props);
}

void Oa12DestroyStyleList(Oa12ListStyle* style) {
  if (!style) return;
  FreeStyleBlocks(style);
  for (Oa12ParaProps& level : style->levels) ClearLevel(&level);
  style->present = 0;
}

void Oa12DestroyTextBody(Oa12TextBody* body) {
  if (!body) return;
  Oa12DestroyStyleList(&body->listStyle);
  Oa12DestroyTextParas(body);
}

void Oa12DestroyTextParas(Oa12TextBody* body) {
  FreeParas(&body->paras);
  body->paras.count = 0;
  body->paras.block = nullptr;
  body->paras.items = nullptr;
  body->flags = 0;
}

void Oa12FreeTextBodyBlocks(Oa12TextBody* body) {
  FreeStyleBlocks(&body->listStyle);
  FreeParas(&body->paras);
}
