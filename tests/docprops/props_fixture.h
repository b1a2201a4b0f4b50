// props_fixture.h: packages with property parts built in memory, and the
// properties the callback receives, one line per value.
#ifndef ZAV_TESTS_PROPS_FIXTURE_H
#define ZAV_TESTS_PROPS_FIXTURE_H

#include <cstdio>
#include <string>
#include <vector>

#include "docprops.h"
#include "pkg.h"
#include "recording_host.h"
#include "zavut_io.h"

namespace propstest {

// "kind <TAB> id <TAB> "name" <TAB> type <TAB> value", the same format the
// independent Python reading prints.
inline std::string Json(const char16_t* s) {
  // Writes UTF-16 text as a quoted ASCII string. A null pointer and an empty string both give "",
  // which is how an unnamed property shows in a line. Units from 0x7F up are escaped one by one,
  // so a surrogate pair becomes two escapes.
  std::string out = "\"";
  for (; s && *s; ++s) {
    char16_t c = *s;
    if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      switch (c) {
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        default:
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
      }
    }
  }
  return out + "\"";
}

// The callback that RunProps passes on; ctx must point to a vector of strings. It formats the
// property at once, so nothing of p is needed after it returns.
inline uint32_t Collect(uint16_t kind, const MSOXProperty* p, void* ctx) {
  auto* lines = static_cast<std::vector<std::string>*>(ctx);
  char buf[64];
  std::string value;
  switch (p->type) {
    case kMSOXInteger: std::snprintf(buf, sizeof buf, "%d", p->value.integer); value = buf; break;
    // 17 significant digits identify a double exactly, yet 0.5 still prints as 0.5. Dates get six
    // decimals, steps of about 0.09 seconds.
    case kMSOXReal: std::snprintf(buf, sizeof buf, "%.17g", p->value.real); value = buf; break;
    case kMSOXBoolean: value = p->value.boolean ? "1" : "0"; break;
    case kMSOXDate: std::snprintf(buf, sizeof buf, "%.6f", p->value.real); value = buf; break;
    default: value = Json(p->value.string); break;
  }
  std::snprintf(buf, sizeof buf, "%u\t%u\t", kind, p->id);
  lines->push_back(buf + Json(p->text) + "\t" + std::to_string(p->type) + "\t" + value);
  return 0;
}

// Runs MSOXPutDocPropsImp over a package held in memory.
struct PropsRun {
  // Keeps this value when the package does not open, so a test that expects 0 cannot pass by
  // accident.
  uint32_t status = 0xFFFFFFFF;
  uint32_t openStatus = 0;
  std::vector<std::string> values;
};

inline PropsRun RunProps(const std::string& zip, zavhost::RecordingHost& host) {
  PropsRun run;
  HIOFILE mem = nullptr;
  run.openStatus = IOOpenMemory(&mem, zip.data(), zip.size(), 0);
  if (run.openStatus & 0xFFFF) return run;
  PKGFile* pkg = nullptr;
  run.openStatus = PKGInit(mem, &pkg);
  if ((run.openStatus & 0xFFFF) == 0) {
    // values fills during this call through Collect. The handle is then released before the memory
    // file beneath it, and zip must stay alive until both are done.
    run.status = MSOXPutDocPropsImp(pkg, Collect, &run.values, host.table(), host.context1(),
                                    host.context2());
    PKGDeinit(pkg);
  }
  mem->Close(mem);
  return run;
}

}  // namespace propstest

#endif
