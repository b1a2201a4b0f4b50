// A slide of 20,000 shapes through zavdump's drawing road: the shape list
// grows geometrically, so the read stays linear wherever realloc copies (a
// growth of one entry at a time timed out under the sanitizers).
#include <gtest/gtest.h>

#include <string>

#include "common/deck_build.h"
#include "drawings.h"
#include "pkg.h"
#include "recording_host.h"
#include "zavut_io.h"

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// zavdump's drawing trace of a generated deck, which must go through
// without a failure; empty when the package does not open.
std::string DeckTrace(int slides, int shapesPerSlide) {
  const std::string deck = zavtest::BuildDeck(slides, shapesPerSlide);
  HIOFILE mem = nullptr;
  EXPECT_EQ(IOOpenMemory(&mem, deck.data(), deck.size(), 0) & 0xFFFF, 0u);
  if (!mem) return "";
  std::string trace;
  PKGFile* package = nullptr;
  EXPECT_EQ(PKGInit(mem, &package) & 0xFFFF, 0u);
  if (package) {
    zavhost::RecordingHost host;
    EXPECT_EQ(DumpDrawings(package, host), 0);
    trace = host.Trace();
    PKGDeinit(package);
  }
  mem->Close(mem);
  return trace;
}

TEST(LargeInput, SlideOfTwentyThousandShapes) {
  constexpr int kShapes = 20000;
  const std::string trace = DeckTrace(1, kShapes);
  EXPECT_EQ(Count(trace, "zavdump: slide ppt/slides/slide1.xml: 20000 shapes"), 1u);
  // Every shape reached the host, the last one with its own text.
  EXPECT_EQ(Count(trace, "\"Slide 1 shape "), static_cast<size_t>(kShapes));
  EXPECT_EQ(Count(trace, "\"Slide 1 shape 20001\""), 1u);
}

// Slides whose shape counts lie around the steps where the shape list's
// block grows (32 records at first, then doubling); the first slide grows a
// block of its own, the second reads into the block the first left: every
// shape reaches the host once, in document order.
TEST(LargeInput, ShapesAroundEveryGrowthStepKeepTheirOrder) {
  for (int shapes : {1, 31, 32, 33, 63, 64, 65, 128, 129}) {
    SCOPED_TRACE(shapes);
    const std::string trace = DeckTrace(2, shapes);
    for (int slide = 1; slide <= 2; ++slide) {
      const std::string part = "ppt/slides/slide" + std::to_string(slide) + ".xml";
      EXPECT_EQ(Count(trace, "zavdump: slide " + part + ": " + std::to_string(shapes) + " shapes"), 1u);
      size_t at = 0;
      for (int id = 2; id <= shapes + 1; ++id) {
        const std::string text = "\"Slide " + std::to_string(slide) + " shape " + std::to_string(id) + "\"";
        const size_t found = trace.find(text, at);
        ASSERT_NE(found, std::string::npos) << text;
        EXPECT_EQ(Count(trace, text), 1u) << text;
        at = found;
      }
    }
  }
}

}  // namespace
