// Member names that separate folders with '\', as some writers store them.
// The lookup reads '\' as '/' after the exact match, so every part of such a
// package opens by its ordinary name; a package whose every member uses '\'
// reads exactly like its twin written with '/': relationships, part bytes,
// byte ranges, and zavdump's trace, list and part output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io_util.h"
#include "pkg.h"
#include "walk.h"
#include "zip_fixture.h"

using iotest::Handle;
using iotest::Low;
using ziptest::Bytes;
using ziptest::Writer;

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

std::string Backslashed(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// The archive of members, every name written with '\' when asked. Both
// twins have the same layout: only the separator bytes differ.
Bytes Build(const Members& members, bool backslash) {
  Writer w;
  for (const auto& [name, data] : members) w.Add(backslash ? Backslashed(name) : name, data, 8);
  return w.Build();
}

struct Archive {
  Bytes bytes;
  Handle source, view;
  explicit Archive(Bytes b) : bytes(std::move(b)) {
    EXPECT_EQ(0, Low(iotest::OpenMemory(bytes.data(), bytes.size(), &source)));
    EXPECT_EQ(0, Low(iotest::OpenView(source.get(), &view)));
  }
};

TEST(IoZipBackslash, LookupListingAndPieces) {
  Members members = {
      {"xl\\workbook.xml", "book"},
      {"xl\\worksheets\\Sheet1.xml", "sheet"},
      {"a/b.xml", "slash"},  // both spellings of one name: the exact match first
      {"a\\b.xml", "back"},
      {"doc.xml\\[1].last.piece", "-tail"},
      {"doc.xml\\[0].piece", "head"},
  };
  Writer w;
  for (const auto& [name, data] : members) w.Add(name, data, 8);
  Archive a(w.Build());
  ASSERT_TRUE(a.view);
  struct Case {
    const char* path;
    const char* want;        // null: no such member
    const char* memberPath;  // what information id 6 reports
  } cases[] = {
      {"xl/workbook.xml", "book", "xl/workbook.xml"},
      {"xl\\workbook.xml", "book", "xl/workbook.xml"},
      {"XL/Worksheets/sheet1.XML", "sheet", "xl/worksheets/Sheet1.xml"},
      {"a/b.xml", "slash", "a/b.xml"},
      {"a\\b.xml", "back", "a/b.xml"},
      {"A/B.xml", "slash", "a/b.xml"},  // folded: the first in directory order
      {"A\\B.XML", "slash", "a/b.xml"},
      {"xl/workbook.xml/", nullptr, nullptr},
      {"xl//workbook.xml", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Handle m;
    uint32_t st = iotest::OpenMember(a.view.get(), c.path, &m);
    if (!c.want) {
      EXPECT_EQ(kIOErrNoSuchMember, st);
      continue;
    }
    ASSERT_EQ(0, Low(st));
    std::string got;
    ASSERT_EQ(0, Low(iotest::ReadAll(m.get(), &got)));
    EXPECT_EQ(c.want, got);
    char path[kIOMaxPath];
    ASSERT_EQ(0, Low(m->GetInfo(m.get(), kIOInfoMemberPath, path)));
    EXPECT_STREQ(c.memberPath, path);
  }
  // The listing gives the names as stored.
  for (uint32_t i = 0; i < members.size(); ++i) {
    char name[64];
    ASSERT_EQ(0, Low(IOZipGetEntryName(a.view.get(), i, name, sizeof name, nullptr)));
    EXPECT_EQ(members[i].first, name);
  }
  // Interleaved pieces under a backslash folder.
  Handle p;
  ASSERT_EQ(0, Low(iotest::OpenPieces(a.view.get(), "doc.xml", &p)));
  std::string got;
  ASSERT_EQ(0, Low(iotest::ReadAll(p.get(), &got, 3)));
  EXPECT_EQ("head-tail", got);
}

// The pieces of a part lie in the folder its path names, whichever separator
// ends it and wherever that falls in the piece's name (the folder's end is
// found from the name's end, sixteen or eight bytes at a time).
TEST(IoZipBackslash, PiecesUnderFoldersOfEveryLength) {
  const char* parts[] = {"a",
                         "ab\\c",
                         "abcdefg",
                         "abcdefgh",
                         "a/bcdefghijklmno",
                         "x\\y/abcdefghijklmnopq",
                         "abcdefghijklmnopqrstuvwxyz0123456789",
                         "d1/d2\\d3/p",
                         "folder/with/many/parts/and/a/long/tail/of/names/doc.xml"};
  for (const char* part : parts) {
    for (const char* sep : {"/", "\\"}) {
      SCOPED_TRACE(std::string(part) + " " + sep);
      Writer w;
      w.Add(std::string(part) + sep + "[1].last.piece", "-tail", 8);
      w.Add("other.xml", "x", 8);
      w.Add(std::string(part) + sep + "[0].piece", "head", 8);
      Archive a(w.Build());
      ASSERT_TRUE(a.view);
      Handle p;
      ASSERT_EQ(0, Low(iotest::OpenPieces(a.view.get(), part, &p)));
      std::string got;
      ASSERT_EQ(0, Low(iotest::ReadAll(p.get(), &got, 3)));
      EXPECT_EQ("head-tail", got);
    }
  }
}

// ---- a package and its twin, read through the package functions and zavdump

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The parts of the sample presentation, named by their paths below the folder.
Members SampleMembers() {
  namespace fs = std::filesystem;
  fs::path root = fs::path(ZAV_SOURCE_DIR) / "samples" / "sample-pptx";
  Members m;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) m.push_back({fs::relative(e.path(), root).generic_string(), ReadFile(e.path())});
  std::sort(m.begin(), m.end());
  return m;
}

// Every member of a document, through the ZIP view, in directory order.
Members DocumentMembers(const std::string& path) {
  Members m;
  Handle file, view;
  if (Low(IOOpenFilePath(file.out(), path.c_str())) || Low(iotest::OpenView(file.get(), &view))) return m;
  uint32_t count = 0;
  IOZipGetEntryCount(view.get(), &count);
  for (uint32_t i = 0; i < count; ++i) {
    char name[kIOMaxPath];
    Handle member;
    std::string data;
    if (Low(IOZipGetEntryName(view.get(), i, name, sizeof name, nullptr)) ||
        Low(iotest::OpenIndex(view.get(), i, &member)) || Low(iotest::ReadAll(member.get(), &data)))
      return Members();
    m.push_back({name, data});
  }
  return m;
}

// One line per relationship reached by the package walk: the source, the
// relationship, the status of opening it, and the part's path, bytes (as a
// CRC) and byte range.
std::vector<std::string> WalkLines(const std::string& path) {
  std::vector<std::string> lines;
  HIOFILE file = nullptr;
  uint32_t st = Low(IOOpenFilePath(&file, path.c_str()));
  PKGFile* pkg = nullptr;
  if (!st) st = Low(PKGInit(file, &pkg));
  if (!st) {
    st = WalkPackage(pkg, [&](const WalkEntry& w, PKGFile* part) {
      std::string bytes;
      uint32_t read = part ? WalkReadAll(PKGGetHIOFILE(part), &bytes) : 0;
      char tail[160];
      std::snprintf(tail, sizeof tail, "\t%X\t%X %zu %08lx\t%X %llu-%llu", w.status, read, bytes.size(),
                    crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), (uInt)bytes.size()), w.rangeStatus,
                    (unsigned long long)w.range.first, (unsigned long long)w.range.last);
      lines.push_back(w.source + "\t" + WalkUtf8(w.id) + "\t" + WalkUtf8(w.type) + "\t" + WalkUtf8(w.target) +
                      "\t" + w.part + tail);
      return 0;
    });
    PKGDeinit(pkg);
  }
  if (file) file->Close(file);
  lines.push_back("walk status " + std::to_string(st));
  return lines;
}

