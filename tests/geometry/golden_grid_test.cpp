// Every preset id 0..188 on a square, a wide and a tall box, at the four text
// angles, with no adjust values given and with two random sets, against
// model.py: a separate evaluator of the same preset data (run at test time).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "oa12geometry.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(GeometryGolden, EveryPresetMatchesTheModel) {
  const std::string data = std::string(ZAV_SHARED_DIR) + "/data/presetShapeDefinitions.xml";
  if (!Exists(data)) GTEST_SKIP() << "no preset data at " << data;
  const std::string model = std::string(ZAV_SOURCE_DIR) + "/tests/geometry/model.py";
  const std::string out = std::string(ZAV_BINARY_DIR) + "/tests/geometry/golden_grid.txt";
  const std::string cmd = std::string(ZAV_PYTHON3) + " '" + model + "' '" + data + "' '" + out + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  std::ifstream in(out);
  ASSERT_TRUE(in) << out;
  std::string line;
  int cases = 0, mismatches = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    uint32_t id, angle, whole;
    std::array<int64_t, 4> box;
    Oa12PresetAdjusts given;
    std::string colon;
    std::array<int32_t, 4> expected;
    s >> id >> angle >> whole >> box[0] >> box[1] >> box[2] >> box[3];
    for (auto& slot : given.slot) {
      int64_t v;
      s >> slot.present >> v;
      slot.value = static_cast<int32_t>(v);
    }
    s >> colon >> expected[0] >> expected[1] >> expected[2] >> expected[3];
    ASSERT_TRUE(s && colon == ":") << line;
    std::array<int32_t, 4> rect = {int32_t(box[0]), int32_t(box[1]), int32_t(box[2]), int32_t(box[3])};
    Oa12CalcPresetTextRect(id, angle, static_cast<uint16_t>(whole), 2, &given, rect.data());
    ++cases;
    if (rect != expected && ++mismatches <= 20) {
      ADD_FAILURE() << line << "\n  got " << rect[0] << " " << rect[1] << " " << rect[2] << " "
                    << rect[3];
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(cases, 189 * 3 * 4 * 3);
}

}  // namespace
