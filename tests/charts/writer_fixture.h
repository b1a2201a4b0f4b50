// writer_fixture.h: a chart frame over an in-memory package whose chart part
// may have relationships and further members, sent whole; the chart walk's
// host calls with the chart records' payloads as words.
#ifndef ZAV_TESTS_CHARTS_WRITER_FIXTURE_H
#define ZAV_TESTS_CHARTS_WRITER_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "charts/chart_fixture.h"
#include "common/dml_reader_fixture.h"
#include "common/package_fixture.h"
#include "host_check.h"

namespace writertest {

using Members = charttest::Members;

// A graphics record's or attribute's payload as little-endian 32-bit words:
// values below 65536 in decimal (negative ones signed), others in hex; a 16-byte
// value record {f64, 0, 4} as its value.
inline std::string Words(const std::string& hex) {
  const size_t n = hex.size() / 8;
  std::vector<uint32_t> w(n);
  for (size_t k = 0; k < n; ++k)
    for (int b = 3; b >= 0; --b)
      w[k] = w[k] << 8 | static_cast<uint32_t>(std::stoul(hex.substr(k * 8 + static_cast<size_t>(b) * 2, 2), nullptr, 16));
  char t[64];
  if (n == 4 && w[2] == 0 && w[3] == 4) {
    double d;
    const uint64_t bits = static_cast<uint64_t>(w[1]) << 32 | w[0];
    std::memcpy(&d, &bits, 8);
    std::snprintf(t, sizeof t, "value=%.17g", d);
    return t;
  }
  std::string out = "{";
  for (size_t k = 0; k < n; ++k) {
    const int32_t s = static_cast<int32_t>(w[k]);
    if (s > -65536 && s < 65536) std::snprintf(t, sizeof t, "%d", s);
    else std::snprintf(t, sizeof t, "0x%X", w[k]);
    out += (k ? " " : "") + std::string(t);
  }
  return out + "}";
}

// The calls of the chart walk (after the drawing object's date base, before
// the closing break), breaks left out, record payloads as words.
inline std::string WalkTrace(const zavhost::RecordingHost& host) {
  std::string out;
  bool in = false;
  for (const std::string& line : host.lines()) {
    if (line.find("HostSetExtAttribute code=84 ") != std::string::npos) {
      in = true;
      continue;
    }
    if (line.find("HostPutBreak code=23") != std::string::npos) in = false;
    if (!in || line.find("HostPutBreak code=10") != std::string::npos) continue;
    const size_t data = line.find(" data=");
    if ((line.find("HostPutGraphicsRecord") != std::string::npos ||
         line.find("HostPutGraphicsAttribute") != std::string::npos) &&
        data != std::string::npos && line.compare(data + 6, 4, "null") != 0 && (line.size() - data - 6) % 8 == 0) {
      out += line.substr(0, data) + " " + Words(line.substr(data + 6)) + "\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

// The words of every call of a record or attribute code in the walk.
inline std::vector<std::string> Payloads(const std::string& walk, const std::string& what, int code) {
  std::vector<std::string> out;
  std::stringstream ss(walk);
  const std::string key = what + " code=" + std::to_string(code) + " ";
  for (std::string l; std::getline(ss, l);) {
    const size_t at = l.find(key);
    if (at == std::string::npos) continue;
    const size_t brace = l.find_first_of("{v", at + key.size());
    out.push_back(brace == std::string::npos ? "" : l.substr(brace));
  }
  return out;
}

// A chart frame over a package (charttest::Frame) of 8640 x 5040 twips,
// sent whole.
class Doc : public charttest::Frame {
 public:
  using Frame::Frame;
  uint16_t Read(int32_t cx = 5486400, int32_t cy = 3200400) {
    return Frame::Read(charttest::Graphic(charttest::ChartRef()), cx, cy);
  }
  // Read and sent whole: the walk's calls.
  std::string Walk() {
    const uint16_t s = Read();
    EXPECT_EQ(s, 0);
    if (s) return "read failed\n";
    OutputAll();
    EXPECT_PAIRS_CLOSED(state.host);
    return WalkTrace(state.host);
  }
};

// A chart part whose chart element holds plot (inside plotArea) and
// before/after it.
inline std::string Chart(const std::string& plot, const std::string& before = "", const std::string& after = "",
                         const std::string& space = "") {
  return charttest::ChartPart(space + "<c:chart>" + before + "<c:plotArea>" + plot + "</c:plotArea>" + after +
                              "</c:chart>");
}

}  // namespace writertest

#endif
