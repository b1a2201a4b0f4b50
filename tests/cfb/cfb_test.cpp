// Compound-file reader: every stream of the corpus's compound files and of
// built files (both sector sizes, mini and regular streams, scattered
// sectors, unsorted trees, DIFAT) against python3-olefile; name lookup;
// stream operations; broken files, each with its status; out of memory.
#include <gtest/gtest.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cfb_builder.h"
#include "heap.h"
#include "../../platform/zavut/io_hooks.h"
#include "zavut_cfb.h"
#include "zavut_io.h"

namespace fs = std::filesystem;
using namespace cfbtest;

namespace {

// An HIOFILE that closes itself.
struct Handle {
  // Null means there is nothing to close, which is the state a failed open is expected to leave.
  HIOFILE h = nullptr;
  Handle() = default;
  explicit Handle(HIOFILE x) : h(x) {}
  // Two copies would close the same handle twice.
  Handle(const Handle&) = delete;
  ~Handle() {
    if (h) h->Close(h);
  }
  // For passing as an output argument. A handle already held is overwritten without being closed,
  // so use it on an empty Handle.
  HIOFILE* out() { return &h; }
  HIOFILE operator->() const { return h; }
};

// The callers declare the vector before the Handle that takes this result, so the bytes outlive
// the open handle.
HIOFILE Memory(const std::vector<uint8_t>& bytes) {
  HIOFILE h = nullptr;
  EXPECT_EQ(IOOpenMemory(&h, bytes.data(), bytes.size(), 0), 0u);
  return h;
}

uint32_t OpenNamed(HIOFILE storage, const char* name, HIOFILE* out) {
  // Through the storage's own open operation, as the decryption does.
  IOCompoundSpec spec{};
  spec.storage = storage;
  // snprintf always ends the name with a zero and cuts one that does not fit the field.
  snprintf(spec.name, sizeof spec.name, "%s", name);
  return storage->Open(storage, out, kIOTypeCompound, &spec, 1);
}

// Reads a stream to its end in chunks of `chunk` bytes.
std::string ReadAll(HIOFILE s, uint32_t chunk = 65536, uint32_t* status = nullptr) {
  std::string out;
  std::vector<char> buf(chunk);
  // A short read does not end the loop; only a status or a read of zero bytes does.
  for (;;) {
    uint32_t got = 0;
    uint32_t st = s->Read(s, buf.data(), chunk, &got);
    // Appended before the status is looked at, so bytes delivered along with an error are kept.
    out.append(buf.data(), got);
    if (st || got == 0) {
      if (status) *status = st;
      break;
    }
  }
  return out;
}

// Encodes paths as the oracle's script does, so both sides yield the same map keys. U+0416, for
// example, becomes D0 96.
std::string Utf8(const std::u16string& s) {
  std::string o;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    // A high surrogate followed by a low one forms a single code point, and the ++i below consumes
    // the second unit. The bound check keeps a high surrogate at the very end from reading past
    // the string.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      o += (char)c;
    } else if (c < 0x800) {
      o += (char)(0xC0 | (c >> 6));
      o += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      o += (char)(0xE0 | (c >> 12));
      o += (char)(0x80 | ((c >> 6) & 0x3F));
      o += (char)(0x80 | (c & 0x3F));
    } else {
      o += (char)(0xF0 | (c >> 18));
      o += (char)(0x80 | ((c >> 12) & 0x3F));
      o += (char)(0x80 | ((c >> 6) & 0x3F));
      o += (char)(0x80 | (c & 0x3F));
    }
  }
  return o;
}

// Paths travel as hex because names may hold control characters such as U+0006, which would upset
// the tab-separated lines of the oracle.
std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string o;
  // Unsigned, since a negative char would index before the digit table.
  for (unsigned char c : s) {
    o += d[c >> 4];
    o += d[c & 15];
  }
  return o;
}

