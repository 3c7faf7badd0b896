/*
 * Prints labels from hand-filled surveys and compares the printer's bytes with the exact stream
 * expected. The fixture starts the program and fills program.data.diskSurvey; a test adds files,
 * picks format and heading with choose(), calls printLabel and compares printed() with what
 * label() puts together. Printed bytes pile up on the machine, so a test that prints more than
 * once calls markPrinted() in between. Printer faults are answered by keys queued before the
 * printing starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "label_printing.h"
#include "program_fixture.h"

namespace tarvin {
namespace {

// Years since 1980 times 512, plus month times 32, plus day: 7 * 512 + 3 * 32 + 15 = 3695 =
// 0x0E6F.
constexpr uint16_t kMarch15 = 0x0E6F;  // 1987-03-15
constexpr uint16_t kMarch7 = 0x0A67;   // 1985-03-07

// The label printing of one prepared survey, as bytes on the printer.
class LabelTest : public ProgramTest {
 protected:
  // The survey is filled in after start() and holds no files, so a test begins with an empty
  // label. redrawMenu is cleared so that a 1 found later is the printing's doing.
  void SetUp() override {
    start();
    DiskSurvey& survey = program.data.diskSurvey;
    std::snprintf(survey.volumeLabel, sizeof survey.volumeLabel, "WORK DISK  ");
    survey.totalK = 354;
    survey.freeK = 100;
    survey.freePercent = 28;
    survey.files.count = 0;
    state().redrawMenu = 0;
    choose(FormatNameExtSizeDate, 0);
  }

  // Sets the format in two fields because they can part ways: printing may lower labelFormat,
  // while formatIndex keeps the menu's choice. `heading` indexes the table above and must be 0 to
  // 2.
  void choose(int16_t format, int16_t heading) {
    static const char* const kHeadings[] = {"None", "QOR Internal Use Only", "QOR Confidential"};
    state().labelFormat = format;
    state().formatIndex = format;
    state().headingInEffect = heading;
    std::snprintf(state().headingText, sizeof state().headingText, "%s", kHeadings[heading]);
  }

  void addFile(const char* name, int32_t sizeK = 1, uint16_t date = kMarch15) {
    FileTable& files = program.data.diskSurvey.files;
    files.rows[files.count++] = fileEntry(name, sizeK, date);
  }

  // Files named <prefix>01, <prefix>02, ... of 1K dated 1987-03-15.
  void addFiles(const char* prefix, int count) {
    for (int i = 1; i <= count; ++i) {
      char name[13];
      std::snprintf(name, sizeof name, "%s%02d", prefix, i);
      addFile(name);
    }
  }

  // The first line goes out under its own line spacing, which is changed before the rows; each
  // line ends in CR LF and a form feed closes the label.
  static std::string label(const std::string& firstLine, const std::vector<std::string>& rows) {
    std::string bytes = kSetUp + kFirstLineSpacing + firstLine + "\r\n" + kRowSpacing;
    for (const std::string& row : rows)
      bytes += row + "\r\n";
    return bytes + kFormFeed;
  }

  // Fills up to the ten rows of a label. What a row without names looks like depends on the
  // format, hence `blank`.
  static std::vector<std::string> blankRows(std::vector<std::string> rows,
                                            const std::string& blank) {
    rows.resize(10, blank);
    return rows;
  }

  // The bytes printed since the last markPrinted().
  std::string printed() { return text(machine.printed()).substr(printedMark_); }
  void markPrinted() { printedMark_ = machine.printed().size(); }

 private:
  size_t printedMark_ = 0;
};

const std::string kFirstLine = "WORK DISK   Total-354K  Free-100K (28%)   03/15/87";
const std::string kBlank8(8, ' ');
const std::string kBlank12(12, ' ');

// A heading takes the place of the total and the percentage. Its text fills 21 characters, the
// shorter one padded with five blanks, so FREE- starts in the same column for both.
TEST_F(LabelTest, FirstLineWithAndWithoutHeading) {
  struct Case {
    int16_t heading;
    std::string firstLine;
  };
  const Case cases[] = {
      {0, kFirstLine},
      {1, "WORK DISK    QOR Internal Use Only  FREE-100K 03/15/87"},
      {2, "WORK DISK    QOR Confidential       FREE-100K 03/15/87"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    markPrinted();
    choose(FormatNameExtSize, c.heading);
    printLabel(program);
    EXPECT_EQ(printed(), label(c.firstLine, blankRows({}, " ")));
  }
}

// The files are added in reverse, so the expected rows also show the sort. Formats without sizes
// pad unused cells to full width, six of 9 characters or four of 13. Formats with sizes print
// nothing after a row's last name, and a single blank for an empty row.
TEST_F(LabelTest, WholeLabelOfEveryFormat) {
  struct Case {
    int16_t format;
    std::vector<std::string> rows;
  };
  const std::string empty6 =
      " " + kBlank8 + " " + kBlank8 + " " + kBlank8 + " " + kBlank8 + " " + kBlank8 + " " + kBlank8;
  const std::string rest6 =
      " " + kBlank8 + " " + kBlank8 + " " + kBlank8 + " " + kBlank8 + " " + kBlank8;
  const std::string empty4 = " " + kBlank12 + " " + kBlank12 + " " + kBlank12 + " " + kBlank12;
  const std::string rest4 = " " + kBlank12 + " " + kBlank12 + " " + kBlank12;
  const Case cases[] = {
      // Column by column: with one column's worth of names only column 0 fills.
      {FormatName,
       blankRows({" AUTOEXEC" + rest6, " COMMAND " + rest6, " README  " + rest6}, empty6)},
      {FormatNameExt,
       blankRows({" AUTOEXEC.BAT" + rest4, " COMMAND.COM " + rest4, " README      " + rest4},
                 empty4)},
      {FormatNameExtSize,
       blankRows({" AUTOEXEC.BAT   1K", " COMMAND.COM   17K", " README         2K"}, " ")},
      {FormatNameExtSizeDate,
       blankRows({" AUTOEXEC.BAT   1K 03/15/87", " COMMAND.COM   17K 03/07/85",
                  " README         2K 03/15/87"},
                 " ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    markPrinted();
    program.data.diskSurvey.files.count = 0;  // FormatName shortens the names in place
    addFile("README", 2);
    addFile("COMMAND.COM", 17, kMarch7);
    addFile("AUTOEXEC.BAT", 1);
    choose(c.format, 0);
    printLabel(program);
    EXPECT_EQ(printed(), label(kFirstLine, c.rows));
    EXPECT_EQ(state().redrawMenu, 0);
  }
  EXPECT_EQ(empty6.size(), 54u);
  EXPECT_EQ(empty4.size(), 52u);
}

TEST_F(LabelTest, RowOfThreeAndTwentyFiveNamesInThreeColumns) {
  // Sorted, the 1st, 11th and 21st names share row 0.
  addFile("README", 2);
  addFiles("S", 4);
  addFile("COMMAND.COM", 17, kMarch7);
  addFiles("D", 9);
  addFile("AUTOEXEC.BAT", 1);
  addFiles("B", 9);
  choose(FormatNameExtSize, 0);
  printLabel(program);
  // Name i of the sorted 25, counted from 0, goes to row i % 10 of column i / 10. S04 is number 24
  // and lands in row 4 of the third column, so rows 5 to 9 end after the second.
  const std::vector<std::string> rows = {
      " AUTOEXEC.BAT   1K COMMAND.COM   17K README         2K",
      " B01            1K D01            1K S01            1K",
      " B02            1K D02            1K S02            1K",
      " B03            1K D03            1K S03            1K",
      " B04            1K D04            1K S04            1K",
      " B05            1K D05            1K",
      " B06            1K D06            1K",
      " B07            1K D07            1K",
      " B08            1K D08            1K",
      " B09            1K D09            1K",
  };
  EXPECT_EQ(printed(), label(kFirstLine, rows));
  EXPECT_EQ(rows[0].size(), 54u);
}

TEST_F(LabelTest, RowOfTwoWithDates) {
  addFiles("B", 9);
  addFile("COMMAND.COM", 17, kMarch7);
  addFile("AUTOEXEC.BAT", 1);
  printLabel(program);
  std::vector<std::string> rows = {" AUTOEXEC.BAT   1K 03/15/87 COMMAND.COM   17K 03/07/85"};
  for (int i = 1; i <= 9; ++i)
    rows.push_back(" B0" + std::to_string(i) + "            1K 03/15/87");
  EXPECT_EQ(printed(), label(kFirstLine, rows));
  // Two cells of 27 characters, as wide as three of 18 without dates.
  EXPECT_EQ(rows[0].size(), 54u);
}

// Unpacked years count from 1900, so 2024 is 124, of which the label shows the last two digits.
TEST_F(LabelTest, FileYearsFromTwoThousandPrintTwoDigits) {
  addFile("NEW.TXT", 0, dosDate(2024, 12, 31));
  printLabel(program);
  EXPECT_EQ(printed(), label(kFirstLine, blankRows({" NEW.TXT        0K 12/31/24"}, " ")));
}

// 40000 is above 32767, where a signed 16-bit size would turn negative. The number widens its cell
// instead of being cut.
TEST_F(LabelTest, SizesBeyondSixteenBitsDoNotWrap) {
  addFile("BIG.DAT", 40000);
  choose(FormatNameExtSize, 0);
  printLabel(program);
  EXPECT_EQ(printed(), label(kFirstLine, blankRows({" BIG.DAT      40000K"}, " ")));
}

// With ten rows to a column, two columns with dates hold 20 names, three with sizes 30 and four
// with extensions 40. The format drops in one go to the first that fits: 31 files with dates go
// straight to FormatNameExt, and the message names the last limit passed, 30. FormatName stays
// even for 200 files, as there is nothing lower.
TEST_F(LabelTest, FormatIsLoweredOnceWithMessageAndConnector) {
  struct Case {
    int files;
    int16_t chosen;
    int16_t lowered;  // -1: kept
    const char* message;
  };
  const Case cases[] = {
      {21, FormatNameExtSizeDate, FormatNameExtSize, "are more than 20 files"},
      {20, FormatNameExtSizeDate, -1, nullptr},
      {31, FormatNameExtSizeDate, FormatNameExt, "are more than 30 files"},
      {31, FormatNameExtSize, FormatNameExt, "are more than 30 files"},
      {40, FormatNameExt, -1, nullptr},
      {41, FormatNameExt, FormatName, "are more than 40 files"},
      {41, FormatNameExtSizeDate, FormatName, "are more than 40 files"},
      {200, FormatName, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.files << " files, format " << c.chosen);
    program.data.diskSurvey.files.count = 0;
    addFiles("F", c.files);
    // The connector is drawn over the menu, so the menu has to be on the screen first. redrawMenu
    // is cleared afterwards to leave the checks below with what printLabel sets.
    drawMenuScreen(program);
    state().redrawMenu = 0;
    choose(c.chosen, 0);
    printLabel(program);
    EXPECT_EQ(state().formatIndex, c.chosen);  // the menu's choice stays
    if (c.lowered < 0) {
      EXPECT_EQ(state().labelFormat, c.chosen);
      EXPECT_EQ(state().redrawMenu, 0);
      EXPECT_EQ(machine.row(20).substr(39, 40), std::string(40, ' '));
      continue;
    }
    EXPECT_EQ(state().labelFormat, c.lowered);
    EXPECT_EQ(state().redrawMenu, 1);
    EXPECT_EQ(machine.row(20).substr(39),
              "\xC0\xC4\xC4\xC4\xC4Selection changed because there     ");
    EXPECT_EQ(machine.row(21).substr(44, 35), padded(c.message, 35));
    // The connector rises from row 20 to the format's entry and points at it.
    int entryRow = 12 + c.lowered;
    for (int row = entryRow + 1; row <= 19; ++row)
      EXPECT_EQ(machine.row(row)[39], '\xB3') << row;
    // Columns 31 to 40: arrow, line and corner. The line replaces the frame's double vertical line
    // at column 35 in this row.
    EXPECT_EQ(machine.row(entryRow).substr(30, 10), "\x11\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  }
}

// Extensions are cut before duplicates are dropped, so A.EXE and A.COM become one A, and seven
// entries shrink to four names.
TEST_F(LabelTest, FormatNameCutsExtensionsAndPrintsNamesOnce) {
  addFile("A.EXE");
  addFile("README.TXT");
  addFile("A.COM");
  addFile("README");
  addFile("README.TXT");  // the same name in another directory
  addFile("AB1.TXT");
  addFile("AB.TXT");
  choose(FormatName, 0);
  printLabel(program);
  const std::string rest6 = std::string(5 * 9, ' ');
  const std::string empty6 = " " + std::string(53, ' ');
  EXPECT_EQ(printed(), label(kFirstLine, blankRows({" A       " + rest6, " AB      " + rest6,
                                                    " AB1     " + rest6, " README  " + rest6},
                                                   empty6)));
}

TEST_F(LabelTest, SameNameInTwoDirectoriesPrintsOnce) {
  addFile("README.TXT");
  addFile("README.TXT");
  addFile("AB.TXT");
  addFile("AB1.TXT");
  choose(FormatNameExtSize, 0);
  printLabel(program);
  EXPECT_EQ(
      printed(),
      label(kFirstLine,
            blankRows({" AB.TXT         1K", " AB1.TXT        1K", " README.TXT     1K"}, " ")));
}

TEST_F(LabelTest, MoreThanSixtyNamesPrintTheFirstSixtyInOrder) {
  // N75 .. N01: the table is sorted before the names are placed.
  for (int i = 75; i >= 1; --i) {
    char name[13];
    std::snprintf(name, sizeof name, "N%02d.TXT", i);
    addFile(name);
  }
  choose(FormatName, 0);
  printLabel(program);
  // Column c holds names 10c+1 .. 10c+10; names 61 to 75 are left off.
  std::vector<std::string> rows;
  for (int r = 0; r < 10; ++r) {
    std::string row;
    for (int c = 0; c < 6; ++c) {
      char field[16];
      std::snprintf(field, sizeof field, " N%02d     ", 10 * c + r + 1);
      row += field;
    }
    rows.push_back(row);
  }
  EXPECT_EQ(printed(), label(kFirstLine, rows));
  // Six columns of ten rows give 60 places; the notices record both this figure and the full 75.
  EXPECT_EQ(program.data.notices.namesOnLabel, 60);
  EXPECT_EQ(program.data.notices.namesOnDiskette, 75);
}

// The override wins over the survey's own label. A missing label prints as eleven blanks and the
// separating one, so the rest of the line keeps its columns.
TEST_F(LabelTest, VolumeNameOverrideAndMissingLabel) {
  state().volumeOverride = 1;
  std::snprintf(state().volumeName, sizeof state().volumeName, "MY NAME");
  choose(FormatNameExtSize, 0);
  printLabel(program);
  EXPECT_EQ(printed(),
            label("MY NAME     Total-354K  Free-100K (28%)   03/15/87", blankRows({}, " ")));

  markPrinted();
  state().volumeOverride = 0;
  program.data.diskSurvey.volumeLabel[0] = '\0';
  printLabel(program);
  EXPECT_EQ(printed(),
            label("            Total-354K  Free-100K (28%)   03/15/87", blankRows({}, " ")));
}

TEST_F(LabelTest, SampleLabelAndResetSequence) {
  printSampleLabel(program);
  std::vector<std::string> rows(10, " XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX XXXXXXXX");
  EXPECT_EQ(printed(), label("XXXXXXXXXXX Total-XXXK  Free-XXXK (XX%)   XX/XX/XX", rows));
  markPrinted();
  resetPrinter(program);
  EXPECT_EQ(printed(), kReset);
}

TEST_F(LabelTest, PrinterFaultAnsweredOnceDropsTheRestOfTheLabel) {
  addFile("AUTOEXEC.BAT");
  const std::string whole = label(kFirstLine, blankRows({" AUTOEXEC.BAT   1K 03/15/87"}, " "));
  const size_t rowStart = whole.find(" AUTOEXEC");
  struct Case {
    size_t failAt;  // byte 30 lies in the space field (bytes 23 to 51)
    uint8_t code;
    KeyStroke answer;
    std::string prompt;
    int16_t startOver;
    int16_t quitRequested;
  };
  const Case cases[] = {
      {30, 9, keys::Return, "The printer is out of paper.", 1, 0},
      {30, 9, keys::Esc, "The printer is out of paper.", 0, 1},
      {rowStart + 5, 10, keys::Esc, "An error has occurred in DOS. (10)", 0, 1},
      {rowStart + 5, 2, keys::Esc, "The printer is not ready.", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "byte " << c.failAt << " code " << int{c.code});
    markPrinted();
    state().startOver = state().quitRequested = 0;
    // Undoes what the previous case left behind: once a fault is answered, further output is
    // dropped, the reset sequence included.
    program.data.printer.dropOutput = 0;
    // The printer stays faulty: every byte it is offered would raise the
    // prompt again.
    machine.failPrinterAt(machine.printed().size() + c.failAt, c.code);
    std::string prompt;
    machine.then([&](TestMachine& m) { prompt = m.row(23).substr(37); });
    // One answer should do, but three are queued: a second prompt would take another, and the
    // count of 2 left over would show it.
    machine.pressKeys({c.answer, c.answer, c.answer});
    printLabel(program);
    resetPrinter(program);  // as endProgram sends it after Esc
    EXPECT_EQ(machine.scriptLeft(), 2u) << "answers asked for";
    EXPECT_EQ(prompt, padded(c.prompt, 43));
    EXPECT_EQ(state().startOver, c.startOver);
    EXPECT_EQ(state().quitRequested, c.quitRequested);
    EXPECT_EQ(printed(), whole.substr(0, c.failAt));
    EXPECT_EQ(machine.row(23).substr(37), std::string(43, ' '));
    machine.clearPrinterFault();
    // Left in place, these keys would come before the next case's callback and answer its prompt
    // before the text is copied.
    while (machine.scriptLeft() > 0)  // the unused answers
      waitKeyStroke(program);
  }
}

// The printer refuses the very first byte. A retry has to offer that byte again, so that the
// finished stream equals the whole label with nothing lost or doubled.
TEST_F(LabelTest, PrinterNotReadyIsRetriedWithoutLoss) {
  addFile("AUTOEXEC.BAT");
  const std::string whole = label(kFirstLine, blankRows({" AUTOEXEC.BAT   1K 03/15/87"}, " "));
  machine.failPrinterAt(0, 2);
  std::string prompt23, prompt24;
  machine.then([&](TestMachine& m) {
    prompt23 = m.row(23);
    prompt24 = m.row(24);
  });
  machine.pressKeys(
      {keys::Down, keys::F(10), keys::Return});  // ignored, then a retry that fails again
  machine.then([](TestMachine& m) { m.clearPrinterFault(); });
  machine.pressKeys({keys::Return});
  printLabel(program);
  EXPECT_EQ(prompt23.substr(37), padded("The printer is not ready.", 43));
  EXPECT_EQ(prompt24.substr(37), padded("Press return to retry or Esc to quit.", 43));
  EXPECT_EQ(state().startOver, 0);
  EXPECT_EQ(printed(), whole);
}

// The packed year has seven bits, so the last one is 1980 + 127 = 2107. It unpacks to 207, years
// since 1900 and not two digits.
TEST(TarvinDosDate, Unpacks) {
  DosDate date = unpackDosDate(kMarch7);
  EXPECT_EQ(date.day, 7);
  EXPECT_EQ(date.month, 3);
  EXPECT_EQ(date.year, 85);
  EXPECT_EQ(unpackDosDate(dosDate(2107, 12, 31)).year, 207);
}

}  // namespace
}  // namespace tarvin
