// The corpus: every VML part of ../shared/corpus is cached and every shape
// read with the built-in text reader; the text of every v:textbox and
// v:textpath that an independent reading (shape_text.py over expat) finds
// appears, whitespace collapsed, in the characters sent, in document order.
// The heap is balanced after each package. Skips cleanly without the corpus.
#include <cstdio>

#include "common/corpus_packages.h"
#include "text_fixture.h"
#include "text_oracle.h"

namespace {

// The characters a read sends: committed buffers and text-path characters;
// special characters count as whitespace.
struct Sink {
  std::u16string text;
  std::vector<char16_t> buffer = std::vector<char16_t>(4096);
};
uint32_t GetBuffer(char16_t** b, uint32_t count, void* c1, void*) {
  Sink* s = static_cast<Sink*>(c1);
  if (count > s->buffer.size()) s->buffer.resize(count);
  *b = s->buffer.data();
  return 0;
}
uint32_t Commit(uint32_t count, uint32_t, void* c1, void*) {
  Sink* s = static_cast<Sink*>(c1);
  s->text.append(s->buffer.data(), count <= s->buffer.size() ? count : s->buffer.size());
  return 0;
}
uint32_t Chars(const char16_t* chars, uint32_t count, uint32_t, void* c1, void*) {
  static_cast<Sink*>(c1)->text.append(chars, count);
  return 0;
}
uint32_t Special(uint32_t, void* c1, void*) {
  static_cast<Sink*>(c1)->text += u' ';
  return 0;
}

TEST(VmlTextCorpus, TextOfEveryTextboxAndTextPathIsSent) {
  const std::string root = zavtest::CorpusDir();
  if (!zavtest::HaveCorpus()) GTEST_SKIP() << "no corpus at " << root;
  int parts = 0, texts = 0;
  const bool swept = zavtest::ForEachCorpusPackage(root, [&](const zavtest::CorpusDocument& doc) {
    const std::string& file = doc.row.file;
    const std::vector<std::string> members = vmltext::VmlMembers(doc.pkg);
    const auto expected = members.empty() ? decltype(vmltext::Oracle(root, members)){} : vmltext::Oracle(doc.path, members);
    const uint16_t kind = file.find(".xlsx") != std::string::npos ? 1 : file.find(".pptx") != std::string::npos ? 2 : 0;
    for (const std::string& member : members) {
      const auto want = expected.find(member);
      if (want == expected.end()) continue;  // not well-formed for expat
      // A host that takes only the characters.
      Sink sink;
      HostFunctionTable table;
      std::memset(&table, 0, sizeof table);
      table.HostGetCharBuffer = GetBuffer;
      table.HostCommitCharBuffer = Commit;
      table.HostPutChars = Chars;
      table.HostPutSpecialChar = Special;
      VMLHandle handle = {};
      VMLDrawInfo info = {};
      ASSERT_EQ(VMLInitImp(&handle, &info, kind, &table, &sink, nullptr), 0);
      std::u16string target = u"/";
      for (unsigned char c : member) target += static_cast<char16_t>(c);
      PKGFile* part = nullptr;
      if (PKGOpenFileByTarget(&part, target.c_str(), doc.pkg) != 0) {
        VMLDeinit(&handle);
        continue;
      }
      uint16_t cache = kVMLNoIndex;
      EXPECT_EQ(VMLFileCache(&handle, &cache, doc.file, part), 0) << file << " " << member;
      uint32_t shapes = 0;
      VMLGetShapeCnt(&handle, cache, &shapes);
      for (uint32_t i = 0; i < shapes; ++i) {
        EXPECT_EQ(VMLFilePrepDrawing(&handle, static_cast<int32_t>(i), 0), 0);
        uint32_t done = 0;
        for (int calls = 0; !done && calls < 100000; ++calls) {
          if (VMLFileReadDrawing(&handle, i, cache, nullptr, nullptr, &done) != 0) break;
        }
        VMLFinishDrawing(&handle, cache, i);
      }
      VMLDeinit(&handle);
      PKGCloseFile(part);
      ++parts;
      const std::string sent = vmltext::Collapse(vmltext::Utf8(sink.text));
      size_t at = 0;
      for (const std::string& t : want->second) {
        const size_t found = sent.find(t, at);
        EXPECT_NE(found, std::string::npos) << file << " " << member << ": \"" << t << "\" not sent (after "
                                            << at << ")";
        if (found != std::string::npos) at = found + t.size();
        ++texts;
      }
    }
  });
  if (!swept) return;
  std::printf("VML parts read: %d, texts compared: %d\n", parts, texts);
  EXPECT_GT(parts, 20);
}

}  // namespace
