// libzavfut.so exports exactly the functions of the fixed list in
// exports.txt, under plain names, and the one C++ entry point under its
// decorated name. The list is written by hand from the library's interface,
// so an export that no caller outside the library may use shows up here as
// extra, whatever the headers say.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The list: one name a line; blank lines and lines starting with '#' are
// passed over. *duplicates receives names listed twice.
std::set<std::string> ListedExports(std::vector<std::string>* duplicates) {
  std::set<std::string> names;
  std::ifstream in(std::string(ZAV_SOURCE_DIR) + "/tests/abi/exports.txt");
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!names.insert(line).second) duplicates->push_back(line);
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

TEST(AbiExports, ExactlyTheListedFunctions) {
  std::vector<std::string> duplicates;
  std::set<std::string> listed = ListedExports(&duplicates);
  ASSERT_GT(listed.size(), 100u) << "tests/abi/exports.txt not found or nearly empty";
  EXPECT_TRUE(duplicates.empty()) << "listed twice: " << duplicates.front();
  std::string error;
  std::vector<Symbol> symbols = DynamicSymbols(&error);
  ASSERT_TRUE(error.empty()) << error;

  // Symbols the linker defines in every shared object.
  const std::set<std::string> linkerDefined = {"_init", "_fini", "_edata", "_end", "__bss_start"};
  std::set<std::string> exported;
  for (const Symbol& s : symbols) {
    if (linkerDefined.count(s.name)) continue;
    EXPECT_TRUE(s.type == 'T' || s.type == 'W' || s.type == 'i')
        << s.name << " is exported but is not a function (nm type " << s.type << ")";
    EXPECT_TRUE(listed.count(s.name)) << s.name << " is exported but is not in tests/abi/exports.txt";
    exported.insert(s.name);
  }
  for (const std::string& name : listed)
    EXPECT_TRUE(exported.count(name)) << name << " is listed but libzavfut.so does not export it";
}

}  // namespace
