// Diskettes as flux readers capture them (HFE, SCP, KryoFlux streams), made
// by the capture writer from images that mkfs.fat and mtools made, read back
// as tarvin reads a drive. What a capture must decode to is the image it
// was made from.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "capture_writer.h"
#include "fat_image.h"
#include "files.h"
#include "flux_capture.h"
#include "host_volume.h"
#include "image_decoder.h"
#include "scratch_directory.h"
#include "volume_walk.h"

namespace tarvin {
namespace {

using dostest::FatImage;

// The capture formats that the tests go through in loops; write() picks the capture writer by it.
enum class Format { Hfe, Scp, Kryoflux };

// Names the format in failure messages. The switch covers each enumerator, so the last return is
// there for the compiler's sake.
const char* nameOf(Format format) {
  switch (format) {
    case Format::Hfe:
      return "HFE";
    case Format::Scp:
      return "SCP";
    case Format::Kryoflux:
      return "KryoFlux";
  }
  return "";
}

// A diskette size with the way its tracks are recorded. The two must agree: cylinders x heads x
// sectors x 512 bytes has to give the kilobytes.
struct Diskette {
  int kilobytes;
  DiskLayout layout;
};

// GoogleTest finds this by the namespace of its argument and prints "720K"; without it a failure
// would show the bytes of the struct.
void PrintTo(const Diskette& diskette, std::ostream* out) {
  *out << diskette.kilobytes << "K";
}

// Fills in what differs between the sizes and gives all of them the same imperfections, so that
// decoding has to follow an uneven signal. Fields not set here, such as the heads and the
// recording, keep their defaults.
DiskLayout layoutOf(int cylinders, int sectors, double cellNanoseconds, double rpm) {
  DiskLayout layout;
  layout.cylinders = cylinders;
  layout.sectors = sectors;
  layout.cellNanoseconds = cellNanoseconds;
  // One turn in milliseconds: 200 at 300 rpm and about 166.7 at 360 rpm.
  layout.revolutionMilliseconds = 60'000 / rpm;
  // The jitter grows with the cell: 160 ns for a cell of 2000 ns and 80 ns for one of 1000.
  layout.jitterNanoseconds = cellNanoseconds * 0.08;
  layout.speedDrift = 0.015;
  layout.revolutions = 2;
  return layout;
}

// For 360K, 40 cylinders x 2 heads x 9 sectors x 512 bytes are 368640 bytes, which is 360 x 1024.
// The two high-density sizes have cells half as long, and 1200K turns at 360 rpm.
const Diskette k360{360, layoutOf(40, 9, 2000, 300)};
const Diskette k720{720, layoutOf(80, 9, 2000, 300)};
const Diskette k1200{1200, layoutOf(80, 15, 1000, 360)};
const Diskette k1440{1440, layoutOf(80, 18, 1000, 300)};

// Logical sector `lba` of a layout as cylinder, head and sector.
BadSector sectorAt(const DiskLayout& layout, uint64_t lba, DiskFault fault) {
  // Sectors count through one head, then the other, then the next cylinder; cylinders and heads
  // start at 0, sectors at 1. With 9 sectors, logical sector 1000 is on cylinder 1000 / 18 = 55,
  // on head 1 since 1000 / 9 = 111 is odd, and is sector 1000 % 9 + 1 = 2.
  const auto perCylinder = static_cast<uint64_t>(layout.heads * layout.sectors);
  return BadSector{lba * 512, static_cast<uint8_t>(lba / perCylinder),
                   static_cast<uint8_t>(lba / layout.sectors % layout.heads),
                   static_cast<uint8_t>(lba % layout.sectors + 1), fault};
}

// Carries a test through its steps: imageOf() makes a diskette image, write() turns it into a
// capture, and decoded() reads it back. Tests that compare whole volumes open the raw copy that
// imageOf() leaves behind.
class FluxCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    dostest::prepareDiskTools();
  }

