// The whole program from start to exit, run on the test machine until function 4Ch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fat_image.h"
#include "files.h"
#include "host_volume.h"
#include "program.h"
#include "program_fixture.h"
#include "scratch_directory.h"

namespace tarvin {
namespace {

using dostest::FatImage;
using dostest::ScratchDirectory;

const std::string kBlankRow(80, ' ');

// Failure text for a run: the reason it stopped, then the final screen, which usually shows the
// prompt or message it was stuck at.
std::string describe(const ProgramRun& run) {
  std::string text = run.failure + "\n";
  for (const std::string& row : run.rows)
    text += row + "\n";
  return text;
}

// What a normal exit leaves behind: status 0, a blank screen and a visible cursor at the top left.
// The checks do not stop the test, so the caller's comparison of the printed bytes is still
// reported.
void expectOrderlyEnd(const ProgramRun& run) {
  EXPECT_TRUE(run.exited) << describe(run);
  EXPECT_EQ(run.status, 0);
  for (const std::string& row : run.rows)
    EXPECT_EQ(row, kBlankRow);
  EXPECT_EQ(run.cursorRow, 1);
  EXPECT_EQ(run.cursorColumn, 1);
  EXPECT_TRUE(run.cursorVisible);
}

// The bytes of the "Sample label" choice: ten rows of six placeholder names under a placeholder
// heading line. The row spacing is sent after the heading line, which has its own.
std::string sampleLabel() {
  std::string bytes = kSetUp + kFirstLineSpacing +
                      "XXXXXXXXXXX Total-XXXK  Free-XXXK (XX%)   XX/XX/XX\r\n" + kRowSpacing;
  for (int r = 0; r < 10; ++r)
    bytes += " XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX\r\n";
  return bytes + kFormFeed;
}

// A 360K diskette with a label and two files.
class RunTest : public ::testing::Test {
 protected:
  RunTest() : image(360, "WORK DISK") {
    // One file lies in the root and one in a subdirectory, so a correct label shows that
    // directories are searched. README takes the image's default date, while COMMAND.COM is given
    // its own.
    image.addFile("README", 2048);
    image.makeDirectory("DOS");
    image.addFile("DOS/COMMAND.COM", 17 * 1024, "1985-03-07 12:00");
  }
  // The image is checked here because a fatal assertion cannot be used in a constructor.
  void SetUp() override { ASSERT_TRUE(image.ok()) << image.failures(); }

  // The heading line expected for the image, with the free space taken from the image itself.
  // Kilobytes are cut down, but the percentage is rounded to the nearest: 362496 is 354K in bytes,
  // and 181248 is half of it. With 344064 bytes free the line shows 336K and 95%, where plain
  // division would give 94%.
  std::string firstLine() {
    int64_t freeBytes = image.freeBytes();
    char line[80];
    std::snprintf(line, sizeof line, "WORK DISK   Total-354K  Free-%ldK (%ld%%)   03/15/87",
                  static_cast<long>(freeBytes / 1024),
                  static_cast<long>((freeBytes * 100 + 181248) / 362496));
    return line;
  }

  // The label in the format chosen at the start. Files are listed by name, whatever their order or
  // directory on the disk, and the directory DOS has no entry of its own.
  std::string label() {
    std::string bytes = kSetUp + kFirstLineSpacing + firstLine() + "\r\n" + kRowSpacing +
                        " COMMAND.COM   17K 03/07/85\r\n README         2K 03/15/87\r\n";
    // Two rows hold files, so eight empty ones follow: a label has ten rows however few files
    // there are.
    for (int r = 2; r < 10; ++r)
      bytes += " \r\n";
    return bytes + kFormFeed;
  }

