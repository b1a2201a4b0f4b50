// walk.h: the package walk. Starting from the package relationships it
// visits every relationship of every part reached through an internal
// target, in a stable order: sources breadth-first in the order they are
// first reached, each source's relationships in table (Id) order. Each part
// is entered once; its own relationships are walked once.
#ifndef ZAVDUMP_WALK_H
#define ZAVDUMP_WALK_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pkg.h"

struct WalkEntry {
  std::string source;        // member path of the source part; "" for the package
  uint32_t index = 0;        // position in the source's table
  // In the source's table, valid only during the visit; each is followed by
  // a NUL in the table (so id.data() names the Id to the package calls).
  std::u16string_view id, type, target;
  bool external = false;
  uint32_t status = 0;       // status of opening the target (0 opened)
  // Whether the target was opened by the Id (the entry is the first of its
  // Id in the table); else by the target, through the package.
  bool byId = false;
  std::string part;          // member path of the opened part (UTF-8), when opened
  // Whether part is the member path its stream gives (else the target in
  // UTF-8, for a stream that names none).
  bool named = false;
  bool firstVisit = false;   // the part is reached here for the first time
  // Parts are numbered from 0 in the order the walk first reaches them (the
  // order of the visits with firstVisit): the source's number, kWalkPackage
  // for the package's own relationships, and the opened part's number
  // (kWalkPackage when none was opened).
  uint32_t sourceOrder = 0;
  uint32_t partOrder = 0;
  uint64_t size = 0;         // bytes of the part, when opened
  uint32_t rangeStatus = 0;  // status of asking for the byte range
  IOByteRange range{};       // the part's byte range in the package file
};

constexpr uint32_t kWalkPackage = 0xFFFFFFFFu;

// Called once per relationship; part is the opened part (null when the open
// failed), valid only during the call. A non-zero answer stops the walk.
using WalkVisitor = std::function<int(const WalkEntry&, PKGFile* part)>;

// Walks package; answers 0, the visitor's non-zero answer, or the status of
// loading the package's relationships. Without sizes, a part's size and byte
// range are not asked for (size and rangeStatus stay 0, range empty).
uint32_t WalkPackage(PKGFile* package, const WalkVisitor& visit, bool sizes = true);

// UTF-16 to UTF-8 (lone surrogates become U+FFFD) and back.
std::string WalkUtf8(std::u16string_view s);
std::u16string WalkUtf16(const std::string& s);
// WalkUtf16 of s appended to out.
void WalkUtf16Append(std::string_view s, std::u16string* out);

// Reads a part stream from its start to its end.
uint32_t WalkReadAll(HIOFILE stream, std::string* bytes);

#endif
