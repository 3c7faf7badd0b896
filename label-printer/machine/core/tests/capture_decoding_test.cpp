// Decoding captures without files: the CRC, the phase-locked loop, the
// address marks and the gathering of sectors, over tracks the capture
// writer lays out from known sectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "capture_writer.h"
#include "captured_disk.h"
#include "crc16_ccitt.h"
#include "flux_cells.h"
#include "hfe_capture.h"
#include "track_sectors.h"

namespace tarvin {
namespace {

std::vector<uint8_t> numberedSectors(size_t count) {
  std::vector<uint8_t> image(count * 512);
  for (size_t at = 0; at < image.size(); ++at)
    image[at] = static_cast<uint8_t>(at * 37 + at / 512);
  return image;
}

DiskLayout oneTrack(Recording recording, double cell, double milliseconds, int sectors) {
  DiskLayout layout;
  layout.cylinders = 1;
  layout.heads = 1;
  layout.sectors = sectors;
  layout.recording = recording;
  layout.cellNanoseconds = cell;
  layout.revolutionMilliseconds = milliseconds;
  return layout;
}

TEST(CaptureCrcTest, MatchesTheCatalogueAndTheControllersPreset) {
  constexpr std::string_view kCheck = "123456789";
  EXPECT_EQ(crc16Ccitt({reinterpret_cast<const uint8_t*>(kCheck.data()), kCheck.size()}), 0x29B1);
  // A controller's CRC after the three A1 sync bytes.
  const std::vector<uint8_t> syncs{0xA1, 0xA1, 0xA1};
  EXPECT_EQ(crc16Ccitt(syncs), 0xCDB4);
}

TEST(FluxCellsTest, TheLoopGivesBackTheCellsThroughJitterAndDrift) {
  struct Case {
    const char* what;
    Recording recording;
    double cell;
    double milliseconds;
    int sectors;
  };
  const Case cases[] = {
      {"double density", Recording::Mfm, 2000, 200, 9},
      {"high density", Recording::Mfm, 1000, 200, 18},
      {"300 rpm disk in a 360 rpm drive", Recording::Mfm, 2000.0 * 300 / 360, 166.7, 9},
      {"FM", Recording::Fm, 2000, 200, 5},
  };
  const std::vector<uint8_t> image = numberedSectors(18);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiskLayout layout = oneTrack(c.recording, c.cell, c.milliseconds, c.sectors);
    layout.jitterNanoseconds = c.cell * 0.1;
    layout.speedDrift = 0.02;
    const std::vector<uint8_t> cells = trackCells(image, layout, 0, 0, 0, {});
    const std::vector<uint32_t> flux = fluxOfCells(cells, layout, 7);
    const double estimated = cellNanoseconds(flux);
    EXPECT_NEAR(estimated, c.cell, c.cell * 0.03);
    std::vector<uint8_t> read;
    appendCells(flux, estimated, cells.size() * 2, read);
    // The cells after the last transition are not in the flux.
    const auto lastFlux = std::find(cells.rbegin(), cells.rend(), 1).base();
    ASSERT_EQ(read.size(), static_cast<size_t>(lastFlux - cells.begin()));
    EXPECT_TRUE(std::equal(read.begin(), read.end(), cells.begin()));
  }
}

TEST(FluxCellsTest, TooFewTransitionsTellNoCellAndMakeNoCells) {
  const std::vector<uint32_t> few{4000, 4000, 6000};
  EXPECT_EQ(cellNanoseconds(few), 0);
  std::vector<uint8_t> cells;
  appendCells(few, 0, 100, cells);
  EXPECT_TRUE(cells.empty());
  // However long the run without transitions, the cells stay within the limit.
  appendCells(std::vector<uint32_t>(10, 4'000'000'000u), 1000, 100, cells);
  EXPECT_LE(cells.size(), 100u);
}

TEST(TrackSectorsTest, EachFieldIsCheckedByItsCrcAndADataFieldNeedsItsId) {
  const std::vector<uint8_t> image = numberedSectors(9);
  for (Recording recording : {Recording::Mfm, Recording::Fm}) {
    SCOPED_TRACE(recording == Recording::Mfm ? "MFM" : "FM");
    const DiskLayout layout = oneTrack(recording, 1000, 200, 9);
    const std::vector<SectorDamage> damages{{0, 0, 3, Damage::DataCrc, -1},
                                            {0, 0, 5, Damage::MissingId, -1}};
    std::vector<SectorReading> readings;
    findSectors(trackCells(image, layout, 0, 0, 0, damages), readings);
    ASSERT_EQ(readings.size(), 8u);
    uint8_t expectedSector = 1;
    for (const SectorReading& reading : readings) {
      if (expectedSector == 5) ++expectedSector;
      SCOPED_TRACE(expectedSector);
      EXPECT_EQ(reading.cylinder, 0);
      EXPECT_EQ(reading.head, 0);
      EXPECT_EQ(reading.sector, expectedSector);
      EXPECT_EQ(reading.sizeCode, 2);
      EXPECT_EQ(reading.dataGood, expectedSector != 3);
      if (reading.dataGood) {
        EXPECT_TRUE(std::equal(reading.data.begin(), reading.data.end(),
                               image.begin() + (expectedSector - 1) * 512));
      }
      ++expectedSector;
    }
  }
}

TEST(SectorGatheringTest, TheDiskIsWhatTheIdsSayWithEachUnreadSectorNamed) {
  // Two cylinders of one side, three sectors a track.
  const std::vector<uint8_t> image = numberedSectors(6);
  DiskLayout layout = oneTrack(Recording::Mfm, 1000, 100, 3);
  layout.cylinders = 2;
  SectorGathering gathering;
  const std::vector<SectorDamage> damages{{0, 0, 2, Damage::DataCrc, 0},
                                          {1, 0, 1, Damage::DataCrc, -1},
                                          {1, 0, 3, Damage::MissingId, -1}};
  for (int track = 0; track < 2; ++track) {
    // Revolution 1 of track 0 reads its sector 2 well.
    for (int revolution = 0; revolution < 2; ++revolution) {
      gathering.addCells(trackCells(image, layout, track, 0, revolution, damages));
    }
  }
  // A stray track whose IDs are far outside a diskette's: not part of it.
  DiskLayout stray = layout;
  stray.cylinders = 120;
  gathering.addCells(trackCells(numberedSectors(120 * 3), stray, 119, 0, 0, {}));
  CapturedDisk disk;
  ASSERT_EQ(gathering.finish(1 << 20, disk), "");
  EXPECT_EQ(disk.sectorSize, 512u);
  const std::vector<BadSector> expected{{3 * 512, 1, 0, 1, DiskFault::DataError},
                                        {5 * 512, 1, 0, 3, DiskFault::SectorNotFound}};
  EXPECT_EQ(disk.bad, expected);
  std::vector<uint8_t> withoutThem = image;
  std::fill_n(withoutThem.begin() + 3 * 512, 512, 0);
  std::fill_n(withoutThem.begin() + 5 * 512, 512, 0);
  EXPECT_TRUE(disk.bytes == withoutThem);
  EXPECT_EQ(describeBadSector(expected[0], 2, 6), "CRC error: C 1 H 0 S 1, 2 of 6 bad");
  EXPECT_EQ(describeBadSector(BadSector{0, 79, 1, 18, DiskFault::SectorNotFound}, 2880, 2880),
            "Not found: C 79 H 1 S 18, 2880 of 2880 bad");
  EXPECT_EQ(gathering.finish(4 * 512, disk), "The capture holds more than 2 KB.");
  EXPECT_EQ(SectorGathering().finish(1 << 20, disk), "No sector of the capture could be read.");
}

TEST(HfeCaptureTest, VersionThreeOpcodesAreFollowed) {
  const std::vector<uint8_t> image = numberedSectors(2);
  const DiskLayout layout = oneTrack(Recording::Mfm, 2000, 100, 2);
  std::vector<uint8_t> file = hfeCapture(image, layout);
  std::copy_n("HXCHFEV3", 8, file.begin());
  // Side 0 of the only track: its stored bytes lie in the first half of
  // each block from block 2.
  const size_t sideLength = (file[514] | file[515] << 8) / 2;
  auto stored = [&](size_t at) -> uint8_t& { return file[1024 + at / 256 * 512 + at % 256]; };
  std::vector<uint8_t> side(sideLength);
  for (size_t at = 0; at < sideLength; ++at)
    side[at] = stored(at);
  // Sector 2's data lies from MFM byte 864 of the track to 1376 (after the
  // track's start, sector 1 and the gap of 84): stored bytes 1728 to 2752.
  // Opcodes in it, stored least significant bit first, make no cells: no
  // operation, the index, a bit rate with its value. The track's last gap
  // gives up their room.
  const std::vector<uint8_t> opcodes{0x0F, 0x8F, 0x4F, 0x32};
  side.insert(side.begin() + 1900, opcodes.begin(), opcodes.end());
  side.resize(sideLength);
  for (size_t at = 0; at < sideLength; ++at)
    stored(at) = side[at];
  SectorGathering intact;
  ASSERT_EQ(readHfe(file, intact), "");
  CapturedDisk disk;
  ASSERT_EQ(intact.finish(1 << 20, disk), "");
  EXPECT_TRUE(disk.bytes == image);
  EXPECT_TRUE(disk.bad.empty());
  // A weak byte there reads as whatever the drive makes of it: a bad CRC.
  stored(2000) = 0x2F;
  SectorGathering weak;
  ASSERT_EQ(readHfe(file, weak), "");
  ASSERT_EQ(weak.finish(1 << 20, disk), "");
  const std::vector<BadSector> expected{{512, 0, 0, 2, DiskFault::DataError}};
  EXPECT_EQ(disk.bad, expected);
}

}  // namespace
}  // namespace tarvin