  // The image of a diskette with a label, a directory and a few files.
  std::vector<uint8_t> imageOf(int kilobytes) {
    FatImage image(kilobytes, "CAPTURED");
    image.makeDirectory("WORK");
    image.addFile("WORK/REPORT.TXT", 3000);
    image.addFile("README.TXT", 700);
    EXPECT_TRUE(image.ok()) << image.failures();
    const std::string bytes = dostest::readFile(image.path());
    // Remembers the raw copy of the latest image, so a test that reads rawPath_ must call
    // imageOf() first.
    rawPath_ = scratch_ / ("raw" + std::to_string(kilobytes) + ".img");
    EXPECT_TRUE(dostest::writeFile(rawPath_, bytes));
    return {bytes.begin(), bytes.end()};
  }

  // The capture written in the scratch folder; its path (a KryoFlux
  // capture's folder).
  std::string write(Format format, const std::vector<uint8_t>& image, const DiskLayout& layout,
                    const std::vector<SectorDamage>& damages = {}) {
    // The counter gives each capture a name of its own, so a test can write several formats
    // without one replacing another. For KryoFlux the folder must be new, since mkdir fails on one
    // that exists.
    const std::string base = scratch_ / ("disk" + std::to_string(written_++));
    auto put = [](const std::string& path, const std::vector<uint8_t>& bytes) {
      EXPECT_TRUE(dostest::writeFile(path, std::string(bytes.begin(), bytes.end())));
    };
    switch (format) {
      case Format::Hfe:
        put(base + ".hfe", hfeCapture(image, layout, damages));
        return base + ".hfe";
      case Format::Scp:
        put(base + ".scp", scpCapture(image, layout, damages));
        return base + ".scp";
      case Format::Kryoflux: {
        EXPECT_EQ(dostest::runCommand("mkdir " + dostest::shellQuote(base)).status, 0);
        // This format is a set of files, one per track side, so the folder stands for the capture.
        for (const auto& [name, bytes] : kryofluxCapture(image, layout, damages)) {
          put(base + "/" + name, bytes);
        }
        return base;
      }
    }
    return base;
  }

  // The capture at `path` decoded in this process, or as tarvin does it, in
  // the decoding child (whose processor time a sanitized build can use up
  // on the largest captures).
  static DecodedImage decoded(const std::string& path, bool apart = false) {
    // The two ways report differently: the child gives a fault with a reason, the direct call a
    // text that is empty on success. A failure is recorded and the image returned all the same, so
    // the caller's comparisons still run.
    DecodedImage image;
    std::string reason;
    if (apart) {
      EXPECT_EQ(decodeImageApart(path, path, image, reason), DiskFault::None) << reason;
    } else {
      EXPECT_EQ(decodeImage(path, path, image), "");
    }
    return image;
  }

  dostest::ScratchDirectory scratch_{"capture"};
  std::string rawPath_;
  int written_ = 0;
};

// One diskette size a test: each takes a few seconds a format.
class EveryDisketteTest : public FluxCaptureTest, public ::testing::WithParamInterface<Diskette> {};

