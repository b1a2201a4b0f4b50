// deck_build.h: a presentation package generated in memory: one master, one
// layout and the given number of slides, each slide holding the given number
// of rectangles with a line of text. For tests and benchmarks that need a
// large deck of ordinary shapes.
#ifndef ZAVTEST_DECK_BUILD_H
#define ZAVTEST_DECK_BUILD_H

#include <string>

namespace zavtest {

// The package's bytes (members deflated).
std::string BuildDeck(int slides, int shapesPerSlide);

}  // namespace zavtest

#endif
