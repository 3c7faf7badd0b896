// The FAT reader on images in memory: damaged, truncated and foreign ones
// give the fault DOS would raise, and nothing makes the reader loop or read
// outside the image.
#include "fat_file_system.h"

#include <gtest/gtest.h>

#include <functional>

#include "fat_image.h"
#include "files.h"
#include "memory_disk.h"
#include "volume_walk.h"

namespace tarvin {
namespace {

std::vector<uint8_t> bytesOf(const std::string& path) {
  const std::string bytes = dostest::readFile(path);
  return {bytes.begin(), bytes.end()};
}

// Where the structures of a FAT12 image lie, read from its boot sector, and
// the few edits the damage cases make.
struct Fat12Image {
  std::vector<uint8_t> bytes;

  uint32_t field(size_t offset, int width) const {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
      value = value << 8 | bytes.at(offset + i);
    return value;
  }
  void setField(size_t offset, int width, uint32_t value) {
    for (int i = 0; i < width; ++i)
      bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
  }
  size_t bytesPerSector() const { return field(11, 2); }
  size_t rootOffset() const {
    return (field(14, 2) + field(16, 1) * field(22, 2)) * bytesPerSector();
  }
  size_t rootBytes() const { return field(17, 2) * 32; }
  size_t clusterBytes() const { return field(13, 1) * bytesPerSector(); }
  size_t clusterOffset(uint32_t cluster) const {
    const size_t rootSectors = (rootBytes() + bytesPerSector() - 1) / bytesPerSector();
    return rootOffset() + rootSectors * bytesPerSector() + (cluster - 2) * clusterBytes();
  }
  // Offset of the entry named `name` (11 characters) in the given region.
  size_t findEntry(size_t start, size_t length, const std::string& name) const {
    for (size_t at = start; at < start + length; at += 32) {
      if (std::equal(name.begin(), name.end(), bytes.begin() + static_cast<ptrdiff_t>(at)))
        return at;
    }
    ADD_FAILURE() << "no entry " << name;
    return start;
  }
  size_t rootEntry(const std::string& name) const {
    return findEntry(rootOffset(), rootBytes(), name);
  }
  size_t entryIn(uint32_t cluster, const std::string& name) const {
    return findEntry(clusterOffset(cluster), clusterBytes(), name);
  }
  uint32_t firstCluster(size_t entry) const { return field(entry + 26, 2); }
  void setFirstCluster(size_t entry, uint32_t cluster) { setField(entry + 26, 2, cluster); }
  // Sets the entry of `cluster` in every copy of the FAT.
  void setFat(uint32_t cluster, uint32_t value) {
    for (uint32_t copy = 0; copy < field(16, 1); ++copy) {
      const size_t at = (field(14, 2) + copy * field(22, 2)) * bytesPerSector() + cluster * 3 / 2;
      uint32_t pair = field(at, 2);
      pair = (cluster & 1) != 0 ? (pair & 0x000F) | value << 4 : (pair & 0xF000) | value;
      setField(at, 2, pair);
    }
  }
  // Turns the end marker of a directory cluster into deleted entries, so that
  // reading goes on to the next cluster of the chain.
  void removeEndMarker(uint32_t cluster) {
    for (size_t at = clusterOffset(cluster); at < clusterOffset(cluster + 1); at += 32) {
      if (bytes[at] == 0) bytes[at] = 0xE5;
    }
  }
  // Adds a directory entry named `name` starting at `target` to `cluster`.
  void addDirectoryEntry(uint32_t cluster, const std::string& name, uint32_t target) {
    size_t at = clusterOffset(cluster);
    while (bytes[at] != 0)
      at += 32;
    std::copy(name.begin(), name.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
    bytes[at + 11] = 0x10;
    setFirstCluster(at, target);
  }
};

// A 360K diskette without a label: FILE.TXT, then SUB with A.TXT, B.TXT and
// INNER, which holds C.TXT.
class DamagedImageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dostest::FatImage image(360, "");
    image.addFile("FILE.TXT", 9);
    image.makeDirectories({"SUB", "SUB/INNER"});
    image.addFile("SUB/A.TXT", 9);
    image.addFile("SUB/B.TXT", 9);
    image.addFile("SUB/INNER/C.TXT", 9);
    failures_ = image.failures();
    base_ = bytesOf(image.path());
  }
  void SetUp() override { ASSERT_TRUE(failures_.empty()) << failures_; }

  // A copy of the base image with its SUB and INNER clusters at hand.
  Fat12Image baseImage() const { return Fat12Image{base_}; }

