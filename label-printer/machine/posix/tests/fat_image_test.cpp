// The FAT reader against diskette and disk images made by mkfs.fat and
// mtools: what mtools lists is what the volume returns, in directory order.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

#include "volume.h"
#include "volume_test_support.h"

namespace tarvin::testing {
namespace {

struct ImageRecipe {
  const char* name;
  const char* format;  // shell command making IMAGE, labelled
  uint32_t bytesPerSector;
  uint32_t sectorsPerCluster;
  uint64_t minClusters;
  uint64_t maxClusters;
};

void PrintTo(const ImageRecipe& recipe, std::ostream* out) {
  *out << recipe.name;
}

const ImageRecipe kRecipes[] = {
    {"Diskette360K", "mkfs.fat -C -n 'LABEL 360' IMAGE 360", 512, 2, 354, 354},
    {"Diskette144M", "mformat -C -f 1440 -v TARVIN -i IMAGE ::", 512, 1, 2847, 2880},
    {"Fat16", "mkfs.fat -F 16 -C -n DISK16 IMAGE 20480", 512, 0, 4085, 65524},
    {"Fat32", "mkfs.fat -F 32 -s 1 -C -n DISK32 IMAGE 40960", 512, 1, 65525, 81920},
};

// Host files with set dates, copied with their dates kept (mcopy -m).
const char* const kPopulate = R"(set -e
cd SOURCE
printf 'hello\r\n' > README.TXT; touch -d '1987-03-15 12:34:56' README.TXT
: > EMPTY.DAT;                    touch -d '1980-01-01 00:00:00' EMPTY.DAT
printf x > ONE.BIN;               touch -d '1999-12-31 23:59:58' ONE.BIN
head -c 1024 /dev/zero > KILO.BIN; head -c 1025 /dev/zero > KILO1.BIN
touch -d '2024-02-29 08:15:30' KILO.BIN KILO1.BIN
mkdir -p MANY; for i in $(seq -w 0 39); do printf "$i" > MANY/F$i.TXT; done
mcopy -m -i IMAGE README.TXT EMPTY.DAT ONE.BIN KILO.BIN KILO1.BIN ::
mcopy -m -i IMAGE README.TXT ::longfilename.text
mcopy -m -i IMAGE ONE.BIN ::GONE.TXT
mcopy -m -i IMAGE ONE.BIN ::HIDDEN.SYS
mcopy -m -i IMAGE ONE.BIN ::SYSTEM.SYS
mattrib -i IMAGE +h ::HIDDEN.SYS
mattrib -i IMAGE +s ::SYSTEM.SYS
mattrib -i IMAGE +r ::ONE.BIN
mmd -i IMAGE ::WORK ::WORK/OLD ::WORK/OLD/DEEP ::HIDDIR ::MANY
mcopy -m -i IMAGE README.TXT ::WORK/README.TXT
mcopy -m -i IMAGE KILO1.BIN ::WORK/OLD/NOTES.TXT
mcopy -m -i IMAGE ONE.BIN ::WORK/OLD/DEEP/BOTTOM.TXT
mcopy -m -i IMAGE README.TXT ::HIDDIR/INSIDE.TXT
mattrib -i IMAGE +h ::HIDDIR
mcopy -m -i IMAGE MANY/* ::MANY/
mdel -i IMAGE ::GONE.TXT
)";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class FatImageTest : public ::testing::TestWithParam<ImageRecipe> {
 protected:
  static void SetUpTestSuite() {
    prepareDiskTools();
    folder_ = new TemporaryFolder;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  // The recipe's image, made at its first use in this process (ctest runs
  // each test in a process of its own).
  static std::string imagePath(const ImageRecipe& recipe) {
    const std::string image = *folder_ / (std::string(recipe.name) + ".img");
    if (!std::filesystem::exists(image)) {
      const std::string source = *folder_ / (std::string(recipe.name) + "-source");
      runCommand("mkdir -p " + source);
      runCommand(replaceAll(recipe.format, "IMAGE", image));
      runCommand(replaceAll(replaceAll(kPopulate, "IMAGE", image), "SOURCE", source));
    }
    return image;
  }

  static TemporaryFolder* folder_;
};
TemporaryFolder* FatImageTest::folder_ = nullptr;

// One entry as mdir prints it: name, extension, size or <DIR>, date, time
// (hours without a leading zero).
std::string rowOf(const DirectoryEntry& entry) {
  const std::string name = nameText(entry.name);
  char row[64];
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

MdirListing runMdir(const std::string& image, const std::string& directory) {
  MdirListing listing;
  std::istringstream output(runCommand("mdir -a -i " + image + " ::" + directory));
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
      for (char c : line) {
        if (c >= '0' && c <= '9') digits += c;
      }
      listing.freeBytes = std::stoull(digits);
    }
    if (!inEntries || line.empty()) continue;
    if (line[0] == ' ' || line.rfind("No files", 0) == 0) {
      inEntries = false;
      continue;
    }
    std::istringstream rest(line.substr(12));
    std::string size, date, time;
    rest >> size >> date >> time;
    listing.rows.push_back(line.substr(0, 8) + "|" + line.substr(9, 3) + "|" + size + "|" + date +
                           "|" + time);
  }
  return listing;
}

TEST_P(FatImageTest, ListsWhatMtoolsListsInDirectoryOrder) {
  const std::string image = imagePath(GetParam());
  std::unique_ptr<Volume> volume = openHostVolume(image);
  VolumeWalk walk = walkVolume(*volume);
  ASSERT_EQ(walk.fault, DiskFault::None) << describe(walk);
  // Root, WORK, OLD, DEEP, HIDDIR, MANY.
  ASSERT_EQ(walk.directories.size(), 6u) << describe(walk);

  for (const ListedDirectory& directory : walk.directories) {
    SCOPED_TRACE(directory.path);
    std::vector<std::string> rows;
    for (const DirectoryEntry& entry : directory.entries) {
      if ((entry.attributes & kAttrVolumeLabel) == 0) rows.push_back(rowOf(entry));
    }
    MdirListing mdir = runMdir(image, directory.path);
    EXPECT_EQ(rows, mdir.rows);
    const VolumeSpace& space = walk.space;
    EXPECT_EQ(space.freeClusters * space.bytesPerCluster, mdir.freeBytes);
    ASSERT_TRUE(walk.hasLabel);
    EXPECT_EQ(mdir.volumeLine, " Volume in drive : is " + nameText(walk.label));
  }
}

TEST_P(FatImageTest, ReadsGeometryAndStoredFieldsExactly) {
  const ImageRecipe& recipe = GetParam();
  std::unique_ptr<Volume> volume = openHostVolume(imagePath(recipe));
  VolumeWalk walk = walkVolume(*volume);
  ASSERT_EQ(walk.fault, DiskFault::None) << describe(walk);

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
  auto find = [&](const std::string& name) -> const DirectoryEntry* {
    for (const DirectoryEntry& entry : root) {
      if (nameText(entry.name) == name) return &entry;
    }
    return nullptr;
  };
  const DirectoryEntry* readme = find("README  TXT");
  ASSERT_NE(readme, nullptr);
  EXPECT_EQ(readme->date, (7 << 9) | (3 << 5) | 15);
  EXPECT_EQ(readme->time, (12 << 11) | (34 << 5) | 28);
  const DirectoryEntry* one = find("ONE     BIN");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->time, (23 << 11) | (59 << 5) | 29);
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
  std::unique_ptr<Volume> volume = openHostVolume(imagePath(GetParam()));
  struct Case {
    std::vector<std::string> path;
    bool found;
  };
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
    bool found = !c.found;
    EXPECT_EQ(volume->openDirectory(path, id, found), DiskFault::None);
    EXPECT_EQ(found, c.found) << c.path.back();
  }
}

INSTANTIATE_TEST_SUITE_P(Images, FatImageTest, ::testing::ValuesIn(kRecipes),
                         [](const auto& recipe) { return std::string(recipe.param.name); });

}  // namespace
}  // namespace tarvin::testing
