// zavdump_run.h: running the zavdump binary over a file, and the small
// presentation packages the driver tests build in memory.
#ifndef ZAV_TESTS_ZAVDUMP_RUN_H
#define ZAV_TESTS_ZAVDUMP_RUN_H

#include <string>
#include <utility>
#include <vector>

namespace zavdumptest {

struct Outcome {
  int exitCode = -1;  // -1: ended by a signal or not run
  std::string out, err;
};

// Runs zavdump with args (the document last) and collects both streams.
Outcome RunZavdump(const std::vector<std::string>& args);

// A temporary file holding bytes, removed when the object goes.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes);
  ~TempFile();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The lines of text.
std::vector<std::string> Lines(const std::string& text);

// The lines of a trace from the part line "zavdump: <kind> <part>: N shapes"
// up to the next part line (or the end), the part line included.
std::vector<std::string> Section(const std::string& trace, const std::string& part);

// The lines that begin with one of prefixes, joined with newlines.
std::string Keep(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes);

// A presentation with one master (title and body text styles, a title, a
// body and a slide-number placeholder), one layout and the given slides,
// listed in the presentation in the given order. Each slide is the XML of
// its spTree children. slideIds[i] is the relationship id of slide i+1.
struct Deck {
  std::vector<std::string> slides;
  std::vector<std::string> slideIds;  // default rId10, rId11, ...
  std::vector<int> listOrder;         // slide indexes in the slide list; default 0, 1, ...
  // Extra members and members left out (by name) of the finished package.
  std::vector<std::pair<std::string, std::string>> extra;
  std::vector<std::string> omit;
  std::vector<std::pair<std::string, std::string>> Members() const;
};

}  // namespace zavdumptest

#endif
