// The machine's disk functions over real volumes: diskette images made by
// mtools in the test, a host directory, and an image that is missing at first.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "machine_fixture.h"

namespace tarvin::testing {
namespace {

namespace fs = std::filesystem;

class RealDrives : public MachineFixture {
 protected:
  void SetUp() override {
    MachineFixture::SetUp();
    directory = fs::temp_directory_path() /
                ("tarvin-drives-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  void TearDown() override { fs::remove_all(directory); }

  void run(const std::string& command) {
    ASSERT_EQ(std::system(
                  ("cd '" + directory.string() + "' && (" + command + ") >/dev/null 2>&1").c_str()),
              0)
        << command;
  }
  void write(const std::string& name, size_t size) {
    std::ofstream(directory / name) << std::string(size, 'x');
  }

  // Every file of the tree in the order a depth-first walk with mask 10h
  // meets it, as "PATH\NAME size".
  std::vector<std::string> walk(const std::string& path) {
    std::vector<std::string> found;
    InterruptRegisters r =
        dos(0x4E00, {.cx = 0x10, .dx = putString(0, path + "\\*.*"), .ds = segments.data});
    while (r.carry == 0) {
      const uint8_t* record = dta();
      const std::string name(reinterpret_cast<const char*>(record + 30));
      if ((record[21] & kAttrDirectory) != 0) {
        if (name[0] != '.') {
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
    data[100] = 0xFF;
    data[106] = kAttrVolumeLabel;
    data[107] = static_cast<uint8_t>(drive);
    std::memset(&data[108], '?', 11);
    const InterruptRegisters r = dos(0x1100, {.dx = 100, .ds = segments.data});
    if ((r.ax & 0xFF) != 0) return "(none)";
    return std::string(reinterpret_cast<const char*>(dta() + 8), 11);
  }

  fs::path directory;
};

TEST_F(RealDrives, DisketteImageSearchesReturnWhatMtoolsPutThere) {
  write("readme.txt", 1025);
  write("io.sys", 100);
  write("letter.doc", 3000);
  run("mformat -C -i a.img -f 360 -v 'WORK DISK' :: && mmd -i a.img ::/LETTERS ::/LETTERS/OLD"
      " && mcopy -i a.img io.sys readme.txt :: && mattrib -i a.img +h +s ::/IO.SYS"
      " && mcopy -i a.img letter.doc ::/LETTERS/OLD/");
  machine.setDrive('A', (directory / "a.img").string());
  EXPECT_EQ(label(1), "WORK DISK  ");
  EXPECT_EQ(walk("A:"),
            (std::vector<std::string>{"A:\\LETTERS\\OLD\\LETTER.DOC 3000", "A:\\README.TXT 1025"}));
  const InterruptRegisters space = dos(0x3600, {.dx = 1});
  EXPECT_EQ(uint32_t{space.ax} * space.cx * space.dx, 362496u);  // 354K in all
  EXPECT_TRUE(criticalErrors.empty());
}

TEST_F(RealDrives, DirectoryDriveShowsHostFilesAsDosNames) {
  fs::create_directories(directory / "disk" / "Sub");
  std::ofstream(directory / "disk" / "notes.txt") << "hello";
  std::ofstream(directory / "disk" / ".hidden") << "x";
  std::ofstream(directory / "disk" / "Sub" / "a.c") << "int";
  machine.setDrive('A', (directory / "disk").string());
  std::vector<std::string> files = walk("A:");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"A:\\NOTES.TXT 5", "A:\\SUB\\A.C 3"}));
}

TEST_F(RealDrives, MissingImageIsNotReadyUntilItAppears) {
  installHandlers();
  const fs::path image = directory / "b.img";
  machine.setDrive('B', image.string());
  answerCriticalError = [&](InterruptRegisters& r) -> uint8_t {
    EXPECT_EQ(r.ax & 0x80FF, 0x0001);
    EXPECT_EQ(r.di, 2);
    run("mformat -C -i b.img -f 1440 -v ARCHIVE ::");  // the diskette is in now
    return 1;
  };
  EXPECT_EQ(label(2), "ARCHIVE    ");
  EXPECT_EQ(criticalErrors.size(), 1u);
}

TEST_F(RealDrives, FileThatIsNoFatVolumeIsAnUnknownMedium) {
  installHandlers();
  write("junk.img", 368640);
  machine.setDrive('A', (directory / "junk.img").string());
  EXPECT_EQ(dos(0x4E00, {.cx = 0x10, .dx = putString(0, "A:\\*.*"), .ds = segments.data}).carry, 1);
  ASSERT_FALSE(criticalErrors.empty());
  EXPECT_EQ(criticalErrors[0].di, 7);
}

}  // namespace
}  // namespace tarvin::testing
