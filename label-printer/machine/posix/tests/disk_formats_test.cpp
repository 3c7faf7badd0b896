// The disks people have, as host volumes: DOS 1 diskettes without boot
// sector parameters, partitioned disks, the formats archives keep diskettes
// in and compressed images, all made by mkfs.fat, mtools, sfdisk, dsktrans,
// gzip and zip in the test's scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "compressed_image.h"
#include "fat_image.h"
#include "files.h"
#include "host_volume.h"
#include "image_decoder.h"
#include "scratch_directory.h"
#include "volume_walk.h"

namespace tarvin {
namespace {

using dostest::FatImage;

// Gives each test its own scratch folder and builds partitioned disks in it with the command line
// tools.
class DiskFormatsTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test goes on without a folder to
  // write in.
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    dostest::prepareDiskTools();
  }

  // One FAT volume to make inside a partition. The start counts 512-byte sectors and the size
  // counts kilobytes, so a partition of 16384 sectors is filled by 8192. The label goes into shell
  // commands unquoted and also names a file, so it must be a plain word.
  struct FatPartition {
    uint64_t firstSector;
    int kilobytes;
    const char* label;
  };

  // A disk of `megabytes` partitioned by the sfdisk `script`, with a FAT
  // volume made in each of `volumes`, holding one file named after its label.
  std::string partitionedDisk(const std::string& name, int megabytes, const std::string& script,
                              const std::vector<FatPartition>& volumes) {
    const std::string disk = scratch_ / name;
    const std::string quoted = dostest::shellQuote(disk);
    // The script becomes the format string of the shell's printf, which turns its \n into line
    // ends; a single quote or a percent sign in it would break the command. With set -e the first
    // failing step ends the chain, and the pipe's status is that of sfdisk.
    std::string commands = "set -e; truncate -s " + std::to_string(megabytes) + "M " + quoted +
                           "; printf '" + script + "' | sfdisk -q " + quoted + " >/dev/null";
    for (const FatPartition& volume : volumes) {
      const std::string offset = std::to_string(volume.firstSector);
      const std::string file = dostest::shellQuote(scratch_ / volume.label);
      // mkfs.fat takes the partition's start in sectors, while mtools takes it after @@ in bytes:
      // for sector 6144 the two are given 6144 and 3145728. The explicit size keeps the volume
      // within its partition.
      commands += "; mkfs.fat --offset " + offset + " -n " + volume.label + " " + quoted + " " +
                  std::to_string(volume.kilobytes) + " >/dev/null";
      commands += "; echo x > " + file + "; mcopy -i " + quoted + "@@" +
                  std::to_string(volume.firstSector * 512) + " " + file + " ::/";
    }
    const dostest::CommandResult made = dostest::runCommand(commands);
    // A fatal assertion needs a function that returns nothing, so this one records the failure and
    // still returns the path.
    EXPECT_EQ(made.status, 0) << made.output;
    return disk;
  }

  dostest::ScratchDirectory scratch_{"tarvin-formats"};
};

// The label a volume shows, or the fault and its reason.
std::string labelOrFault(Volume& volume) {
  // A label is eleven characters padded with spaces and has no end mark, so a five-letter label
  // shows with six spaces after it in the expected values below.
  std::array<char, 11> label{};
  bool found = false;
  const DiskFault fault = volume.readLabel(label, found);
  if (fault != DiskFault::None) {
    return "fault " + std::to_string(static_cast<int>(fault)) + ": " + volume.faultReason();
  }
  return found ? nameText(label) : "no label";
}

// The boot sector's parameter block (bytes 11 to 61) blanked, as on a
// diskette DOS 1 formatted.
std::string withoutParameters(std::string image) {
  // Puts in as many bytes as it takes out, so the FATs stay at their offsets and the image keeps
  // its size, which together with the media byte is all that is left to tell the format.
  image.replace(11, 51, std::string(51, '\0'));
  return image;
}