TEST_P(EveryDisketteTest, EachFormatDecodesToTheImageItWasMadeFrom) {
  const Diskette& diskette = GetParam();
  const std::vector<uint8_t> image = imageOf(diskette.kilobytes);
  for (Format format : {Format::Hfe, Format::Scp, Format::Kryoflux}) {
    SCOPED_TRACE(nameOf(format));
    const DecodedImage read = decoded(write(format, image, diskette.layout));
    // Compared inside EXPECT_TRUE so that a failure prints the size and not hundreds of thousands
    // of bytes.
    EXPECT_TRUE(read.bytes == image) << read.bytes.size() << " bytes";
    EXPECT_TRUE(read.bad.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EveryDisketteTest, ::testing::Values(k360, k720, k1200, k1440),
                         [](const ::testing::TestParamInfo<Diskette>& size) {
                           // Test names may hold only letters, digits and underscores, so the
                           // suffix is a bare size such as 360K.
                           return std::to_string(size.param.kilobytes) + "K";
                         });

TEST_F(FluxCaptureTest, FmTracksDecodeAsMfmOnesDo) {
  // Nine FM sectors of 512 bytes fill a track at 250 kbit/s (FM on
  // high-density media).
  DiskLayout layout = layoutOf(80, 9, 1000, 300);
  // Set after layoutOf(), which leaves the recording at its default.
  layout.recording = Recording::Fm;
  const std::vector<uint8_t> image = imageOf(720);
  for (Format format : {Format::Hfe, Format::Scp, Format::Kryoflux}) {
    SCOPED_TRACE(nameOf(format));
    const DecodedImage read = decoded(write(format, image, layout));
    EXPECT_TRUE(read.bytes == image) << read.bytes.size() << " bytes";
    EXPECT_TRUE(read.bad.empty());
  }
}

TEST_F(FluxCaptureTest, TheDiskComesFromTheIdFieldsWhateverTheDriveAndItsSpeed) {
  const std::vector<uint8_t> image = imageOf(360);
  DiskLayout doubleStepped = k360.layout;
  // With double steps, cylinder 39 of the disk lies at position 78 of the drive, so the place of a
  // track in the capture does not tell its cylinder.
  doubleStepped.step = 2;                // a 40-track disk captured on an 80-track drive
  DiskLayout fasterDrive = k360.layout;  // written at 300 rpm, captured at 360
  // The faster drive shortens the cell and the turn by the same factor: 2000 ns becomes about 1667
  // and 200 ms about 166.7, so a track still holds 100000 cells. The decoder has to find the cell
  // length from the signal.
  fasterDrive.cellNanoseconds = 2000.0 * 300 / 360;
  fasterDrive.revolutionMilliseconds = 60'000.0 / 360;
  for (const DiskLayout& layout : {doubleStepped, fasterDrive}) {
    for (Format format : {Format::Hfe, Format::Scp, Format::Kryoflux}) {
      SCOPED_TRACE(std::string(nameOf(format)) + (layout.step == 2 ? " double steps" : " 360 rpm"));
      const DecodedImage read = decoded(write(format, image, layout));
      EXPECT_TRUE(read.bytes == image) << read.bytes.size() << " bytes";
      EXPECT_TRUE(read.bad.empty());
    }
  }
}

TEST_F(FluxCaptureTest, ASectorBadInOneRevolutionIsTakenFromAnother) {
  const std::vector<uint8_t> image = imageOf(720);
  // Each entry gives cylinder, head, sector, kind of damage and the revolution it strikes, counted
  // from 0. Each sector is spoiled in one turn of three, so two good readings of it remain.
  const std::vector<SectorDamage> damages{{0, 0, 1, Damage::DataCrc, 0},
                                          {10, 1, 5, Damage::DataCrc, 1},
                                          {20, 0, 9, Damage::MissingId, 2}};
  DiskLayout layout = k720.layout;
  // The layout's own two revolutions would leave out number 2, which the last damage needs.
  layout.revolutions = 3;
  // HFE is left out because it stores a single turn of each track, so there is no other reading to
  // fall back on.
  for (Format format : {Format::Scp, Format::Kryoflux}) {
    SCOPED_TRACE(nameOf(format));
    const DecodedImage read = decoded(write(format, image, layout, damages));
    EXPECT_TRUE(read.bytes == image);
    EXPECT_TRUE(read.bad.empty());
  }
}

TEST_F(FluxCaptureTest, ASectorNoRevolutionReadsIsThatSectorsFaultAlone) {
  const std::vector<uint8_t> image = imageOf(720);
  const DiskLayout& layout = k720.layout;
  // Logical sectors 30 (C1 H1 S4) and 1000 (C55 H1 S2).
  const std::vector<SectorDamage> damages{{1, 1, 4, Damage::DataCrc, -1},
                                          {55, 1, 2, Damage::MissingId, -1}};
  // The list is compared as a whole, so the bad sectors are expected in the order of their
  // offsets.
  const std::vector<BadSector> expected{sectorAt(layout, 30, DiskFault::DataError),
                                        sectorAt(layout, 1000, DiskFault::SectorNotFound)};
  std::vector<uint8_t> withoutThem = image;
  for (const BadSector& bad : expected) {
    // A sector that could not be read stands as 512 zero bytes in the decoded image, so the
    // sectors after it keep their offsets.
    std::fill_n(withoutThem.begin() + static_cast<std::ptrdiff_t>(bad.offset), 512, 0);
  }
  for (Format format : {Format::Hfe, Format::Scp, Format::Kryoflux}) {
    SCOPED_TRACE(nameOf(format));
    // Through the decoding child: the bad sectors come back with the sectors.
    const DecodedImage read = decoded(write(format, image, layout, damages), true);
    EXPECT_EQ(read.bad, expected);
    EXPECT_TRUE(read.bytes == withoutThem);
    std::vector<uint8_t> sector(512);
    // A read of 10 bytes from the middle of the bad sector must fail as well, not just one of the
    // whole sector.
    EXPECT_EQ(read.read(30 * 512 + 100, std::span(sector).first(10)), DiskFault::DataError);
    EXPECT_EQ(read.lastBadSector(), "CRC error: C 1 H 1 S 4, 2 of 1440 bad");
    EXPECT_EQ(read.read(1000 * 512, sector), DiskFault::SectorNotFound);
    EXPECT_EQ(read.lastBadSector(), "Not found: C 55 H 1 S 2, 2 of 1440 bad");
    // The next sector reads well right after two failures, so a fault does not stick to the image.
    EXPECT_EQ(read.read(31 * 512, sector), DiskFault::None);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), image.begin() + 31 * 512));
  }
}

