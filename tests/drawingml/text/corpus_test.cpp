// Corpus test: every text body of every corpus part reads with status 0,
// and the text of its paragraphs equals the independent reading that
// text_oracle.py makes with ElementTree (expat). Sharded so that ctest runs
// the shards in parallel.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "text_fixture.h"

namespace {

// The number is used twice, for the range of test parameters and as an argument of the oracle
// script, so that both sides split the corpus alike.
const int kShards = 6;

// Binary mode keeps the bytes unchanged. A file that can't be opened gives an empty string, not an
// error.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The text body tags of the chart, chart-drawing and diagram-drawing
// vocabularies, as their families register them; the filter's txBody.
const UTXMLMAPENTRY kChartRows[] = {{0x100C3, "rich"}, {0x100C3, "txPr"}};
const UTXMLMAPENTRY kBodyRow[] = {{0x100C3, "txBody"}};

// Writes UTF-16 units as hex with the low byte first, so the letter A becomes 4100. A break counts
// as a line feed, 0a00, and a run without a text block gives nothing.
std::string Hex(const Oa12Run* run) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  if (run->kind == 1) return "0a00";
  if (!run->text.block) return out;
  const char16_t* u = static_cast<const char16_t*>(run->text.items);
  for (int32_t i = 0; i < run->text.count; ++i) {
    const unsigned lo = u[i] & 0xFF, hi = u[i] >> 8;
    out += kDigits[lo >> 4];
    out += kDigits[lo & 15];
    out += kDigits[hi >> 4];
    out += kDigits[hi & 15];
  }
  return out;
}

// The bar between paragraphs can't be mistaken for a hex digit, and an empty paragraph still
// leaves its place: A, nothing, B reads 4100||4200.
std::string BodyText(Oa12TextBody* body) {
  std::string out;
  for (int32_t p = 0; p < body->paras.count; ++p) {
    if (p) out += '|';
    Oa12Para* para = texttest::ParaAt(body, p);
    for (int32_t r = 0; r < para->runs.count; ++r) out += Hex(texttest::RunAt(para, r));
  }
  return out;
}

// Reads every text body of one part; the texts in document order.
std::vector<std::string> ReadPart(const std::string& bytes, const std::vector<std::string>& filterNs,
                                  std::string* failure) {
  std::vector<std::string> texts;
  zavhost::RecordingHost host;
  auto state = std::make_unique<Oa12State>();
  // The state is cleared before Oa12InitFunc and the tag maps are added before the first tag is
  // read, since tags are matched through them.
  std::memset(state.get(), 0, sizeof(Oa12State));
  Oa12InitFunc(state.get(), 1, host.table(), host.context1(), host.context2());
  HIOFILE stream = nullptr;
  UTXMLREADER reader;
  std::memset(&reader, 0, sizeof reader);
  IOOpenMemory(&stream, bytes.data(), bytes.size(), 0);
  UTXMLInit(&reader, stream);
  Oa12AddTagMaps(&reader);
  for (const char* uri : {"http://schemas.openxmlformats.org/drawingml/2006/chart",
                          "http://schemas.openxmlformats.org/drawingml/2006/3/chart"}) {
    UTXMLAddTagMap(&reader, uri, kOa12NsChart, kOa12GroupChart, kChartRows, 2);
  }
  UTXMLAddTagMap(&reader, "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing",
                 kOa12NsChartDrawing, kOa12GroupChartDrawing, kBodyRow, 1);
  UTXMLAddTagMap(&reader, "http://schemas.microsoft.com/office/drawing/2008/diagram",
                 kOa12NsDiagramDrawing, kOa12GroupDiagramDrawing, kBodyRow, 1);
  // Each filter namespace gets an id of its own, counted up from this start, while all of them
  // share one group and the single txBody row.
  uint32_t nsId = 0x300000;
  for (const std::string& ns : filterNs) {
    UTXMLAddTagMap(&reader, ns.c_str(), nsId++, kOa12GroupFilter, kBodyRow, 1);
  }
  for (;;) {
    O12TagRecord tag;
    const uint32_t s = UTXMLReadNextTag(&reader, &tag, nullptr);
    // Text between elements is skipped, the end status leaves the loop normally, and any other
    // nonzero status is reported as a failure.
    if (s == kFutXmlText) continue;
    if (s == kFutXmlEnd) break;
    if (s != 0) {
      *failure = "reader status " + std::to_string(s);
      break;
    }
    if ((tag.flags & kO12TagEnd) || !Oa12IsTextBodyTag(&tag)) continue;
    // The body reader expects its start tag to be the one entry on the stack. When the body has
    // been read whole the stack is empty again, so a top other than -1 counts as a failure even
    // with status 0.
    O12TagStackReset(&state->tagStack);
    O12TagStackPush(&tag, &state->tagStack);
    Oa12TextBody body = {};
    const uint16_t status = Oa12ParseTXBODY(&reader, &body, 1, state.get());
    if (status != 0 || state->tagStack.top != -1) {
      *failure = "body " + std::to_string(texts.size()) + ": status " + std::to_string(status);
      Oa12DestroyTextBody(&body);
      break;
    }
    texts.push_back(BodyText(&body));
    Oa12DestroyTextBody(&body);
  }
  // The reader goes before the stream it reads from.
  UTXMLDeInit(&reader);
  if (stream) stream->Close(stream);
  Oa12DeInit(state.get());
  return texts;
}

