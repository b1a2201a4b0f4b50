// Package document properties: what reaches the host and the callback, for
// hand-made packages (edge cases, golden trace) and for the whole corpus
// against an independent Python reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "docprops.h"
#include "heap.h"
#include "host_check.h"
#include "props_fixture.h"
#include "common/zipbuild.h"

namespace {

using propstest::RunProps;

// The core type is under the package namespace and the other two under officeDocument. Rels pastes
// all three verbatim into Type attributes, so a change here changes the packages the tests build.
const char kCoreRelType[] =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const char kAppRelType[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
const char kCustomRelType[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";

// Writes the package's root relationships with one entry per flag. The Ids are fixed per part, so
// leaving one out does not renumber the others. The targets must stay equal to the member names
// that Package writes.
std::string Rels(bool core, bool app, bool custom) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  if (core)
    s += std::string("<Relationship Id=\"rId1\" Type=\"") + kCoreRelType +
         "\" Target=\"docProps/core.xml\"/>";
  if (app)
    s += std::string("<Relationship Id=\"rId2\" Type=\"") + kAppRelType +
         "\" Target=\"docProps/app.xml\"/>";
  if (custom)
    s += std::string("<Relationship Id=\"rId3\" Type=\"") + kCustomRelType +
         "\" Target=\"docProps/custom.xml\"/>";
  return s + "</Relationships>";
}

// Wraps the body in a root that binds cp, dc and dcterms, so a test can write bare elements such
// as <dc:title>. The body goes in unescaped, which is how a test can pass broken markup or
// ready-made entities.
std::string Core(const std::string& body) {
  return "<?xml version=\"1.0\"?><cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:dcterms=\"http://purl.org/dc/terms/\">" +
         body + "</cp:coreProperties>";
}

// The extended-properties namespace is the default one here, so elements such as Pages carry no
// prefix, while variant types need vt.
std::string App(const std::string& body) {
  return "<?xml version=\"1.0\"?><Properties "
         "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
         body + "</Properties>";
}

// Same shape as App but with the custom-properties namespace as the default. The property elements
// go in the body and their typed values under vt.
std::string Custom(const std::string& body) {
  return "<?xml version=\"1.0\"?><Properties "
         "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
         "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
         body + "</Properties>";
}

// Builds the package from up to three parts. An empty string leaves out both the part and its
// relationship, so a relationship without its part has to be built by hand from Rels and BuildZip.
std::string Package(const std::string& core, const std::string& app, const std::string& custom) {
  std::vector<std::pair<std::string, std::string>> m;
  m.push_back({"_rels/.rels", Rels(!core.empty(), !app.empty(), !custom.empty())});
  if (!core.empty()) m.push_back({"docProps/core.xml", core});
  if (!app.empty()) m.push_back({"docProps/app.xml", app});
  if (!custom.empty()) m.push_back({"docProps/custom.xml", custom});
  return zavtest::BuildZip(m);
}

// Ends each line with a newline, the last one included, so expected strings must end in \n and a
// run without values gives the empty string.
std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& l : v) s += l + "\n";
  return s;
}

