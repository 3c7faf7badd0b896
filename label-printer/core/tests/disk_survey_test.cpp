/*
 * Runs surveyDiskette on disk images built for each test and on a scripted volume, then compares
 * the recorded file table, label and space figures with expected ones. A test mounts a volume as
 * drive A:, starts the program, sets the drive letter and makes the call; results are read from
 * program.data.diskSurvey. Keys and callbacks that play the user's part are queued beforehand,
 * because the survey runs to its end before it returns. The scripted volume supplies faults at a
 * chosen entry and geometries a diskette does not have.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "disk_survey.h"
#include "fat_image.h"
#include "files.h"
#include "host_volume.h"
#include "program_fixture.h"
#include "scratch_directory.h"
#include "volume.h"

namespace tarvin {
namespace {

using dostest::FatImage;
using dostest::ScratchDirectory;

class SurveyTest : public ProgramTest {
 protected:
  // Surveys drive A: reading `hostPath`.
  uint16_t survey(const std::string& hostPath) {
    machine.setDrive('A', openHostVolume(hostPath));
    start();
    state().driveLetter = 'A';
    return surveyDiskette(program);
  }

  // Names in the order they were recorded, so a comparison checks the walk order too. Rows from
  // `count` on are not part of the result.
  std::vector<std::string> names() const {
    const FileTable& files = program.data.diskSurvey.files;
    std::vector<std::string> result;
    for (int i = 0; i < files.count; ++i)
      result.push_back(files.rows[i].name);
    return result;
  }

  const DiskSurvey& result() const { return program.data.diskSurvey; }
};

// A subdirectory is walked where its entry stands, so SUB's files come between EMPTY.TXT and the
// root's README.TXT, and K1.DAT from SUB/DEEP precedes AFTER.TXT. Hidden and system files are left
// out, and a hidden directory takes its contents with it: INNER.TXT has no attribute of its own
// set, yet is not expected.
TEST_F(SurveyTest, WalksTheTreeInOrderWithSizesAndDates) {
  FatImage image(360, "WORK DISK");
  image.addFile("EMPTY.TXT", 0, "1985-03-07 10:00");
  image.makeDirectory("SUB");
  image.addFile("SUB/ONE.TXT", 1);
  image.makeDirectory("SUB/DEEP");
  image.addFile("SUB/DEEP/K1.DAT", 1024);
  image.addFile("SUB/AFTER.TXT", 1025);
  image.addFile("SUB/README.TXT", 3);
  image.addFile("HIDDEN.SYS", 10);
  image.setAttributes("HIDDEN.SYS", "+h");
  image.addFile("SYSTEM.SYS", 10);
  image.setAttributes("SYSTEM.SYS", "+s");
  image.makeDirectory("HIDEDIR");
  image.addFile("HIDEDIR/INNER.TXT", 5);
  image.setAttributes("HIDEDIR", "+h");
  image.addFile("README.TXT", 2048);
  image.addFile("READONLY.TXT", 4);
  image.setAttributes("READONLY.TXT", "+r");
  ASSERT_TRUE(image.ok()) << image.failures();
  int64_t freeBytes = image.freeBytes();

  ASSERT_EQ(survey(image.path()), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"EMPTY.TXT", "ONE.TXT", "K1.DAT", "AFTER.TXT",
                                               "README.TXT", "README.TXT", "READONLY.TXT"}));
  const FileEntry* rows = result().files.rows;
  // Sizes are in K, rounded up: 0 bytes stay 0, 1 byte and 1024 bytes both give 1, 1025 bytes give
  // 2. Row 5 is the root's README.TXT of exactly 2048 bytes.
  EXPECT_EQ(rows[0].sizeK, 0);
  EXPECT_EQ(rows[1].sizeK, 1);
  EXPECT_EQ(rows[2].sizeK, 1);
  EXPECT_EQ(rows[3].sizeK, 2);
  EXPECT_EQ(rows[5].sizeK, 2);
  EXPECT_EQ(rows[0].dosDate, dosDate(1985, 3, 7));
  EXPECT_EQ(rows[1].dosDate, dosDate(1987, 3, 15));
  EXPECT_STREQ(result().volumeLabel, "WORK DISK  ");
  // 720 sectors of 512 bytes, two to a cluster, leave 354 clusters for data.
  EXPECT_EQ(result().totalK, 354);
  EXPECT_EQ(result().freeK, freeBytes / 1024);
  // 362496 is 354 clusters of 1024 bytes; adding half of it before dividing rounds to the nearest
  // percent. With 340 clusters free, (348160 * 100 + 181248) / 362496 gives 96.
  EXPECT_EQ(result().freePercent, (freeBytes * 100 + 362496 / 2) / 362496);
}

TEST_F(SurveyTest, LabelsAndAnEmptyDisk) {
  struct Case {
    std::string label;
    const char* expected;
  };
  for (const Case& c : {Case{"DATA", "DATA       "}, Case{"", ""}}) {
    SCOPED_TRACE(c.label);
    FatImage image(360, c.label);
    ASSERT_TRUE(image.ok()) << image.failures();
    ASSERT_EQ(survey(image.path()), 0);
    EXPECT_STREQ(result().volumeLabel, c.expected);
    EXPECT_EQ(result().files.count, 0);
    EXPECT_EQ(result().totalK, 354);
    EXPECT_EQ(result().freeK, 354);
    EXPECT_EQ(result().freePercent, 100);
  }
}

TEST_F(SurveyTest, CompressedArchivedAndPartitionedDisksAreSurveyedAsTheVolumeInside) {
  FatImage image(360, "INSIDE");
  image.makeDirectory("SUB");
  // 1500 bytes take two 1024-byte clusters, which the free-space figure below counts.
  image.addFile("SUB/NOTE.TXT", 1500);
  image.addFile("README.TXT", 10);
  ASSERT_TRUE(image.ok()) << image.failures();
  ScratchDirectory scratch("tarvin-survey-formats");
  const std::string disk = dostest::shellQuote(image.path());
  // The diskette gzipped, zipped, in ImageDisk form, and as partition 5 of
  // a hard disk (a logical one, after a Linux partition).
  const dostest::CommandResult made = dostest::runCommand(
      "set -e; cd " + dostest::shellQuote(scratch.path()) + "; gzip -c " + disk +
      " > disk.img.gz; cp " + disk + " disk.img; zip -q disk.zip disk.img; " +
      "dsktrans -itype raw -otype imd disk.img disk.imd >/dev/null 2>&1; truncate -s 4M hd.img; " +
      "printf 'label: dos\\nstart=64, size=64, type=83\\nstart=128, size=2048, type=5\\n"
      "start=192, size=720, type=1\\n' | PATH=$PATH:/usr/sbin:/sbin sfdisk -q hd.img >/dev/null; "
      "dd if=disk.img of=hd.img bs=512 seek=192 conv=notrunc status=none");
  // `set -e` ends the script at the first failing tool, so a missing one shows up here and not as
  // a failed survey. The dd offset of 192 sectors has to match the start of the type=1 partition
  // given to sfdisk.
  ASSERT_EQ(made.status, 0) << made.output;
  for (const char* name : {"disk.img.gz", "disk.zip", "disk.imd", "hd.img"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(survey(scratch / name), 0);
    EXPECT_STREQ(result().volumeLabel, "INSIDE     ");
    EXPECT_EQ(names(), (std::vector<std::string>{"NOTE.TXT", "README.TXT"}));
    EXPECT_EQ(result().totalK, 354);  // 720 sectors, two to a cluster: 354 clusters of data
    EXPECT_EQ(result().freeK, 354 - 1 - 2 - 1);  // SUB, NOTE.TXT, README.TXT
  }
}

// The 400 places go to FIRST.TXT, the 300 files of DIR1 and the first 99 of DIR2, so index 399
// holds B0099. Reaching the limit is no error: the survey still returns 0.
TEST_F(SurveyTest, StopsRecordingAtFourHundredFilesInWalkOrder) {
  FatImage image(1440, "MANY");
  image.addFile("FIRST.TXT", 1);
  image.makeDirectory("DIR1");
  image.addFiles("DIR1", "A", 300);
  image.makeDirectory("DIR2");
  image.addFiles("DIR2", "B", 150);
  ASSERT_TRUE(image.ok()) << image.failures();
  ASSERT_EQ(survey(image.path()), 0);
  ASSERT_EQ(result().files.count, 400);
  std::vector<std::string> recorded = names();
  EXPECT_EQ(recorded[0], "FIRST.TXT");
  EXPECT_EQ(recorded[1], "A0001");
  EXPECT_EQ(recorded[300], "A0300");
  EXPECT_EQ(recorded[301], "B0001");
  EXPECT_EQ(recorded[399], "B0099");
}

TEST_F(SurveyTest, DeepTreesStayWithinThePathBuffers) {
  FatImage image(360, "DEEP");
  std::vector<std::string> levels;  // levels[k - 1] is the directory k levels down
  for (int level = 1; level <= 40; ++level) {
    levels.push_back(level == 1 ? "D" : levels.back() + "/D");
  }
  // The whole chain is made before a file is added, so the entry D precedes the file in its
  // directory; the expected order depends on that.
  image.makeDirectories(levels);
  // Levels 31 and 32 lie on either side of the limit. "A:", 31 times "\D" and the pattern make 2 +
  // 62 + 4 = 68 characters; 32 levels make 70, which leaves no place for a terminating zero.
  for (int level : {1, 20, 31, 32, 40})
    image.addFile(levels[level - 1] + "/F" + std::to_string(level), 1);
  ASSERT_TRUE(image.ok()) << image.failures();
  ASSERT_EQ(survey(image.path()), 0);
  // A level's path "A:\D\D..." with its pattern "\*.*" must fit 70
  // characters: 31 levels below the root are searched, deeper ones cannot be
  // named. Each level's subdirectory comes before its file, so the deepest
  // file is met first.
  EXPECT_EQ(names(), (std::vector<std::string>{"F31", "F20", "F1"}));
}

// Calls surveyDiskette directly, since survey() would configure A:. The flags at 0 and the blank
// row 23 set this result of 1 apart from that of an unreadable disk, where the user is asked and
// one flag is set.
TEST_F(SurveyTest, RejectedDriveGivesOneWithoutAPrompt) {
  machine.setDrive('B', openHostVolume("/nonexistent/tarvin-drive"));  // A: stays unconfigured
  start();
  state().driveLetter = 'A';
  EXPECT_EQ(surveyDiskette(program), 1);
  EXPECT_EQ(state().startOver, 0);
  EXPECT_EQ(state().quitRequested, 0);
  EXPECT_EQ(machine.row(23), std::string(80, ' '));
}

TEST_F(SurveyTest, DriveNotReadyIsRetriedUntilTheDiskIsThere) {
  FatImage image(360, "LATE");
  image.addFile("ONE.TXT", 1);
  ASSERT_TRUE(image.ok()) << image.failures();
  ScratchDirectory scratch;
  const std::string later = scratch / "later.img";
  std::string shown23, shown24;
  machine.then([&](TestMachine& m) {
    shown23 = m.row(23);
    shown24 = m.row(24);
  });
  // Down, Space and F10 are passed over. Return tries the drive again, but the image is copied
  // only by the next step, so a second Return is needed.
  machine.pressKeys({keys::Down, keys::Space, keys::F(10), keys::Return});  // still not ready
  machine.then([&](TestMachine&) { std::filesystem::copy_file(image.path(), later); });
  machine.pressKeys({keys::Return});
  ASSERT_EQ(survey(later), 0);
  EXPECT_EQ(shown23.substr(37), padded("Drive A: is not ready.  Make it ready", 43));
  EXPECT_EQ(shown24.substr(37), padded("and press return or press Esc to quit", 43));
  EXPECT_EQ(names(), std::vector<std::string>{"ONE.TXT"});
  EXPECT_STREQ(result().volumeLabel, "LATE       ");
  EXPECT_EQ(state().startOver, 0);
  EXPECT_EQ(machine.row(23), std::string(80, ' '));
}

TEST_F(SurveyTest, UnreadableDiskEndsTheSurveyOnEitherAnswer) {
  ScratchDirectory scratch;
  const std::string zeros = scratch / "zeros.img";
  // 368640 bytes are 720 sectors of 512, the size of a 360K diskette, so the contents and not the
  // length make the disk unreadable.
  ASSERT_TRUE(dostest::writeFile(zeros, std::string(368640, '\0')));
  struct Case {
    KeyStroke key;
    int16_t startOver;
    int16_t quitRequested;
  };
  // Both answers end the survey with 1, and the flags tell which was given. The second pass
  // expects startOver back at 0, so the first pass's flag must not carry over.
  for (const Case& c : {Case{keys::Return, 1, 0}, Case{keys::Esc, 0, 1}}) {
    std::vector<std::string> shown;
    machine.then([&](TestMachine& m) {
      for (int row = 23; row <= 25; ++row)
        shown.push_back(m.row(row).substr(37));
    });
    machine.pressKeys({c.key});
    ASSERT_EQ(survey(zeros), 1);
    EXPECT_EQ(shown,
              (std::vector<std::string>{padded("The diskette in A: could not be read.", 43),
                                        padded("It may be unformatted or a non-DOS disk.", 43),
                                        padded("Press return to start over or Esc to quit.", 43)}));
    EXPECT_EQ(state().startOver, c.startOver);
    EXPECT_EQ(state().quitRequested, c.quitRequested);
  }
}

// A root directory of `files` one-byte files F0000.TXT ... with a chosen
// geometry; reading entry `faultAt` raises `fault` while `faulty` is set.
class ScriptedVolume : public Volume {
 public:
  // Owned by the test and consulted at each read, so a queued callback can change `faulty` while
  // the survey waits at a prompt.
  struct Script {
    VolumeSpace space;
    uint32_t files = 0;
    uint32_t faultAt = UINT32_MAX;
    DiskFault fault = DiskFault::None;
    bool faulty = false;
  };
  explicit ScriptedVolume(Script& script) : script_(script) {}

  DiskFault readLabel(std::array<char, 11>&, bool& found) override {
    found = false;
    return DiskFault::None;
  }
  DiskFault readSpace(VolumeSpace& space) override {
    space = script_.space;
    return DiskFault::None;
  }
  DiskFault openDirectory(std::span<const std::array<char, 11>> path, DirectoryId& id,
                          bool& found) override {
    id = 0;
    found = path.empty();
    return DiskFault::None;
  }
  // The fault is tested before the end of the directory, and nothing is remembered between calls:
  // asking for the same index after `faulty` is cleared yields the entry, which is how a retry
  // succeeds.
  EntryRead readEntry(DirectoryId, uint32_t index, DirectoryEntry& entry,
                      DiskFault& fault) override {
    if (index == script_.faultAt && script_.faulty) {
      fault = script_.fault;
      return EntryRead::Fault;
    }
    if (index >= script_.files) return EntryRead::End;
    char name[24];
    // Eleven characters in directory form, without a dot: index 3 gives "F0003   TXT", the name
    // padded to eight and then the extension. The remainder holds the number to four digits so
    // that the length stays fixed; the terminator is not copied.
    std::snprintf(name, sizeof name, "F%04u   TXT", index % 10000);
    std::copy(name, name + 11, entry.name.begin());
    entry.attributes = 0x20;
    entry.size = 1;
    return EntryRead::Entry;
  }

 private:
  Script& script_;
};

VolumeSpace geometry(uint32_t sectorsPerCluster, uint32_t bytesPerSector, uint64_t total,
                     uint64_t free) {
  VolumeSpace space;
  space.sectorsPerCluster = sectorsPerCluster;
  space.bytesPerSector = bytesPerSector;
  space.bytesPerCluster = uint64_t{sectorsPerCluster} * bytesPerSector;
  space.totalClusters = total;
  space.freeClusters = free;
  return space;
}

class ScriptedSurveyTest : public SurveyTest {
 protected:
  uint16_t surveyScripted() {
    // The machine takes ownership of the volume, so the test keeps control of it through `script`,
    // which has to be filled in before the survey.
    machine.setDrive('A', std::make_unique<ScriptedVolume>(script));
    start();
    state().driveLetter = 'A';
    return surveyDiskette(program);
  }

  ScriptedVolume::Script script;
};

// With no clusters the total is 0, and working out the percentage must not divide by it.
TEST_F(ScriptedSurveyTest, EmptyGeometryGivesZeroPercent) {
  script.space = geometry(1, 512, 0, 0);
  ASSERT_EQ(surveyScripted(), 0);
  EXPECT_EQ(result().totalK, 0);
  EXPECT_EQ(result().freeK, 0);
  EXPECT_EQ(result().freePercent, 0);
}

TEST_F(ScriptedSurveyTest, HardDiskFiguresNeedNoThirtyTwoBitProducts) {
  // 2 GB in 32K clusters, 61 % free: free bytes times 100 exceed 32 bits.
  script.space = geometry(64, 512, 65526, 40000);
  ASSERT_EQ(surveyScripted(), 0);
  EXPECT_EQ(result().totalK, 65526 * 32);
  EXPECT_EQ(result().freeK, 40000 * 32);
  EXPECT_EQ(result().freePercent, 61);
}

// Entries 0 to 2 are recorded before the fault. After the second Return the walk has to ask for
// entry 3 again: starting over would list the first three names twice, and moving on to entry 4
// would lose F0003.TXT.
TEST_F(ScriptedSurveyTest, NotReadyInTheWalkContinuesWhereItStopped) {
  script.space = geometry(2, 512, 354, 300);
  script.files = 5;
  script.faultAt = 3;
  script.fault = DiskFault::NotReady;
  script.faulty = true;
  machine.pressKeys({keys::Return});  // the door is still open: asked again
  machine.then([&](TestMachine&) { script.faulty = false; });
  machine.pressKeys({keys::Return});
  ASSERT_EQ(surveyScripted(), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"F0000.TXT", "F0001.TXT", "F0002.TXT", "F0003.TXT",
                                               "F0004.TXT"}));
}

// Unlike a drive that is not ready, a data error offers no retry: Return sets startOver and the
// survey ends with 1, although the entries before the fault could be read.
TEST_F(ScriptedSurveyTest, DataErrorInTheWalkAbandonsTheSurvey) {
  script.space = geometry(2, 512, 354, 300);
  script.files = 5;
  script.faultAt = 3;
  script.fault = DiskFault::DataError;
  script.faulty = true;
  std::string shown;
  machine.then([&](TestMachine& m) { shown = m.row(23).substr(37); });
  machine.pressKeys({keys::Return});
  EXPECT_EQ(surveyScripted(), 1);
  EXPECT_EQ(shown, padded("The diskette in A: could not be read.", 43));
  EXPECT_EQ(state().startOver, 1);
  EXPECT_LE(result().files.count, 3);  // nothing from the fault on
}

}  // namespace
}  // namespace tarvin
