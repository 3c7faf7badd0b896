// Drive letters from TARVIN_A to TARVIN_H, and A: as the current directory
// when none is set.
#include "drive_paths.h"

#include <gtest/gtest.h>

#include <map>

namespace tarvin {
namespace {

// Feeds made-up environment variables to drivePaths and drivePartitions through a lookup function,
// so the tests do not depend on the real environment. The lookup returns null for a missing name
// and an empty string for one set to nothing, as getenv does. Each result is an array with one
// slot per drive, A: first.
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
  // The slots not listed are empty strings. A: stays empty too, since the current directory is not
  // filled in once another drive is set.
  EXPECT_EQ(paths, (std::array<std::string, kHostDrives>{"", "/dev/fd0", "", "disk.img"}));
}

TEST(DrivePaths, WithNoneSetAIsTheCurrentDirectory) {
  EXPECT_EQ(pathsFor({}), (std::array<std::string, kHostDrives>{"/home/user"}));
  // A variable set to nothing counts as not set.
  EXPECT_EQ(pathsFor({{"TARVIN_C", ""}}), (std::array<std::string, kHostDrives>{"/home/user"}));
}

TEST(DrivePaths, PartitionsAreNumbersFromOne) {
  const std::map<std::string, std::string> variables = {{"TARVIN_A_PARTITION", "2"},
                                                        {"TARVIN_B_PARTITION", "5"},
                                                        {"TARVIN_C_PARTITION", ""},
                                                        {"TARVIN_D_PARTITION", "0"},
                                                        {"TARVIN_E_PARTITION", "x1"},
                                                        {"TARVIN_F_PARTITION", "-3"},
                                                        {"TARVIN_G_PARTITION", "99999999999"},
                                                        {"TARVIN_H_PARTITION", "12"}};
  const auto partitions = drivePartitions([&](const char* name) -> const char* {
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
  });
  // An empty value gives 0. "0", "x1", "-3" and 99999999999, which is too large for a 32-bit int,
  // give -1.
  EXPECT_EQ(partitions, (std::array<int, kHostDrives>{2, 5, 0, -1, -1, -1, -1, 12}));
}

}  // namespace
}  // namespace tarvin