// Every call of one run, for the record; the golden is read by eye.
TEST(DocProps, GoldenTraceOfAllThreeParts) {
  std::string pkg = Package(
      Core("<dc:title>Report</dc:title><dc:creator>Ann</dc:creator>"
           "<cp:revision>7</cp:revision><dcterms:created>2006-01-02T03:04:05Z</dcterms:created>"),
      App("<Pages>3</Pages><Words>10</Words><ScaleCrop>false</ScaleCrop>"
          "<Manager>Bo</Manager><HeadingPairs><vt:vector size=\"2\" baseType=\"variant\">"
          "<vt:variant><vt:lpwstr>Title</vt:lpwstr></vt:variant><vt:variant><vt:i4>1</vt:i4>"
          "</vt:variant></vt:vector></HeadingPairs>"),
      Custom("<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Answer\">"
             "<vt:i4>42</vt:i4></property>"
             "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Ratio\">"
             "<vt:r8>0.5</vt:r8></property>"));
  zavhost::RecordingHost host;
  auto run = RunProps(pkg, host);
  // The low 16 bits decide whether opening succeeded. The test stops here on failure, because the
  // values and the trace would then say nothing about the properties.
  ASSERT_EQ(run.openStatus & 0xFFFF, 0u);
  EXPECT_EQ(run.status, 0u);
  EXPECT_PAIRS_CLOSED(host);
  EXPECT_GOLDEN(host.Trace(), "tests/docprops/golden/all_parts.trace",
                "Core, extended and custom properties of one package: the start calls; each\n"
                "property as an object 0xA0010004 (named ones with their name object\n"
                "0x201C0000, ids 500 + the count of property tags before); number formats -15\n"
                "(integers), -14/-13/-12 (reals) and -16 (dates) each defined once before\n"
                "their first use; HeadingPairs and its vector send nothing.");
  // The fields are kind, id, name, type and value. Kind 2 rows come from the core part, 1 from app
  // and 3 from custom, in that order. A property with a name has id 500 in each row, although the
  // host's objects count upward from there. The date's fraction is the time of day: 03:04:05 is
  // 11045 seconds, and 11045 / 86400 = 0.127836.
  EXPECT_EQ(Joined(run.values),
            "2\t6\t\"\"\t1\t\"Report\"\n"
            "2\t4\t\"\"\t1\t\"Ann\"\n"
            "2\t48\t\"\"\t2\t7\n"
            "2\t23\t\"\"\t5\t2453737.127836\n"
            "1\t21\t\"\"\t2\t3\n"
            "1\t22\t\"\"\t2\t10\n"
            "1\t72\t\"\"\t4\t0\n"
            "1\t500\t\"manager\"\t1\t\"Bo\"\n"
            "3\t500\t\"Answer\"\t2\t42\n"
            "3\t500\t\"Ratio\"\t3\t0.5\n");
}

// One row of ValueTable. The three strings are whole parts as Package takes them, so an empty one
// means that part is left out of the package.
struct ValueCase {
  const char* name;
  std::string core, app, custom;
  std::string expected;  // the callback's lines
};