// Makes each diskette with a known layout, blanks the parameters that record it, and expects the
// same layout back from the volume. The cluster counts show that the FAT and root directory sizes
// were found as well.
TEST_F(DiskFormatsTest, Dos1DiskettesAreReadByTheirMediaByte) {
  struct Case {
    int kilobytes;
    const char* options;  // the DOS 1 layout, for mkfs.fat
    uint32_t sectorsPerCluster;
    uint64_t clusters;  // (sectors - boot - FATs - root) / sectors per cluster
  };
  // A root directory entry takes 32 bytes, so 64 entries fill 4 sectors and 112 fill 7. For 320K
  // that leaves 640 - 1 - 2 - 7 = 630 sectors, or 315 clusters of two.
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
    // Rounds each file up to whole clusters. At 512 bytes the files take 3 and 10 and SUB one, so
    // 160K has 313 - 14 = 299 free; at 1024 bytes they take 2 and 5, so 360K has 354 - 8 = 346
    // free.
    const uint64_t used = (1500 + bytesPerCluster - 1) / bytesPerCluster +
                          (4959 + bytesPerCluster - 1) / bytesPerCluster + 1;  // + SUB
    EXPECT_EQ(walk.space.freeClusters, c.clusters - used);
    const std::string listing = describe(walk);
    // Names are listed as a directory stores them: eight characters and three, padded with spaces
    // and without the dot.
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
  // Byte 512 is the first byte of the first FAT, which follows the single reserved sector; the
  // media byte stands there. The size still fits 360K, so the byte alone makes the difference.
  otherMedia[512] = static_cast<char>(0xF9);  // a 720K or 1.2M media byte: those had parameters
  for (const std::string& bytes : {longer, otherMedia}) {
    const std::string path = scratch_ / "odd.img";
    ASSERT_TRUE(dostest::writeFile(path, bytes));
    std::unique_ptr<Volume> volume = openHostVolume(path);
    // Each call on the volume has to fail alike, so that no call works on a guessed layout after
    // another has refused the disk.
    EXPECT_EQ(faultOfEachCall(*volume), everyCallFails(DiskFault::UnknownMedium));
  }
}

// The backslashes are doubled so that printf in the shell, not the C++ compiler, makes the line
// ends. Entries 5 and 6 lie inside the extended partition, sectors 22528 to 43007, with room
// before each for the table that describes it. The last entry ends at sector 45056, within the
// 47104 sectors of a 23 MB disk.
const char kMbrScript[] =
    "label: dos\\n"
    "start=2048, size=4096, type=83\\n"    // 1: Linux
    "start=6144, size=16384, type=6\\n"    // 2: FAT16
    "start=22528, size=20480, type=5\\n"   // 3: extended
    "start=43008, size=2048, type=c\\n"    // 4: FAT32 (LBA), not formatted
    "start=24576, size=4096, type=1\\n"    // 5: FAT12
    "start=30720, size=10240, type=e\\n";  // 6: FAT16 (LBA)
// The type GUIDs decide which partitions are candidates for a FAT volume: the EFI system partition
// counts as one, so it is the first found on this disk.
const char kGptScript[] =
    "label: gpt\\n"
    "start=2048, size=8192, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B\\n"    // 1: EFI system
    "start=10240, size=8192, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\\n"   // 2: basic data
    "start=18432, size=4096, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\\n";  // 3: Linux

