// What the menu adds on its free places, over whole runs: the drive line,
// and the notices after a print request that stay until the next key.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fake_volume.h"
#include "program.h"
#include "program_fixture.h"

namespace tarvin {
namespace {

// The whole screen with its attributes, one observation per row: the row's
// bytes, then one letter per cell, 'h' for the highlight and '.' for normal.
void recordScreen(std::vector<std::string>& seen, TestMachine& m) {
  for (int row = 1; row <= 25; ++row) {
    std::string attributes;
    for (int column = 1; column <= 80; ++column) {
      const uint8_t attribute = m.attribute(row, column);
      attributes += attribute == kAttrHighlight ? 'h' : attribute == kAttrNormal ? '.' : '?';
    }
    seen.push_back(m.row(row) + attributes);
  }
}

// Rows as recordScreen gives them, with the highlight on `length` cells at
// `row`, `column`.
std::vector<std::string> withAttributes(const std::vector<std::string>& rows, int row, int column,
                                        int length) {
  std::vector<std::string> out;
  for (int r = 1; r <= 25; ++r) {
    std::string attributes(80, '.');
    if (r == row) attributes.replace(static_cast<size_t>(column - 1), length, length, 'h');
    out.push_back(rows[static_cast<size_t>(r - 1)] + attributes);
  }
  return out;
}

struct FileSeries {
  int count;
  const char* pattern;  // a printf pattern for the number 1 to count
};

// Drive A: of `machine` ("/images/a.img"): a diskette in memory with the files
// of `series`.
void insertDiskette(TestMachine& machine, FakeVolume::Shared& disk,
                    std::initializer_list<FileSeries> series) {
  auto volume = std::make_unique<FakeVolume>(disk);
  volume->setSpace(VolumeSpace{512, 2847, 2000, 512, 1});
  for (const FileSeries& files : series) {
    for (int i = 1; i <= files.count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, files.pattern, i);
      volume->add("", name, kAttrArchive, 1000, dosDate(1987, 3, 15));
    }
  }
  machine.setDrive('A', std::move(volume), "/images/a.img");
}

// Ends the key script with Esc and runs the program to its end.
void runToEnd(TestMachine& machine) {
  machine.pressKeys({keys::Esc});
  const ProgramRun result = runToExit(machine, runTarvin);
  EXPECT_TRUE(result.exited) << result.failure;
}

class NoticeTest : public ::testing::Test {
 protected:
  FakeVolume::Shared disk;
  TestMachine machine;
  std::vector<std::string> seen;
};

TEST_F(NoticeTest, LoweredFormatStaysAfterTheRedrawUntilTheNextKey) {
  insertDiskette(machine, disk, {{45, "F%04d.TXT"}});
  machine.pressKeys({keys::Space});
  machine.then([&](TestMachine& m) { recordScreen(seen, m); });
  machine.pressKeys({keys::Down});
  machine.then([&](TestMachine& m) { recordScreen(seen, m); });
  runToEnd(machine);
  const std::vector<std::string> screens = seen;
  ASSERT_EQ(screens.size(), 50u);

  std::vector<std::string> plain = menuScreen(1);
  put(plain, 3, 45, "A: is /images/a.img");
  std::vector<std::string> announced = plain;
  std::string toFilename = "\x11";
  toFilename.append(8, '\xC4').append("\xBF");
  put(announced, 13, 31, toFilename);  // across the frame
  for (int row = 14; row <= 19; ++row)
    put(announced, row, 40, "\xB3");
  put(announced, 20, 40, "\xC0\xC4\xC4\xC4\xC4Selection changed because there");
  put(announced, 21, 45, "are more than 40 files");
  put(announced, 23, 38, "Label printed to printer (page 1)");
  EXPECT_EQ(std::vector<std::string>(screens.begin(), screens.begin() + 25),
            withAttributes(announced, 5, 6, 2));
  // Down acted as usual: the highlight went on to "Sample label".
  EXPECT_EQ(std::vector<std::string>(screens.begin() + 25, screens.end()),
            withAttributes(plain, 12, 6, 12));
}

TEST(TarvinNotices, NamesThatDoNotFitAreCounted) {
  struct Case {
    const char* what;
    std::initializer_list<FileSeries> files;
    std::string line;  // row 24 from column 38
  };
  const Case cases[] = {
      {"60 names", {{60, "F%04d.TXT"}}, ""},
      {"70 names", {{70, "F%04d.TXT"}}, "60 of 70 names fit on the label."},
      {"35 names twice, once without extension", {{35, "D%04d.COM"}, {35, "D%04d.EXE"}}, ""},
      {"a survey that stopped at 400 files",
       {{410, "F%04d.TXT"}},
       "60 of 400 or more names fit on the label."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeVolume::Shared disk;
    TestMachine machine;
    std::vector<std::string> seen;
    insertDiskette(machine, disk, c.files);
    machine.pressKeys({keys::Space});
    machine.then([&](TestMachine& m) { seen.push_back(m.row(24).substr(37)); });
    machine.pressKeys({keys::Down});  // takes it away
    machine.then([&](TestMachine& m) { seen.push_back(m.row(24).substr(37)); });
    runToEnd(machine);
    EXPECT_EQ(seen, (std::vector<std::string>{padded(c.line, 43), std::string(43, ' ')}));
  }
}

TEST_F(NoticeTest, WhereTheLabelWentUntilTheNextKey) {
  insertDiskette(machine, disk, {{2, "F%04d.TXT"}});
  machine.setPrinterName("labels.pdf");
  auto row23 = [&](TestMachine& m) { seen.push_back(m.row(23).substr(37)); };
  machine.pressKeys({keys::Space});
  machine.then(row23);
  machine.pressKeys({keys::Space});
  machine.then(row23);
  machine.pressKeys({keys::Down});
  machine.then(row23);
  // A label abandoned at a printer fault was not printed.
  machine.then([](TestMachine& m) { m.failPrinterAt(m.printed().size() + 3, 9); });
  machine.pressKeys({keys::Up, keys::Space, keys::Return});
  machine.then(row23);
  machine.then([](TestMachine& m) {
    m.clearPrinterFault();
    m.setPrinterName("/home/someone/labels/for-the-archive/2024/labels.pdf");
  });
  machine.pressKeys({keys::Space});
  machine.then(row23);
  // A command's name stays in sight: it is its end that is cut.
  machine.then([](TestMachine& m) { m.setPrinterName("|lpr -P the-label-printer-in-the-office"); });
  machine.pressKeys({keys::Space});
  machine.then(row23);
  runToEnd(machine);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      padded("Label printed to labels.pdf (page 1)", 43),
                      padded("Label printed to labels.pdf (page 2)", 43), std::string(43, ' '),
                      std::string(43, ' '),
                      padded("Label printed to ...24/labels.pdf (page 3)", 43),  // 42 columns
                      padded("Label printed to |lpr -P the-label-prin...", 43),
                  }));
}

