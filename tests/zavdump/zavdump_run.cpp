// Running zavdump and building small presentations (zavdump_run.h).
#include "zavdump_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace zavdumptest {

namespace {

// Binary mode keeps the bytes as written; a file that cannot be opened gives "".
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Begins with a blank because it is put directly behind an element name, as in "<p:sld" + kNs +
// ">".
const char kNs[] =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// Ends with a slash so that a short type name completes it: "slide" gives
// ".../relationships/slide".
const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The first blank splits the type from the target, so "slide slides/slide1.xml" gives a Type
// ending in "/slide" and the Target "slides/slide1.xml". Each item needs that blank. Nothing is
// escaped, so ids and targets must already be valid attribute text.
std::string Rels(const std::vector<std::pair<std::string, std::string>>& items) {
  // items: (id, "type target")
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, typeTarget] : items) {
    const size_t blank = typeTarget.find(' ');
    x += "<Relationship Id=\"" + id + "\" Type=\"" + kRel + typeTarget.substr(0, blank) + "\" Target=\"" +
         typeTarget.substr(blank + 1) + "\"/>";
  }
  return x + "</Relationships>";
}

// The head of each shape tree built here. It uses shape id 1, which is why the master's
// placeholders count from 2.
const char kTree[] =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>";

// ph, xfrm and body are inserted as raw XML. An empty body leaves the shape without a text body.
std::string Placeholder(int id, const std::string& ph, const std::string& xfrm, const std::string& body) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"ph" + std::to_string(id) +
         "\"/><p:cNvSpPr/><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:spPr>" + xfrm +
         "<a:prstGeom prst=\"rect\"/></p:spPr>" + body + "</p:sp>";
}

// Lengths go out unscaled, in EMU: 635000 is 1000 twips at 635 EMU each.
std::string Xfrm(int x, int y, int cx, int cy) {
  return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
         std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
}

// slots and values are paired by index, so both need the 12 entries the loop walks, in the same
// order. The font names "Major" and "Minor" show in a trace which theme font was resolved; the
// master's title style asks for the major one through "+mj-lt".
std::string Theme() {
  std::string colours;
  const char* slots[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3",
                         "accent4", "accent5", "accent6", "hlink", "folHlink"};
  const char* values[] = {"000000", "FFFFFF", "1F497D", "EEECE1", "4F81BD", "C0504D",
                          "9BBB59", "8064A2", "4BACC6", "F79646", "0000FF", "800080"};
  for (int i = 0; i < 12; ++i)
    colours += std::string("<a:") + slots[i] + "><a:srgbClr val=\"" + values[i] + "\"/></a:" + slots[i] + ">";
  return std::string("<a:theme") + kNs + " name=\"T\"><a:themeElements><a:clrScheme name=\"C\">" + colours +
         "</a:clrScheme><a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"Major\"/></a:majorFont>"
         "<a:minorFont><a:latin typeface=\"Minor\"/></a:minorFont></a:fontScheme>"
         "<a:fmtScheme name=\"S\"><a:fillStyleLst/><a:lnStyleLst/><a:bgFillStyleLst/></a:fmtScheme>"
         "</a:themeElements></a:theme>";
}

}  // namespace

// Output goes to temporary files rather than pipes, so the parent can wait first and read
// afterwards: a child with much to say cannot block on a full pipe. exitCode is set only when the
// child exits normally; after a failed fork or a death by signal it keeps Outcome's initial value.
Outcome RunZavdump(const std::vector<std::string>& args) {
  Outcome r;
  char outName[] = "/tmp/zav_dump_outXXXXXX";
  char errName[] = "/tmp/zav_dump_errXXXXXX";
  const int out = mkstemp(outName);
  const int err = mkstemp(errName);
  if (out < 0 || err < 0) return r;
  std::vector<std::string> argv = {ZAVDUMP};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out, 1);
    dup2(err, 2);
    // No terminal: a password request is refused at once.
    const int none = open("/dev/null", 0);
    if (none >= 0) dup2(none, 0);
    // The pointers refer to the strings in argv, which must stay unchanged until execv. The
    // closing null marks the end of the list for execv.
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    execv(a[0], a.data());
    // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from the
    // test process, which exit would run and flush a second time.
    _exit(127);
  }
  close(out);
  close(err);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  // Read after the wait, when the child has finished writing.
  r.out = ReadFile(outName);
  r.err = ReadFile(errName);
  unlink(outName);
  unlink(errName);
  return r;
}

// If no file can be created, path_ stays empty and the destructor has nothing to remove.
TempFile::TempFile(const std::string& bytes) {
  char name[] = "/tmp/zav_dump_docXXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return;
  path_ = name;
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so each round goes on from what is done. An error
    // ends the loop and leaves a shorter file.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
}

TempFile::~TempFile() {
  if (!path_.empty()) unlink(path_.c_str());
}

// A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) lines.push_back(line);
  return lines;
}

// A part line switches collecting on or off and is itself kept when it names the part. Lines
// before the first part line are dropped, a part that occurs twice yields both stretches, and an
// unknown part yields an empty result.
std::vector<std::string> Section(const std::string& trace, const std::string& part) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& line : Lines(trace)) {
    const bool partLine = line.rfind("zavdump: ", 0) == 0 && line.find(" shapes") != std::string::npos;
    // The blank before and the colon after make the name match to its end: "slide1.xml" does not
    // find "slide10.xml".
    if (partLine) in = line.find(" " + part + ": ") != std::string::npos;
    if (in) out.push_back(line);
  }
  return out;
}