  static inline std::vector<uint8_t> base_;
  static inline std::string failures_;
};

TEST_F(DamagedImageTest, EveryTruncationFailsCleanly) {
  MemoryFatVolume whole(base_);
  const VolumeWalk completeWalk = walkVolume(whole);
  ASSERT_TRUE(completeWalk.complete()) << describe(completeWalk);
  const std::string complete = describe(completeWalk);
  ASSERT_NE(complete.find("INNER"), std::string::npos) << complete;

  std::vector<size_t> lengths = {0, 1, 100, 511};
  // Every 100 bytes through the structures at the start, then coarser
  // steps through the data clusters, which no walk reads.
  for (size_t length = 512; length < base_.size(); length += length < 32 * 1024 ? 100 : 16 * 1024) {
    lengths.push_back(length);
  }
  bool sawDataError = false;
  bool sawComplete = false;
  for (size_t length : lengths) {
    SCOPED_TRACE(length);
    MemoryFatVolume volume({base_.begin(), base_.begin() + static_cast<ptrdiff_t>(length)});
    if (length < 512) {
      EXPECT_EQ(faultOfEachCall(volume), everyCallFails(DiskFault::UnknownMedium));
      continue;
    }
    VolumeWalk walk = walkVolume(volume);
    if (walk.fault == DiskFault::DataError) {
      sawDataError = true;
    } else {
      EXPECT_EQ(describe(walk), complete);
      sawComplete = true;
    }
  }
  EXPECT_TRUE(sawDataError);
  EXPECT_TRUE(sawComplete);
}

TEST_F(DamagedImageTest, BootSectorParametersAreChecked) {
  struct Case {
    const char* what;
    size_t offset;
    int width;
    uint32_t value;
    DiskFault expected;
  };
  const Case cases[] = {
      {"zero sectors per cluster", 13, 1, 0, DiskFault::UnknownMedium},
      {"three sectors per cluster", 13, 1, 3, DiskFault::UnknownMedium},
      {"zero bytes per sector", 11, 2, 0, DiskFault::UnknownMedium},
      {"256 bytes per sector", 11, 2, 256, DiskFault::UnknownMedium},
      {"1000 bytes per sector", 11, 2, 1000, DiskFault::UnknownMedium},
      {"8192 bytes per sector", 11, 2, 8192, DiskFault::UnknownMedium},
      {"no reserved sector", 14, 2, 0, DiskFault::UnknownMedium},
      {"no FAT", 16, 1, 0, DiskFault::UnknownMedium},
      {"no root directory", 17, 2, 0, DiskFault::UnknownMedium},
      {"no sectors", 19, 2, 0, DiskFault::UnknownMedium},
      {"no room for data", 19, 2, 12, DiskFault::UnknownMedium},
      {"FAT too small for its clusters", 22, 2, 1, DiskFault::UnknownMedium},
      {"zero sectors per FAT", 22, 2, 0, DiskFault::UnknownMedium},
      {"media byte not a DOS one", 21, 1, 0x12, DiskFault::UnknownMedium},
      // 65535 sectors of 64 clusters: FAT16 by its count, with a FAT of
      // 64 sectors that lies past the end of the 360K image.
      {"more sectors than the image holds", 19, 2, 0xFFFF, DiskFault::UnknownMedium},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fat12Image image = baseImage();
    image.setField(c.offset, c.width, c.value);
    // The FAT of the 360K image names the DOS 1 diskette of that size, which
    // is read by that layout whatever its boot sector says...
    MemoryFatVolume asDos1(image.bytes);
    const VolumeWalk walk = walkVolume(asDos1);
    EXPECT_TRUE(walk.complete()) << describe(walk);
    EXPECT_EQ(walk.space.totalClusters, (720u - 1 - 4 - 7) / 2);
    // ...and a FAT that names no DOS 1 diskette leaves it to the parameters.
    image.setField(512, 1, 0xF0);
    MemoryFatVolume volume(image.bytes);
    EXPECT_EQ(faultOfEachCall(volume), everyCallFails(c.expected));
  }
}

TEST_F(DamagedImageTest, FatBeyondTheImageIsADataErrorWithoutReadingIt) {
  // Four million sectors of one cluster each need a FAT32 FAT of 16 MB, far
  // more than the 360K image holds.
  Fat12Image image = baseImage();
  image.setField(19, 2, 0);
  image.setField(32, 4, 4'000'000);
  image.setField(13, 1, 1);
  image.setField(17, 2, 0);
  image.setField(22, 2, 32'000);
  image.setField(40, 2, 0);  // FAT mirroring on
  image.setField(44, 4, 2);
  MemoryFatVolume volume(image.bytes);
  EXPECT_EQ(faultOfEachCall(volume), everyCallFails(DiskFault::DataError));
  EXPECT_EQ(volume.disk().furthestReach(), 512u);  // the boot sector only
}

TEST_F(DamagedImageTest, DamagedDirectoriesAreGeneralFailuresAndEnd) {
  struct Case {
    const char* what;
    std::function<void(Fat12Image&, uint32_t sub, uint32_t inner)> damage;
  };
  const Case cases[] = {
      {"SUB's chain loops back to itself",
       [](Fat12Image& image, uint32_t sub, uint32_t) {
         image.removeEndMarker(sub);
         image.setFat(sub, sub);
       }},
      {"SUB's chain loops through a second cluster",
       [](Fat12Image& image, uint32_t sub, uint32_t) {
         image.removeEndMarker(sub);
         image.removeEndMarker(300);
         image.setFat(sub, 300);
         image.setFat(300, sub);
       }},
      {"SUB's chain goes on into a free cluster",
       [](Fat12Image& image, uint32_t sub, uint32_t) {
         image.removeEndMarker(sub);
         image.setFat(sub, 0);
       }},
      {"SUB's chain goes on into a bad cluster",
       [](Fat12Image& image, uint32_t sub, uint32_t) {
         image.removeEndMarker(sub);
         image.setFat(sub, 0xFF7);
       }},
      {"SUB's chain goes on past the last cluster",
       [](Fat12Image& image, uint32_t sub, uint32_t) {
         image.removeEndMarker(sub);
         image.setFat(sub, 0xF00);
       }},
      {"SUB starts past the last cluster",
       [](Fat12Image& image, uint32_t, uint32_t) {
         image.setFirstCluster(image.rootEntry("SUB        "), 0xF00);
       }},
      {"SUB starts at cluster 1",
       [](Fat12Image& image, uint32_t, uint32_t) {
         image.setFirstCluster(image.rootEntry("SUB        "), 1);
       }},
      {"SUB contains itself", [](Fat12Image& image, uint32_t sub,
                                 uint32_t) { image.addDirectoryEntry(sub, "SELF       ", sub); }},
      {"SUB contains the root", [](Fat12Image& image, uint32_t sub,
                                   uint32_t) { image.addDirectoryEntry(sub, "ROOT       ", 0); }},
      {"INNER contains its parent",
       [](Fat12Image& image, uint32_t sub, uint32_t inner) {
         image.addDirectoryEntry(inner, "BACK       ", sub);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fat12Image image = baseImage();
    const uint32_t sub = image.firstCluster(image.rootEntry("SUB        "));
    const uint32_t inner = image.firstCluster(image.entryIn(sub, "INNER      "));
    c.damage(image, sub, inner);
    MemoryFatVolume volume(image.bytes);
    VolumeWalk walk = walkVolume(volume);
    EXPECT_EQ(walk.fault, DiskFault::GeneralFailure) << describe(walk);
    EXPECT_FALSE(walk.tooDeep);
    EXPECT_EQ(walk.notFound, "");
    // The root's own entries stay readable.
    ASSERT_FALSE(walk.directories.empty());
    EXPECT_EQ(nameText(walk.directories[0].entries.at(0).name), "FILE    TXT");
  }
}

TEST_F(DamagedImageTest, DirectoryIdsOutsideTheVolumeAreGeneralFailures) {
  MemoryFatVolume volume(base_);
  for (DirectoryId id : {DirectoryId{1}, DirectoryId{0xF00}, DirectoryId{0xFFFFFFFF}}) {
    DirectoryEntry entry;
    DiskFault fault = DiskFault::None;
    EXPECT_EQ(volume.readEntry(id, 0, entry, fault), EntryRead::Fault) << id;
    EXPECT_EQ(fault, DiskFault::GeneralFailure) << id;
  }
}

TEST_F(DamagedImageTest, Fat32RootOutsideTheVolumeIsAGeneralFailure) {
  dostest::FatImage made(34000, "FAT32", "-F 32 -s 1");
  ASSERT_TRUE(made.ok()) << made.failures();
  const std::vector<uint8_t> bytes = bytesOf(made.path());
  std::array<char, 11> label{};
  bool found = false;
  MemoryFatVolume healthy(bytes);
  ASSERT_EQ(healthy.readLabel(label, found), DiskFault::None);
  EXPECT_TRUE(found);
  EXPECT_EQ(nameText(label), "FAT32      ");
  for (uint32_t root : {0u, 1u, 0x0FFFFFF0u}) {
    std::vector<uint8_t> patched = bytes;
    for (int i = 0; i < 4; ++i)
      patched[44 + i] = static_cast<uint8_t>(root >> (8 * i));
    MemoryFatVolume volume(patched);
    EXPECT_EQ(volume.readLabel(label, found), DiskFault::GeneralFailure) << root;
  }
}

}  // namespace
}  // namespace tarvin
