// Many documents at once: the shared corpus read by 16 threads at a time
// through zavdump's road (package, decryption, properties, drawings), each
// thread with its own recording host. Every document's trace must be byte
// for byte the trace of the same document read alone; in the thread
// sanitizer build the same readings also prove that no two readers write
// memory that the other reads or writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "heap.h"
#include "road.h"

namespace {

using zavthreads::CorpusDocument;

constexpr unsigned kThreads = 16;

// The first line where two traces part, for the failure message.
std::string FirstDifference(const std::string& want, const std::string& got) {
  size_t at = 0;
  while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
  const size_t line = want.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = line == std::string::npos ? 0 : line + 1;
  auto lineAt = [from](const std::string& s) {
    const size_t end = s.find('\n', from);
    return from >= s.size() ? std::string("(end)") : s.substr(from, end - from);
  };
  return "alone:  " + lineAt(want) + "\nthread: " + lineAt(got);
}

TEST(ThreadsCorpus, EveryTraceMatchesTheDocumentReadAlone) {
  const std::vector<CorpusDocument> docs =
      zavthreads::CorpusDocuments(std::string(ZAV_SHARED_DIR) + "/corpus");
  if (docs.empty()) GTEST_SKIP() << "no shared corpus";

  // Alone: one document after the other, nothing else reading.
  std::vector<std::string> alone;
  for (const CorpusDocument& d : docs) alone.push_back(zavthreads::ReadDocument(d));

  // The road really ran: every encrypted document decrypted with its
  // password, nearly every package opened, and many sent their shapes.
  size_t encrypted = 0, opened = 0, withShapes = 0;
  for (size_t i = 0; i < docs.size(); ++i) {
    if (!docs[i].password.empty()) {
      ++encrypted;
      EXPECT_EQ(alone[i].rfind("decryption:", 0), std::string::npos) << docs[i].name << ": " << alone[i];
    }
    if (alone[i].find("properties: status 0x0\n") != std::string::npos) ++opened;
    if (alone[i].find(" shapes\n") != std::string::npos) ++withShapes;
  }
  EXPECT_GT(encrypted, 0u);
  EXPECT_GE(opened, docs.size() - docs.size() / 50);
  EXPECT_GE(withShapes, docs.size() / 5);

  // At once: every document twice, the two readings side by side in the
  // queue so that the same document is also read by two threads together.
  std::vector<size_t> order;
  for (size_t i = 0; i < docs.size(); ++i) order.insert(order.end(), {i, i});
  std::vector<std::string> together;
  zavthreads::ReadConcurrently(docs, order, kThreads, &together);

  size_t differ = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    const size_t d = order[i];
    if (together[i] == alone[d]) continue;
    if (++differ <= 10)
      ADD_FAILURE() << docs[d].name << ": the trace read among " << kThreads
                    << " threads differs from the one read alone\n"
                    << FirstDifference(alone[d], together[i]);
  }
  EXPECT_EQ(differ, 0u) << "of " << order.size() << " readings";
  std::printf("%zu documents (%zu encrypted) read alone and twice by %u threads\n", docs.size(),
              encrypted, kThreads);
}

// One reading with the n-th allocation of the calling thread refused (0:
// none), and the blocks it left behind.
std::string ReadLosing(const CorpusDocument& doc, uint64_t n) {
  const int64_t live = HeapTestLive();
  HeapTestFailAt(n);
  std::string trace = zavthreads::ReadDocument(doc);
  HeapTestFailAt(0);
  return trace + "blocks left: " + std::to_string(HeapTestLive() - live) + "\n";
}

// The heap's fault seam belongs to the thread that arms it: 16 threads each
// refusing a different allocation of the same document give, reading by
// reading, what the same sweep gives on one thread, and no reading leaves a
// block behind. A seam shared between threads would strike the neighbours'
// allocations instead.
TEST(ThreadsCorpus, AllocationSweepsOnManyThreadsMatchTheSweepAlone) {
  static const char* const kCases[] = {
      "python-pptx/f04f9494-minimal.pptx",  // master, layouts, placeholders, text
      "xlnt/f4dac91a-14_images.xlsx",       // a sheet drawing with pictures
      "msoffcrypto-tool/d265dcf0-ecma376standard_password.docx",  // AES decryption
  };
  const std::vector<CorpusDocument> all =
      zavthreads::CorpusDocuments(std::string(ZAV_SHARED_DIR) + "/corpus");
  if (all.empty()) GTEST_SKIP() << "no shared corpus";
  for (const char* name : kCases) {
    SCOPED_TRACE(name);
    auto it = std::find_if(all.begin(), all.end(), [&](const CorpusDocument& d) { return d.name == name; });
    ASSERT_NE(it, all.end());
    const CorpusDocument& doc = *it;

    HeapTestFailAt(0);
    const std::string clean = zavthreads::ReadDocument(doc);
    const uint64_t count = HeapTestCount();
    ASSERT_GT(count, 100u);

    std::vector<std::string> alone(count + 1);
    for (uint64_t n = 1; n <= count; ++n) alone[n] = ReadLosing(doc, n);
    std::vector<std::string> together(count + 1);
    zavthreads::RunConcurrently(count, kThreads, [&](size_t i) { together[i + 1] = ReadLosing(doc, i + 1); });

    size_t differ = 0, leaked = 0, lost = 0;
    for (uint64_t n = 1; n <= count; ++n) {
      if (alone[n].find("blocks left: 0\n") == std::string::npos && ++leaked <= 3)
        ADD_FAILURE() << "allocation " << n << " refused: blocks left behind";
      if (alone[n] != clean + "blocks left: 0\n") ++lost;
      if (together[n] != alone[n] && ++differ <= 3)
        ADD_FAILURE() << "allocation " << n << " refused: the trace among threads differs\n"
                      << FirstDifference(alone[n], together[n]);
    }
    EXPECT_EQ(leaked, 0u);
    EXPECT_EQ(differ, 0u) << "of " << count << " readings";
    // The refusals struck: many readings lost something (the rest fall
    // back, e.g. to reading names without the reader's cache).
    EXPECT_GT(lost, count / 4);
  }
}

}  // namespace