// Partition 0 asks for the first FAT partition, and a higher number for that very one. On the MBR
// disk 0 passes over the Linux partition and gives number 2; a diskette without a table answers to
// 0 alone.
TEST_F(DiskFormatsTest, PartitionedDisksReadTheirFirstFatPartitionOrTheOneChosen) {
  const std::string mbr =
      partitionedDisk("mbr.img", 23, kMbrScript,
                      {{6144, 8192, "PART2"}, {24576, 2048, "LOGIC5"}, {30720, 5120, "LOGIC6"}});
  const std::string gpt =
      partitionedDisk("gpt.img", 24, kGptScript, {{2048, 4096, "ESP"}, {10240, 4096, "DATA"}});
  FatImage raw(1440, "RAW");
  ASSERT_TRUE(raw.ok()) << raw.failures();
  struct Case {
    // Held by reference, so the disk paths must outlive the table of cases.
    const std::string& disk;
    int partition;
    std::string shows;
  };
  // Partition 4 has a FAT type but was never formatted, so the type alone must not be enough.
  // Partitions 1, 3 and 7 are refused for other reasons, and each reason has its own text.
  const Case cases[] = {
      {mbr, 0, "PART2      "},
      {mbr, 2, "PART2      "},
      {mbr, 5, "LOGIC5     "},
      {mbr, 6, "LOGIC6     "},
      {mbr, 1, "fault 7: Partition 1 is not a FAT partition."},
      {mbr, 3, "fault 7: Partition 3 is extended, not a FAT one."},  // it holds tables
      {mbr, 4, "fault 7: Partition 4 holds no FAT volume."},
      {mbr, 7, "fault 7: The disk has no partition 7."},
      {mbr, -1, "fault 7: The partition number is not valid."},
      {gpt, 0, "ESP        "},
      {gpt, 2, "DATA       "},
      {gpt, 3, "fault 7: Partition 3 is not a FAT partition."},
      {gpt, 4, "fault 7: The disk has no partition 4."},
      {raw.path(), 0, "RAW        "},
      {raw.path(), 1, "fault 7: The disk has no partition 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disk + " partition " + std::to_string(c.partition));
    std::unique_ptr<Volume> volume = openHostVolume(c.disk, c.partition);
    EXPECT_EQ(labelOrFault(*volume), c.shows);
    // A refused partition has no contents to walk; its case ends with the comparison of the
    // reason.
    if (c.shows.starts_with("fault")) continue;
    const VolumeWalk walk = walkVolume(*volume);
    ASSERT_TRUE(walk.complete()) << describe(walk);
    // Cuts the padding off the label and builds the directory form of a name without an extension:
    // LOGIC5 is padded to eight characters and followed by three spaces.
    const std::string file = c.shows.substr(0, c.shows.find(' '));
    EXPECT_NE(describe(walk).find(file + std::string(8 - file.size(), ' ') + "   "),
              std::string::npos)
        << describe(walk);
  }
}

// The partition is given no size, so sfdisk lets it take the rest of the disk. With no partition
// chosen, the reason speaks of the whole disk and not of one partition number.
TEST_F(DiskFormatsTest, AllPartitionsNotFatIsNamed) {
  const std::string disk =
      partitionedDisk("linux.img", 4, "label: dos\\nstart=2048, type=83\\n", {});
  std::unique_ptr<Volume> volume = openHostVolume(disk);
  EXPECT_EQ(labelOrFault(*volume), "fault 7: The disk has no FAT partition.");
}

// Keeps a 720K diskette as disk.img and the walk over it as the reference. Tests convert or damage
// that file with shell commands and compare what the result shows with the raw walk.
class ConvertedImagesTest : public DiskFormatsTest {
 protected:
  // Runs `commands` in the scratch folder, where the diskette is disk.img.
  void run(const std::string& commands) {
    // The change of folder is part of the command, so the files in it can be named without a path.
    // A fatal failure leaves only this method: the calling test goes on to its next line.
    const dostest::CommandResult result =
        dostest::runCommand("set -e; cd " + dostest::shellQuote(scratch_.path()) + "; " + commands);
    ASSERT_EQ(result.status, 0) << commands << "\n" << result.output;
  }

  void SetUp() override {
    // This override replaces the base's set-up, so it has to call it before using the scratch
    // folder.
    DiskFormatsTest::SetUp();
    image_.makeDirectory("WORK");
    image_.addFile("WORK/LETTER.TXT", 3000);
    image_.addFile("README.TXT", 700);
    ASSERT_TRUE(image_.ok()) << image_.failures();
    run("cp " + dostest::shellQuote(image_.path()) + " disk.img");
    std::unique_ptr<Volume> raw = openHostVolume(scratch_ / "disk.img");
    rawWalk_ = walkVolume(*raw);
    ASSERT_TRUE(rawWalk_.complete()) << describe(rawWalk_);
    // Makes sure the reference has a label, so that comparing the walks compares labels too.
    ASSERT_TRUE(rawWalk_.hasLabel);
  }

  FatImage image_{720, "ARCHIVED"};
  VolumeWalk rawWalk_;
};

TEST_F(ConvertedImagesTest, ArchiveFormatsAndCompressedImagesShowWhatTheRawImageShows) {
  run("for type in imd tele dsk edsk jv3 cfi; do dsktrans -itype raw -otype $type disk.img "
      "disk.$type >/dev/null 2>&1; done");
  // The second file is packed twice over, an archive format inside gzip, so unpacking must be
  // followed by decoding.
  run("gzip -9 -c disk.img > disk.img.gz; gzip -c disk.imd > disk.imd.gz");
  run("zip -q disk.zip disk.img; cp disk.img disk.ima; zip -q disk.imz disk.ima");
  // The text file is added first, so the reader has to pass over a member that is no image. Both
  // images hold the same disk, so the result is the same whichever is taken.
  run("echo notes > readme.txt; zip -q several.zip readme.txt disk.imd disk.img");
  run("cat disk.img.gz > joined.img.gz");
  for (const char* name : {"disk.imd", "disk.tele", "disk.dsk", "disk.edsk", "disk.jv3", "disk.cfi",
                           "disk.img.gz", "disk.imd.gz", "disk.zip", "disk.imz", "several.zip"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<Volume> volume = openHostVolume(scratch_ / name);
    const VolumeWalk walk = walkVolume(*volume);
    EXPECT_EQ(describe(walk), describe(rawWalk_)) << volume->faultReason();
  }
}

TEST_F(ConvertedImagesTest, WhatIsDecodedInAChildIsKnownBeforeTheDriveIsRead) {
  // The name packed.img hides gzip data and plain.ima is a raw copy, so the answer has to come
  // from the contents and not from the ending.
  run("gzip -c disk.img > packed.img; zip -q disk.zip disk.img; cp disk.img plain.ima");
  // A folder counts when it holds a track file of a stream capture; the empty one does not, nor
  // does a path that does not exist.
  run("mkdir stream folder && printf '\\015\\004' > stream/track00.0.raw");
  const std::vector<std::pair<const char*, bool>> cases = {
      {"disk.img", false}, {"plain.ima", false}, {"packed.img", true},  {"disk.zip", true},
      {"stream", true},    {"folder", false},    {"missing.img", false}};
  for (const auto& [name, apart] : cases) {
    EXPECT_EQ(decodedApart(scratch_ / name), apart) << name;
  }
}

TEST_F(ConvertedImagesTest, DamagedAndForeignImagesAreNamed) {
  struct Case {
    const char* name;
    std::string commands;  // make the file from disk.img
    std::string reason;
  };
  const std::string convert = " image: qemu-img convert -O raw";
  // Each case makes its file with its own commands, and the reason must match to the letter. The
  // foreign formats are a few leading bytes, or for VDI a header, put before the raw diskette,
  // which must not be read as a disk for all that.
  const Case cases[] = {
      {"cut.img.gz",
       "gzip -c disk.img > whole.gz; head -c $(($(stat -c %s whole.gz) / 2)) whole.gz > cut.img.gz",
       "The compressed image is damaged."},
      {"empty.zip",
       "echo notes > notes.txt; zip -q empty.zip notes.txt readme.txt 2>/dev/null || "
       "zip -q empty.zip notes.txt; echo more > more.txt; zip -q empty.zip more.txt",
       "The zip archive holds no disk image."},
      {"cut.imd",
       "dsktrans -itype raw -otype imd disk.img whole.imd >/dev/null 2>&1; "
       "head -c 3000 whole.imd > cut.imd",
       "The image's format could not be read."},
      // A header and no tracks: libdsk divides by zero (SIGFPE). The child
      // that decodes it ends; the program goes on.
      {"garbage.imd",
       "printf 'IMD 1.18: garbage\\032' > garbage.imd; head -c 5000 /dev/zero "
       ">> garbage.imd",
       "The image could not be decoded."},
      {"disk.qcow2", "printf 'QFI\\373\\0\\0\\0\\3' > disk.qcow2; cat disk.img >> disk.qcow2",
       "A qcow2" + convert},
      {"disk.vmdk", "printf 'KDMV\\1\\0\\0\\0' > disk.vmdk; cat disk.img >> disk.vmdk",
       "A VMDK" + convert},
      {"disk.vdi",
       "printf '<<< Oracle VM VirtualBox Disk Image >>>\\n' > disk.vdi; head -c 24 /dev/zero >> "
       "disk.vdi; printf '\\177\\020\\332\\276' >> disk.vdi; cat disk.img >> disk.vdi",
       "A VDI" + convert},
      {"disk.vhd", "printf 'conectix' > disk.vhd; cat disk.img >> disk.vhd", "A VHD" + convert},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run(c.commands);
    std::unique_ptr<Volume> volume = openHostVolume(scratch_ / c.name);
    EXPECT_EQ(faultOfEachCall(*volume), everyCallFails(DiskFault::UnknownMedium));
    EXPECT_EQ(volume->faultReason(), c.reason);
    // The longest conversion hint fits: "A qcow2" is 7 characters and the shared ending 31, so 38
    // of the 42.
    EXPECT_LE(volume->faultReason().size(), 42u) << "wider than the row it shows on";
  }
}

// Where a handler of this process writes when it runs; -1 outside the test.
int handlerMarks = -1;

// Uses write and _exit alone, which a signal handler may call. It must not return, since going
// back to the faulting instruction after a SIGFPE would raise the signal again.
void markHandlerRan(int) {
  const char mark = 'x';
  [[maybe_unused]] const ssize_t ignored = ::write(handlerMarks, &mark, 1);
  ::_exit(1);
}

TEST_F(ConvertedImagesTest, TheDecodingChildDiesWithoutTheProgramsSignalHandlers) {
  // The program restores the terminal from its handlers of fatal signals; a
  // crash of the child must not run them, or the terminal in use is reset.
  run("printf 'IMD 1.18: garbage\\032' > garbage.imd; head -c 5000 /dev/zero >> garbage.imd");
  const std::string marks = scratch_ / "marks";
  // Opened before the child exists, so a forked child inherits the descriptor and could write to
  // it. Close-on-exec does not get in the way, because an exec resets the handlers as well.
  handlerMarks = ::open(marks.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(handlerMarks, 0);
  // The word struct is needed here because a function has the same name as the type.
  struct sigaction handler {};
  struct sigaction before {};
  handler.sa_handler = markHandlerRan;
  sigemptyset(&handler.sa_mask);
  // The handler must be in place before the volume is read, because a child takes over the
  // handlers its parent has at the fork.
  ASSERT_EQ(::sigaction(SIGFPE, &handler, &before), 0);
  std::unique_ptr<Volume> volume = openHostVolume(scratch_ / "garbage.imd");
  std::array<char, 11> label{};
  bool found = false;
  EXPECT_EQ(volume->readLabel(label, found), DiskFault::UnknownMedium);
  // This reason shows that the child really ended without a result; without it, an empty marks
  // file would prove nothing.
  EXPECT_EQ(volume->faultReason(), "The image could not be decoded.");
  ::sigaction(SIGFPE, &before, nullptr);
  ::close(handlerMarks);
  handlerMarks = -1;
  // One 'x' here would mean that the handler ran in the child. Had it run in this process, its
  // _exit would have ended the whole test program.
  EXPECT_EQ(dostest::readFile(marks), "");
}

TEST(CompressedImage, UnpacksNoMoreThanItsLimit) {
  // The option -w0 keeps the text on one line, so it can be passed to echo in the next command.
  const dostest::CommandResult packed =
      dostest::runCommand("head -c 100000 /dev/zero | gzip -c | base64 -w0");
  ASSERT_EQ(packed.status, 0);
  const dostest::CommandResult bytes =
      dostest::runCommand("echo " + packed.output + " | base64 -d");
  const std::vector<uint8_t> gz(bytes.output.begin(), bytes.output.end());
  std::vector<uint8_t> out;
  // The limit is inclusive: exactly 100000 bytes pass and one byte less is refused. The message
  // rounds down, as 99999 / 1024 is 97.6.
  EXPECT_EQ(gunzip(gz, 100000, out), "");
  EXPECT_EQ(out, std::vector<uint8_t>(100000, 0));
  EXPECT_EQ(gunzip(gz, 99999, out), "The image unpacks to more than 97 KB.");
}

}  // namespace
}  // namespace tarvin