std::string Keep(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes) {
  std::string out;
  for (const std::string& line : lines) {
    for (const std::string& p : prefixes) {
      if (line.rfind(p, 0) == 0) {
        out += line + "\n";
        // A line that matches several prefixes is kept once.
        break;
      }
    }
  }
  return out;
}

// Builds the package parts in a fixed order around one master, one layout and one theme, then
// applies omit and extra. Slide i is always written to slide(i+1).xml; slideIds and listOrder
// change only how the presentation refers to it.
std::vector<std::pair<std::string, std::string>> Deck::Members() const {
  std::vector<std::pair<std::string, std::string>> m;
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  m.push_back({"[Content_Types].xml",
               decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Default Extension=\"rels\" "
                      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/></Types>"});
  m.push_back({"_rels/.rels", Rels({{"rId1", "officeDocument ppt/presentation.xml"}})});
  std::vector<std::string> ids = slideIds;
  // Slides without a given id get one from their index: slide 0 gets rId10, slide 1 rId11.
  // Starting at 10 keeps clear of rId1 and rId2, which the master and theme use below.
  for (size_t i = ids.size(); i < slides.size(); ++i) ids.push_back("rId" + std::to_string(10 + i));
  // Holds indexes into ids, in the order the presentation lists its slides. {1, 0} lists the
  // second slide first; an index left out gives a slide that has a part and a relationship but no
  // list entry. Each must be within ids.
  std::vector<int> order = listOrder;
  if (order.empty())
    for (size_t i = 0; i < slides.size(); ++i) order.push_back(static_cast<int>(i));
  std::string list;
  for (size_t k = 0; k < order.size(); ++k)
    list += "<p:sldId id=\"" + std::to_string(256 + k) + "\" r:id=\"" + ids[static_cast<size_t>(order[k])] + "\"/>";
  m.push_back({"ppt/presentation.xml",
               decl + "<p:presentation" + kNs +
                   "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                   "<p:sldIdLst>" + list + "</p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
                   "<p:defaultTextStyle><a:lvl1pPr><a:defRPr sz=\"1800\"/></a:lvl1pPr></p:defaultTextStyle>"
                   "</p:presentation>"});
  std::vector<std::pair<std::string, std::string>> rels = {{"rId1", "slideMaster slideMasters/slideMaster1.xml"},
                                                           {"rId2", "theme theme/theme1.xml"}};
  // Follows the slide files, not listOrder, so each id keeps its target however the list is
  // ordered.
  for (size_t i = 0; i < slides.size(); ++i)
    rels.push_back({ids[i], "slide slides/slide" + std::to_string(i + 1) + ".xml"});
  m.push_back({"ppt/_rels/presentation.xml.rels", Rels(rels)});
  m.push_back({"ppt/theme/theme1.xml", decl + Theme()});
  const std::string slideNumber =
      "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:fld id=\"{1}\" type=\"slidenum\"><a:t>#</a:t></a:fld></a:p></p:txBody>";
  m.push_back({"ppt/slideMasters/slideMaster1.xml",
               decl + "<p:sldMaster" + kNs + "><p:cSld><p:spTree>" + kTree +
                   Placeholder(2, "<p:ph type=\"title\"/>", Xfrm(635000, 635000, 6350000, 635000), "") +
                   Placeholder(3, "<p:ph type=\"body\" idx=\"1\"/>", Xfrm(635000, 1905000, 6350000, 3175000), "") +
                   Placeholder(4, "<p:ph type=\"sldNum\" idx=\"12\"/>", Xfrm(6350000, 5715000, 1270000, 635000),
                               slideNumber) +
                   "</p:spTree></p:cSld><p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                   "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                   "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>"
                   "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"ctr\"><a:buNone/><a:defRPr sz=\"4400\">"
                   "<a:latin typeface=\"+mj-lt\"/></a:defRPr></a:lvl1pPr></p:titleStyle>"
                   "<p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:buChar char=\"-\"/>"
                   "<a:defRPr sz=\"3200\"/></a:lvl1pPr></p:bodyStyle><p:otherStyle/></p:txStyles></p:sldMaster>"});
  m.push_back({"ppt/slideMasters/_rels/slideMaster1.xml.rels",
               Rels({{"rId1", "slideLayout ../slideLayouts/slideLayout1.xml"}, {"rId2", "theme ../theme/theme1.xml"}})});
  m.push_back({"ppt/slideLayouts/slideLayout1.xml",
               decl + "<p:sldLayout" + kNs + "><p:cSld><p:spTree>" + kTree +
                   "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>"});
  m.push_back({"ppt/slideLayouts/_rels/slideLayout1.xml.rels",
               Rels({{"rId1", "slideMaster ../slideMasters/slideMaster1.xml"}})});
  for (size_t i = 0; i < slides.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    m.push_back({"ppt/slides/slide" + n + ".xml",
                 decl + "<p:sld" + kNs + "><p:cSld><p:spTree>" + kTree + slides[i] + "</p:spTree></p:cSld></p:sld>"});
    m.push_back({"ppt/slides/_rels/slide" + n + ".xml.rels",
                 Rels({{"rId1", "slideLayout ../slideLayouts/slideLayout1.xml"}})});
  }
  // omit compares whole member names and is applied before extra is added. Naming a part in both
  // therefore replaces it, while extra alone would add a second member of the same name.
  std::vector<std::pair<std::string, std::string>> kept;
  for (auto& member : m) {
    bool drop = false;
    for (const std::string& o : omit) drop |= member.first == o;
    if (!drop) kept.push_back(member);
  }
  for (const auto& e : extra) kept.push_back(e);
  return kept;
}

}  // namespace zavdumptest