TEST_F(FluxCaptureTest, ABadSectorInAFileLeavesTheSurveyWholeAndOneInADirectoryIsNamed) {
  const std::vector<uint8_t> image = imageOf(720);
  std::unique_ptr<Volume> raw = openHostVolume(rawPath_);
  const VolumeWalk rawWalk = walkVolume(*raw);
  ASSERT_TRUE(rawWalk.complete());
  const DiskLayout& layout = k720.layout;
  // A 720K diskette: boot sector, two FATs of 3 sectors, 7 root directory
  // sectors from logical sector 7, then the data area, two sectors a cluster
  // from logical sector 14. README.TXT's entry tells its first cluster.
  const std::string rootBytes(image.begin() + 7 * 512, image.begin() + 14 * 512);
  const size_t entry = rootBytes.find("README  TXT");
  ASSERT_NE(entry, std::string::npos);
  // The first cluster is stored at bytes 26 and 27 of a directory entry, low byte first. The casts
  // matter where char is signed, as a byte of 0x80 or more would otherwise spread its sign over
  // the high bits.
  const unsigned cluster = static_cast<uint8_t>(rootBytes[entry + 26]) |
                           static_cast<uint8_t>(rootBytes[entry + 27]) << 8;
  // Data clusters are numbered from 2, so cluster 5 would start at logical sector 14 + 3 x 2 = 20.
  const BadSector fileSector = sectorAt(layout, 14 + (cluster - 2) * 2, DiskFault::DataError);
  const BadSector rootSector = sectorAt(layout, 7, DiskFault::DataError);
  auto damage = [](const BadSector& bad) {
    return SectorDamage{bad.cylinder, bad.head, bad.sector, Damage::DataCrc, -1};
  };
  for (Format format : {Format::Hfe, Format::Scp, Format::Kryoflux}) {
    SCOPED_TRACE(nameOf(format));
    std::unique_ptr<Volume> inData =
        openHostVolume(write(format, image, layout, {damage(fileSector)}));
    // The walk looks at the FAT and the directories, not at the contents of files, so a bad sector
    // in README.TXT changes nothing in it.
    EXPECT_EQ(describe(walkVolume(*inData)), describe(rawWalk));
    std::unique_ptr<Volume> inRoot =
        openHostVolume(write(format, image, layout, {damage(rootSector)}));
    std::array<char, 11> label{};
    bool found = false;
    // The volume label is an entry of the root directory, so reading it meets the bad sector.
    // Logical sector 7 is the eighth of the first track, hence S 8 in the reason.
    EXPECT_EQ(inRoot->readLabel(label, found), DiskFault::DataError);
    EXPECT_EQ(inRoot->faultReason(), "CRC error: C 0 H 0 S 8, 1 of 1440 bad");
  }
}

TEST_F(FluxCaptureTest, AKryofluxCaptureIsNamedByItsFolderOrAnyFileOfIt) {
  const std::vector<uint8_t> image = imageOf(360);
  const std::string folder = write(Format::Kryoflux, image, k360.layout);
  std::unique_ptr<Volume> raw = openHostVolume(rawPath_);
  const std::string expected = describe(walkVolume(*raw));
  // The first and the last track file of the 40 cylinders must both lead to the whole disk, not to
  // their one track.
  for (const std::string& path : {folder, folder + "/track00.0.raw", folder + "/track39.1.raw"}) {
    SCOPED_TRACE(path);
    std::unique_ptr<Volume> volume = openHostVolume(path);
    EXPECT_EQ(describe(walkVolume(*volume)), expected);
  }
}