std::string Sha256(const std::string& data) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&ctx, sizeof digest, digest);
  return Hex(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

// A copy of what the listing callback is shown, kept for use after the listing has ended.
struct Listed {
  uint32_t entry;
  uint64_t size;
  std::u16string path;
};

uint32_t List(HIOFILE storage, std::vector<Listed>* out) {
  return IOCfbListStreams(
      storage,
      [](void* ctx, const IOCfbStreamInfo* info) -> uint32_t {
        // The lambda captures nothing so that it can serve as a plain function pointer; the vector
        // comes in through ctx. Returning 0 asks for the next stream.
        static_cast<std::vector<Listed>*>(ctx)->push_back(
            {info->entry, info->size, std::u16string(info->path, info->pathLength)});
        return 0;
      },
      out);
}

// Every stream as path (UTF-8, hex) -> "size sha256".
using StreamMap = std::map<std::string, std::string>;

// Lists and reads every stream through this reader.
uint32_t ReadEverything(HIOFILE storage, StreamMap* map) {
  // Lists first, then opens each stream by its entry number. Names would not do, since lookup by
  // name covers the root level while the listing also reports streams inside storages.
  std::vector<Listed> listed;
  uint32_t st = List(storage, &listed);
  if (st) return st;
  for (const Listed& l : listed) {
    Handle s;
    st = IOCfbOpenEntry(storage, l.entry, s.out());
    if (st) return st;
    uint32_t readStatus = 0;
    std::string data = ReadAll(s.h, 4096, &readStatus);
    if (readStatus) return readStatus;
    // A status of the test's own, for a stream that reads without error but does not have the size
    // the listing gave.
    if (data.size() != l.size) return 0xBAD;
    // The broken-file tests pass null because they want only the status. After a failure the map
    // holds just the streams read before it.
    if (map) (*map)[Hex(Utf8(l.path))] = std::to_string(data.size()) + " " + Sha256(data);
  }
  return 0;
}

// Scratch directory of this test process.
fs::path Scratch() {
  // Created on the first call and kept for the whole run. The process id keeps test processes that
  // run side by side out of each other's files.
  static fs::path dir = [] {
    fs::path p = fs::path(ZAV_BINARY_DIR) / "tests-scratch" / ("cfb-" + std::to_string(getpid()));
    fs::create_directories(p);
    return p;
  }();
  return dir;
}

struct ScratchCleaner {
  ~ScratchCleaner() {
    std::error_code ec;
    // Builds the path again instead of calling Scratch(): its static path is created later than
    // g_cleaner and therefore destroyed earlier. The error_code form is used so that a failed
    // removal does not throw from a destructor.
    fs::remove_all(fs::path(ZAV_BINARY_DIR) / "tests-scratch" / ("cfb-" + std::to_string(getpid())), ec);
  }
} g_cleaner;

// Prints one line per stream: "S", the path in hex, then size and digest. A file that olefile
// cannot open gives an ERROR line and the script goes on, so a non-zero exit code means the script
// itself failed.
const char* kOracle = R"(import sys, hashlib, olefile
for f in sys.argv[1:]:
    try:
        o = olefile.OleFileIO(f)
    except Exception as e:
        print("ERROR\t%s" % e)
        continue
    for e in o.listdir(streams=True, storages=False):
        d = o.openstream(e).read()
        print("S\t%s\t%d %s" % ("/".join(e).encode("utf-8").hex(), len(d), hashlib.sha256(d).hexdigest()))
    o.close()
)";

// What python3-olefile reads from file: false when it refuses the file.
bool Oracle(const fs::path& file, StreamMap* map) {
  fs::path script = Scratch() / "oracle.py";
  // Written once per process. The temporary ofstream closes at the end of the statement, so the
  // script is complete before python runs it.
  if (!fs::exists(script)) std::ofstream(script) << kOracle;
  // Error output is merged in so that a traceback shows up in the failure message; the parser
  // below skips such lines.
  std::string cmd = std::string(ZAV_PYTHON3) + " " + script.string() + " '" + file.string() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  EXPECT_EQ(rc, 0) << out;
  std::istringstream lines(out);
  std::string line;
  bool ok = true;
  while (std::getline(lines, line)) {
    if (line.rfind("ERROR\t", 0) == 0) ok = false;
    if (line.rfind("S\t", 0) != 0) continue;
    // Starts the search behind "S" and its tab, so it finds the tab that ends the hex path. What
    // follows has the same "size digest" form as the values ReadEverything stores, which lets the
    // two maps be compared directly.
    size_t tab = line.find('\t', 2);
    (*map)[line.substr(2, tab - 2)] = line.substr(tab + 1);
  }
  return ok;
}

std::vector<uint8_t> Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  // The extra parentheses keep the compiler from reading this as a function declaration. A file
  // that cannot be opened gives an empty vector.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// ---- Corpus --------------------------------------------------------------

std::vector<std::string> CorpusCompoundFiles() {
  // Runs while the tests are being registered, before any of them starts. A file is taken either
  // for its first four bytes or for its mark in the manifest.
  std::vector<std::string> files;
  fs::path corpus = fs::path(ZAV_SHARED_DIR) / "corpus";
  std::ifstream manifest(corpus / "MANIFEST.tsv");
  std::string line;
  bool header = true;
  while (std::getline(manifest, line)) {
    if (header) {
      header = false;
      continue;
    }
    std::string file = line.substr(0, line.find('\t'));
    std::ifstream f(corpus / file, std::ios::binary);
    // Zeroed first, so a file shorter than four bytes cannot match by leftover data.
    char sig[4] = {};
    f.read(sig, 4);
    bool cfb = memcmp(sig, "\xD0\xCF\x11\xE0", 4) == 0;
    if (cfb || line.find("encrypted-or-cfb") != std::string::npos) files.push_back(file);
  }
  if (files.empty()) files.push_back("");  // no corpus: one case that skips
  return files;
}

class CfbCorpus : public testing::TestWithParam<std::string> {};

