// The DrawingML state: set-up and tear-down under the counting heap,
// allocation failures at every step, setters and getters.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "common/dml_fixture.h"
#include "drawingml/state/state_internal.h"
#include "oa12.h"
#include "common/zipbuild.h"
#include "pkg.h"
#include "recording_host.h"
#include "zavut_io.h"

namespace {

using dmltest::HeapBalance;

// The filter allocates the state zero-filled.
std::unique_ptr<Oa12State> NewState() {
  // Starting from zero bytes means that each nonzero value seen after Oa12InitFunc, such as -1 or
  // 0xFFFF, was written by that call and did not come from the allocation.
  auto state = std::make_unique<Oa12State>();
  std::memset(state.get(), 0, sizeof(Oa12State));
  return state;
}

// Checks the values Oa12InitFunc writes over a zero-filled state, then tears the state down twice.
// In between, a colour map and a package part are attached, to tell what the state only borrows
// from what it frees.
TEST(DmlState, InitSetsTheStartingValuesAndDeInitLeavesNothing) {
  HeapBalance balance;
  zavhost::RecordingHost host;
  auto state = NewState();
  int ctx1 = 0, ctx2 = 0;
  ASSERT_EQ(Oa12InitFunc(state.get(), 2240, host.table(), &ctx1, &ctx2), 0);

  EXPECT_EQ(state->host.HostPutChars, host.table()->HostPutChars);
  EXPECT_EQ(state->host.HostEndReference, host.table()->HostEndReference);
  EXPECT_EQ(state->host.context1, &ctx1);
  EXPECT_EQ(state->host.context2, &ctx2);
  EXPECT_EQ(state->formatId, 2240);
  EXPECT_EQ(Oa12GetCurrentTheme(state.get()), -1);
  EXPECT_EQ(Oa12GetCurrentThemeOverride(state.get()), -1);
  EXPECT_EQ(state->objectCounter, 0x10000u);
  EXPECT_EQ(state->tagStack.top, -1);
  EXPECT_EQ(state->vmlCacheIndex, 0xFFFF);
  // The word is unsigned, so the cast is needed to compare it with -1; the stored bits are
  // 0xFFFFFFFF.
  EXPECT_EQ(static_cast<int32_t>(state->tableStyles.word), -1);
  EXPECT_EQ(state->packageLocatorId, 0xFFFFFFFFu);
  EXPECT_EQ(state->saved.options, 0u);
  // Five variables, each its own.
  EXPECT_EQ(state->store.count, kOa12VarCount);
  // A set drops duplicates, so a size equal to kOa12VarCount means that no two variables share a
  // handle. As handles are unsigned and the largest is kOa12VarCount - 1, they are exactly 0 to 4
  // for five variables.
  std::set<uint16_t> handles(std::begin(state->vars), std::end(state->vars));
  EXPECT_EQ(handles.size(), static_cast<size_t>(kOa12VarCount));
  EXPECT_EQ(*handles.rbegin(), kOa12VarCount - 1);

  // The map lives on the stack and the part is only a cast address, so Oa12DeInit must not free
  // either. Both pointers are still in the state afterwards.
  Oa12ColorMap map{};
  Oa12SetColorMap(&map, state.get());
  PKGFile* part = reinterpret_cast<PKGFile*>(&ctx1);  // the filter's; never touched
  Oa12SetPkgFile(part, state.get());
  Oa12DeInit(state.get());
  EXPECT_EQ(state->colorMap, &map);
  EXPECT_EQ(Oa12GetPkgFile(state.get()), part);
  EXPECT_EQ(state->store.variables, nullptr);
  EXPECT_EQ(state->vars[0], 0xFFFF);
  Oa12DeInit(state.get());  // a second tear-down finds nothing left to free
}

// First counts the allocations of a successful set-up, then repeats the set-up once for each of
// them with that one failing. If a good run takes three, n runs through 1, 2 and 3; a higher n
// would never be reached by the set-up, which would then succeed and break the status check.
TEST(DmlState, EveryAllocationFailureLeavesNoLeakAndAStatus) {
  zavhost::RecordingHost host;
  // How many allocations a good set-up takes.
  uint64_t allocations = 0;
  {
    HeapBalance balance;  // restarts the heap's count
    auto state = NewState();
    ASSERT_EQ(Oa12InitFunc(state.get(), 1, host.table(), nullptr, nullptr), 0);
    // Read before Oa12DeInit so that the number covers the set-up alone.
    allocations = HeapTestCount();
    Oa12DeInit(state.get());
  }
  ASSERT_GT(allocations, 0u);
  for (uint64_t n = 1; n <= allocations; ++n) {
    SCOPED_TRACE(n);
    HeapBalance balance;
    auto state = NewState();
    HeapTestFailAt(n);
    const uint16_t status = Oa12InitFunc(state.get(), 1, host.table(), nullptr, nullptr);
    // Zero turns the failure off again, so that the tear-down and the next round run on a normal
    // heap.
    HeapTestFailAt(0);
    EXPECT_NE(status, 0);
    // The store is left empty rather than with handles that could collide.
    EXPECT_EQ(state->store.count, 0);
    // Zero is a valid handle, so variables left at the zero fill would all name the first
    // variable. 0xFFFF marks them as having none.
    for (uint16_t var : state->vars) EXPECT_EQ(var, 0xFFFF);
    // Everything else is ready.
    EXPECT_EQ(state->objectCounter, 0x10000u);
    EXPECT_EQ(state->currentTheme, -1);
    // Tear-down is also required to work on a state whose set-up returned an error.
    Oa12DeInit(state.get());
  }
}

// Builds what the readers would leave in a state: themes with style lists,
// overrides, table styles, typefaces, related-part slots that never opened,
// and a grown tag stack.
// Slots of the related-part cache as the openings make them: each slot a
// zeroed heap block of its own, reached through the array of pointers.
Oa12Part** AddSlots(Oa12State* state, int n) {
  // This block holds only the pointers. On failure the function returns null with partCount
  // untouched, so callers check the result before using a slot.
  if (FUTAllocImp(&state->parts.handle, &state->parts.pointer, n * sizeof(Oa12Part*)) != 0)
    return nullptr;
  auto** slots = static_cast<Oa12Part**>(state->parts.pointer);
  for (int i = 0; i < n; ++i)
    slots[i] = static_cast<Oa12Part*>(dmltest::HeapBytes(sizeof(Oa12Part)));
  // Set after the slots are filled, so the count covers only pointers that have been stored.
  state->partCount = n;
  return slots;
}

// Needs a state that Oa12InitFunc has already set up, since it draws font ids from objectCounter
// and pushes onto the tag stack. It returns void because the ASSERT macros require it; a failed
// one leaves only this function, and the calling test goes on.
void FillState(Oa12State* state) {
  using dmltest::Grow;
  // Both lists get two themes with four fills each, sixteen in all. To release them, the tear-down
  // has to descend from the list to the theme, then to its style lists and their fills.
  for (Oa12List* list : {&state->themes, &state->themeOverrides}) {
    for (int t = 0; t < 2; ++t) {
      Oa12Theme* theme = Grow<Oa12Theme>(list);
      theme->flags = kOa12ThemeColorScheme | kOa12ThemeFormatScheme;
      dmltest::MakeGradientFill(Grow<Oa12Fill>(&theme->fillStyles));
      dmltest::MakePictureFill(Grow<Oa12Fill>(&theme->fillStyles));
      dmltest::MakePatternFill(&Grow<Oa12Line>(&theme->lineStyles, 3)->fill);
      dmltest::MakePictureFill(Grow<Oa12Fill>(&theme->bgFillStyles));
    }
  }
  Oa12TableStyle* style = Grow<Oa12TableStyle>(&state->tableStyles, 2);
  dmltest::MakePictureFill(&style->background);
  dmltest::MakeGradientFill(&style->parts[kOa12PartFirstRow].fill);
  dmltest::MakePatternFill(&style->parts[kOa12PartSwCell].insideV.fill);
  state->tableStyles.word = 0;
  for (int i = 0; i < 3; ++i) {
    // The block grows by one entry per pass, to one, two and then three entries. The first pass
    // has to use HeapAlloc because HeapReAlloc needs an existing block.
    const size_t bytes = (state->fonts.count + 1) * sizeof(Oa12FontEntry);
    state->fonts.entries = static_cast<Oa12FontEntry*>(
        state->fonts.entries ? HeapReAlloc(GetProcessHeap(), 0, state->fonts.entries, bytes)
                             : HeapAlloc(GetProcessHeap(), 0, bytes));
    // The index is the old count, so this is the entry just added. The reference holds only until
    // the next pass, when HeapReAlloc may move the block.
    Oa12FontEntry& entry = state->fonts.entries[state->fonts.count++];
    // After a fresh set-up the ids are 0x10000, 0x10001 and 0x10002, and the counter is left at
    // 0x10003.
    entry.fontId = state->objectCounter++;
    entry.length = 5;
    // Five characters and a terminator of two bytes each make 12 bytes.
    entry.name = static_cast<char16_t*>(dmltest::HeapBytes(12));
  }
  Oa12Part** slots = AddSlots(state, 2);
  ASSERT_NE(slots, nullptr);
  slots[0]->status = kFutPkgAbsent;
  O12TagRecord tag{kOa12NsMain, 1, 0, kOa12GroupMain};
  for (int i = 0; i < 25; ++i) ASSERT_EQ(O12TagStackPush(&tag, &state->tagStack), 0);
  // Both indexes name entries that exist, two per list, so finding -1 after Oa12DeInit shows that
  // it reset them.
  state->currentTheme = 1;
  state->currentThemeOverride = 0;
}

TEST(DmlState, DeInitFreesWhatTheStateOwnsAndClearsIt) {
  HeapBalance balance;
  zavhost::RecordingHost host;
  auto state = NewState();
  ASSERT_EQ(Oa12InitFunc(state.get(), 1, host.table(), nullptr, nullptr), 0);
  FillState(state.get());
  Oa12DeInit(state.get());
  EXPECT_EQ(state->themes.count, 0);
  EXPECT_EQ(state->themes.block, nullptr);
  EXPECT_EQ(state->themeOverrides.block, nullptr);
  EXPECT_EQ(state->tableStyles.count, 0);
  EXPECT_EQ(state->tableStyles.items, nullptr);
  EXPECT_EQ(state->fonts.entries, nullptr);
  EXPECT_EQ(state->fonts.count, 0);
  EXPECT_EQ(state->partCount, 0);
  EXPECT_EQ(state->parts.pointer, nullptr);
  EXPECT_EQ(state->tagStack.entries, nullptr);
  EXPECT_EQ(state->tagStack.top, -1);
  // The indexes no longer name anything.
  EXPECT_EQ(state->currentTheme, -1);
  EXPECT_EQ(state->currentThemeOverride, -1);
  EXPECT_EQ(Oa12StateTheme(state.get()), nullptr);
  // The counts and pointers are cleared by now, so a repeated call must not free anything twice.
  Oa12DeInit(state.get());
}

// Oa12SetCurrentTheme checks the index against the themes in the list. A refusal returns 15 and
// keeps the earlier choice.
TEST(DmlState, CurrentThemeIsRefusedOutsideTheThemesRead) {
  HeapBalance balance;
  zavhost::RecordingHost host;
  auto state = NewState();
  ASSERT_EQ(Oa12InitFunc(state.get(), 1, host.table(), nullptr, nullptr), 0);
  EXPECT_EQ(Oa12GetCurrentTheme(state.get()), -1);
  // With no themes read, even index 0 is out of range.
  EXPECT_EQ(Oa12SetCurrentTheme(0, state.get()), 15);
  dmltest::Grow<Oa12Theme>(&state->themes, 2);
  struct Case { int32_t index; uint16_t status; int32_t after; };
  // The cases run in order on one state holding two themes. 1 is accepted; 2 and -1 are refused
  // and leave 1; 0 is accepted; both extremes are refused and leave 0. Since -1 is refused too,
  // this setter cannot return to the starting "no theme" value.
  const Case cases[] = {{1, 0, 1}, {2, 15, 1}, {-1, 15, 1}, {0, 0, 0}, {INT32_MAX, 15, 0},
                        {INT32_MIN, 15, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Oa12SetCurrentTheme(c.index, state.get()), c.status);
    EXPECT_EQ(Oa12GetCurrentTheme(state.get()), c.after);
    EXPECT_EQ(Oa12StateTheme(state.get()), OA12_LIST_AT(&state->themes, Oa12Theme, c.after));
  }
  Oa12DeInit(state.get());
}

// Unlike the theme setter, this one takes any index and returns no status. Oa12StateOverride does
// the range check and gives null for a bad index; with a single override only 0 finds an entry.
TEST(DmlState, OverrideIndexIsStoredAsGivenAndCheckedAtUse) {
  HeapBalance balance;
  zavhost::RecordingHost host;
  auto state = NewState();
  ASSERT_EQ(Oa12InitFunc(state.get(), 1, host.table(), nullptr, nullptr), 0);
  dmltest::Grow<Oa12Theme>(&state->themeOverrides, 1);
  struct Case { int32_t index; bool found; };
  const Case cases[] = {{-1, false}, {0, true}, {1, false}, {5, false}, {-7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Oa12SetCurrentThemeOverride(c.index, state.get());
    EXPECT_EQ(Oa12GetCurrentThemeOverride(state.get()), c.index);
    EXPECT_EQ(Oa12StateOverride(state.get()) != nullptr, c.found);
  }
  Oa12DeInit(state.get());
}

TEST(DmlState, SettersStoreWhatTheyAreGiven) {
  HeapBalance balance;
  zavhost::RecordingHost host;
  auto state = NewState();
  ASSERT_EQ(Oa12InitFunc(state.get(), 1, host.table(), nullptr, nullptr), 0);
  Oa12State* s = state.get();

  // A nonzero second argument adds the given bits to those already set: 4 | 1 gives 5, and adding
  // 2 gives 7.
  Oa12SetOptions(4 | 1, 1, s);
  Oa12SetOptions(2, 1, s);
  EXPECT_EQ(s->saved.options, 7u);
  Oa12SetOptions(2, 0, s);  // clearing bit 2 leaves the others
  EXPECT_EQ(s->saved.options, 5u);
  // Clearing a bit that is already clear changes nothing, so the bits are masked off and not
  // toggled.
  Oa12SetOptions(2, 0, s);
  EXPECT_EQ(s->saved.options, 5u);

  // The lambdas capture nothing, which lets them convert to plain function pointers; the casts
  // below name the pointer type for the comparison.
  auto element = [](uint32_t, void*, const void*) -> uint16_t { return 0; };
  auto link = [](uint32_t, char16_t*, const void*) -> uint16_t { return 0; };
  int ctx = 0;
  Oa12SetCallback(element, &ctx, s);
  Oa12SetHyperlinkCallback(link, &ctx, s);
  EXPECT_EQ(s->elementCallback, static_cast<Oa12ElementCallback>(element));
  EXPECT_EQ(s->hyperlinkCallback, static_cast<Oa12HyperlinkCallback>(link));
  EXPECT_EQ(s->elementContext, &ctx);
  EXPECT_EQ(s->hyperlinkContext, &ctx);

  // The state keeps the address and not a copy, so a shape has to outlive its use as the current
  // one.
  Oa12Shape shape{};
  Oa12SetCurrentShape(&shape, s);
  EXPECT_EQ(Oa12GetCurrentShape(s), &shape);
  Oa12SetDefaultAltStringId(42, s);
  EXPECT_EQ(Oa12GetDefaultAltStringId(s), 42u);
  Oa12SetAppVersion(0x000C0000, s);
  Oa12SetEncrypted(1, s);
  Oa12SetPackageLocatorId(9, s);
  Oa12SetSlideNumber(3, s);
  Oa12SetTabFlags(0x8001, s);
  Oa12SetVmlInfo(reinterpret_cast<VMLHandle*>(&ctx), 4, s);
  EXPECT_EQ(s->appVersion, 0x000C0000u);
  EXPECT_EQ(s->encrypted, 1u);
  EXPECT_EQ(s->packageLocatorId, 9u);
  EXPECT_EQ(s->slideNumber, 3u);
  EXPECT_EQ(s->tabFlags, 0x8001);
  EXPECT_EQ(s->vmlHandle, reinterpret_cast<VMLHandle*>(&ctx));
  EXPECT_EQ(s->vmlCacheIndex, 4);
  Oa12DeInit(s);
}

}  // namespace

namespace {

// Related parts opened into the state's cache (as the chart reader opens
// them): Oa12DeInit closes each slot's reader and part, skips slots that
// never opened, and leaves the filter's package alone.
TEST(DmlState, DeInitClosesTheRelatedPartsItOpened) {
  // The relationship sits in the package's root .rels, so rId1 is looked up from the package
  // itself, without opening a slide first.
  const std::string rels =
      "<?xml version=\"1.0\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://example.com/chart\" Target=\"chart1.xml\"/>"
      "</Relationships>";
  const std::string chart = "<c:chartSpace xmlns:c=\"" "http://schemas.openxmlformats.org/"
                            "drawingml/2006/chart\"/>";
  const std::string zip = zavtest::BuildZip({{"_rels/.rels", rels}, {"chart1.xml", chart}});
  HIOFILE file = nullptr;
  ASSERT_EQ(IOOpenMemory(&file, zip.data(), zip.size(), 0), 0u);
  PKGFile* package = nullptr;
  ASSERT_EQ(PKGInit(file, &package), 0u);
  {
    // Begins after the package is opened and ends before it is closed, which keeps the package's
    // own set-up and closing outside the balance.
    HeapBalance balance;
    zavhost::RecordingHost host;
    auto state = NewState();
    ASSERT_EQ(Oa12InitFunc(state.get(), 1, host.table(), nullptr, nullptr), 0);
    Oa12SetPkgFile(package, state.get());
    Oa12Part** slots = AddSlots(state.get(), 3);
    ASSERT_NE(slots, nullptr);
    // Slots 0 and 2 are opened around an unopened slot 1, so the tear-down must carry on past the
    // gap to reach the last reader.
    for (int i : {0, 2}) {
      // The order matters: the reader is made on the part's file handle, so the part must be open
      // first. The start position is taken last, once the tag maps are added and before any tag is
      // read.
      ASSERT_EQ(PKGOpenFileByRelId(&slots[i]->part, u"rId1", package), 0u);
      ASSERT_EQ(UTXMLInit(&slots[i]->reader, PKGGetHIOFILE(slots[i]->part)), 0u);
      slots[i]->started = 1;
      ASSERT_EQ(Oa12AddTagMaps(&slots[i]->reader), 0);
      ASSERT_EQ(UTXMLGetStateInfo(&slots[i]->reader, &slots[i]->start), 0u);
    }
    slots[1]->status = kFutPkgAbsent;  // an opening that failed stays in the cache
    Oa12DeInit(state.get());
    EXPECT_EQ(state->partCount, 0);
    EXPECT_EQ(Oa12GetPkgFile(state.get()), package);
  }
  // The filter's package still works after the state is gone.
  PKGRelAttr attr{};
  EXPECT_EQ(PKGGetRelAttr(&attr, u"rId1", package), 0u);
  // The package was built on this file, so it is closed before the file is.
  PKGDeinit(package);
  file->Close(file);
}

}  // namespace