TEST_F(FluxCaptureTest, ATruncatedCaptureKeepsTheTracksItHolds) {
  const std::vector<uint8_t> image = imageOf(720);
  std::unique_ptr<Volume> raw = openHostVolume(rawPath_);
  const std::string expected = describe(walkVolume(*raw));
  for (Format format : {Format::Hfe, Format::Scp}) {
    SCOPED_TRACE(nameOf(format));
    const std::string path = write(format, image, k720.layout);
    std::string bytes = dostest::readFile(path);
    // Both formats keep the tracks one after another, so two thirds of the file hold about the
    // first 53 of 80 cylinders. The bounds below leave room for headers: at least 40 whole
    // cylinders, and no bad sector before cylinder 50.
    bytes.resize(bytes.size() * 2 / 3);
    ASSERT_TRUE(dostest::writeFile(path, bytes));
    const DecodedImage read = decoded(path);
    // The first cylinders are whole; the disk ends where the capture does.
    ASSERT_GT(read.bytes.size(), 40u * 18 * 512);
    ASSERT_LT(read.bytes.size(), image.size());
    for (const BadSector& bad : read.bad)
      EXPECT_GE(bad.cylinder, 50);
    // Fills the bad sectors from the original, so the comparison that follows checks that the
    // others were decoded correctly. It runs over the decoded length, which is shorter than the
    // image.
    std::vector<uint8_t> good = read.bytes;
    for (const BadSector& bad : read.bad) {
      std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(bad.offset), 512,
                  good.begin() + static_cast<std::ptrdiff_t>(bad.offset));
    }
    EXPECT_TRUE(std::equal(good.begin(), good.end(), image.begin()));
    // The directories lie at the start: the survey is whole.
    std::unique_ptr<Volume> volume = openHostVolume(path);
    EXPECT_EQ(describe(walkVolume(*volume)), expected);
  }
  // A KryoFlux track whose stream ends early loses that track's sectors alone.
  const std::string folder = write(Format::Kryoflux, image, k720.layout);
  // The last side of the last cylinder, of which a tenth of the stream is kept. The other track
  // files are untouched, so any bad sector elsewhere would be damage that spread.
  const std::string track = folder + "/track79.1.raw";
  std::string stream = dostest::readFile(track);
  stream.resize(stream.size() / 10);
  ASSERT_TRUE(dostest::writeFile(track, stream));
  const DecodedImage read = decoded(folder);
  // Without this check the loop would also pass if no bad sector had been reported.
  EXPECT_FALSE(read.bad.empty());
  for (const BadSector& bad : read.bad) {
    EXPECT_EQ(bad.cylinder, 79);
    EXPECT_EQ(bad.head, 1);
  }
}

TEST_F(FluxCaptureTest, WhatIsNoCaptureIsNamed) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Bytes with zeros among them are given with a length, since a string made from a bare literal
  // ends at the first zero. The cases fail at different depths: a header cut short, a header with
  // no tracks behind it, and a stream without flux.
  const std::vector<Case> cases{
      {"short.hfe", "HXCPICFE", "The HFE header is not complete."},
      {"blank.scp",
       std::string("SCP\x19\x40\x03\x00\x9F\x01\x00\x00\x00", 12) + std::string(4, '\0'),
       "No sector of the capture could be read."},
      {"track00.0.raw", std::string("\x0D\x0D\x0D\x0D", 4), "A KryoFlux stream holds no flux."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a folder to itself, so a track file is not taken together with files of
    // another case.
    const std::string folder = scratch_ / ("case" + std::to_string(written_++));
    ASSERT_EQ(dostest::runCommand("mkdir " + dostest::shellQuote(folder)).status, 0);
    const std::string path = folder + "/" + c.name;
    ASSERT_TRUE(dostest::writeFile(path, c.bytes));
    std::unique_ptr<Volume> volume = openHostVolume(path);
    std::array<char, 11> label{};
    bool found = false;
    // The reason belongs to the fault of a call, so the label is read first and the reason asked
    // for after it.
    EXPECT_EQ(volume->readLabel(label, found), DiskFault::UnknownMedium);
    EXPECT_EQ(volume->faultReason(), c.reason);
  }
}

}  // namespace
}  // namespace tarvin
