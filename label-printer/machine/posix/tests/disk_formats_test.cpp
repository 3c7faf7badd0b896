// The disks people have, as host volumes: DOS 1 diskettes without boot
// sector parameters, all made by mkfs.fat and mtools in the test's scratch
// folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fat_image.h"
#include "files.h"
#include "host_volume.h"
#include "scratch_directory.h"
#include "volume_walk.h"

namespace tarvin::testing {
namespace {

using dostest::FatImage;

class DiskFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  dostest::ScratchDirectory scratch_{"tarvin-formats"};
};

// The boot sector's parameter block (bytes 11 to 61) blanked, as on a
// diskette DOS 1 formatted.
std::string withoutParameters(std::string image) {
  image.replace(11, 51, std::string(51, '\0'));
  return image;
}

TEST_F(DiskFormatsTest, Dos1DiskettesAreReadByTheirMediaByte) {
  struct Case {
    int kilobytes;
    const char* options;  // the DOS 1 layout, for mkfs.fat
    uint32_t sectorsPerCluster;
    uint64_t clusters;  // (sectors - boot - FATs - root) / sectors per cluster
  };
  const Case cases[] = {
      {160, "-R 1 -f 2 -s 1 -r 64 -M 0xFE -g 1/8", 1, (320 - 1 - 2 - 4) / 1},
      {180, "-R 1 -f 2 -s 1 -r 64 -M 0xFC -g 1/9", 1, (360 - 1 - 4 - 4) / 1},
      {320, "-R 1 -f 2 -s 2 -r 112 -M 0xFF -g 2/8", 2, (640 - 1 - 2 - 7) / 2},
      {360, "-R 1 -f 2 -s 2 -r 112 -M 0xFD -g 2/9", 2, (720 - 1 - 4 - 7) / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kilobytes);
    FatImage image(c.kilobytes, "", c.options);
    image.makeDirectory("SUB");
    image.addFile("SUB/NOTES.TXT", 1500);
    image.addFile("COMMAND.COM", 4959);
    ASSERT_TRUE(image.ok()) << image.failures();
    const std::string path = scratch_ / (std::to_string(c.kilobytes) + ".img");
    ASSERT_TRUE(dostest::writeFile(path, withoutParameters(dostest::readFile(image.path()))));

    std::unique_ptr<Volume> volume = openHostVolume(path);
    const VolumeWalk walk = walkVolume(*volume);
    ASSERT_TRUE(walk.complete()) << describe(walk);
    EXPECT_EQ(walk.space.bytesPerSector, 512u);
    EXPECT_EQ(walk.space.sectorsPerCluster, c.sectorsPerCluster);
    EXPECT_EQ(walk.space.totalClusters, c.clusters);
    const uint64_t bytesPerCluster = 512u * c.sectorsPerCluster;
    const uint64_t used = (1500 + bytesPerCluster - 1) / bytesPerCluster +
                          (4959 + bytesPerCluster - 1) / bytesPerCluster + 1;  // + SUB
    EXPECT_EQ(walk.space.freeClusters, c.clusters - used);
    const std::string listing = describe(walk);
    EXPECT_NE(listing.find("COMMAND COM"), std::string::npos) << listing;
    EXPECT_NE(listing.find("NOTES   TXT"), std::string::npos) << listing;
  }
}

TEST_F(DiskFormatsTest, AMediaByteThatDoesNotFitTheSizeIsNoDos1Diskette) {
  FatImage image(360, "", "-R 1 -f 2 -s 2 -r 112 -M 0xFD -g 2/9");
  ASSERT_TRUE(image.ok()) << image.failures();
  const std::string bare = withoutParameters(dostest::readFile(image.path()));
  std::string longer = bare + std::string(512, '\0');  // one sector more than 360K
  std::string otherMedia = bare;
  otherMedia[512] = static_cast<char>(0xF9);  // a 720K or 1.2M media byte: those had parameters
  for (const std::string& bytes : {longer, otherMedia}) {
    const std::string path = scratch_ / "odd.img";
    ASSERT_TRUE(dostest::writeFile(path, bytes));
    std::unique_ptr<Volume> volume = openHostVolume(path);
    EXPECT_EQ(faultOfEachCall(*volume), everyCallFails(DiskFault::UnknownMedium));
  }
}

}  // namespace
}  // namespace tarvin::testing