TEST(DocProps, ValueTable) {
  // Worked values: 05:04:05+02:00 is 03:04:05Z and gives the same number as the golden test; a
  // date without a time has fraction 0, and noon has .5. 4294967297 is 2^32 + 1 and wraps to 1,
  // "-12ab" reads as -12, and an empty Lines sends nothing. Two blanks inside vt:lpwstr are a
  // value, while the blanks used to indent the elements are not.
  const ValueCase cases[] = {
      {"pre-standard Catagory is category",
       Core("<cp:Catagory>A</cp:Catagory><cp:category>B</cp:category>"), "", "",
       "2\t16\t\"\"\t1\t\"A\"\n2\t16\t\"\"\t1\t\"B\"\n"},
      {"boolean written 1 is true, true is true, others false", "",
       App("<ScaleCrop>1</ScaleCrop><SharedDoc>true</SharedDoc><LinksUpToDate>0</LinksUpToDate>"
           "<HyperlinksChanged>yes</HyperlinksChanged>"),
       "",
       "1\t72\t\"\"\t4\t1\n1\t500\t\"shared doc\"\t4\t1\n1\t500\t\"links up to date\"\t4\t0\n"
       "1\t73\t\"\"\t4\t0\n"},
      {"dates with zone offsets and without time",
       Core("<dcterms:created>2006-01-02T05:04:05+02:00</dcterms:created>"
            "<dcterms:modified>1900-01-01</dcterms:modified>"
            "<cp:lastPrinted>2000-02-29T12:00:00Z</cp:lastPrinted>"),
       "", "",
       "2\t23\t\"\"\t5\t2453737.127836\n2\t62\t\"\"\t5\t2415020.000000\n"
       "2\t33\t\"\"\t5\t2451603.500000\n"},
      {"an unreadable date sends no value",
       Core("<dcterms:created>yesterday</dcterms:created><dc:title>T</dc:title>"), "", "",
       "2\t6\t\"\"\t1\t\"T\"\n"},
      {"integers wrap and stop at the first other unit", "",
       App("<Pages>4294967297</Pages><Words>-12ab</Words><Lines></Lines>"), "",
       "1\t21\t\"\"\t2\t1\n1\t22\t\"\"\t2\t-12\n"},
      {"indented custom properties: blank text between elements is no value", "", "",
       Custom("\n  <property pid=\"2\" name=\"Who\">\n    <vt:lpwstr>Ann</vt:lpwstr>\n  </property>\n"
              "  <property pid=\"3\" name=\"Blank\"><vt:lpwstr>  </vt:lpwstr></property>\n"),
       "3\t500\t\"Who\"\t1\t\"Ann\"\n3\t500\t\"Blank\"\t1\t\"  \"\n"},
      {"entities decoded; other variant types are strings", "", "",
       Custom("<property name=\"A&amp;B\"><vt:lpwstr>x &lt; y</vt:lpwstr></property>"
              "<property name=\"Big\"><vt:i8>12345678901</vt:i8></property>"
              "<property name=\"Flag\"><vt:bool>true</vt:bool></property>"),
       "3\t500\t\"A&B\"\t1\t\"x < y\"\n3\t500\t\"Big\"\t1\t\"12345678901\"\n"
       "3\t500\t\"Flag\"\t4\t1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh host for each case keeps the pairing check below to the calls of that case alone.
    zavhost::RecordingHost host;
    auto run = RunProps(Package(c.core, c.app, c.custom), host);
    ASSERT_EQ(run.openStatus & 0xFFFF, 0u);
    EXPECT_EQ(run.status, 0u);
    // The whole list is compared, so an extra value, a missing one or a changed order fails the
    // case as well.
    EXPECT_EQ(Joined(run.values), c.expected);
    EXPECT_PAIRS_CLOSED(host);
  }
}

// Counts occurrences in a trace. The search resumes one character after each match, so overlapping
// matches would count too. The callers pass text that appears once per call, such as a function
// name with the space after it.
size_t Count(const std::string& trace, const std::string& what) {
  size_t n = 0;
  for (size_t p = trace.find(what); p != std::string::npos; p = trace.find(what, p + 1)) ++n;
  return n;
}

TEST(DocProps, NamedIdsAreDistinctAndFormatsDefinedOnce) {
  // Three of these four properties, identifier, Slides and Notes, are expected to go out by name,
  // and Pages by its own id.
  std::string pkg = Package(Core("<dc:identifier>X</dc:identifier>"),
                            App("<Slides>1</Slides><Notes>2</Notes><Pages>3</Pages>"), "");
  zavhost::RecordingHost host;
  auto run = RunProps(pkg, host);
  ASSERT_EQ(run.status, 0u);
  std::string t = host.Trace();
  // One definition of format -15 for three integers.
  EXPECT_EQ(Count(t, "HostBeginObject code=0xA0100000"), 1u) << t;
  // identifier is the first property tag after the root (2 tags before it:
  // the root counts), slides and notes follow.
  std::map<std::string, int> ids;
  // The whole trace line is the key, so two property objects whose begin calls print alike, id
  // included, would share an entry and raise its count to 2. Four distinct lines are expected for
  // the four properties.
  for (const auto& line : host.lines())
    if (line.find("code=0xA0010004") != std::string::npos && line.find("Begin") != std::string::npos)
      ++ids[line];
  for (const auto& [line, n] : ids) EXPECT_EQ(n, 1) << line;
  EXPECT_EQ(ids.size(), 4u);
}

TEST(DocProps, MissingPartsAreNoFailure) {
  zavhost::RecordingHost host;
  auto run = RunProps(Package(Core("<dc:title>Only</dc:title>"), "", ""), host);
  // RunProps starts status at 0xFFFFFFFF, so a 0 here also shows that the package opened and the
  // properties call really ran.
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(Joined(run.values), "2\t6\t\"\"\t1\t\"Only\"\n");
  // A relationship whose part is missing is no failure either.
  auto zip = zavtest::BuildZip({{"_rels/.rels", Rels(true, true, true)}});
  // This package holds nothing but the relationships member, with all three targets absent. The
  // call must still succeed and deliver no value.
  zavhost::RecordingHost host2;
  auto run2 = RunProps(zip, host2);
  EXPECT_EQ(run2.status, 0u);
  EXPECT_TRUE(run2.values.empty());
}

TEST(DocProps, MalformedPartFailsButLaterPartsAreRead) {
  zavhost::RecordingHost host;
  // The title element is complete before the stray </oops>, so its value has already gone to the
  // callback when the core part breaks. The app part is still read afterwards, and the objects
  // begun on the host must be closed despite the break.
  auto run = RunProps(Package(Core("<dc:title>T</dc:title></oops>"), App("<Pages>2</Pages>"), ""),
                      host);
  EXPECT_EQ(Joined(run.values), "2\t6\t\"\"\t1\t\"T\"\n1\t21\t\"\"\t2\t2\n");
  EXPECT_PAIRS_CLOSED(host);
}

TEST(DocProps, NoCharBufferReportsError30AndKeepsTheValue) {
  zavhost::RecordingHost host;
  // The scripted host now hands out no character buffer. The property sent has both a name and a
  // string value, and the callback must receive it unchanged although the host gets error 30.
  host.script.giveCharBuffer = false;
  auto run = RunProps(Package("", App("<Manager>Bo</Manager>"), ""), host);
  EXPECT_EQ(run.status, 0u);
  EXPECT_NE(host.Trace().find("HostReportError code=30"), std::string::npos) << host.Trace();
  EXPECT_EQ(Joined(run.values), "1\t500\t\"manager\"\t1\t\"Bo\"\n");
}

TEST(DocProps, LongValuesGrowTheBufferAndGoOutInPieces) {
  // Both the value and the name are long: 70000 units exceed one piece of 65280, and the name has
  // 1000 units.
  std::string longText(70000, 'x');
  std::string longName(1000, 'n');
  zavhost::RecordingHost host;
  auto run = RunProps(Package("", "",
                              Custom("<property name=\"" + longName + "\"><vt:lpwstr>" + longText +
                                     "</vt:lpwstr></property>")),
                      host);
  ASSERT_EQ(run.status, 0u);
  // Exactly one value must arrive. The pieces are a matter between the library and the host; the
  // callback gets the text in one string.
  ASSERT_EQ(run.values.size(), 1u);
  EXPECT_NE(run.values[0].find(longName), std::string::npos);
  EXPECT_NE(run.values[0].find(longText), std::string::npos);
  // The count would be higher if the 1000-unit name were also sent through HostPutChars.
  EXPECT_EQ(Count(host.Trace(), "HostPutChars "), 2u);  // 65280 + 4720 units
}

// A character outside the basic plane where a piece would end goes out whole
// in the next piece: no HostPutChars ends between the two units of a
// surrogate pair, and the value is unchanged.
TEST(DocProps, NoPieceEndsInsideASurrogatePair) {
  // With 65279 units before it, the pair would take units 65280 and 65281 and be split, so the
  // first piece stops at 65279 and the next holds the pair and y, 3 units. With 65278 the pair
  // just fills the piece and y goes alone. With 65280 the piece is full before the pair. With
  // 130559 the same split threatens at the end of the second piece, which therefore stops at
  // 65279.
  const struct {
    size_t before;     // units before the pair
    const char* counts;  // the HostPutChars counts, in order
  } cases[] = {{65279, "65279 3 "}, {65278, "65280 1 "}, {65280, "65280 3 "}, {130559, "65280 65279 3 "}};
  for (const auto& c : cases) {
    // The four bytes are the UTF-8 form of U+1F600, which is the two units D83D DE00 in UTF-16.
    // The y after it shows that text following the pair is kept.
    const std::string text = std::string(c.before, 'x') + "\xF0\x9F\x98\x80" + "y";
    zavhost::RecordingHost host;
    auto run = RunProps(Package(Core("<dc:title>" + text + "</dc:title>"), "", ""), host);
    ASSERT_EQ(run.status, 0u);
    ASSERT_EQ(run.values.size(), 1u);
    // The callback's record shows units outside ASCII escaped.
    EXPECT_EQ(run.values[0], "2\t6\t\"\"\t1\t\"" + std::string(c.before, 'x') + "\\ud83d\\ude00y\"") << c.before;
    std::string counts;
    for (const std::string& line : host.lines()) {
      if (line.find("HostPutChars ") == std::string::npos) continue;
      // Cuts out the digits between "count=", six characters long, and the next space, then adds a
      // space so the counts read as one list.
      counts += line.substr(line.find("count=") + 6, line.find(' ', line.find("count=")) - line.find("count=") - 6) + " ";
      // A half pair on its own would show up as one of these two escapes in the line of its piece.
      EXPECT_EQ(line.find("\\uD83D"), std::string::npos) << c.before;
      EXPECT_EQ(line.find("\\uDE00"), std::string::npos) << c.before;
    }
    EXPECT_EQ(counts, c.counts) << c.before;
  }
}

// A 20 MB value: the buffer grows geometrically, so the read stays linear
// (a fixed step made it quadratic wherever realloc copies, as under ASan).
TEST(DocProps, TwentyMegabyteValueReadsWhole) {
  const std::string text(20u << 20, 't');
  zavhost::RecordingHost host;
  auto run = RunProps(Package(Core("<dc:title>" + text + "</dc:title>"), "", ""), host);
  ASSERT_EQ(run.status, 0u);
  ASSERT_EQ(run.values.size(), 1u);
  EXPECT_EQ(run.values[0], "2\t6\t\"\"\t1\t\"" + text + "\"");
  // Division rounded up: 20971520 units fill 321 pieces of 65280 and leave 16640 over, so 322
  // calls are expected.
  EXPECT_EQ(Count(host.Trace(), "HostPutChars "), (text.size() + 65279) / 65280);
}

TEST(DocProps, OutOfMemoryGivesAStatusAndLeaksNothing) {
  std::string pkg = Package(Core("<dc:title>T</dc:title>"), App("<Pages>1</Pages>"),
                            Custom("<property name=\"" + std::string(600, 'n') +
                                   "\"><vt:lpwstr>v</vt:lpwstr></property>"));
  // Open the package first; then fail each allocation of the call in turn.
  HIOFILE mem = nullptr;
  // The package is opened before any failure is armed, so the loop reaches the allocations of the
  // properties call and not those of opening. The same handle serves each round, which means a
  // failed call must leave it usable for the next.
  ASSERT_EQ(IOOpenMemory(&mem, pkg.data(), pkg.size(), 0) & 0xFFFF, 0u);
  PKGFile* h = nullptr;
  ASSERT_EQ(PKGInit(mem, &h) & 0xFFFF, 0u);
  // n is the allocation that fails in this round. The loop normally ends at the break below, once
  // the call needs fewer than n allocations; 400 is an upper bound.
  for (uint64_t n = 1; n < 400; ++n) {
    zavhost::RecordingHost host;
    std::vector<std::string> values;
    // Taken anew in each round, just before the call, so the comparison below covers what this one
    // call allocated and released.
    int64_t before = HeapTestLive();
    HeapTestFailAt(n);
    uint32_t s = MSOXPutDocPropsImp(h, propstest::Collect, &values, host.table(), host.context1(),
                                    host.context2());
    // With fewer than n allocations counted, the armed failure was never reached. The call then
    // ran undisturbed, must answer 0, and larger values of n would test nothing new.
    bool failed = HeapTestCount() >= n;
    // Disarmed before the checks, so that neither they nor the clean-up after the loop can meet
    // the injected failure.
    HeapTestFailAt(0);
    EXPECT_EQ(HeapTestLive(), before) << "allocation " << n;
    EXPECT_PAIRS_CLOSED(host);
    if (!failed) {
      EXPECT_EQ(s, 0u);
      break;
    }
  }
  // The package handle goes before the memory file it was opened on, the same order RunProps uses.
  PKGDeinit(h);
  mem->Close(mem);
}

// --- The corpus against the independent reading --------------------------

std::vector<std::string> CorpusPackages() {
  // Lists the corpus files that are zip archives, in manifest order. Without a manifest the reads
  // fail at once and the list is empty, which the corpus test turns into a skip.
  std::vector<std::string> out;
  std::ifstream manifest(std::string(ZAV_SHARED_DIR) + "/corpus/MANIFEST.tsv");
  std::string line;
  // Drops the first line of the manifest; the file names start on the second, in the first
  // tab-separated column.
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    std::istringstream in(line);
    std::string file;
    std::getline(in, file, '\t');
    std::string path = std::string(ZAV_SHARED_DIR) + "/corpus/" + file;
    std::ifstream f(path, std::ios::binary);
    // Zeroed so that a file that is missing or shorter than two bytes fails the signature test
    // instead of comparing stray memory.
    char magic[2] = {0, 0};
    f.read(magic, 2);
    if (magic[0] == 'P' && magic[1] == 'K') out.push_back(path);
  }
  return out;
}

