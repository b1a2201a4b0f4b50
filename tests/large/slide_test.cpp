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

TEST(LargeInput, SlideOfTwentyThousandShapes) {
  constexpr int kShapes = 20000;
  const std::string deck = zavtest::BuildDeck(1, kShapes);
  HIOFILE mem = nullptr;
  ASSERT_EQ(IOOpenMemory(&mem, deck.data(), deck.size(), 0) & 0xFFFF, 0u);
  PKGFile* package = nullptr;
  ASSERT_EQ(PKGInit(mem, &package) & 0xFFFF, 0u);
  zavhost::RecordingHost host;
  EXPECT_EQ(DumpDrawings(package, host), 0);
  const std::string trace = host.Trace();
  EXPECT_EQ(Count(trace, "zavdump: slide ppt/slides/slide1.xml: 20000 shapes"), 1u);
  // Every shape reached the host, the last one with its own text.
  EXPECT_EQ(Count(trace, "\"Slide 1 shape "), static_cast<size_t>(kShapes));
  EXPECT_EQ(Count(trace, "\"Slide 1 shape 20001\""), 1u);
  PKGDeinit(package);
  mem->Close(mem);
}

}  // namespace