TEST_P(CfbCorpus, EveryStreamAsOlefileReadsIt) {
  if (GetParam().empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  fs::path file = fs::path(ZAV_SHARED_DIR) / "corpus" / GetParam();
  StreamMap want, have;
  bool oracleOk = Oracle(file, &want);
  std::vector<uint8_t> bytes = Slurp(file);
  Handle storage(Memory(bytes));
  uint32_t st = ReadEverything(storage.h, &have);
  // Where olefile refuses a file, this reader must report an error too; which one is left open,
  // and there is nothing further to compare.
  if (!oracleOk) {
    EXPECT_NE(st, 0u) << "olefile refuses the file, this reader does not";
    return;
  }
  ASSERT_EQ(st, 0u);
  EXPECT_EQ(have, want);
  // Two empty maps would also be equal, so this makes sure something was read.
  EXPECT_FALSE(have.empty());
  // The two streams of an encrypted package open by name, and the package
  // takes a range view from offset 8, as the standard decryption opens it.
  Handle info, package;
  // The keys are hex paths, so this asks for a stream of that name directly under the root.
  if (want.count(Hex("EncryptedPackage"))) {
    ASSERT_EQ(OpenNamed(storage.h, "EncryptionInfo", info.out()), 0u);
    ASSERT_EQ(OpenNamed(storage.h, "EncryptedPackage", package.out()), 0u);
    std::string all = ReadAll(package.h);
    // The end position is the stream's length, which the range below needs.
    ASSERT_EQ(package->Seek(package.h, kIOSeekEnd, 0), 0u);
    uint64_t size = 0;
    ASSERT_EQ(package->Tell(package.h, &size), 0u);
    IORangeSpec range{package.h, 8, size};
    Handle view;
    ASSERT_EQ(package->Open(package.h, view.out(), kIOTypeRange, &range, 1), 0u);
    EXPECT_EQ(ReadAll(view.h), all.substr(8));
  }
}

// Test names may hold only letters, digits and underscores. File names must remain distinct after
// the replacement, because gtest requires unique names within a suite.
std::string CorpusName(const testing::TestParamInfo<std::string>& info) {
  std::string n = info.param.empty() ? "none" : info.param;
  for (char& c : n)
    if (!isalnum((unsigned char)c)) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CfbCorpus, testing::ValuesIn(CorpusCompoundFiles()), CorpusName);

// ---- Built files against the oracle ---------------------------------------

std::vector<Node> SampleTree() {
  std::vector<Node> top;
  top.push_back(Stream(u"EncryptionInfo", Pattern(224, 1)));
  top.push_back(Stream(u"EncryptedPackage", Pattern(10000, 2)));
  top.push_back(Stream(u"Empty", ""));
  // Sizes on both sides of the limits: 63 and 64 bytes take one mini sector and 65 takes two; 4095
  // is the largest size kept in the mini stream and 4096 the first in regular sectors; 8192 fills
  // its sectors exactly at both sector sizes.
  for (size_t n : {1, 63, 64, 65, 4095, 4096, 4097, 8192}) {
    std::string digits = std::to_string(n);
    top.push_back(Stream(u"Size" + std::u16string(digits.begin(), digits.end()), Pattern(n, (uint32_t)n)));
  }
  // The literal is split because a hex escape runs on through every hex digit: unsplit, the D and
  // a of DataSpaces would become part of the character.
  top.push_back(Storage(u"\x06" u"DataSpaces",
                        {Stream(u"Version", Pattern(76, 3)),
                         Storage(u"TransformInfo",
                                 {Storage(u"StrongEncryptionTransform", {Stream(u"\x06Primary", Pattern(200, 4))})}),
                         Stream(u"DataSpaceMap", Pattern(112, 5))}));
  // Accented Latin, Cyrillic and Greek letters test the path encoding. Two of them lie above 0xFF,
  // so this stream is left out of the check by name.
  top.push_back(Stream(u"\u00C9t\u00E9 \u0416\u03A3", Pattern(300, 6)));
  // Twenty streams of 100 to 803 bytes make the directory span several sectors and give the
  // sibling tree some depth.
  for (int i = 0; i < 20; ++i) top.push_back(Stream(u"Many" + std::u16string(1, u'a' + i), Pattern(100 + 37 * i, 10 + i)));
  return top;
}

struct BuiltCase {
  const char* name;
  Options options;
  bool big;  // a stream large enough that the FAT needs DIFAT sectors
};

// gtest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const BuiltCase& c, std::ostream* os) { *os << c.name; }

class CfbOracle : public testing::TestWithParam<BuiltCase> {};

TEST_P(CfbOracle, BuiltFileReadsAsOlefileReadsIt) {
  const BuiltCase& c = GetParam();
  std::vector<Node> tree = SampleTree();
  // At 512 bytes per sector this takes 14844 sectors, while the 109 FAT sectors listed in the
  // header cover only 13952, so DIFAT sectors become necessary.
  if (c.big) tree.push_back(Stream(u"Big", Pattern(7600000, 99)));
  Layout layout;
  std::vector<uint8_t> bytes = Builder(c.options).Build(tree, &layout);
  if (c.big) {
    // Guards the case itself: if the stream were made smaller, the test would still pass without
    // touching a DIFAT sector.
    ASSERT_FALSE(layout.difatSectors.empty());
  }
  fs::path file = Scratch() / (std::string(c.name) + ".cfb");
  // The temporary stream is closed at the end of this statement, so the oracle sees the whole
  // file.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  StreamMap want, have;
  ASSERT_TRUE(Oracle(file, &want));
  Handle storage(Memory(bytes));
  ASSERT_EQ(ReadEverything(storage.h, &have), 0u);
  EXPECT_EQ(have, want);
  // And against the builder's own record, by name where the name is Latin-1.
  size_t streams = 0;
  for (const Layout::Entry& e : layout.entries) {
    if (e.storage) continue;
    ++streams;
    // A path with a slash lies inside a storage, and the lookup by name covers only the root
    // level.
    bool latin1 = e.path.find(u'/') == std::u16string::npos;
    for (char16_t ch : e.path) latin1 = latin1 && ch < 0x100;
    if (!latin1) continue;
    // Each unit is below 0x100 here, so narrowing it to one byte gives its Latin-1 form.
    std::string name(e.path.begin(), e.path.end());
    Handle s;
    ASSERT_EQ(ZavCfbOpenStream(storage.h, name.c_str(), 1, s.out()), 0u) << name;
    // A chunk of 1000 bytes does not divide either sector size, so reads start in the middle of
    // sectors and cross their borders.
    EXPECT_EQ(ReadAll(s.h, 1000), e.data) << name;
  }
  // Counts the streams skipped above as well, so a stream absent from both readers' lists would
  // still be noticed.
  EXPECT_EQ(have.size(), streams);
}

// The options are sector shift, shuffle, unsorted tree and seed, in that order; the last value of
// each case is big.
const BuiltCase kBuilt[] = {
    {"v3", {9, false, false, 1}, false},
    {"v4", {12, false, false, 1}, false},
    {"v3_scattered", {9, true, false, 7}, false},
    {"v4_scattered", {12, true, false, 8}, false},
    {"v3_unsorted_tree", {9, true, true, 9}, false},
    {"v3_difat", {9, true, false, 10}, true},
};

INSTANTIATE_TEST_SUITE_P(Built, CfbOracle, testing::ValuesIn(kBuilt),
                         [](const testing::TestParamInfo<BuiltCase>& i) { return std::string(i.param.name); });

// ---- Name lookup ------------------------------------------------------------

TEST(CfbLookup, NamesCompareAsTheFormatComparesThem) {
  std::vector<Node> tree = {Stream(u"EncryptionInfo", "info"),
                            Stream(u"EncryptedPackage", Pattern(5000, 1)),
                            Stream(u"\u00C9t\u00E9", "latin"),
                            Stream(u"\u0178", "y-diaeresis"),
                            Storage(u"Sub", {Stream(u"Inner", "inner")})};
  struct Case {
    const char* name;
    const char* expect;  // null: not found
  } cases[] = {
      {"EncryptionInfo", "info"},
      {"encryptioninfo", "info"},
      {"ENCRYPTIONINFO", "info"},
      {"EncryptionInf", nullptr},
      {"EncryptionInfoX", nullptr},
      {"\xE9T\xC9", "latin"},   // Latin-1 letters upper-cased as the format does
      {"\xFF", "y-diaeresis"},  // U+00FF upper-cases to U+0178
      {"Sub", nullptr},         // a storage is not a stream
      {"Inner", nullptr},       // lives in Sub, not at the root
      {"", nullptr},
      {"ThisNameIsLongerThanThirtyOneUnits", nullptr},
  };
  // Every case runs on both tree shapes with the same expected result, so a name must be found
  // even where the sibling links do not follow the name order.
  for (bool unsorted : {false, true}) {
    Options o;
    o.unsortedTree = unsorted;
    Layout layout;
    std::vector<uint8_t> bytes = Builder(o).Build(tree, &layout);
    Handle storage(Memory(bytes));
    for (const Case& c : cases) {
      Handle s;
      uint32_t st = OpenNamed(storage.h, c.name, s.out());
      if (c.expect) {
        ASSERT_EQ(st, 0u) << c.name << (unsorted ? " unsorted" : "");
        EXPECT_EQ(ReadAll(s.h), c.expect) << c.name;
      } else {
        // A missing name has a status of its own, apart from the one for a damaged structure.
        EXPECT_EQ(st, kIOErrCfbNoStream) << c.name;
        EXPECT_EQ(s.h, nullptr);
      }
    }
  }
}

// ---- Stream operations ------------------------------------------------------

TEST(CfbStream, ReadSeekTellAcrossScatteredSectors) {
  for (uint32_t shift : {9u, 12u}) {
    // One stream on each side of the 4096-byte cutoff, so the same checks run over regular sectors
    // and over mini sectors.
    std::string big = Pattern(50000, 3), small = Pattern(3000, 4);
    Options o;
    o.sectorShift = shift;
    o.shuffle = true;
    Layout layout;
    std::vector<uint8_t> bytes = Builder(o).Build({Stream(u"Big", big), Stream(u"Small", small)}, &layout);
    Handle storage(Memory(bytes));
    for (const auto& [name, data] : {std::pair<const char*, std::string>{"Big", big}, {"Small", small}}) {
      Handle s;
      ASSERT_EQ(ZavCfbOpenStream(storage.h, name, 1, s.out()), 0u);
      // Sizes at, just below and just above the 64-byte and 512-byte units, around 4096, and one
      // larger than either stream.
      for (uint32_t chunk : {1u, 7u, 63u, 64u, 65u, 511u, 512u, 513u, 4095u, 4097u, 100000u}) {
        // The previous ReadAll left the position at the end, so each round has to rewind first.
        ASSERT_EQ(s->Seek(s.h, kIOSeekStart, 0), 0u);
        EXPECT_EQ(ReadAll(s.h, chunk), data) << name << " chunk " << chunk;
      }
      // Seeks from each origin, each followed by a read of up to 64 bytes
      // (which moves the position on), near and past the end.
      struct SeekCase {
        uint16_t origin;
        int64_t offset;
      } seeks[] = {{kIOSeekStart, 100}, {kIOSeekCurrent, 4000}, {kIOSeekCurrent, -50}, {kIOSeekEnd, -10},
                   {kIOSeekEnd, 0},     {kIOSeekEnd, 5},        {kIOSeekCurrent, -3000}};
      // The position the stream should have, tracked separately. For Big: start 100, read to 164,
      // forward 4000 to 4164, read to 4228, back 50 to 4178. For Small, 4164 is already past the
      // end: the seek succeeds, the read gives nothing and the position stays.
      uint64_t model = 0;
      for (const SeekCase& k : seeks) {
        uint64_t base = k.origin == kIOSeekStart ? 0 : k.origin == kIOSeekCurrent ? model : data.size();
        // A negative offset wraps in the unsigned sum and still gives the right position, because
        // none of the cases goes below zero. The closest is Small at 3005, minus 3000, which
        // leaves 5.
        model = base + k.offset;
        ASSERT_EQ(s->Seek(s.h, k.origin, k.offset), 0u);
        uint64_t at = 0;
        ASSERT_EQ(s->Tell(s.h, &at), 0u);
        ASSERT_EQ(at, model);
        char buf[64];
        // A value no read here can return, so a read at the end that fails to set the count to
        // zero is noticed.
        uint32_t got = 99;
        ASSERT_EQ(s->Read(s.h, buf, sizeof buf, &got), 0u);
        size_t expect = model >= data.size() ? 0 : std::min<size_t>(64, data.size() - model);
        ASSERT_EQ(got, expect) << name << " at " << model;
        // substr throws when its start lies past the end, so the start is limited to the size.
        EXPECT_EQ(std::string(buf, got), data.substr(std::min<size_t>(model, data.size()), got));
        model += got;
      }
      EXPECT_EQ(s->Seek(s.h, kIOSeekStart, -1), kIOErrSeek);
      EXPECT_EQ(s->Seek(s.h, 7, 0), kIOErrArgument);
      // Starts non-zero to show that a refused write also resets the count.
      uint32_t wrote = 5;
      EXPECT_EQ(s->Write(s.h, "x", 1, &wrote), kIOErrReadOnly);
      EXPECT_EQ(wrote, 0u);
      IOByteRange range;
      // A stream scattered over sectors has no single byte range to report, so the query is
      // refused.
      EXPECT_EQ(s->GetInfo(s.h, kIOInfoByteRange, &range), kIOErrOpenType);
    }
  }
}

// ---- Broken files -------------------------------------------------------------

// A file whose every part a case can break: a mini stream of four mini
// sectors, a regular stream of ten sectors, a sub-storage, and enough mini
// streams that the mini FAT takes two sectors.
struct Base {
  // Keeps the layout beside the intact bytes. The cases break a copy and use the layout to find
  // the place to change.
  Layout layout;
  std::vector<uint8_t> bytes;
  explicit Base(uint32_t shift = 9) {
    Options o;
    // At shift 9 the small streams take 5 + 4 + 2 + 3 * 63 = 200 mini sectors. A mini FAT sector
    // holds 128 slots, hence two sectors. At shift 12 one sector would hold 1024 slots, so the
    // second is not needed.
    o.sectorShift = shift;
    bytes = Builder(o).Build({Stream(u"EncryptionInfo", Pattern(300, 1)),
                              Stream(u"EncryptedPackage", Pattern(10 * (1u << shift) - 100, 2)),
                              Stream(u"Small", Pattern(200, 3)),
                              Storage(u"Sub", {Stream(u"Inner", Pattern(100, 4))}),
                              Stream(u"Fill1", Pattern(4000, 5)),
                              Stream(u"Fill2", Pattern(4000, 6)),
                              Stream(u"Fill3", Pattern(4000, 7))},
                             &layout);
  }
  // The path must exist in the built tree, since the result of Find is dereferenced unchecked.
  const Layout::Entry& E(const char16_t* path) const { return *layout.Find(path); }
  std::vector<uint32_t> Chain(uint32_t start) const {
    std::vector<uint32_t> c;
    // Follows the FAT as it was built, so it gives the original chain even after the bytes are
    // changed. It takes sector numbers of the file, not mini sectors. The limit of 1000 ends the
    // walk in case of a loop.
    for (uint32_t s = start; s != kEnd && c.size() < 1000; s = layout.fat[s]) c.push_back(s);
    return c;
  }
};

struct HostileCase {
  const char* name;
  uint32_t shift;
  const char* open;  // stream opened by name
  // Receives the copy to damage and the intact Base, from which it works out the offsets.
  std::function<void(std::vector<uint8_t>&, const Base&)> breakIt;
  uint32_t openStatus;
  // Can differ from openStatus: damage inside a sub-storage does not stop a stream at the root
  // from opening, but it does make the listing fail.
  uint32_t listStatus;  // listing (and reading every stream)
};

const uint32_t kSig = kIOErrCfbSignature, kBad = kIOErrCfbStructure;

const HostileCase kHostile[] = {
    {"fat_chain_cycle", 9, "EncryptedPackage",
     [](auto& b, const Base& x) {
       auto c = x.Chain(x.E(u"EncryptedPackage").start);
       // The sixth sector leads back to the third, so a walk goes round for ever unless the reader
       // limits or tracks it.
       Put32(b, x.layout.FatEntryOffset(c[5]), c[2]);
     },
     kBad, kBad},
    {"fat_self_loop", 12, "EncryptedPackage",
     [](auto& b, const Base& x) {
       uint32_t s = x.E(u"EncryptedPackage").start;
       // The shortest possible loop: the stream's first sector names itself as the next.
       Put32(b, x.layout.FatEntryOffset(s), s);
     },
     kBad, kBad},
    {"fat_out_of_range_sector", 9, "EncryptedPackage",
     [](auto& b, const Base& x) {
       auto c = x.Chain(x.E(u"EncryptedPackage").start);
       // Far beyond the few hundred sectors such a file can have, yet not one of the special
       // marks, so only a check against the file's size catches it.
       Put32(b, x.layout.FatEntryOffset(c[3]), 0x00100000);
     },
     kBad, kBad},
    {"fat_chain_ends_early", 9, "EncryptedPackage",
     [](auto& b, const Base& x) {
       auto c = x.Chain(x.E(u"EncryptedPackage").start);
       // Leaves 8 of the 10 sectors. They hold 4096 bytes while the entry still claims 5020.
       Put32(b, x.layout.FatEntryOffset(c[7]), kEnd);
     },
     kBad, kBad},
    {"start_sector_out_of_range", 9, "EncryptedPackage",
     [](auto& b, const Base& x) { Put32(b, x.layout.EntryOffset(x.E(u"EncryptedPackage").index) + kEntStart, 0x7FFFFFF0); },
     kBad, kBad},
    {"start_sector_special", 9, "EncryptedPackage",
     [](auto& b, const Base& x) { Put32(b, x.layout.EntryOffset(x.E(u"EncryptedPackage").index) + kEntStart, kFatSect); },
     kBad, kBad},
    {"oversize_stream_claim_v3", 9, "EncryptedPackage",
     [](auto& b, const Base& x) { Put32(b, x.layout.EntryOffset(x.E(u"EncryptedPackage").index) + kEntSize, 0xFFFFFFF0u); },
     kBad, kBad},
    {"oversize_stream_claim_v4", 12, "EncryptedPackage",
     [](auto& b, const Base& x) { Put64(b, x.layout.EntryOffset(x.E(u"EncryptedPackage").index) + kEntSize, 1ull << 62); },
     kBad, kBad},
    {"v3_size_high_word_ignored", 9, "EncryptedPackage",
     [](auto& b, const Base& x) { Put32(b, x.layout.EntryOffset(x.E(u"EncryptedPackage").index) + kEntSize + 4, 0xFFFFFFFFu); },
     0, 0},
    {"truncated_header", 9, "EncryptedPackage", [](auto& b, const Base&) { b.resize(300); }, kSig, kSig},
    {"empty_file", 9, "EncryptedPackage", [](auto& b, const Base&) { b.clear(); }, kSig, kSig},
    {"truncated_last_sector", 9, "EncryptedPackage",
     [](auto& b, const Base& x) {
       auto c = x.Chain(x.E(u"EncryptedPackage").start);
       // The package is the last thing in the unshuffled file, so the cut hits only its final
       // sector, leaving 10 of that sector's 412 data bytes. The structures before it stay whole.
       b.resize(x.layout.SectorOffset(c.back()) + 10);
     },
     kBad, kBad},
    {"bad_signature", 9, "EncryptedPackage", [](auto& b, const Base&) { b[7] ^= 1; }, kSig, kSig},
    {"bad_byte_order", 9, "EncryptedPackage", [](auto& b, const Base&) { Put16(b, 28, 0xFEFF); }, kSig, kSig},
    {"bad_sector_shift", 9, "EncryptedPackage", [](auto& b, const Base&) { Put16(b, 30, 10); }, kSig, kSig},
    {"bad_mini_shift", 9, "EncryptedPackage", [](auto& b, const Base&) { Put16(b, 32, 7); }, kSig, kSig},
    {"fat_sector_out_of_range", 9, "EncryptedPackage", [](auto& b, const Base&) { Put32(b, 76, 0x10000); }, kBad, kBad},
    {"directory_chain_cycle", 9, "EncryptedPackage",
     [](auto& b, const Base& x) {
       uint32_t d = x.layout.dirSectors.back();
       // Nine entries fill three directory sectors; the last one now leads back to the first
       // instead of ending the chain.
       Put32(b, x.layout.FatEntryOffset(d), x.layout.dirSectors[0]);
     },
     kBad, kBad},
    {"directory_start_out_of_range", 9, "EncryptedPackage", [](auto& b, const Base&) { Put32(b, 48, 0x10000); }, kBad,
     kBad},
    {"directory_sibling_cycle", 9, "EncryptedPackage",
     [](auto& b, const Base& x) {
       uint32_t top = Get32(b, x.layout.EntryOffset(0) + kEntChild);
       uint32_t left = Get32(b, x.layout.EntryOffset(top) + kEntLeft);
       // The root's child is the middle name, Fill3, and its left child is Fill1; Fill1 now points
       // back up to Fill3. EncryptedPackage lies on the untouched right side, yet opening it must
       // still report the loop.
       Put32(b, x.layout.EntryOffset(left) + kEntLeft, top);
     },
     kBad, kBad},
    {"directory_points_at_root", 9, "EncryptedPackage",
     [](auto& b, const Base& x) {
       uint32_t top = Get32(b, x.layout.EntryOffset(0) + kEntChild);
       // Entry 0 is the root, which may not appear as anyone's sibling.
       Put32(b, x.layout.EntryOffset(top) + kEntRight, 0);
     },
     kBad, kBad},
    {"directory_index_out_of_range", 9, "EncryptedPackage",
     [](auto& b, const Base& x) {
       uint32_t top = Get32(b, x.layout.EntryOffset(0) + kEntChild);
       // The directory has room for twelve entries, so this link names none of them.
       Put32(b, x.layout.EntryOffset(top) + kEntLeft, 0x12345);
     },
     kBad, kBad},
    {"substorage_child_cycle", 9, "EncryptedPackage",
     [](auto& b, const Base& x) {
       uint32_t sub = x.E(u"Sub").index;
       // Sub becomes its own child. Opening at the root level never goes into Sub and succeeds,
       // while the listing descends into it and must fail.
       Put32(b, x.layout.EntryOffset(sub) + kEntChild, sub);
     },
     0, kBad},
    {"root_entry_not_root", 9, "EncryptedPackage", [](auto& b, const Base& x) { b[x.layout.EntryOffset(0) + kEntType] = 1; },
     kBad, kBad},
    {"mini_chain_cycle", 9, "Small",
     [](auto& b, const Base& x) {
       uint32_t s = x.E(u"Small").start;
       // Small takes mini sectors 5 to 8 after the 300-byte stream; slot 7 now leads back to 5, so
       // the end in slot 8 is never reached.
       Put32(b, x.layout.MiniFatEntryOffset(s + 2), s);
     },
     kBad, kBad},
    {"mini_sector_out_of_range", 9, "Small",
     [](auto& b, const Base& x) { Put32(b, x.layout.MiniFatEntryOffset(x.E(u"Small").start + 1), 0x5000); }, kBad, kBad},
    {"mini_stream_shorter_than_claimed", 9, "Small",
     [](auto& b, const Base& x) { Put32(b, x.layout.EntryOffset(0) + kEntSize, 64); }, kBad, kBad},
    {"mini_fat_missing", 9, "Small", [](auto& b, const Base&) { Put32(b, 60, kEnd); }, kBad, kBad},
    {"mini_fat_sector_cycle", 9, "Small",
     [](auto& b, const Base& x) {
       // The mini FAT's two sectors are both needed; the chain comes back to
       // the first instead of going on to the second.
       uint32_t m = x.layout.miniFatSectors[0];
       // Slots 128 and up are in the second mini FAT sector, which this loop makes unreachable.
       Put32(b, x.layout.FatEntryOffset(m), m);
     },
     kBad, kBad},
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class CfbHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(CfbHostile, GivesAStatus) {
  const HostileCase& c = GetParam();
  Base base(c.shift);
  std::vector<uint8_t> bytes = base.bytes;
  c.breakIt(bytes, base);
  // Taken before anything is opened. The inner block closes both handles before the second count,
  // so a difference means that an error path kept memory.
  int64_t live = HeapTestLive();
  {
    if (c.shift == 9) {
      // The mini FAT cases rely on two sectors. If Base changed so that one was enough, they would
      // no longer test what they describe.
      ASSERT_EQ(base.layout.miniFatSectors.size(), 2u);
    }
    Handle storage(Memory(bytes));
    Handle s;
    EXPECT_EQ(OpenNamed(storage.h, c.open, s.out()), c.openStatus);
    if (c.openStatus) {
      EXPECT_EQ(s.h, nullptr);
    }
    // Runs on the same storage after the failed open, so that failure must not disturb later
    // calls.
    EXPECT_EQ(ReadEverything(storage.h, nullptr), c.listStatus);
  }
  EXPECT_EQ(HeapTestLive(), live);
}

INSTANTIATE_TEST_SUITE_P(Cases, CfbHostile, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.name); });

