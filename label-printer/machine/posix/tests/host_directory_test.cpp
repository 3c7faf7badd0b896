// A host directory as a DOS disk: 8.3 names and aliases, hidden dot files,
// "." and "..", links not followed into directories, and a drive that
// comes and goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "files.h"
#include "host_directory.h"
#include "host_volume.h"
#include "scratch_directory.h"
#include "time_zone.h"
#include "volume_walk.h"

namespace tarvin {
namespace {

// Checks how a host directory appears through the volume interface, on a tree that SetUp builds
// anew for each fixture test. The tests open the tree with openHostVolume, then read it whole with
// walkVolume or call openDirectory and readEntry themselves; summary reduces entries to the fields
// that can be compared. The space test needs no tree and passes block counts straight to
// dosSpaceOf. Order matters in readEntry: index 0 takes a new listing, and the higher indexes
// continue in that one.
constexpr time_t k1987 = 542810096;  // 1987-03-15 12:34:56 UTC

// Date and time are left out, since most files in the tree carry the time of the test run.
struct Expected {
  std::string name;
  uint8_t attributes;
  uint32_t size;
};

std::vector<Expected> summary(const std::vector<DirectoryEntry>& entries) {
  std::vector<Expected> result;
  for (const DirectoryEntry& entry : entries) {
    result.push_back({nameText(entry.name), entry.attributes, entry.size});
  }
  return result;
}

// EXPECT_EQ on vectors of Expected needs this.
bool operator==(const Expected& a, const Expected& b) {
  return a.name == b.name && a.attributes == b.attributes && a.size == b.size;
}

// The attributes are widened to int because a uint8_t would be printed as a character.
void PrintTo(const Expected& e, std::ostream* out) {
  *out << "[" << e.name << "] " << std::hex << int{e.attributes} << std::dec << " " << e.size;
}

class HostDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so nothing is tried without a
    // scratch directory.
    ASSERT_FALSE(folder_.path().empty());
    root_ = folder_ / "drive";
    std::filesystem::create_directories(root_ + "/sub/deeper");
    std::filesystem::create_directories(root_ + "/Documents and Settings");
    // This name and the next differ only in case and so collide as README.TXT in DOS form; the
    // host file system must tell them apart.
    make("README.TXT", "hello");
    make("readme.txt", "other");
    make("Mixed.Txt", "");
    make("longfilename.txt", "12");
    make("longfilemore.txt", "123");
    make(".profile", "p");
    make("a b.c", "ab");
    make("readonly.txt", "r");
    ::chmod((root_ + "/readonly.txt").c_str(), 0444);
    make("sub/deeper/file.c", "int x;");
    make("Documents and Settings/inner.txt", "in");
    // A sparse file of 5 GB: larger than a DOS size can hold.
    std::filesystem::resize_file(make("huge.bin", ""), 5'000'000'000ULL);
    std::filesystem::create_symlink("README.TXT", root_ + "/link.txt");
    // This link leads to a directory, the next one to itself and "dangle" to nothing. None of
    // them, nor the pipe, appears in the expected listing.
    std::filesystem::create_symlink("..", root_ + "/up");
    std::filesystem::create_symlink("loop", root_ + "/loop");
    std::filesystem::create_symlink("nothing", root_ + "/dangle");
    ASSERT_EQ(::mkfifo((root_ + "/pipe").c_str(), 0600), 0);
    // Access time, then modification time. They are set after the file is written, as writing
    // would replace them.
    const timespec times[2] = {{k1987, 0}, {k1987, 0}};
    ::utimensat(AT_FDCWD, (root_ + "/README.TXT").c_str(), times, 0);
  }

  // The parent directory must already exist. Returns the full path so that the caller can go on
  // working with the file.
  std::string make(const std::string& name, const std::string& content) {
    const std::string path = root_ + "/" + name;
    EXPECT_TRUE(dostest::writeFile(path, content)) << path;
    return path;
  }

