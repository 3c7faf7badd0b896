// The machine's disk functions over real volumes: diskette images made by
// mtools in the test, a host directory, and an image that is missing at first.
#include <algorithm>
#include <filesystem>

#include "fat_image.h"
#include "files.h"
#include "host_volume.h"
#include "machine_fixture.h"
#include "scratch_directory.h"

namespace tarvin {
namespace {

namespace fs = std::filesystem;
using dostest::FatImage;

// Checks DOS disk calls end to end: a test mounts a host path as a drive, issues calls through
// dos(), and reads the answers from the registers and the disk transfer area. The helpers walk and
// label share that one area, so a new search overwrites the one before. Host-side faults arrive as
// critical errors, which a test can inspect or answer.
class RealDrives : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    ASSERT_FALSE(scratch.path().empty());
  }

  // Every file of the tree in the order a depth-first walk with mask 10h
  // meets it, as "PATH\NAME size".
  std::vector<std::string> walk(const std::string& path) {
    std::vector<std::string> found;
    // Mask 10h adds directories to ordinary files but not hidden, system or volume label entries.
    // Nested calls may reuse offset 0 for the path, because find next continues from the transfer
    // area.
    InterruptRegisters r =
        dos(0x4E00, {.cx = 0x10, .dx = putString(0, path + "\\*.*"), .ds = segments.data});
    while (r.carry == 0) {
      const uint8_t* record = dta();
      const std::string name(reinterpret_cast<const char*>(record + 30));
      if ((record[21] & kAttrDirectory) != 0) {
        // Skips . and .., which would make the recursion endless.
        if (name[0] != '.') {
          // The inner walk starts a search of its own in the same transfer area; without these 43
          // bytes put back, find next would not continue this one.
          std::array<uint8_t, 43> saved;
          std::memcpy(saved.data(), record, saved.size());
          for (const std::string& inner : walk(path + "\\" + name))
            found.push_back(inner);
          std::memcpy(dta(), saved.data(), saved.size());
        }
      } else {
        const uint32_t size = record[26] | record[27] << 8 | record[28] << 16 | record[29] << 24;
        found.push_back(path + "\\" + name + " " + std::to_string(size));
      }
      r = dos(0x4F00);
    }
    return found;
  }

  std::string label(int drive) {
    // An extended FCB: FFh marks it, offset 6 asks for the volume label, offset 7 is the drive (1
    // is A), and eleven question marks match any name. The result has the same header, hence the
    // name at offset 8.
    data[100] = 0xFF;
    data[106] = kAttrVolumeLabel;
    data[107] = static_cast<uint8_t>(drive);
    std::memset(&data[108], '?', 11);
    const InterruptRegisters r = dos(0x1100, {.dx = 100, .ds = segments.data});
    if ((r.ax & 0xFF) != 0) return "(none)";
    return std::string(reinterpret_cast<const char*>(dta() + 8), 11);
  }

  dostest::ScratchDirectory scratch{"tarvin-drives"};
};

TEST_F(RealDrives, DisketteImageSearchesReturnWhatMtoolsPutThere) {
  FatImage image(360, "WORK DISK");
  image.makeDirectories({"LETTERS", "LETTERS/OLD"});
  image.addFile("io.sys", 100);
  image.addFile("readme.txt", 1025);
  image.setAttributes("IO.SYS", "+h +s");
  image.addFile("LETTERS/OLD/letter.doc", 3000);
  ASSERT_TRUE(image.ok()) << image.failures();
  machine.setDrive('A', openHostVolume(image.path()));
  EXPECT_EQ(label(1), "WORK DISK  ");
  // IO.SYS is absent because it is hidden and system, and the mask asks for neither.
  EXPECT_EQ(walk("A:"),
            (std::vector<std::string>{"A:\\LETTERS\\OLD\\LETTER.DOC 3000", "A:\\README.TXT 1025"}));
  // Sectors per cluster times bytes per sector times clusters: 2 * 512 * 354 = 362496.
  const InterruptRegisters space = dos(0x3600, {.dx = 1});
  EXPECT_EQ(uint32_t{space.ax} * space.cx * space.dx, 362496u);  // 354K in all
  EXPECT_TRUE(criticalErrors.empty());
}

TEST_F(RealDrives, DirectoryDriveShowsHostFilesAsDosNames) {
  fs::create_directories(scratch / "disk/Sub");
  ASSERT_TRUE(dostest::writeFile(scratch / "disk/notes.txt", "hello"));
  ASSERT_TRUE(dostest::writeFile(scratch / "disk/.hidden", "x"));
  ASSERT_TRUE(dostest::writeFile(scratch / "disk/Sub/a.c", "int"));
  machine.setDrive('A', openHostVolume(scratch / "disk"));
  std::vector<std::string> files = walk("A:");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"A:\\NOTES.TXT 5", "A:\\SUB\\A.C 3"}));
}

TEST_F(RealDrives, MissingImageIsNotReadyUntilItAppears) {
  installHandlers();
  FatImage diskette(1440, "ARCHIVE");
  ASSERT_TRUE(diskette.ok()) << diskette.failures();
  const std::string image = scratch / "b.img";
  machine.setDrive('B', openHostVolume(image));
  answerCriticalError = [&](InterruptRegisters& r) -> uint8_t {
    // Bit 15 clear means a disk error and the low byte 1 is drive B; code 2 is drive not ready.
    // Answer 1 asks for a retry, which now finds the image.
    EXPECT_EQ(r.ax & 0x80FF, 0x0001);
    EXPECT_EQ(r.di, 2);
    fs::copy_file(diskette.path(), image, fs::copy_options::overwrite_existing);  // in now
    return 1;
  };
  EXPECT_EQ(label(2), "ARCHIVE    ");
  EXPECT_EQ(criticalErrors.size(), 1u);
}

TEST_F(RealDrives, FileThatIsNoFatVolumeIsAnUnknownMedium) {
  installHandlers();
  // 368640 bytes is 360K, a diskette's size, so it is the content that is refused.
  ASSERT_TRUE(dostest::writeFile(scratch / "junk.img", std::string(368640, 'x')));
  machine.setDrive('A', openHostVolume(scratch / "junk.img"));
  EXPECT_EQ(dos(0x4E00, {.cx = 0x10, .dx = putString(0, "A:\\*.*"), .ds = segments.data}).carry, 1);
  ASSERT_FALSE(criticalErrors.empty());
  EXPECT_EQ(criticalErrors[0].di, 7);
}

}  // namespace
}  // namespace tarvin
