// The host's service on INT 60h: what a drive letter and the printer stand for
// on the host, in code page 437 and shortened to the room given; and where
// the 25-row screen goes on a smaller terminal.
#include <memory>

#include "fake_volume.h"
#include "machine_fixture.h"
#include "text_screen.h"

namespace tarvin {
namespace {

class HostService : public MachineFixture {
 protected:
  // The service's answer into data offset 100 with `room` bytes: the text,
  // or "(carry)" when it had nothing to tell.
  std::string ask(uint8_t function, uint8_t drive, uint16_t room) {
    std::memset(&data[100], '#', 64);
    const InterruptRegisters r = call(kHostService, {.ax = static_cast<uint16_t>(function << 8),
                                                     .cx = room,
                                                     .dx = drive,
                                                     .di = 100,
                                                     .es = segments.data});
    if (r.carry != 0) return "(carry)";
    return std::string(reinterpret_cast<const char*>(&data[100]));
  }

  FakeVolume::Shared disk;
};

TEST_F(HostService, TellsWhatADriveIsShortenedAtItsFront) {
  machine.setDrive('A', std::make_unique<FakeVolume>(disk), "work.img");
  machine.setDrive('C', std::make_unique<FakeVolume>(disk), "/home/someone/diskettes/1987.img");
  struct Case {
    uint8_t drive;
    uint16_t room;
    std::string text;
  };
  const Case cases[] = {
      {0, 30, "work.img"},
      {0, 9, "work.img"},  // just fits, with its NUL
      {0, 8, "....img"},
      {0, 3, "mg"},        // no room for the mark
      {1, 30, "(carry)"},  // B: has no drive
      {2, 20, "...skettes/1987.img"},
      {9, 30, "(carry)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "drive " << int{c.drive} << " room " << c.room);
    EXPECT_EQ(ask(kDescribeDrive, c.drive, c.room), c.text);
    EXPECT_EQ(data[100 + c.room], '#') << "written past the room";
  }
}

TEST_F(HostService, TellsWhyADriveCouldNotBeReadWhenTheVolumeKnows) {
  FakeVolume::Shared other;
  machine.setDrive('A', std::make_unique<FakeVolume>(disk), "disk.img");
  machine.setDrive('C', std::make_unique<FakeVolume>(other), "other.img");
  disk.faultReason = "Partition 3 is not a FAT partition.";
  EXPECT_EQ(ask(kDescribeDriveFault, 0, 43), "Partition 3 is not a FAT partition.");
  EXPECT_EQ(ask(kDescribeDriveFault, 0, 12), "Partitio...");  // 11 and the NUL: read from the start
  EXPECT_EQ(ask(kDescribeDriveFault, 1, 43), "(carry)");      // no B:
  EXPECT_EQ(ask(kDescribeDriveFault, 2, 43), "(carry)");      // nothing to add
}

TEST_F(HostService, TellsWhereTheLastFormWentOnceThereIsOne) {
  machine.setPrinterName("labels.pdf");
  EXPECT_EQ(ask(kDescribeLastForm, 0, 40), "(carry)");
  for (char c : std::string("label\r\n\f"))
    dos(0x0500, {.dx = static_cast<uint8_t>(c)});
  EXPECT_EQ(ask(kDescribeLastForm, 0, 40), "labels.pdf (page 1)");
  // The file name stays: the folder goes first, then the words of the place, then the place.
  machine.setPrinterName("/home/someone/labels/2024/labels.pdf");
  struct Case {
    uint16_t room;
    std::string text;
  };
  const Case cases[] = {
      {60, "/home/someone/labels/2024/labels.pdf (page 1)"},
      {30, "...s/2024/labels.pdf (page 1)"},  // 29 and the NUL
      {20, "labels.pdf (page 1)"},
      {18, "labels.pdf (p. 1)"},
      {11, "labels.pdf"},
      {8, "....pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    EXPECT_EQ(ask(kDescribeLastForm, 0, c.room), c.text);
  }
  // A command keeps its name, at its start, and loses its end instead.
  machine.setPrinterName("|lpr -P the-label-printer-in-the-office");
  EXPECT_EQ(ask(kDescribeLastForm, 0, 60), "|lpr -P the-label-printer-in-the-office (page 1)");
  EXPECT_EQ(ask(kDescribeLastForm, 0, 12), "|lpr -P ...");    // 11 and the NUL
  EXPECT_EQ(ask(kDescribeLastForm, 0, 3), "|l");              // no room for the mark
  EXPECT_EQ(ask(kDescribeLastFormNotice, 0, 40), "(carry)");  // it names a target
  machine.setPrinterNotice("Label sent to labels");
  EXPECT_EQ(ask(kDescribeLastFormNotice, 0, 40), "Label sent to labels (job 1)");
}

TEST_F(HostService, RefusesBuffersItCannotFillAndUnknownFunctions) {
  machine.setDrive('A', std::make_unique<FakeVolume>(disk), "work.img");
  EXPECT_EQ(ask(kDescribeDrive, 0, 0), "(carry)");
  EXPECT_EQ(call(kHostService, {.ax = 0x0000, .cx = 16, .di = 0xFFF8, .es = segments.data}).carry,
            1);
  EXPECT_EQ(ask(0x7F, 0, 30), "(carry)");
}

TEST(TarvinScreenFit, TwentyFourRowsLeaveOutAnEmptyTopRow) {
  TextScreen screen;
  struct Case {
    int rows;
    int columns;
    int first;
  };
  const Case cases[] = {{25, 80, 0},  {50, 132, 0}, {24, 80, 1},
                        {24, 79, -1}, {23, 80, -1}, {25, 79, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(firstShownRow(screen, c.rows, c.columns), c.first) << c.rows << "x" << c.columns;
  EXPECT_EQ(rowsNeeded(screen), 24);

  // Text on row 1, or a highlighted blank, would be lost: then only 25 rows will do.
  screen.setCursor(0, 79);
  screen.writeAtCursor('x', 7, 1);
  EXPECT_EQ(firstShownRow(screen, 24, 80), -1);
  EXPECT_EQ(firstShownRow(screen, 25, 80), 0);
  EXPECT_EQ(rowsNeeded(screen), 25);
  screen.writeAtCursor(' ', 0x70, 1);
  EXPECT_EQ(firstShownRow(screen, 24, 80), -1);
  EXPECT_EQ(rowsNeeded(screen), 25);
  screen.writeAtCursor(0, 7, 1);
  EXPECT_EQ(firstShownRow(screen, 24, 80), 1);
  EXPECT_EQ(rowsNeeded(screen), 24);
}

}  // namespace
}  // namespace tarvin