  dostest::TimeZone utc_{"UTC0"};  // k1987 is 12:34:56 in the entries
  dostest::ScratchDirectory folder_{"tarvin-volumes"};
  std::string root_;
};

TEST_F(HostDirectoryTest, ShowsHostFilesUnderDosNamesSortedByHostName) {
  std::unique_ptr<Volume> volume = openHostVolume(root_);
  VolumeWalk walk = walkVolume(*volume);
  ASSERT_TRUE(walk.complete()) << describe(walk);
  EXPECT_FALSE(walk.hasLabel);

  // Host names sort by byte value, capitals before small letters, and aliases are numbered in that
  // order. README.TXT therefore keeps its plain name and readme.txt becomes README~1;
  // longfilemore.txt comes before longfilename.txt and takes ~1. "Mixed.Txt" fits 8.3 once in
  // capitals and needs no alias, while the blank in "a b.c" forces one.
  const std::vector<Expected> root = {
      {"PROFIL~1   ", kAttrArchive | kAttrHidden, 1},
      {"DOCUME~1   ", kAttrDirectory, 0},
      {"MIXED   TXT", kAttrArchive, 0},
      {"README  TXT", kAttrArchive, 5},
      {"AB~1    C  ", kAttrArchive, 2},
      {"HUGE    BIN", kAttrArchive, 0xFFFFFFFF},
      {"LINK    TXT", kAttrArchive, 5},  // the file it points at
      {"LONGFI~1TXT", kAttrArchive, 3},
      {"LONGFI~2TXT", kAttrArchive, 2},
      {"README~1TXT", kAttrArchive, 5},
      {"READONLYTXT", kAttrArchive | kAttrReadOnly, 1},
      {"SUB        ", kAttrDirectory, 0},
  };
  // The root, DOCUME~1, SUB and DEEPER; the links "up" and "loop" add none.
  ASSERT_EQ(walk.directories.size(), 4u) << describe(walk);
  EXPECT_EQ(walk.directories[0].path, "/");
  EXPECT_EQ(summary(walk.directories[0].entries), root);
  EXPECT_EQ(walk.directories[1].path, "/DOCUME~1");
  EXPECT_EQ(summary(walk.directories[1].entries),
            (std::vector<Expected>{{".          ", kAttrDirectory, 0},
                                   {"..         ", kAttrDirectory, 0},
                                   {"INNER   TXT", kAttrArchive, 2}}));
  EXPECT_EQ(walk.directories[3].path, "/SUB/DEEPER");
  EXPECT_EQ(summary(walk.directories[3].entries),
            (std::vector<Expected>{{".          ", kAttrDirectory, 0},
                                   {"..         ", kAttrDirectory, 0},
                                   {"FILE    C  ", kAttrArchive, 6}}));

  // Index 3 is README.TXT, the file whose time SetUp fixed.
  const DirectoryEntry& readme = walk.directories[0].entries[3];
  EXPECT_EQ(readme.date, (7 << 9) | (3 << 5) | 15);
  EXPECT_EQ(readme.time, (12 << 11) | (34 << 5) | 28);

  EXPECT_EQ(walk.space.bytesPerCluster,
            uint64_t{walk.space.bytesPerSector} * walk.space.sectorsPerCluster);
  // The real figures depend on the host's file system, so only their relations are checked.
  EXPECT_GT(walk.space.totalClusters, 0u);
  EXPECT_LE(walk.space.freeClusters, walk.space.totalClusters);
}

TEST(HostDirectorySpace, ReportedAsDosReportedADrive) {
  struct Case {
    const char* what;
    uint64_t blockSize, blocks, freeBlocks;
    uint32_t sectorsPerCluster;
    uint64_t totalK, freeK;
  };
  // 100000 blocks of 1K are too many clusters, so pairs of them make 50000 clusters of 2K. 1000
  // blocks of 256 bytes make 500 sectors, or 250K. The last disk is capped at 65535 clusters of
  // 32K and keeps its share of free space: 20273152 / 66052096 * 65535 is 20114 when rounded down.
  const Case cases[] = {
      {"a small disk as it is", 4096, 1000, 400, 8, 4000, 1600},
      {"blocks of 1K, paired to stay under 65,536 clusters", 1024, 100000, 30000, 4, 100000, 30000},
      {"blocks smaller than a sector", 256, 1000, 10, 1, 250, 2},
      // 264208384K with 81092608K free: 2 GB, 31% of it free.
      {"larger than DOS knew", 4096, 66052096, 20273152, 64, 0xFFFF * 32, 20114 * 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VolumeSpace space = dosSpaceOf(c.blockSize, c.blocks, c.freeBlocks);
    EXPECT_EQ(space.bytesPerSector, 512u);
    EXPECT_EQ(space.sectorsPerCluster, c.sectorsPerCluster);
    EXPECT_EQ(space.bytesPerCluster, 512u * c.sectorsPerCluster);
    EXPECT_LE(space.totalClusters, 0xFFFFu);
    EXPECT_EQ(space.totalClusters * space.bytesPerCluster / 1024, c.totalK);
    // Whole kilobytes: 10 free blocks of 256 bytes are 5 sectors, and their 2.5K counts as 2.
    EXPECT_EQ(space.freeClusters * space.bytesPerCluster / 1024, c.freeK);
  }
}

TEST_F(HostDirectoryTest, OpensDirectoriesByTheirDosNamesOnly) {
  std::unique_ptr<Volume> volume = openHostVolume(root_);
  struct Case {
    std::vector<std::string> path;
    bool found;
  };
  // "." and ".." work as steps below the root, so the third path goes down, up and down again to
  // end in SUB.
  const Case cases[] = {
      {{"SUB        ", "DEEPER     "}, true},
      {{"DOCUME~1   "}, true},
      {{"SUB        ", "..         ", "SUB        ", ".          "}, true},
      {{"sub        "}, false},
      {{"UP         "}, false},  // a link to a directory is not followed
      {{"LOOP       "}, false},
      {{"README  TXT"}, false},  // a file
      {{"..         "}, false},  // the root has no parent
      {{"SUB        ", "NOPE       "}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::array<char, 11>> path;
    for (const std::string& name : c.path)
      path.push_back(dosName(name));
    DirectoryId id = 0;
    // Set to the wrong answer beforehand, so the call has to write the right one.
    bool found = !c.found;
    EXPECT_EQ(volume->openDirectory(path, id, found), DiskFault::None);
    EXPECT_EQ(found, c.found) << c.path.back();
  }
}

TEST_F(HostDirectoryTest, OneSearchKeepsItsListingWhileTheDirectoryChanges) {
  std::unique_ptr<Volume> volume = openHostVolume(root_);
  DirectoryEntry entry;
  DiskFault fault = DiskFault::None;
  ASSERT_EQ(volume->readEntry(0, 0, entry, fault), EntryRead::Entry);
  EXPECT_EQ(nameText(entry.name), "PROFIL~1   ");

  // A new long name sorted before the others would shift the entries and
  // renumber the aliases of a listing made afresh.
  make("Longfile2.txt", "x");
  std::filesystem::remove(root_ + "/Mixed.Txt");
  std::vector<std::string> rest;
  // Starts at 1 to stay in the listing taken by the read of index 0 above.
  for (uint32_t index = 1; volume->readEntry(0, index, entry, fault) == EntryRead::Entry; ++index) {
    rest.push_back(nameText(entry.name));
  }
  // The root has 12 entries and the first was read before the loop. The count also shows that the
  // loop did not stop early on a fault.
  EXPECT_EQ(rest.size(), 11u);
  // MIXED.TXT is still listed although the file is gone.
  EXPECT_EQ(rest.at(1), "MIXED   TXT");
  EXPECT_EQ(rest.at(6), "LONGFI~1TXT");

  // The next search sees the change.
  std::vector<std::string> fresh;
  for (uint32_t index = 0; volume->readEntry(0, index, entry, fault) == EntryRead::Entry; ++index) {
    fresh.push_back(nameText(entry.name));
  }
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), "MIXED   TXT"), 0);
  // Longfile2.txt sorts after "Documents and Settings" and before the small letters, so it takes
  // ~1 and moves the two older long names to ~2 and ~3.
  EXPECT_EQ(fresh.at(2), "LONGFI~1TXT");
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), "LONGFI~3TXT"), 1);
}