// Reads the file byte for byte: binary mode and stream-buffer iterators change no line ends and
// skip no blanks. A file that does not open gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The parameter is the shard number. Shard k takes documents k, k + 8, k + 16 and so on, so the
// shards share no document and together cover the list.
class DocPropsCorpus : public ::testing::TestWithParam<int> {};
constexpr int kShards = 8;

TEST_P(DocPropsCorpus, MatchesIndependentReading) {
  auto docs = CorpusPackages();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  std::vector<std::string> mine;
  // One run of the script handles the whole shard: the loop appends each path as a quoted
  // argument, so a path with spaces stays one argument.
  std::string cmd = std::string(ZAV_PYTHON3) + " " + ZAV_SOURCE_DIR + "/tests/docprops/props_oracle.py";
  size_t count = 0;
  for (size_t i = GetParam(); i < docs.size(); i += kShards) {
    cmd += " '" + docs[i] + "'";
    ++count;
  }
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::map<std::string, std::string> expected;
  std::string current, buf;
  char chunk[4096];
  while (fgets(chunk, sizeof chunk, p)) {
    std::string l(chunk);
    if (!l.empty() && l.back() == '\n') l.pop_back();
    if (l.rfind("#doc\t", 0) == 0) {
      current = l.substr(5);
      // Creates the entry even if no value line follows. A document without properties then still
      // counts towards the size check and is compared with an empty string.
      expected[current];
    } else if (l.rfind("#", 0) != 0) {
      // Value lines are collected in the form Joined gives, one newline after each. Other lines
      // that begin with # are dropped.
      expected[current] += l + "\n";
    }
  }
  // A status other than 0 means the script did not finish properly, so its output cannot serve as
  // the expected result.
  ASSERT_EQ(pclose(p), 0);
  // The map is keyed by path, so this holds when the script announced each path of the shard and
  // no path occurs twice.
  ASSERT_EQ(expected.size(), count);
  size_t withProps = 0;
  for (const auto& [doc, want] : expected) {
    SCOPED_TRACE(doc);
    zavhost::RecordingHost host;
    auto run = RunProps(ReadFile(doc), host);
    // The script may still have read such a file, but there is no result of the library to compare
    // with it.
    if (run.openStatus & 0xFFFF) continue;  // not a package the library opens
    EXPECT_EQ(Joined(run.values), want);
    EXPECT_PAIRS_CLOSED(host);
    if (!want.empty()) ++withProps;
  }
  // Guards against passing on empty results alone. It also means the corpus must give each shard
  // at least one package that opens and has properties.
  EXPECT_GT(withProps, 0u);
}

// Range leaves out its end, so the parameters run from 0 to 7.
INSTANTIATE_TEST_SUITE_P(Shards, DocPropsCorpus, ::testing::Range(0, kShards));

}  // namespace