TEST(CfbHostileDifat, DifatLoopGivesAStatus) {
  // The DIFAT is read only as far as the FAT must reach: a file of more than
  // 109 + 127 FAT sectors' worth of sectors (zero padding here) makes the
  // reader follow a DIFAT chain that comes back to its first sector.
  Base base;
  std::vector<uint8_t> b = base.bytes;
  uint32_t fat0 = base.layout.fatSectors[0];
  // The image holds the header and total sectors, so its size in sectors minus one is the number
  // of the first sector after it.
  uint32_t difat = (uint32_t)(b.size() / 512) - 1;  // the first padding sector
  // Makes room for 250 * 128 sectors after the header. 250 exceeds 109 + 127 = 236, so one DIFAT
  // sector is not enough and the reader has to follow the link.
  b.resize(512 + 250ull * 128 * 512, 0);
  Put32(b, 44, 250);
  // Every slot names a real FAT sector, so the list entries themselves lie in range and the loop
  // is what remains to be found.
  for (uint32_t i = 0; i < 109; ++i) Put32(b, 76 + 4 * i, fat0);
  Put32(b, 68, difat);
  Put32(b, 72, 2);
  uint64_t at = ((uint64_t)difat + 1) * 512;
  for (uint32_t i = 0; i < 127; ++i) Put32(b, at + 4 * i, fat0);
  // The last four bytes of a DIFAT sector are its link, here to itself.
  Put32(b, at + 508, difat);
  Handle storage(Memory(b));
  Handle s;
  EXPECT_EQ(OpenNamed(storage.h, "EncryptedPackage", s.out()), kBad);
  EXPECT_EQ(ReadEverything(storage.h, nullptr), kBad);
  // The same with an ordinary end of the DIFAT chain instead of the loop:
  // the reader runs out of FAT sectors it needs.
  Put32(b, at + 508, kEnd);
  // Opened anew on the changed bytes; s can be used again because the failed open left it null.
  Handle storage2(Memory(b));
  EXPECT_EQ(OpenNamed(storage2.h, "EncryptedPackage", s.out()), kBad);
}

