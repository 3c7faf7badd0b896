// Drive letters from TARVIN_A to TARVIN_H, and A: as the current directory
// when none is set.
#include "drive_paths.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvin {
namespace {

std::array<std::string, kHostDrives> pathsFor(std::map<std::string, std::string> variables) {
  return drivePaths(
      [&](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
      },
      "/home/user");
}

TEST(DrivePaths, LettersComeFromTheEnvironment) {
  const auto paths =
      pathsFor({{"TARVIN_B", "/dev/fd0"}, {"TARVIN_D", "disk.img"}, {"TARVIN_A", ""}});
  EXPECT_EQ(paths, (std::array<std::string, kHostDrives>{"", "/dev/fd0", "", "disk.img"}));
}

TEST(DrivePaths, WithNoneSetAIsTheCurrentDirectory) {
  EXPECT_EQ(pathsFor({}), (std::array<std::string, kHostDrives>{"/home/user"}));
  EXPECT_EQ(pathsFor({{"TARVIN_C", ""}}), (std::array<std::string, kHostDrives>{"/home/user"}));
}

}  // namespace
}  // namespace tarvin