TEST_F(NoticeTest, APrinterThatWordsItsOwnNoticeIsShownWhole) {
  insertDiskette(machine, disk, {{2, "F%04d.TXT"}});
  // A target whose name begins like a notice is still a place the label was printed to.
  machine.setPrinterName("Label stock.prn");
  auto row23 = [&](TestMachine& m) { seen.push_back(m.row(23).substr(37)); };
  machine.pressKeys({keys::Space});
  machine.then(row23);
  machine.then([](TestMachine& m) { m.setPrinterNotice("Label sent to labels"); });
  machine.pressKeys({keys::Space});
  machine.then(row23);
  runToEnd(machine);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      padded("Label printed to Label stock.prn (page 1)", 43),
                      padded("Label sent to labels (job 2)", 43),
                  }));
}

TEST_F(NoticeTest, DriveLineAndADriveThatIsNotThere) {
  insertDiskette(machine, disk, {});
  machine.setDrive('C', std::make_unique<FakeVolume>(disk),
                   "/home/someone/diskettes/archive/1987/letters.img");
  auto row3 = [&](TestMachine& m) { seen.push_back(m.row(3).substr(44)); };
  auto row23 = [&](TestMachine& m) { seen.push_back(m.row(23).substr(37)); };
  machine.then(row3);
  machine.pressKeys({keys::Down});
  machine.then(row3);
  machine.pressKeys({keys::Down});
  machine.then(row3);
  // Mark B: and print: DOS has no such drive.
  machine.pressKeys({keys::Up, keys::Return, keys::Space});
  machine.then(row23);
  machine.then(row3);
  machine.pressKeys({keys::Down, keys::Down});  // into the Format column: the chosen B:
  machine.then(row23);
  machine.then(row3);
  runToEnd(machine);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      padded("A: is /images/a.img", 36),
                      padded("B: is not available", 36),
                      padded("C: is ...s/archive/1987/letters.img", 36),  // 35
                      padded("Drive B: is not available.", 43),
                      padded("B: is not available", 36),
                      std::string(43, ' '),
                      padded("B: is not available", 36),
                  }));
}

TEST_F(NoticeTest, WhyADiskCouldNotBeReadShowsAboveItsPromptWhenTheHostKnows) {
  insertDiskette(machine, disk, {});
  disk.fault = DiskFault::UnknownMedium;
  auto rows22to25 = [&](TestMachine& m) {
    for (int row = 22; row <= 25; ++row)
      seen.push_back(m.row(row).substr(37));
  };
  machine.pressKeys({keys::Space});
  machine.then(rows22to25);
  machine.then([&](TestMachine&) { disk.faultReason = "The disk has no partition 7."; });
  machine.pressKeys({keys::Return, keys::Space});
  machine.then(rows22to25);
  machine.pressKeys({keys::Return});
  machine.then(rows22to25);
  runToEnd(machine);
  const std::vector<std::string> prompt = {
      padded("The diskette in A: could not be read.", 43),
      padded("It may be unformatted or a non-DOS disk.", 43),
      padded("Press return to start over or Esc to quit.", 43)};
  const std::string blank(43, ' ');
  std::vector<std::string> expected = {blank};
  expected.insert(expected.end(), prompt.begin(), prompt.end());
  expected.push_back(padded("The disk has no partition 7.", 43));
  expected.insert(expected.end(), prompt.begin(), prompt.end());
  // The bottom rule of the frame does not reach the prompts' columns.
  expected.insert(expected.end(), {blank, blank, blank, blank});
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tarvin