// zavdump's exit code, standard output and error, with the document's path
// written as DOC.
std::string Zavdump(const std::vector<std::string>& args, const std::string& doc) {
  std::string err = doc + ".err";
  std::string cmd = ZAVDUMP;
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " '" + doc + "' 2>'" + err + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  std::string out;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int rc = pclose(p);
  out = "exit " + std::to_string(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1) + "\n" + out + "\nstderr:\n" + ReadFile(err);
  unlink(err.c_str());
  for (size_t at; (at = out.find(doc)) != std::string::npos;) out.replace(at, doc.size(), "DOC");
  return out;
}

void ExpectTwinsAgree(const std::string& what, const Members& members) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(members.empty());
  std::string dir = testing::TempDir() + "/zip_backslash_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  std::string slash = dir + "/slash.zip", back = dir + "/back.zip";
  for (bool backslash : {false, true}) {
    Bytes b = Build(members, backslash);
    std::ofstream(backslash ? back : slash, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
  }
  std::vector<std::string> want = WalkLines(slash), got = WalkLines(back);
  EXPECT_GT(want.size(), 1u) << "the package walk reached nothing";
  EXPECT_EQ(want, got);
  std::string trace = Zavdump({}, slash);
  EXPECT_NE(std::string::npos, trace.find("#"));  // host calls were made
  EXPECT_EQ(trace, Zavdump({}, back));
  EXPECT_EQ(Zavdump({"--list"}, slash), Zavdump({"--list"}, back));
  // --part by the ordinary name gives the stored bytes.
  for (size_t i : {(size_t)0, members.size() / 2, members.size() - 1}) {
    const std::string& name = members[i].first;
    if (name.back() == '/') continue;  // a folder entry names no part
    EXPECT_EQ("exit 0\n" + members[i].second + "\nstderr:\n", Zavdump({"--part", name}, back)) << name;
  }
  std::filesystem::remove_all(dir);
}

TEST(IoZipBackslash, PackageReadsLikeItsSlashTwin) {
  ExpectTwinsAgree("sample presentation", SampleMembers());
  // Real documents of each kind, when the corpus is here.
  std::string corpus = ZAV_SHARED_DIR "/corpus/";
  for (const char* doc : {"python-pptx/302dc642-shp-shapes.pptx", "openxml-sdk/7b24556c-o09_Performance_typical.pptx",
                          "python-docx/72f40baa-having-images.docx", "phpword/05019ac5-Sample_11_ReadWord2007.docx",
                          "phpspreadsheet/05eb075e-32readwriteBubbleChart2.xlsx", "xlnt/3abd6708-large.xlsx"}) {
    if (!std::filesystem::exists(corpus + doc)) continue;
    ExpectTwinsAgree(doc, DocumentMembers(corpus + doc));
  }
}

}  // namespace
