// host_check.h: GoogleTest helpers over the recording host: golden traces
// and the begin/end pair check.
#ifndef ZAV_HOST_CHECK_H
#define ZAV_HOST_CHECK_H

#include <gtest/gtest.h>

#include <string>

#include "recording_host.h"

namespace zavhost {

// Compares trace with the golden file at relPath (relative to the source
// tree, e.g. "tests/base/golden/recorder.trace"). Lines of the file that
// begin with "//" are its header comment, which says what the trace shows,
// and are not compared. With ZAV_RERECORD=1 in the environment the file is
// written instead: its header is kept, or, for a new file, made of header
// (one "// " line per line of it). A golden must be read by eye once written.
::testing::AssertionResult MatchesGolden(const std::string& trace, const std::string& relPath,
                                         const std::string& header = "");

// Succeeds when every begin/end pair of objects, references, tables, the
// font table and the colour and alpha lists is closed in nesting order.
::testing::AssertionResult PairsClosed(const RecordingHost& host);

}  // namespace zavhost

#define EXPECT_GOLDEN(trace, path, header) EXPECT_TRUE(::zavhost::MatchesGolden((trace), (path), (header)))
#define EXPECT_PAIRS_CLOSED(host) EXPECT_TRUE(::zavhost::PairsClosed(host))

#endif