// ---- Out of memory ---------------------------------------------------------------

TEST(CfbMemory, EveryAllocationFailureGivesNoMemoryAndLeaksNothing) {
  Base base;
  Handle storage(Memory(base.bytes));
  // One name for each path: regular sectors and the mini stream.
  for (const char* name : {"EncryptedPackage", "Small"}) {
    bool opened = false;
    uint64_t n = 1;
    // Makes the first allocation fail, then the second, and so on, until n is larger than the
    // number the open makes and it succeeds.
    for (; n < 200 && !opened; ++n) {
      int64_t live = HeapTestLive();
      // A plain handle instead of Handle, so that it can be closed before the count at the end of
      // each round.
      HIOFILE s = nullptr;
      HeapTestFailAt(n);
      uint32_t st = ZavCfbOpenStream(storage.h, name, 1, &s);
      // Switched off at once, so the reading and the checks below do not run into the planned
      // failure.
      HeapTestFailAt(0);
      if (st == 0) {
        opened = true;
        EXPECT_EQ(ReadAll(s), base.E(std::u16string(name, name + strlen(name)).c_str()).data);
        s->Close(s);
      } else {
        EXPECT_EQ(st, kIOErrNoMemory) << name << " allocation " << n;
        EXPECT_EQ(s, nullptr);
      }
      EXPECT_EQ(HeapTestLive(), live) << name << " allocation " << n;
    }
    EXPECT_TRUE(opened) << name;
    // n is raised once more after the successful round, so a value above 5 means at least four
    // rounds failed before it.
    EXPECT_GT(n, 5u) << name << ": the open makes several allocations, each tried failing";
  }
  // The same for the listing: each failing round must report the lack of memory and leave the
  // count unchanged.
  for (uint64_t n = 1; n < 200; ++n) {
    int64_t live = HeapTestLive();
    HeapTestFailAt(n);
    std::vector<Listed> listed;
    uint32_t st = List(storage.h, &listed);
    HeapTestFailAt(0);
    EXPECT_EQ(HeapTestLive(), live);
    if (st == 0) {
      // The six streams at the root and Inner inside Sub; the storage itself is not listed.
      EXPECT_EQ(listed.size(), 7u);
      break;
    }
    EXPECT_EQ(st, kIOErrNoMemory);
  }
}

