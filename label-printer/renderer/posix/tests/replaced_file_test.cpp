// Files replaced in one step: the bytes, the permissions, a new inode each time, and nothing
// left behind when a step fails.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "replaced_file.h"
#include "scratch_directory.h"

namespace tarvin::render {
namespace {

// Only a view: the text must outlive the result, as the string literals passed here do.
std::span<const uint8_t> asBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

struct stat statusOf(const std::string& path) {
  // Zeroed first, so a failed stat gives a status of zeros besides the reported failure.
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  // Directory iteration has no set order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplacedFile, NewFileGetsTheBytesAndTheUmasksPermissions) {
  dostest::ScratchDirectory scratch("replaced");
  const std::string path = scratch / "new.pdf";
  // The umask belongs to the whole process. It is put back before the first ASSERT, which could
  // otherwise leave the test with 027 still set.
  const mode_t mask = umask(027);
  std::string error;
  const bool written = replaceFile(path, asBytes("%PDF bytes"), error);
  umask(mask);
  ASSERT_TRUE(written) << error;
  EXPECT_EQ(dostest::readFile(path), "%PDF bytes");
  // 0666 without the bits of 027 is 0640.
  EXPECT_EQ(statusOf(path).st_mode & 07777, 0640u);
  // The only name in the folder: no temporary file stays beside it.
  EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"new.pdf"});
}

TEST(ReplacedFile, ReplacesInOneStepKeepingThePermissions) {
  dostest::ScratchDirectory scratch("replaced");
  const std::string path = scratch / "labels.pdf";
  // Longer than the new contents, so that a leftover tail of the old bytes would show.
  ASSERT_TRUE(dostest::writeFile(path, "old and longer contents"));
  // chmod is not subject to the umask, so the mode is exactly 0604, one that a new file would
  // hardly get by default.
  ASSERT_EQ(chmod(path.c_str(), 0604), 0);
  const ino_t before = statusOf(path).st_ino;
  std::string error;
  ASSERT_TRUE(replaceFile(path, asBytes("new"), error)) << error;
  EXPECT_EQ(dostest::readFile(path), "new");
  EXPECT_EQ(statusOf(path).st_mode & 07777, 0604u);
  // A new file renamed over the old: a reader holding the old one never sees it change.
  EXPECT_NE(statusOf(path).st_ino, before);
  EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"labels.pdf"});
}

// Covers a target whose folder does not exist and a target that is itself a folder. Both must give
// the system's reason.
TEST(ReplacedFile, FailuresSayWhyAndLeaveNothingBehind) {
  dostest::ScratchDirectory scratch("replaced");
  ASSERT_TRUE(std::filesystem::create_directory(scratch / "folder"));
  // A file inside the folder shows that the failed replace leaves its contents alone.
  ASSERT_TRUE(dostest::writeFile(scratch / "folder/kept", "x"));
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {scratch / "missing/out.pdf",
       "cannot write " + scratch / "missing/out.pdf" + ": No such file or directory"},
      {scratch / "folder", "cannot write " + scratch / "folder" + ": Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(replaceFile(c.path, asBytes("bytes"), error));
    EXPECT_EQ(error, c.error);
  }
  // Neither a "missing" folder nor a temporary file may have appeared.
  EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"folder"});
  EXPECT_EQ(namesIn(scratch / "folder"), std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace tarvin::render
