// The FAT reader through a host volume, against diskette and disk images made
// by mkfs.fat and mtools: what mtools lists is what the volume returns, in
// directory order.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "fat_image.h"
#include "host_volume.h"
#include "volume_walk.h"

namespace tarvin {
namespace {

using dostest::FatImage;

// Makes one FAT image per recipe, fills each with the same tree and checks what a host volume
// reads from it. An image is built on demand by image(), opened with openHostVolume and read whole
// by walkVolume or by single openDirectory calls. For the listing test, rowOf and parseMdir turn
// the volume's entries and mdir's output into the same text form, so that the two can be compared
// row by row. Tests in one process share the images and must leave them unchanged.
struct ImageRecipe {
  const char* name;
  int kilobytes;
  const char* label;
  const char* options;  // for mkfs.fat
  uint32_t bytesPerSector;
  uint32_t sectorsPerCluster;
  uint64_t minClusters;
  uint64_t maxClusters;
};

// GoogleTest finds this by argument-dependent lookup and prints the recipe's name in place of its
// raw bytes.
void PrintTo(const ImageRecipe& recipe, std::ostream* out) {
  *out << recipe.name;
}

// The cluster count decides the FAT type: 4085 to 65524 clusters make FAT16, 65525 or more FAT32.
// The upper bounds of 2880 and 81920 are the whole image in 512-byte sectors, which the data area
// cannot exceed. A sectorsPerCluster of 0 leaves the choice to mkfs.fat, and the geometry test
// then skips that check.
const ImageRecipe kRecipes[] = {
    {"Diskette360K", 360, "LABEL 360", "", 512, 2, 354, 354},
    {"Diskette144M", 1440, "TARVIN", "", 512, 1, 2847, 2880},
    {"Fat16", 20480, "DISK16", "-F 16", 512, 0, 4085, 65524},
    {"Fat32", 40960, "DISK32", "-F 32 -s 1", 512, 1, 65525, 81920},
};

// Files with set dates (kept by mcopy -m), a long name, a deleted entry,
// attributes, nested and hidden directories, and a directory of 40 files.
void populate(FatImage& image) {
  image.addFile("README.TXT", 7, "1987-03-15 12:34:56");
  image.addFile("EMPTY.DAT", 0, "1980-01-01 00:00:00");
  image.addFile("ONE.BIN", 1, "1999-12-31 23:59:58");
  // 1024 and 1025 bytes lie on the two sides of a cluster boundary: with 1K clusters the first
  // file fills one cluster and the second needs another for its last byte.
  image.addFile("KILO.BIN", 1024, "2024-02-29 08:15:30");
  image.addFile("KILO1.BIN", 1025, "2024-02-29 08:15:30");
  image.addFile("longfilename.text", 7, "1987-03-15 12:34:56");
  image.addFile("GONE.TXT", 1);
  image.addFile("HIDDEN.SYS", 1);
  image.addFile("SYSTEM.SYS", 1);
  image.setAttributes("HIDDEN.SYS", "+h");
  image.setAttributes("SYSTEM.SYS", "+s");
  image.setAttributes("ONE.BIN", "+r");
  image.makeDirectories({"WORK", "WORK/OLD", "WORK/OLD/DEEP", "HIDDIR", "MANY"});
  image.addFile("WORK/README.TXT", 7, "1987-03-15 12:34:56");
  image.addFile("WORK/OLD/NOTES.TXT", 1025, "2024-02-29 08:15:30");
  image.addFile("WORK/OLD/DEEP/BOTTOM.TXT", 1, "1999-12-31 23:59:58");
  image.addFile("HIDDIR/INSIDE.TXT", 7, "1987-03-15 12:34:56");
  image.setAttributes("HIDDIR", "+h");
  // With "." and ".." the directory has at least 42 entries of 32 bytes, 1344 bytes in all, so it
  // runs past one cluster where clusters are 512 or 1024 bytes.
  image.addFiles("MANY", "F", 40);
  // Deleted last, so that no file added later can take over the freed entry and the gap stays
  // among live ones.
  image.deleteFile("GONE.TXT");
}

class FatImageTest : public ::testing::TestWithParam<ImageRecipe> {
 protected:
  // Destroys the images when the suite ends instead of leaving them to static destruction.
  static void TearDownTestSuite() { images_.clear(); }

