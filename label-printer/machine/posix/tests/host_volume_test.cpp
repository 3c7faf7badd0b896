// The volume behind a host path: what the path is gets decided at every call, so images come,
// change (replaced or written in place) and go, unless the caller keeps the one mounted in place;
// files that cannot hold a FAT volume are unknown media.
#include "host_volume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "fat_image.h"
#include "files.h"
#include "scratch_directory.h"
#include "volume_walk.h"

namespace tarvin {
namespace {

using dostest::FatImage;

class HostVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(scratch_.path().empty()); }

  dostest::ScratchDirectory scratch_{"tarvin-volumes"};
};

TEST_F(HostVolumeTest, FilesThatAreNotFatVolumesAreUnknownMedium) {
  const std::string empty = scratch_ / "empty.img";
  const std::string text = scratch_ / "text.img";
  const std::string fifo = scratch_ / "fifo.img";
  ASSERT_TRUE(dostest::writeFile(empty, ""));
  std::string words;
  for (int i = 0; i < 400; ++i)
    words += "text file\n";
  ASSERT_TRUE(dostest::writeFile(text, words));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {empty, text, fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    std::unique_ptr<Volume> volume = openHostVolume(path);
    EXPECT_EQ(faultOfEachCall(*volume), everyCallFails(DiskFault::UnknownMedium));
  }
}

TEST_F(HostVolumeTest, ImagesComeAndGoBetweenCalls) {
  FatImage first(360, "");
  first.makeDirectory("SUB");
  ASSERT_TRUE(first.ok()) << first.failures();
  const std::string path = scratch_ / "drive";
  std::unique_ptr<Volume> volume = openHostVolume(path);
  EXPECT_EQ(faultOfEachCall(*volume), everyCallFails(DiskFault::NotReady));

  // Closing the drive door: the image appears.
  std::filesystem::copy_file(first.path(), path);
  VolumeWalk walk = walkVolume(*volume);
  ASSERT_TRUE(walk.complete()) << describe(walk);
  EXPECT_FALSE(walk.hasLabel);
  EXPECT_EQ(walk.directories.size(), 2u) << describe(walk);

  // Another diskette in the same drive, with the same boot sector: a label
  // where SUB was.
  std::string changed = dostest::readFile(first.path());
  const size_t sub = changed.find(std::string("SUB        \x10", 12));
  ASSERT_NE(sub, std::string::npos);
  changed.replace(sub, 12, std::string("NEW DISK   \x08", 12));
  ASSERT_TRUE(dostest::writeFile(path + ".new", changed));
  std::filesystem::rename(path + ".new", path);
  walk = walkVolume(*volume);
  ASSERT_TRUE(walk.complete()) << describe(walk);
  ASSERT_TRUE(walk.hasLabel);
  EXPECT_EQ(nameText(walk.label), "NEW DISK   ");
  EXPECT_EQ(walk.directories.size(), 1u) << describe(walk);

  // The first diskette written back into the same file, which the drive keeps open. A file's
  // times move in the clock's coarse steps: the writing waits for a later one.
  const auto written = std::filesystem::last_write_time(path);
  const std::string probe = scratch_ / "probe";
  ASSERT_TRUE(dostest::waitFor([&] {
    return dostest::writeFile(probe, "") && std::filesystem::last_write_time(probe) != written;
  }));
  ASSERT_TRUE(dostest::writeFile(path, dostest::readFile(first.path())));
  walk = walkVolume(*volume);
  ASSERT_TRUE(walk.complete()) << describe(walk);
  EXPECT_FALSE(walk.hasLabel);
  EXPECT_EQ(walk.directories.size(), 2u) << describe(walk);

  std::filesystem::remove(path);
  EXPECT_EQ(faultOfEachCall(*volume), everyCallFails(DiskFault::NotReady));

  // A directory in its place is read as one.
  std::filesystem::create_directory(path);
  walk = walkVolume(*volume);
  EXPECT_TRUE(walk.complete()) << describe(walk);
  EXPECT_FALSE(walk.hasLabel);
}

TEST_F(HostVolumeTest, AnImageKeptInPlaceIsReadAsMountedWhateverThePathBecomes) {
  FatImage first(360, "");
  first.makeDirectory("SUB");
  FatImage second(360, "SECOND");
  ASSERT_TRUE(first.ok()) << first.failures();
  ASSERT_TRUE(second.ok()) << second.failures();
  const std::string path = scratch_ / "drive";
  std::unique_ptr<Volume> volume = openHostVolume(path, 0, PathChecks::UntilMounted);
  // The first diskette: no label, the root and SUB.
  auto readsFirst = [&](const std::string& after) {
    SCOPED_TRACE(after);
    const VolumeWalk walk = walkVolume(*volume);
    EXPECT_TRUE(walk.complete() && !walk.hasLabel && walk.directories.size() == 2u)
        << describe(walk);
  };

  // Until an image is mounted, the path is looked at as at every call.
  EXPECT_EQ(faultOfEachCall(*volume), everyCallFails(DiskFault::NotReady));
  std::filesystem::copy_file(first.path(), path);
  readsFirst("the image appeared");
  // Then the image it mounted is read through its descriptor, whatever the path becomes.
  std::filesystem::copy_file(second.path(), path + ".new");
  std::filesystem::rename(path + ".new", path);
  readsFirst("another image took its place");
  std::filesystem::remove(path);
  readsFirst("the path went");
}

TEST_F(HostVolumeTest, BlockDeviceWithoutAMediumIsNotReady) {
  // A loop device with no file attached shows as a drive without a diskette;
  // it is only opened for reading.
  std::string device;
  for (int n = 0; n < 8 && device.empty(); ++n) {
    const std::string path = "/dev/loop" + std::to_string(n);
    struct stat status {};
    const bool attached =
        std::filesystem::exists("/sys/block/loop" + std::to_string(n) + "/loop/backing_file");
    if (::stat(path.c_str(), &status) == 0 && S_ISBLK(status.st_mode) && !attached) {
      device = path;
    }
  }
  if (device.empty()) GTEST_SKIP() << "no loop device without a file here";
  std::unique_ptr<Volume> volume = openHostVolume(device);
  EXPECT_EQ(faultOfEachCall(*volume), everyCallFails(DiskFault::NotReady));
}

}  // namespace
}  // namespace tarvin