TEST(CfbArguments, NullsAndEntriesThatAreNotStreams) {
  Base base;
  Handle storage(Memory(base.bytes));
  // A non-null junk value, never dereferenced, so the null check below proves that the failed open
  // cleared the output.
  HIOFILE s = reinterpret_cast<HIOFILE>(1);
  EXPECT_EQ(ZavCfbOpenStream(nullptr, "EncryptionInfo", 1, &s), kIOErrArgument);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(ZavCfbOpenStream(storage.h, nullptr, 1, &s), kIOErrArgument);
  EXPECT_EQ(ZavCfbOpenStream(storage.h, "EncryptionInfo", 1, nullptr), kIOErrArgument);
  EXPECT_EQ(IOCfbListStreams(storage.h, nullptr, nullptr), kIOErrArgument);
  EXPECT_EQ(IOCfbOpenEntry(storage.h, 0, &s), kIOErrCfbNoStream);                     // the root
  EXPECT_EQ(IOCfbOpenEntry(storage.h, base.E(u"Sub").index, &s), kIOErrCfbNoStream);  // a storage
  // An entry number beyond the directory comes from the caller, not from the file, so it counts as
  // "no such stream" and not as damage.
  EXPECT_EQ(IOCfbOpenEntry(storage.h, 100000, &s), kIOErrCfbNoStream);
  // Listing stops at the callback's first non-zero answer and passes it on.
  int calls = 0;
  // The callback answers 0 for the first stream and 77 for the second.
  EXPECT_EQ(IOCfbListStreams(
                storage.h, [](void* c, const IOCfbStreamInfo*) -> uint32_t { return ++*static_cast<int*>(c) == 2 ? 77 : 0; },
                &calls),
            77u);
  // Two calls although seven streams exist: nothing is reported after the non-zero answer.
  EXPECT_EQ(calls, 2);
}

}  // namespace