  // The recipe's image, made at its first use in this process (ctest runs
  // each test in a process of its own).
  static FatImage& image(const ImageRecipe& recipe) {
    // The lookup inserts a null pointer for a new name, and the reference lets the code below fill
    // that slot in place.
    std::unique_ptr<FatImage>& made = images_[recipe.name];
    if (!made) {
      made = std::make_unique<FatImage>(recipe.kilobytes, recipe.label, recipe.options);
      populate(*made);
    }
    // An image that failed to build is kept and not tried again, which is why each test checks
    // ok() first.
    return *made;
  }

  // Keyed by recipe name, so two recipes with the same name would share one image.
  static inline std::map<std::string, std::unique_ptr<FatImage>> images_;
};

// One entry as mdir prints it: name, extension, size or <DIR>, date, time
// (hours without a leading zero).
std::string rowOf(const DirectoryEntry& entry) {
  const std::string name = nameText(entry.name);
  // The longest row is 40 characters: 8, 3, 10, 10 and 5 with four bars between them.
  char row[64];
  // The date word holds years since 1980 in the top 7 bits, then 4 bits of month and 5 of day:
  // 3695 gives 7, 3 and 15, or 1987-03-15. The temporary strings behind the c_str() calls live
  // until this whole statement ends.
  std::snprintf(
      row, sizeof row, "%s|%s|%s|%04d-%02d-%02d|%d:%02d", name.substr(0, 8).c_str(),
      name.substr(8).c_str(),
      (entry.attributes & kAttrDirectory) != 0 ? "<DIR>" : std::to_string(entry.size).c_str(),
      1980 + (entry.date >> 9), (entry.date >> 5) & 15, entry.date & 31, entry.time >> 11,
      (entry.time >> 5) & 63);
  return row;
}

struct MdirListing {
  std::string volumeLine;
  std::vector<std::string> rows;
  uint64_t freeBytes = 0;
};

// Reads mdir's output line by line; inEntries is true from a "Directory for" heading until the
// first line that cannot be an entry.
MdirListing parseMdir(const std::string& text) {
  MdirListing listing;
  std::istringstream output(text);
  std::string line;
  bool inEntries = false;
  while (std::getline(output, line)) {
    if (line.rfind(" Volume in drive", 0) == 0) listing.volumeLine = line;
    if (line.rfind("Directory for", 0) == 0) {
      inEntries = true;
      continue;
    }
    if (line.find("bytes free") != std::string::npos) {
      std::string digits;
      // Gathers the digits across the blanks that group them: "1 457 664 bytes free" gives
      // 1457664.
      for (char c : line) {
        if (c >= '0' && c <= '9') digits += c;
      }
      listing.freeBytes = std::stoull(digits);
    }
    // The free space is picked up before this test because its line lies outside the entries. An
    // empty line is skipped without ending them.
    if (!inEntries || line.empty()) continue;
    if (line[0] == ' ' || line.rfind("No files", 0) == 0) {
      inEntries = false;
      continue;
    }
    // Name, blank and extension take the first 12 columns; a shorter line would make substr throw.
    // "README   TXT  7 1987-03-15  12:34" becomes "README  |TXT|7|1987-03-15|12:34", and a long
    // name after the time is ignored.
    std::istringstream rest(line.substr(12));
    std::string size, date, time;
    rest >> size >> date >> time;
    listing.rows.push_back(line.substr(0, 8) + "|" + line.substr(9, 3) + "|" + size + "|" + date +
                           "|" + time);
  }
  return listing;
}

TEST_P(FatImageTest, ListsWhatMtoolsListsInDirectoryOrder) {
  // The new variable hides the method of the same name even in its own initializer, hence this->.
  FatImage& image = this->image(GetParam());
  ASSERT_TRUE(image.ok()) << image.failures();
  std::unique_ptr<Volume> volume = openHostVolume(image.path());
  VolumeWalk walk = walkVolume(*volume);
  ASSERT_TRUE(walk.complete()) << describe(walk);
  // Root, WORK, OLD, DEEP, HIDDIR, MANY.
  ASSERT_EQ(walk.directories.size(), 6u) << describe(walk);

  for (const ListedDirectory& directory : walk.directories) {
    SCOPED_TRACE(directory.path);
    std::vector<std::string> rows;
    for (const DirectoryEntry& entry : directory.entries) {
      // mdir gives the label in its heading and not as a row, so it is left out here and compared
      // below.
      if ((entry.attributes & kAttrVolumeLabel) == 0) rows.push_back(rowOf(entry));
    }
    // Drops the leading slash: "/WORK/OLD" becomes "WORK/OLD", and the root becomes an empty
    // string.
    MdirListing mdir = parseMdir(image.listing(directory.path.substr(1)));
    ASSERT_TRUE(image.ok()) << image.failures();
    EXPECT_EQ(rows, mdir.rows);
    const VolumeSpace& space = walk.space;
    EXPECT_EQ(space.freeClusters * space.bytesPerCluster, mdir.freeBytes);
    ASSERT_TRUE(walk.hasLabel);
    EXPECT_EQ(mdir.volumeLine, " Volume in drive : is " + nameText(walk.label));
  }
}

TEST_P(FatImageTest, ReadsGeometryAndStoredFieldsExactly) {
  const ImageRecipe& recipe = GetParam();
  FatImage& image = this->image(recipe);
  ASSERT_TRUE(image.ok()) << image.failures();
  std::unique_ptr<Volume> volume = openHostVolume(image.path());
  VolumeWalk walk = walkVolume(*volume);
  ASSERT_TRUE(walk.complete()) << describe(walk);

  EXPECT_EQ(walk.space.bytesPerSector, recipe.bytesPerSector);
  if (recipe.sectorsPerCluster != 0) {
    EXPECT_EQ(walk.space.sectorsPerCluster, recipe.sectorsPerCluster);
  }
  EXPECT_EQ(walk.space.bytesPerCluster,
            uint64_t{walk.space.bytesPerSector} * walk.space.sectorsPerCluster);
  EXPECT_GE(walk.space.totalClusters, recipe.minClusters);
  EXPECT_LE(walk.space.totalClusters, recipe.maxClusters);
  EXPECT_LT(walk.space.freeClusters, walk.space.totalClusters);

  // Seconds and attribute bits, which mdir does not show.
  const std::vector<DirectoryEntry>& root = walk.directories.at(0).entries;
  // Looks up a root entry by its 11 padded characters. The pointer refers into walk, which must
  // outlive it.
  auto find = [&](const std::string& name) -> const DirectoryEntry* {
    for (const DirectoryEntry& entry : root) {
      if (nameText(entry.name) == name) return &entry;
    }
    return nullptr;
  };
  const DirectoryEntry* readme = find("README  TXT");
  ASSERT_NE(readme, nullptr);
  EXPECT_EQ(readme->date, (7 << 9) | (3 << 5) | 15);
  // Seconds are stored in steps of two, so 56 is stored as 28.
  EXPECT_EQ(readme->time, (12 << 11) | (34 << 5) | 28);
  const DirectoryEntry* one = find("ONE     BIN");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->time, (23 << 11) | (59 << 5) | 29);
  // Masked, so that other bits set on the file, such as archive, do not matter.
  EXPECT_EQ(one->attributes & kAttrReadOnly, kAttrReadOnly);
  const DirectoryEntry* hidden = find("HIDDEN  SYS");
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->attributes & kAttrHidden, kAttrHidden);
  const DirectoryEntry* system = find("SYSTEM  SYS");
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->attributes & kAttrSystem, kAttrSystem);
  EXPECT_EQ(find("GONE    TXT"), nullptr);
}