  // Members are destroyed in reverse order, so the machine goes first, together with the drive
  // that was opened on this image.
  FatImage image;
  TestMachine machine;
};

TEST_F(RunTest, EscEndsAtOnceWithThePrinterReset) {
  machine.setDrive('A', openHostVolume(image.path()));
  machine.pressKeys({keys::Esc});
  ProgramRun run = runToExit(machine, runTarvin);
  expectOrderlyEnd(run);
  EXPECT_EQ(text(run.printed), kReset);
}

TEST_F(RunTest, EscRightAfterATypedNamePrintsNothing) {
  machine.setDrive('A', openHostVolume(image.path()));
  machine.pressKeys({keys::F(10)});
  machine.typeLine("unused");
  machine.pressKeys({keys::Esc});
  ProgramRun run = runToExit(machine, runTarvin);
  expectOrderlyEnd(run);
  // F10 and a typed name alone start no label. The reset on the way out is all that reaches the
  // printer.
  EXPECT_EQ(text(run.printed), kReset);
}

// This end is not the orderly one: the message stays on the screen, the status is 2, and the
// program stops before it sends anything to the printer, even the reset.
TEST_F(RunTest, TooLittleMemoryEndsWithStatusTwo) {
  machine.setDrive('A', openHostVolume(image.path()));
  machine.setGrantedMemory(4096);
  ProgramRun run = runToExit(machine, runTarvin);
  EXPECT_TRUE(run.exited) << describe(run);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.rows[0].substr(0, 18), "not enough memory ");
  EXPECT_TRUE(run.printed.empty());
}

TEST_F(RunTest, PrintsALabelAndResumesOnTheSameItem) {
  machine.setDrive('A', openHostVolume(image.path()));
  std::vector<std::string> seen;
  // Highlight "Filename.ext, size, date" without marking it, print, come back.
  machine.pressKeys({keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, keys::Space});
  // Runs after the label is printed and the menu is drawn again, before Esc ends the program.
  machine.then([&](TestMachine& m) {
    seen.push_back(std::to_string(m.attribute(16, 6)));
    seen.push_back(m.row(16).substr(0, 35));
  });
  machine.pressKeys({keys::Esc});
  ProgramRun run = runToExit(machine, runTarvin);
  expectOrderlyEnd(run);
  // The reset is sent once at the end of the run and is not part of a label.
  EXPECT_EQ(text(run.printed), label() + kReset);
  EXPECT_EQ(seen, (std::vector<std::string>{std::to_string(kAttrHighlight),
                                            "\xBA ==>Filename.ext, size, date <== \xBA"}));
}

TEST_F(RunTest, SampleLabelLeavesTheDisketteAlone) {
  // A drive that is not ready would raise a prompt the key script lacks.
  machine.setDrive('A', openHostVolume("/nonexistent/tarvin-drive"));
  // With one drive a single Down leads from A: to "Sample label". The name typed after F10 must
  // not appear, since the sample keeps its row of X in place of a volume name.
  machine.pressKeys({keys::Down, keys::Return, keys::F(10)});
  machine.typeLine("ignored");
  machine.pressKeys({keys::Space, keys::Esc});
  ProgramRun run = runToExit(machine, runTarvin);
  expectOrderlyEnd(run);
  EXPECT_EQ(text(run.printed), sampleLabel() + kReset);
}

TEST_F(RunTest, StartOverRedrawsTheMenuWithTheChoicesKept) {
  ScratchDirectory scratch;
  const std::string zeros = scratch / "zeros.img";
  // 368640 bytes is the size of a 360K diskette. Filled with zeros, it opens as a drive but cannot
  // be read as a DOS disk, which brings up the prompt.
  ASSERT_TRUE(dostest::writeFile(zeros, std::string(368640, '\0')));
  machine.setDrive('A', openHostVolume(zeros));
  machine.setDrive('B', openHostVolume(image.path()));
  std::vector<std::string> seen;
  // Mark "Filename", print from A:, answer the prompt with Return.
  machine.pressKeys({keys::Down, keys::Down, keys::Down, keys::Return, keys::Space, keys::Return});
  machine.then([&](TestMachine& m) {
    // The highlight was on "Filename" when printing began. Starting over puts it back on A:, while
    // the marks stay where they were.
    seen.push_back(std::to_string(m.attribute(5, 6)));
    for (int row = 1; row <= 25; ++row)
      seen.push_back(m.row(row));
  });
  machine.pressKeys({keys::Esc});
  ProgramRun run = runToExit(machine, runTarvin);
  expectOrderlyEnd(run);
  EXPECT_EQ(text(run.printed), kReset);
  std::vector<std::string> rows = seen;
  // One attribute and 25 rows. Once the attribute is erased below, index 12 is screen row 13.
  ASSERT_EQ(rows.size(), 26u);
  EXPECT_EQ(rows[0], std::to_string(kAttrHighlight));
  rows.erase(rows.begin());
  EXPECT_EQ(rows[12].substr(0, 35), "\xBA ==>Filename                 <== \xBA");
  EXPECT_EQ(rows[15].substr(0, 35), "\xBA    Filename.ext, size, date     \xBA");
  // Screen rows 23 to 25 from column 38 held the prompt, which must be gone.
  for (int row = 22; row < 25; ++row)
    EXPECT_EQ(rows[row].substr(37), std::string(43, ' '));
}

TEST_F(RunTest, DriveNotReadyAnsweredWithEscQuits) {
  machine.setDrive('A', openHostVolume("/nonexistent/tarvin-drive"));
  // Esc at the prompt ends the program directly; the menu does not ask for another one.
  machine.pressKeys({keys::Space, keys::Esc});
  ProgramRun run = runToExit(machine, runTarvin);
  expectOrderlyEnd(run);
  EXPECT_EQ(text(run.printed), kReset);
}

TEST_F(RunTest, OnePrinterFaultTakesOneAnswer) {
  // The printer stays out of paper from byte 5 of the label, or from the
  // first byte of the reset sequence; every answer after the first one would
  // be taken by a further prompt instead of the menu.
  struct Case {
    const char* what;
    // Counted from 0, so a fault at 5 lets bytes 0 to 4 out, the same number as `printed` gives.
    size_t failAt;
    std::vector<KeyStroke> keys;
    size_t printed;  // bytes of the label that went out
  };
  const Case cases[] = {
      {"Esc during the label", 5, {keys::Space, keys::Esc}, 5},
      // Starting over gives the printer a fresh chance: the reset asks again.
      {"Return during the label, Esc in the menu and at the reset",
       5,
       {keys::Space, keys::Return, keys::Esc, keys::Esc},
       5},
      {"Esc in the menu, Esc at the reset", 0, {keys::Esc, keys::Esc}, 0},
      {"Esc in the menu, Return at the reset", 0, {keys::Esc, keys::Return}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine run;
    run.setDrive('A', openHostVolume(image.path()));
    run.failPrinterAt(c.failAt, 9);
    for (const KeyStroke& key : c.keys)
      run.pressKeys({key});
    ProgramRun result = runToExit(run, runTarvin);
    expectOrderlyEnd(result);
    // The reset is missing from the expected bytes because the printer is still at fault when the
    // program tries to send it.
    EXPECT_EQ(text(result.printed), label().substr(0, c.printed));
  }
}

TEST_F(RunTest, AfterStartingOverTheNextLabelAndTheResetGoOut) {
  machine.setDrive('A', openHostVolume(image.path()));
  machine.failPrinterAt(5, 9);
  machine.pressKeys({keys::Space, keys::Return});
  // Queued after the Return that leads back to the menu, so the printer recovers between the two
  // labels.
  machine.then([](TestMachine& m) { m.clearPrinterFault(); });
  machine.pressKeys({keys::Space, keys::Esc});
  ProgramRun run = runToExit(machine, runTarvin);
  expectOrderlyEnd(run);
  // The second label is printed from its first byte and does not continue the broken one at byte
  // 5.
  EXPECT_EQ(text(run.printed), label().substr(0, 5) + label() + kReset);
}

TEST_F(RunTest, LoweredFormatIsAnnouncedWhilePrintingAndAfterTheRedraw) {
  FatImage many(1440, "MANY");
  // One file more than the 20 that the format with size and date has room for, which is enough to
  // lower the format.
  many.addFiles("", "F", 21);
  ASSERT_TRUE(many.ok()) << many.failures();
  machine.setDrive('A', openHostVolume(many.path()));
  std::vector<std::string> seen;
  // The printer is not ready at byte 20, which shows the screen during the
  // label; Return retries once it is ready.
  machine.failPrinterAt(20, 2);
  machine.pressKeys({keys::Space});
  machine.then([&](TestMachine& m) {
    seen.push_back(m.row(20).substr(39));
    seen.push_back(m.row(21).substr(44, 22));
    seen.push_back(m.row(15).substr(30, 10));
    m.clearPrinterFault();
  });
  // This Return continues the label where it stopped: the bytes compared at the end contain it
  // once, without a repeated beginning.
  machine.pressKeys({keys::Return});
  // Back in the menu, drawn afresh: the message stays until the next key.
  machine.then([&](TestMachine& m) { seen.push_back(m.row(20).substr(39)); });
  machine.pressKeys({keys::Down});
  machine.then([&](TestMachine& m) { seen.push_back(m.row(20).substr(39)); });
  machine.pressKeys({keys::Esc});
  ProgramRun run = runToExit(machine, runTarvin);
  expectOrderlyEnd(run);
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "\xC0\xC4\xC4\xC4\xC4Selection changed because there     ",
                "are more than 20 files", "\x11\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
                "\xC0\xC4\xC4\xC4\xC4Selection changed because there     ", std::string(41, ' ')}));
  // Printed as "Filename.ext, size": three columns of ten, ten and one.
  int64_t freeBytes = many.freeBytes();
  // 1457664 bytes, or 1423.5K: the line shows 1423K, while the percentage is worked out from the
  // exact byte count.
  const int64_t totalBytes = 2847 * 512;
  char firstLine[80];
  std::snprintf(firstLine, sizeof firstLine,
                "MANY        Total-1423K  Free-%ldK (%ld%%)   03/15/87\r\n",
                static_cast<long>(freeBytes / 1024),
                static_cast<long>((freeBytes * 100 + totalBytes / 2) / totalBytes));
  std::string rows = " F0001          1K F0011          1K F0021          1K\r\n";
  // Names run down the columns, so row 2 holds F0002 and F0012. The 21st file begins the third
  // column and appears in the first row alone, which is why that row is written separately.
  for (int r = 2; r <= 10; ++r) {
    char row[64];
    std::snprintf(row, sizeof row, " F%04d          1K F%04d          1K\r\n", r, r + 10);
    rows += row;
  }
  EXPECT_EQ(text(run.printed),
            kSetUp + kFirstLineSpacing + firstLine + kRowSpacing + rows + kFormFeed + kReset);
}

}  // namespace
}  // namespace tarvin