class TextCorpus : public ::testing::TestWithParam<int> {};

TEST_P(TextCorpus, EveryBodyReadsAndItsTextEqualsTheIndependentReading) {
  namespace fs = std::filesystem;
  fs::path corpus = fs::path(ZAV_SHARED_DIR) / "corpus";
  if (!fs::exists(corpus / "MANIFEST.tsv")) GTEST_SKIP() << "no corpus at " << corpus;
  const int shard = GetParam();
  fs::path out = fs::path(ZAV_BINARY_DIR) / ("text-corpus-" + std::to_string(shard));
  // Clears what an earlier run may have left. The shard number in the path keeps parallel shards
  // out of each other's files.
  fs::remove_all(out);
  std::string cmd = std::string("\"") + ZAV_PYTHON3 + "\" \"" + ZAV_SOURCE_DIR +
                    "/tests/drawingml/text/text_oracle.py\" \"" + corpus.string() + "\" \"" + out.string() +
                    "\" " + std::to_string(shard) + " " + std::to_string(kShards);
  ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
  std::ifstream index(out / "index.tsv");
  std::string line;
  int parts = 0, bodies = 0;
  while (std::getline(index, line)) {
    if (line.empty()) continue;
    // The first column of the index names a pair of files: the expected text in .exp and the part
    // itself in .bin.
    const std::string n = line.substr(0, line.find('\t'));
    std::istringstream exp(Slurp(out / (n + ".exp")));
    std::vector<std::string> filterNs, expected;
    std::string e;
    while (std::getline(exp, e)) {
      // Lines starting with NS name filter namespaces; each other line is one body. Empty lines
      // are kept on purpose, because they stand for bodies without text.
      if (e.rfind("NS ", 0) == 0) filterNs.push_back(e.substr(3));
      else expected.push_back(e);
    }
    std::string failure;
    const std::vector<std::string> ours = ReadPart(Slurp(out / (n + ".bin")), filterNs, &failure);
    ++parts;
    bodies += static_cast<int>(ours.size());
    EXPECT_EQ(failure, "") << line;
    // Stops here if the counts differ, since the loop below indexes both lists. The output
    // directory then stays on disk, as the removal isn't reached.
    ASSERT_EQ(ours.size(), expected.size()) << line;
    for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], expected[i]) << line << " body " << i;
  }
  fs::remove_all(out);
  RecordProperty("parts", parts);
  RecordProperty("bodies", bodies);
  std::printf("shard %d: %d parts, %d text bodies\n", shard, parts, bodies);
}

INSTANTIATE_TEST_SUITE_P(Shards, TextCorpus, ::testing::Range(0, kShards));

}  // namespace