TEST_P(FatImageTest, RejectsPathsThatAreNotDirectories) {
  FatImage& image = this->image(GetParam());
  ASSERT_TRUE(image.ok()) << image.failures();
  std::unique_ptr<Volume> volume = openHostVolume(image.path());
  struct Case {
    std::vector<std::string> path;
    bool found;
  };
  // Names are matched exactly, padding and case included, and a hidden directory can still be
  // opened. "LABEL 360" is a root entry on the 360K image, where it must not pass for a directory;
  // on the others it is just a missing name.
  const Case cases[] = {
      {{"WORK       ", "OLD        ", "DEEP       "}, true},
      {{"WORK       ", "OLD        ", "..         ", "OLD        "}, true},
      {{"HIDDIR     "}, true},
      {{"README  TXT"}, false},
      {{"WORK       ", "MISSING    "}, false},
      {{"work       "}, false},
      {{"LABEL 360  "}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::array<char, 11>> path;
    for (const std::string& name : c.path)
      path.push_back(dosName(name));
    DirectoryId id = 99;
    // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails the
    // test. A path that is not found is an answer and not a disk fault.
    bool found = !c.found;
    EXPECT_EQ(volume->openDirectory(path, id, found), DiskFault::None);
    EXPECT_EQ(found, c.found) << c.path.back();
  }
}

// The recipe name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Images, FatImageTest, ::testing::ValuesIn(kRecipes),
                         [](const auto& recipe) { return std::string(recipe.param.name); });

}  // namespace
}  // namespace tarvin
