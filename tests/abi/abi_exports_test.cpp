// libzavfut.so exports exactly the functions that include/*.h declares as
// exported, under plain names; the one C++ entry point, PKGOpenPieceFile,
// under its decorated name. Both sides are read afresh, so the test follows
// the headers as families are added.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The one export with C++ linkage: decorated as a function of that name.
constexpr const char* kCxxExport = "PKGOpenPieceFile";
constexpr const char* kCxxPrefix = "_Z16PKGOpenPieceFile";

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Removes comments and preprocessor lines (with their
// continuations), leaving declarations.
std::string Declarations(const std::string& src) {
  std::string out;
  bool lineStart = true;
  for (size_t i = 0; i < src.size();) {
    if (src.compare(i, 2, "/*") == 0) {
      size_t e = src.find("*/", i + 2);
      i = e == std::string::npos ? src.size() : e + 2;
      out += ' ';
      continue;
    }
    if (src.compare(i, 2, "//") == 0) {
      while (i < src.size() && src[i] != '\n') ++i;
      continue;
    }
    if (lineStart && src[i] == '#') {
      while (i < src.size() && !(src[i] == '\n' && src[i - 1] != '\\')) ++i;
      continue;
    }
    if (src[i] == '"') {  // a literal is copied whole: no comment starts inside it
      size_t j = i + 1;
      while (j < src.size() && src[j] != '"') j += (src[j] == '\\') ? 2 : 1;
      out.append(src, i, j + 1 - i);
      i = j + 1;
      continue;
    }
    if (src[i] == '\n') lineStart = true;
    else if (!isspace(static_cast<unsigned char>(src[i]))) lineStart = false;
    out += src[i++];
  }
  return out;
}

// Names declared as exported: after FUT_EXPORT, or after a default
// visibility attribute written out (the C++-linkage entry point).
std::set<std::string> DeclaredExports() {
  std::set<std::string> names;
  const std::regex decl(R"re((FUT_EXPORT|__attribute__\s*\(\(\s*visibility\s*\(\s*"default"\s*\)\s*\)\))([^;(){}]*?)\b([A-Za-z_]\w*)\s*\()re");
  for (const auto& e : std::filesystem::directory_iterator(std::string(ZAV_SOURCE_DIR) + "/include")) {
    if (e.path().extension() != ".h") continue;
    std::string text = Declarations(ReadFile(e.path()));
    for (std::sregex_iterator it(text.begin(), text.end(), decl), end; it != end; ++it) names.insert((*it)[3]);
  }
  return names;
}

struct Symbol {
  char type;
  std::string name;
};

std::vector<Symbol> DynamicSymbols(std::string* error) {
  std::vector<Symbol> out;
  std::string cmd = std::string("nm -D --defined-only '") + ZAV_LIBZAVFUT + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    *error = "cannot run nm";
    return out;
  }
  char line[4096];
  while (fgets(line, sizeof line, p)) {
    std::istringstream ls(line);
    std::string addr, type, name;
    if (!(ls >> addr >> type >> name)) continue;
    out.push_back({type[0], name});
  }
  int rc = pclose(p);
  if (rc != 0) *error = "nm failed on " + std::string(ZAV_LIBZAVFUT);
  return out;
}

TEST(AbiExports, ExactlyTheDeclaredFunctionsUnderPlainNames) {
  std::set<std::string> declared = DeclaredExports();
  ASSERT_FALSE(declared.empty()) << "no exported declarations found under include/";
  std::string error;
  std::vector<Symbol> symbols = DynamicSymbols(&error);
  ASSERT_TRUE(error.empty()) << error;

  // Symbols the linker defines in every shared object.
  const std::set<std::string> linkerDefined = {"_init", "_fini", "_edata", "_end", "__bss_start"};
  std::set<std::string> exported;
  for (const Symbol& s : symbols) {
    if (linkerDefined.count(s.name)) continue;
    std::string name = s.name;
    if (name.rfind("_Z", 0) == 0) {
      EXPECT_EQ(name.rfind(kCxxPrefix, 0), 0u) << "decorated export " << name;
      if (name.rfind(kCxxPrefix, 0) != 0) continue;
      name = kCxxExport;
    } else if (name == kCxxExport) {
      ADD_FAILURE() << kCxxExport << " must keep its decorated name";
    }
    EXPECT_TRUE(s.type == 'T' || s.type == 'W' || s.type == 'i')
        << name << " is exported but is not a function (nm type " << s.type << ")";
    EXPECT_TRUE(declared.count(name)) << name << " is exported but no header declares it exported";
    exported.insert(name);
  }
  for (const std::string& name : declared)
    EXPECT_TRUE(exported.count(name)) << name << " is declared exported but libzavfut.so does not export it";
}

TEST(AbiExports, TheHeaderScanSeesTheBaseFunctions) {
  std::set<std::string> declared = DeclaredExports();
  for (const char* name : {"FUTAllocImp", "FUTFreeImp", "O12wstrtol", "O12dtowstr", "FUTsqrt", "FUTPow10"})
    EXPECT_TRUE(declared.count(name)) << name;
  EXPECT_FALSE(declared.count("FUT_EXPORT"));
}

}  // namespace