TEST_F(HostDirectoryTest, MissingDirectoryIsNotReadyUntilItAppears) {
  const std::string later = folder_ / "later";
  // Opening succeeds without the directory; its absence shows up as a fault of each later call.
  std::unique_ptr<Volume> volume = openHostVolume(later);
  VolumeSpace space;
  EXPECT_EQ(volume->readSpace(space), DiskFault::NotReady);
  DirectoryEntry entry;
  DiskFault fault = DiskFault::None;
  EXPECT_EQ(volume->readEntry(0, 0, entry, fault), EntryRead::Fault);
  EXPECT_EQ(fault, DiskFault::NotReady);

  std::filesystem::create_directory(later);
  // An empty root ends at index 0, as it has no "." or ".." entries. The same volume object now
  // finds the directory without being opened again.
  EXPECT_EQ(volume->readEntry(0, 0, entry, fault), EntryRead::End);
  ASSERT_TRUE(dostest::writeFile(later + "/new.txt", "x"));
  // Index 0 again, so a new listing is taken and shows the file just written.
  ASSERT_EQ(volume->readEntry(0, 0, entry, fault), EntryRead::Entry);
  EXPECT_EQ(nameText(entry.name), "NEW     TXT");
  EXPECT_EQ(volume->readSpace(space), DiskFault::None);
}

}  // namespace
}  // namespace tarvin
