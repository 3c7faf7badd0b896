// The built tarvin: without a terminal, and in real terminals (tmux) on a FAT
// image made by mkfs.fat and mtools or on a host directory: the menu as the
// terminal draws it, labels printed into a file with the confirmation, labels
// drawn into PDF and PNG files, 24 rows and a terminal too small for the
// screen, the lowered-format message, printer commands that fail and a file
// at its size limit, Alt-0 as F10, and the terminal given back after every
// signal that ends the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fat_image.h"
#include "files.h"
#include "pdf_tools.h"
#include "png_image.h"
#include "print_scheduler.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "tmux_terminal.h"

namespace tarvin {
namespace {

using dostest::shellQuote;
using dostest::TmuxTerminal;

// A line of help that the menu shows and the request to enlarge the terminal does not. The tests
// wait for it before they send keys, so that no key arrives before the program reads them.
constexpr const char* kMenuHelp = "Press the space bar to";

// The menu with one drive, "Filename.ext, size" marked and the heading
// "None", as the terminal shows it: `driveLine` on row 3, `notice` (if any)
// on row 23 from column 38.
std::vector<std::string> menuScreen(const std::string& driveLine, const std::string& notice = "") {
  // Copies a string, not a char: "═" takes three bytes in UTF-8, so std::string(n, c) could not
  // build the frame's lines.
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += s;
    return out;
  };
  // The padding counts bytes, so `inside` has to be ASCII and at most 33 long; a longer one would
  // make 33 - size() wrap around to a huge count. `help` is added after the padding and may hold
  // arrows and other UTF-8. It starts at column 45: 35 columns of frame and 9 spaces come before
  // it.
  auto framed = [](const std::string& inside, const std::string& help = "") {
    std::string row = "║" + inside + std::string(33 - inside.size(), ' ') + "║";
    if (!help.empty()) row += std::string(9, ' ') + help;
    while (!row.empty() && row.back() == ' ')
      row.pop_back();
    return row;
  };
  // An item with markers: "==>" at column 3, "<==" at `right`.
  auto marked = [](const std::string& item, size_t right) {
    // `right` is the screen column where "<==" starts, with the frame's own column counted. For
    // "Filename.ext, size" (18 characters) and 31 that leaves 31 - 2 - 4 - 18 = 7 spaces between
    // the item and the marker. An item may have at most right - 6 characters, or the count wraps
    // around.
    return " ==>" + item + std::string(right - 2 - 4 - item.size(), ' ') + "<==";
  };
  // 25 rows, where element 0 is the screen's row 1. The first and last are empty; a terminal of 24
  // rows loses the first. The two rows that divide the frame carry their help text written out,
  // since framed() draws only rows with "║" at both sides.
  return {
      "",
      "╔" + repeat("═", 33) + "╗",
      framed("    Drive", driveLine),
      framed(""),
      framed(" ==>A:<==", "Press the ↑ and ↓ keys to"),
      framed("", "move the cursor to an option."),
      framed(""),
      framed("", "Press the return key (◄─┘)"),
      "╟" + repeat("─", 33) + "╢         to select an option.",
      framed("    Format"),
      framed("", "Press the space bar to"),
      framed("    Sample label", "print a label."),
      framed("    Filename"),
      framed("    Filename.ext", "Press the Esc key to"),
      framed(marked("Filename.ext, size", 31), "end the program."),
      framed("    Filename.ext, size, date"),
      "╟" + repeat("─", 33) + "╢         Press the F10 key to",
      framed("    Heading", "override the volume label."),
      framed(""),
      framed(marked("None", 28)),
      framed("    QOR Internal Use Only"),
      framed("    QOR Confidential"),
      framed("") + (notice.empty() ? "" : std::string(2, ' ') + notice),
      "╚" + repeat("═", 33) + "╝",
      "",
  };
}

// The local date as month/day/year with two digits each. It has to be the date that tarvin prints,
// so both must run in the same time zone.
std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Room for three ints at their longest, 11 characters each, with two slashes and the closing
  // zero: 36 bytes.
  char date[40];
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100);
  return date;
}

// Runs tarvin with `drive` as A: and the printer bytes going to `printer`.
std::string tarvinCommand(const std::string& drive, const std::string& printer) {
  // Only assignments and one program word, with no cd in front, so a caller can put more
  // assignments before it or a redirection behind it and they still apply to tarvin. The quoting
  // keeps a printer such as "|false" from being taken as a pipe by the shell.
  return "TARVIN_A=" + shellQuote(drive) + " TARVIN_PRN=" + shellQuote(printer) + " " +
         shellQuote(TARVIN_PROGRAM);
}

// What the shell prints after tarvin has ended: its status, the terminal's settings, and this
// line once they are all on the screen.
const std::string kAfterTarvin = "; echo EXIT=$?; stty -a; echo SETTINGS-SHOWN";

// Whether `word` stands on the screen as a word of its own among the terminal's settings that
// kAfterTarvin shows: they are waited for, since the status comes first.
bool settingsShow(TmuxTerminal& terminal, const std::string& word) {
  // The command has to end in kAfterTarvin; without its last line this waits in vain and returns
  // false. False therefore means either that the word is absent or that no settings came.
  if (!terminal.waitForText("SETTINGS-SHOWN")) return false;
  for (const std::string& row : terminal.screen()) {
    std::istringstream words(row);
    std::string found;
    // Whole words are compared because stty writes a setting that is off with a minus sign: a
    // search for "icanon" within the row would also find "-icanon", which means the opposite.
    while (words >> found) {
      if (found == word) return true;
    }
  }
  return false;
}

// The character at 1-based `column` of a screen row in UTF-8, or "".
std::string characterAt(const std::string& row, int column) {
  // Counts one column for each UTF-8 character, which holds for the letters and box-drawing
  // characters of this screen but would not for double-width ones. A column past the end of the
  // row gives "".
  size_t at = 0;
  for (int k = 1; at < row.size(); ++k) {
    size_t length = 1;
    // Bytes of the form 10xxxxxx continue the character before them. "│" is E2 94 82, so its
    // length grows from 1 to 3 and the next column starts after all three bytes.
    while (at + length < row.size() && (static_cast<uint8_t>(row[at + length]) & 0xC0) == 0x80)
      ++length;
    if (k == column) return row.substr(at, length);
    at += length;
  }
  return "";
}

// The label of a diskette with COMMAND.COM (17K) and README (2K) in the
// format "Filename.ext, size", printed today.
std::string twoFileLabel(const std::string& volume, int64_t freeBytes) {
  // The percentage is rounded to the nearest: 362496 is 354K in bytes and 181248 is half of it.
  // With 344064 bytes free (336K), (34406400 + 181248) / 362496 gives 95, where the division alone
  // would give 94. The kilobytes are cut off, not rounded.
  char firstLine[80];
  std::snprintf(firstLine, sizeof firstLine, "%-11s Total-354K  Free-%ldK (%ld%%)   %s\r\n",
                volume.c_str(), static_cast<long>(freeBytes / 1024),
                static_cast<long>((freeBytes * 100 + 181248) / 362496), today().c_str());
  // The length of 8 is needed because the third byte is zero: built from the literal alone, the
  // string would end after two bytes.
  std::string bytes = std::string("\x1b\x43\x00\x01\x1b\x53\x01\x0f", 8) + "\x1b\x33\x1b" +
                      firstLine + "\x1b\x33\x11" + " COMMAND.COM   17K\r\n" +
                      " README         2K\r\n";
  // Eight blank lines after the two files, so that ten lines follow the heading line however few
  // files there are.
  for (int r = 2; r < 10; ++r)
    bytes += " \r\n";
  // The form feed ends the label, so labels printed one after another can be compared as a plain
  // concatenation.
  return bytes + "\x0c";
}

// What tarvin writes once when it ends, after the last label. A test that reads the printer file
// while the program still runs must not expect it.
const std::string kReset = "\x1b\x32\x1b\x43\x42\x1b\x54\x12";

// The pages of `pdf` on which `word` stands, from 1.
std::vector<int> pagesWith(const std::string& pdf, const std::string& word) {
  // The set sorts the pages and drops repeats, so a word that stands twice on one page counts
  // once. The match is on the whole word: "COMMAND.COM" is not found inside a longer one.
  std::set<int> pages;
  for (const render::PdfWord& found : render::pdfWords(pdf)) {
    if (found.text == word) pages.insert(found.page);
  }
  return {pages.begin(), pages.end()};
}

TEST(TarvinWithoutTerminal, RefusesWithAMessage) {
  dostest::ScratchDirectory scratch("tarvin-e2e");
  // Run directly and not through tmux, so there is no terminal. The refusal goes to the error
  // output alone, which keeps redirected output empty.
  const dostest::ProgramRun run =
      dostest::runProgram({.program = TARVIN_PROGRAM, .directory = scratch.path()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "tarvin: standard input and output must be a terminal\n");
}

TEST(TarvinWithoutTerminal, AWrongSheetOrLookIsToldBeforeTheScreen) {
  dostest::ScratchDirectory scratch("tarvin-e2e");
  struct Case {
    std::vector<std::string> environment;
    std::string message;
  };
  // Each case has one setting that cannot work with the others. 21 is the first number past the 20
  // cells of the sheet, and 18 would be a valid cell if a sheet were named.
  const Case cases[] = {
      {{"TARVIN_SHEET=Avery 5116", "TARVIN_PRN=labels.pdf"},
       "TARVIN_SHEET: unknown label stock 'Avery 5116'; close names: "},
      {{"TARVIN_SHEET=Avery 5161", "TARVIN_SHEET_START=21", "TARVIN_PRN=labels.pdf"},
       "TARVIN_SHEET_START: '21' is not a cell of Avery 5161, which has cells 1 to 20\n"},
      {{"TARVIN_SHEET_START=18", "TARVIN_PRN=labels.pdf"},
       "TARVIN_SHEET_START: '18' is a cell of label stock, but TARVIN_SHEET names none\n"},
      {{"TARVIN_SHEET=5095", "TARVIN_PRN=labels.pdf"},
       "TARVIN_SHEET: '5095' is the part number of several makers; close names: "},
      {{"TARVIN_SHEET=Avery 5161", "TARVIN_PRN=labels.prn"},
       "TARVIN_SHEET places labels for a .pdf, .png or cups: printer, not for labels.prn\n"},
      {{"TARVIN_LOOK=shiny", "TARVIN_PRN=labels.pdf"},
       "TARVIN_LOOK takes smooth or dots, not shiny\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> environment = c.environment;
    environment.push_back("TARVIN_TEMPLATES");
    const dostest::ProgramRun run = dostest::runProgram(
        {.program = TARVIN_PROGRAM, .directory = scratch.path(), .environment = environment});
    EXPECT_EQ(run.status, 1);
    // Only the start is compared, because the list of close names that follows some messages is
    // not fixed here. A message that ends in a newline still pins its whole line.
    EXPECT_TRUE(run.errors.starts_with("tarvin: " + c.message)) << run.errors;
  }
  // The settings are checked before anything is written: after all the cases not even an empty
  // labels.pdf is there.
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

// Every test gets a fixture object of its own and with it a new scratch folder. A test's
// TmuxTerminal is a local of the test body, so it is destroyed before the folder object is.
class TarvinTerminal : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the tests can rely on
  // tmux and on the folder "disk". That folder is the default drive, and files() lists it in every
  // test.
  void SetUp() override {
    if (!dostest::tmuxAvailable()) GTEST_SKIP() << "tmux is missing";
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_TRUE(std::filesystem::create_directory(scratch / "disk"));
  }

  // tarvin in the scratch folder with `drive` as A: and the printer going to
  // `printer`; once it has ended, its exit status and the terminal's
  // settings follow on the screen.
  std::string inScratch(const std::string& drive = "disk", const std::string& printer = "out.prn",
                        const std::string& redirect = "") const {
    // The cd makes relative names work, and the menu and the confirmation show them as given, such
    // as "A: is disk.img". `redirect` is appended as it stands and needs its leading space.
    // kAfterTarvin begins with a semicolon, so the status is shown after a failure too.
    return "cd " + shellQuote(scratch.path()) + " && " + tarvinCommand(drive, printer) + redirect +
           kAfterTarvin;
  }

  // The names in the scratch folder, sorted.
  std::vector<std::string> files() const {
    // A directory is listed in no fixed order, so the names are sorted to be compared with a whole
    // list. That comparison also catches temporary files left behind. Subfolders are named but not
    // entered.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The diskette of twoFileLabel() as disk.img in the scratch folder.
  int64_t makeTwoFileDiskette() {
    // The image object ends with this function, so the tests work on a copy. copy_file fails if
    // disk.img is already there, so this can be called once per test.
    dostest::FatImage image(360, "WORK DISK");
    image.addFile("README", 2048);
    image.makeDirectory("DOS");
    image.addFile("DOS/COMMAND.COM", 17 * 1024, "1985-03-07 12:00");
    // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(image.ok()) << image.failures();
    std::filesystem::copy_file(image.path(), scratch / "disk.img");
    // The free space is taken from the image instead of being worked out here, since the clusters
    // of the files and of the DOS directory both count.
    return image.freeBytes();
  }

  dostest::ScratchDirectory scratch{"tarvin-e2e"};
};

// tarvin in the scratch folder with a scheduler of the test's own, whose queue dk prints into
// printed.ps, and the two-file diskette as A:.
class TarvinQueueTerminal : public TarvinTerminal {
 protected:
  // A GTEST_SKIP in the base's SetUp() returns from that function alone, so without the check this
  // one would go on to set up a queue for a skipped test. The tests of this class must not make
  // the diskette again.
  void SetUp() override {
    TarvinTerminal::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(scheduler.problem(), "");
    ASSERT_EQ(scheduler.addQueue("dk", scratch / "printed.ps",
                                 dostest::PrintScheduler::kPdfPrinterDriver),
              "");
    makeTwoFileDiskette();
  }

  // tarvin printing to `printer` through the scheduler at `server` (this test's by default),
  // with `settings` before it; its errors go to errors.txt.
  std::string queueCommand(const std::string& printer, const std::string& settings = "",
                           const std::string& server = "") const {
    // `settings` is pasted in unquoted: the caller quotes the values and ends with a space. The
    // command shows the status but no terminal settings, so settingsShow() cannot be used on it.
    return "cd " + shellQuote(scratch.path()) +
           " && CUPS_SERVER=" + shellQuote(server.empty() ? scheduler.server() : server) + " " +
           settings + tarvinCommand("disk.img", printer) + " 2>errors.txt; echo EXIT=$?";
  }

  // The jobs the scheduler completed, once none is left waiting.
  long completedJobs() {
    // lpstat lists only jobs that are already done, so a job still printing would be missed
    // without this wait. Each job is one line of its output.
    EXPECT_TRUE(scheduler.waitForJobs()) << scheduler.log();
    const dostest::ProgramRun jobs =
        scheduler.administer("/usr/bin/lpstat", {"-W", "completed", "-o"});
    return std::count(jobs.output.begin(), jobs.output.end(), '\n');
  }

  // Built after the base class and destroyed before it, so the scratch folder object exists for
  // the whole life of the scheduler that works in it.
  dostest::PrintScheduler scheduler{scratch.path()};
};

TEST_F(TarvinTerminal, MenuLabelAndQuitOnARealImage) {
  // The cursor starts on A:. Four times Down takes it over "Sample label", "Filename" and
  // "Filename.ext" to "Filename.ext, size"; Enter marks that format and Space prints.
  const int64_t freeBytes = makeTwoFileDiskette();
  TmuxTerminal terminal("TERM=xterm " + inScratch("disk.img", "labels.prn"));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitForText("override the volume label.")) << "the menu did not appear";

  // Mark "Filename.ext, size" and print; then print again with a typed name.
  terminal.keys("Down Down Down Down Enter Space");
  const std::string printerFile = scratch / "labels.prn";
  const std::string first = twoFileLabel("WORK DISK", freeBytes);
  ASSERT_TRUE(terminal.waitForText("Label printed to labels.prn")) << "no confirmation";
  EXPECT_EQ(dostest::readFile(printerFile), first);
  EXPECT_EQ(terminal.screen(), menuScreen("A: is disk.img", "Label printed to labels.prn"));

  // This key also clears the first confirmation. The second one has the same text, so a wait for
  // it would otherwise be met by the old one.
  terminal.keys("F10");
  ASSERT_TRUE(terminal.waitForText("Volume Name (11 chars):"));
  EXPECT_FALSE(terminal.shows("Label printed to")) << "the key did not take the notice away";
  terminal.literal("my disk");
  terminal.keys("Enter Space");
  // The name is typed in small letters and printed in capitals.
  const std::string second = twoFileLabel("MY DISK", freeBytes);
  ASSERT_TRUE(dostest::waitFor([&] {
    return dostest::readFile(printerFile).size() >= first.size() + second.size();
  })) << "the second label was not printed";
  ASSERT_TRUE(terminal.waitForText("Label printed to labels.prn"));
  EXPECT_EQ(terminal.screen(), menuScreen("A: is disk.img", "Label printed to labels.prn"));

  terminal.keys("Escape");
  // A status that tarvin cannot return, so an unset value is not mistaken for success.
  int status = -1;
  ASSERT_TRUE(terminal.waitForEnd(status)) << "the program did not end";
  EXPECT_EQ(status, 0);
  // The second label was added after the first, not written over it, and the reset comes once at
  // the end, not after each label.
  EXPECT_EQ(dostest::readFile(printerFile), first + second + kReset);
}

TEST_F(TarvinTerminal, FrameInUnicodeAndHighlightInReverseVideo) {
  TmuxTerminal terminal(inScratch(), 90, 30);
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  EXPECT_TRUE(terminal.shows("╔═════════════════════════════════╗"));
  bool highlighted = false;
  // ESC [7m switches to reverse video. It has to stand between the marker and the name, so the
  // name is highlighted and "==>" is not.
  for (const std::string& row : terminal.screenWithAttributes())
    highlighted = highlighted || row.find("==>\x1b[7mA:") != std::string::npos;
  EXPECT_TRUE(highlighted);
}

TEST_F(TarvinTerminal, SmallTerminalShowsARequestUntilItIsEnlarged) {
  TmuxTerminal terminal(inScratch(), 90, 30);
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  // The menu's top row is empty, so 24 rows will do, and that is what is asked for.
  terminal.resize(60, 20);
  ASSERT_TRUE(terminal.waitForText("Please enlarge the terminal to 80 x 24."));
  EXPECT_FALSE(terminal.shows(kMenuHelp));
  // One row short, then exactly enough, then one column short: the limit is checked from both
  // sides in height and in width.
  terminal.resize(80, 23);
  ASSERT_TRUE(terminal.waitForText("Please enlarge the terminal to 80 x 24."));
  terminal.resize(80, 24);
  EXPECT_TRUE(terminal.waitForText(kMenuHelp));
  terminal.resize(79, 24);
  ASSERT_TRUE(terminal.waitForText("Please enlarge the terminal to 80 x 24."));
  terminal.resize(90, 30);
  EXPECT_TRUE(terminal.waitForText(kMenuHelp));
}

TEST_F(TarvinTerminal, TwentyFourRowsShowTheScreenWithoutItsEmptyTopRow) {
  // tmux does not resize its window on request: the screen goes on 24 rows.
  const int64_t freeBytes = makeTwoFileDiskette();
  TmuxTerminal terminal(inScratch("disk.img", "labels.prn"), 80, 24);
  ASSERT_TRUE(terminal.waitForText(kMenuHelp)) << "the menu did not appear";
  EXPECT_FALSE(terminal.shows("Please enlarge"));
  // Keys work: mark "Filename.ext, size", print, and see the confirmation.
  terminal.keys("Down Down Down Down Enter Space");
  ASSERT_TRUE(terminal.waitForText("Label printed to labels.prn"));
  // Without its first row the expected screen has 24 rows; the empty row below the frame stays.
  std::vector<std::string> expected = menuScreen("A: is disk.img", "Label printed to labels.prn");
  expected.erase(expected.begin());
  EXPECT_EQ(terminal.screen(), expected);
  EXPECT_EQ(dostest::readFile(scratch / "labels.prn"), twoFileLabel("WORK DISK", freeBytes));
}

TEST_F(TarvinTerminal, LoweredFormatMessageIsReadableAfterTheLabel) {
  // 45 files are more than the 40 named in the message, so tarvin moves the mark to "Filename" by
  // itself.
  dostest::FatImage image(1440, "MANY");
  image.addFiles("", "F", 45);
  ASSERT_TRUE(image.ok()) << image.failures();
  TmuxTerminal terminal(inScratch(image.path(), "labels.prn"));
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("Label printed to labels.prn"));
  // From the message on rows 20 and 21 a connector runs up column 40 and
  // left along row 13 to "Filename", across the frame.
  std::vector<std::string> rows = terminal.screen();
  EXPECT_EQ(rows[12], "║    Filename                 ◄────────┐");
  for (int row = 14; row <= 19; ++row)
    EXPECT_EQ(characterAt(rows[row - 1], 40), "│") << "row " << row;
  EXPECT_EQ(rows[19],
            "║ ==>None                  <==    ║    └────Selection changed because there");
  EXPECT_EQ(rows[20], "║    QOR Internal Use Only        ║         are more than 40 files");
  // The next key takes the message away and acts as usual.
  terminal.keys("Down");
  ASSERT_TRUE(dostest::waitFor([&] { return !terminal.shows("Selection changed"); }));
  rows = terminal.screen();
  EXPECT_FALSE(terminal.shows("Label printed to"));
  // The connector had replaced the frame's right edge on this row, so the edge must be drawn
  // again, not just the message erased.
  EXPECT_EQ(rows[12], "║    Filename                     ║");
  EXPECT_EQ(rows[18], "║                                 ║");
  EXPECT_EQ(rows[19], "║ ==>None                  <==    ║");
  // "Sample label" is the first option below A:, so one Down must highlight it: the key that
  // clears the message is not used up by that.
  bool moved = false;
  for (const std::string& row : terminal.screenWithAttributes())
    moved = moved || row.find("\x1b[7mSample label") != std::string::npos;
  EXPECT_TRUE(moved) << "the Down key did not act";
  terminal.keys("Escape");
  int status = -1;
  EXPECT_TRUE(terminal.waitForEnd(status));
}

TEST_F(TarvinTerminal, FailingPrinterCommandIsAFaultAndReportedAtTheEnd) {
  makeTwoFileDiskette();
  TmuxTerminal terminal(
      inScratch("disk.img", "|echo no printer >&2; echo here >&2; exit 3", " 2>errors.txt"), 90,
      30);
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("An error has occurred in DOS. (10)"));
  EXPECT_FALSE(terminal.shows("Label printed to"));
  terminal.keys("Escape");                      // one answer: the rest and the reset are dropped
  ASSERT_TRUE(terminal.waitForText("EXIT=1"));  // the label was lost
  EXPECT_TRUE(settingsShow(terminal, "icanon")) << "the terminal was not given back";
  // tarvin's own errors go to a file so that they can be compared exactly. The path is joined
  // before the strings are, since / binds tighter than +.
  EXPECT_EQ(dostest::readFile(scratch / "errors.txt"),
            "tarvin: the printer command \"echo no printer >&2; echo here >&2; exit 3\" failed "
            "with exit status 3; its last error output:\nno printer\nhere\n"
            "tarvin: the label not printed is saved in " +
                scratch / "tarvin-unprinted.pdf\n");
  // Drawn as tarvin-render draws it.
  EXPECT_EQ(pagesWith(scratch / "tarvin-unprinted.pdf", "COMMAND.COM"), std::vector<int>{1});
}

TEST_F(TarvinTerminal, PrinterFaultAnsweredWithEscIsReportedAtTheEnd) {
  struct Case {
    std::string printer;
    std::string prompt;
    std::string report;
  };
  const std::string unprinted = scratch / "tarvin-unprinted.pdf";
  // A command that runs and fails gives the DOS error; a file that cannot be opened gives "not
  // ready". After Esc both end the same way: status 1, a report, and the label kept in a PDF.
  const Case cases[] = {
      {"|false", "An error has occurred in DOS. (10)",
       "tarvin: the printer command \"false\" failed with exit status 1\n"},
      // The label was never written.
      {"out/labels.pdf", "The printer is not ready.",
       "tarvin: cannot write out/labels.pdf: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    TmuxTerminal terminal(inScratch("disk", c.printer, " 2>errors.txt"), 90, 30);
    ASSERT_TRUE(terminal.waitForText(kMenuHelp));
    terminal.keys("Space");
    ASSERT_TRUE(terminal.waitForText(c.prompt));
    terminal.keys("Escape");
    ASSERT_TRUE(terminal.waitForText("EXIT=1"));
    // The label is kept in a file of its own.
    EXPECT_EQ(dostest::readFile(scratch / "errors.txt"),
              c.report + "tarvin: the label not printed is saved in " + unprinted + "\n");
    // The folder "out" is not made for the user, and no half-written file stays behind.
    EXPECT_EQ(files(), (std::vector<std::string>{"disk", "errors.txt", "tarvin-unprinted.pdf"}));
    const render::PdfInfo info = render::pdfInfo(unprinted);
    EXPECT_EQ(info.pages, 1) << info.output;
    // PDF sizes are in points, 72 to the inch: 3.5 inches are 252.
    EXPECT_EQ(info.width, 252);
    // The next case compares the whole folder again, so what this one left has to go.
    std::filesystem::remove(scratch / "errors.txt");
    std::filesystem::remove(unprinted);
  }
}

TEST_F(TarvinTerminal, PrinterFileAtTheSizeLimitIsOutOfPaper) {
  makeTwoFileDiskette();
  // 1000 bytes under a limit of 1024 (two blocks of /bin/sh's ulimit): the
  // label does not fit.
  ASSERT_TRUE(dostest::writeFile(scratch / "labels.prn", std::string(1000, 'x')));
  // A temporary folder of the test's own, so that the last attempt to save the label can be seen
  // and checked for leftovers.
  ASSERT_TRUE(std::filesystem::create_directory(scratch / "tmp"));
  // The inner sh sets the limit for itself and then becomes tarvin through exec; the program's
  // path is its $0. The limit holds for every file tarvin writes, so the PDF that should save the
  // label fails as well. The outer shell, which shows the status, has no such limit.
  TmuxTerminal terminal("cd " + shellQuote(scratch.path()) +
                            " && TMPDIR=" + shellQuote(scratch / "tmp") +
                            " TARVIN_A=disk.img TARVIN_PRN=labels.prn sh -c 'ulimit -f 2 && "
                            "exec \"$0\"' " +
                            shellQuote(TARVIN_PROGRAM) + " 2>errors.txt" + kAfterTarvin,
                        90, 30);
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("The printer is out of paper."));
  terminal.keys("Escape");
  ASSERT_TRUE(terminal.waitForText("EXIT=1"));  // the label is not whole
  // The 1000 bytes that were there and the 24 of the label that still fitted.
  EXPECT_EQ(dostest::readFile(scratch / "labels.prn").size(), 1024u);
  EXPECT_EQ(dostest::readFile(scratch / "errors.txt"),
            "tarvin: a label did not reach labels.prn whole: File too large\n"
            "tarvin: the label not printed could not be saved either: cannot write " +
                scratch / "tmp/tarvin-unprinted.pdf: File too large\n");
  // Neither folder keeps a file of it.
  EXPECT_EQ(files(),
            (std::vector<std::string>{"disk", "disk.img", "errors.txt", "labels.prn", "tmp"}));
  EXPECT_TRUE(std::filesystem::is_empty(scratch / "tmp"));
  EXPECT_TRUE(settingsShow(terminal, "icanon"));
}

TEST_F(TarvinTerminal, PdfTargetGetsAPagePerLabelAndTheConfirmationNamesIt) {
  ASSERT_EQ(render::missingPdfTools(), "");
  makeTwoFileDiskette();
  TmuxTerminal terminal(inScratch("disk.img", "labels.pdf"));
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  const std::string pdf = scratch / "labels.pdf";
  terminal.keys("Down Down Down Down Enter Space");
  ASSERT_TRUE(terminal.waitForText("Label printed to labels.pdf (page 1)"));
  // The PDF can be read after each label while tarvin is still running; it is not finished only at
  // the end.
  EXPECT_EQ(render::pdfInfo(pdf).pages, 1);
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("Label printed to labels.pdf (page 2)"));
  EXPECT_EQ(terminal.screen(),
            menuScreen("A: is disk.img", "Label printed to labels.pdf (page 2)"));
  const render::PdfInfo info = render::pdfInfo(pdf);
  EXPECT_EQ(info.pages, 2) << info.output;
  EXPECT_EQ(info.width, 252);  // the label stock, 3.5 by 1 inch
  EXPECT_EQ(info.height, 72);
  EXPECT_EQ(pagesWith(pdf, "COMMAND.COM"), (std::vector<int>{1, 2}));

  terminal.keys("Escape");
  int status = -1;
  ASSERT_TRUE(terminal.waitForEnd(status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(render::pdfInfo(pdf).pages, 2) << "the reset at the end printed a page";
  EXPECT_EQ(files(), (std::vector<std::string>{"disk", "disk.img", "labels.pdf"}));
}

TEST_F(TarvinTerminal, SheetTargetPlacesEachLabelInTheNextCell) {
  makeTwoFileDiskette();
  // The stock is found although its name is in small letters. Cell 20 is the last of the sheet, so
  // the first label fills it and the second has to open sheet 2 at cell 1.
  TmuxTerminal terminal("cd " + shellQuote(scratch.path()) +
                        " && TARVIN_SHEET='avery 5161' TARVIN_SHEET_START=20 " +
                        tarvinCommand("disk.img", "a.pdf") + "; echo EXIT=$?");
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  const std::string pdf = scratch / "a.pdf";
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("Label printed to a.pdf (sheet 1, cell 20)"));
  render::PdfInfo info = render::pdfInfo(pdf);
  EXPECT_EQ(info.pages, 1) << info.output;
  // 8.5 by 11 inches at 72 points each: the page is the whole sheet, not one label.
  EXPECT_EQ(info.width, 612);  // US Letter
  EXPECT_EQ(info.height, 792);
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("Label printed to a.pdf (sheet 2, cell 1)"));
  EXPECT_EQ(render::pdfInfo(pdf).pages, 2);
  terminal.keys("Escape");
  int status = -1;
  ASSERT_TRUE(terminal.waitForEnd(status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(pagesWith(pdf, "COMMAND.COM"), (std::vector<int>{1, 2}));
}

TEST_F(TarvinQueueTerminal, QueueTargetSendsALabelOrASheetAsAJob) {
  {
    // Without a sheet each label is a job of its own and is sent at once, so the confirmation can
    // give its number.
    TmuxTerminal terminal(queueCommand("cups:dk"));
    ASSERT_TRUE(terminal.waitForText(kMenuHelp));
    terminal.keys("Space");
    ASSERT_TRUE(terminal.waitForText("Label sent to dk (job 1)")) << scheduler.log();
    terminal.keys("Escape");
    int status = -1;
    ASSERT_TRUE(terminal.waitForEnd(status));
    EXPECT_EQ(status, 0);
  }
  {
    // With a sheet the labels are collected and sent as one job when the program ends, so the
    // confirmation gives the cell and no job number. Counting starts at the chosen cell: 3, then
    // 4.
    TmuxTerminal terminal(
        queueCommand("cups:dk", "TARVIN_SHEET='Avery 5161' TARVIN_SHEET_START=3 "));
    ASSERT_TRUE(terminal.waitForText(kMenuHelp));
    terminal.keys("Space");
    ASSERT_TRUE(terminal.waitForText("Label 3 of 20 on the sheet for dk"));
    terminal.keys("Space");
    ASSERT_TRUE(terminal.waitForText("Label 4 of 20 on the sheet for dk"));
    terminal.keys("Escape");
    int status = -1;
    ASSERT_TRUE(terminal.waitForEnd(status));
    EXPECT_EQ(status, 0);
  }
  // The label, then the sheet of two once the run ended.
  EXPECT_EQ(completedJobs(), 2);
  EXPECT_EQ(dostest::readFile(scratch / "errors.txt"), "");
}

TEST_F(TarvinQueueTerminal, LabelsTheQueueDoesNotTakeAreSavedToAPdfAndTheStatusSaysSo) {
  ASSERT_EQ(render::missingPdfTools(), "");
  TmuxTerminal terminal(queueCommand("cups:dk", "TARVIN_SHEET='Avery 5161' TARVIN_SHEET_START=18 "),
                        90, 30);
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("Label 18 of 20 on the sheet for dk"));
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("Label 19 of 20 on the sheet for dk"));
  // Done after both labels are confirmed and before Esc. The sheet is sent at the end, so the
  // refusal comes when there is no prompt left to answer and only the report and the status can
  // tell of it.
  ASSERT_EQ(scheduler.administer("/usr/sbin/cupsreject", {"dk"}).status, 0);
  terminal.keys("Escape");
  ASSERT_TRUE(terminal.waitForText("EXIT=1"));
  const std::string pdf = scratch / "tarvin-unprinted.pdf";
  EXPECT_EQ(dostest::readFile(scratch / "errors.txt"),
            "tarvin: the sheet of 2 labels was not printed: cannot print to dk: the queue is not "
            "accepting jobs\n"
            "tarvin: the 2 labels not printed are saved in " +
                pdf + "\n");
  // One sheet of the stock, the two labels in cells 18 (right, ninth row) and 19 (left, last).
  const render::PdfInfo info = render::pdfInfo(pdf);
  EXPECT_EQ(info.pages, 1) << info.output;
  EXPECT_EQ(info.width, 612);
  EXPECT_EQ(info.height, 792);
  std::vector<render::PdfWord> labels;
  for (const render::PdfWord& word : render::pdfWords(pdf)) {
    if (word.text == "COMMAND.COM") labels.push_back(word);
  }
  ASSERT_EQ(labels.size(), 2u);
  // 306 is the middle of the 612 points. Cells count across two columns: 18 is (18 - 1) / 2 = 8
  // full rows down and on the right, 19 is 9 full rows down and on the left.
  EXPECT_GT(labels[0].xMin, 306);
  EXPECT_LT(labels[1].xMin, 306);
  // yMin grows down the page. The ninth row lies below eight rows of an inch, 576 points, and the
  // tenth at least half an inch below the ninth.
  EXPECT_GT(labels[0].yMin, 8 * 72);
  EXPECT_GT(labels[1].yMin, labels[0].yMin + 36);
  EXPECT_EQ(completedJobs(), 0);
}

TEST_F(TarvinQueueTerminal, ALabelForAQueueNotThereIsSavedAndTheStatusIsOne) {
  struct Case {
    std::string server;  // empty: the test's scheduler
    std::string report;
  };
  // A socket that nothing creates, so no scheduler answers there. The other case has a scheduler
  // that runs but has no queue of that name.
  const std::string nothing = scratch / "nothing.sock";
  const Case cases[] = {
      {"", "tarvin: cannot print to nosuch: "},
      {nothing, "tarvin: cannot print to nosuch: no print scheduler answers at " + nothing +
                    "; start one with: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    TmuxTerminal terminal(queueCommand("cups:nosuch", "", c.server), 90, 30);
    ASSERT_TRUE(terminal.waitForText(kMenuHelp));
    terminal.keys("Space");
    ASSERT_TRUE(terminal.waitForText("The printer is not ready."));
    terminal.keys("Escape");
    ASSERT_TRUE(terminal.waitForText("EXIT=1"));
    const std::string errors = dostest::readFile(scratch / "errors.txt");
    // The report goes on with text that depends on the print system, so only its start is
    // compared, and the line about the saved label is looked for separately.
    EXPECT_TRUE(errors.starts_with(c.report)) << errors;
    EXPECT_NE(errors.find("tarvin: the label not printed is saved in " +
                          scratch / "tarvin-unprinted.pdf\n"),
              std::string::npos)
        << errors;
    // remove() returns true only if the file was there, so this checks that the label was saved
    // and also clears the way for the next case.
    EXPECT_TRUE(std::filesystem::remove(scratch / "tarvin-unprinted.pdf"));
  }
}

TEST_F(TarvinTerminal, PngTargetGetsAnImagePerLabel) {
  makeTwoFileDiskette();
  TmuxTerminal terminal(inScratch("disk.img", "labels.png"));
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  terminal.keys("Space");
  // An image file holds one label, so the number goes between the name and the ending, and
  // labels.png itself is not made.
  ASSERT_TRUE(terminal.waitForText("Label printed to labels-1.png"));
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("Label printed to labels-2.png"));
  terminal.keys("Escape");
  ASSERT_TRUE(terminal.waitForText("EXIT=0"));
  EXPECT_EQ(files(),
            (std::vector<std::string>{"disk", "disk.img", "labels-1.png", "labels-2.png"}));
  // The first eight bytes are the signature that starts every PNG file.
  for (const char* image : {"labels-1.png", "labels-2.png"})
    EXPECT_EQ(dostest::readFile(scratch / image).substr(0, 8), "\x89PNG\r\n\x1a\n") << image;
}

TEST_F(TarvinTerminal, TarvinLookDotsDrawsTheLabelInThePrintersDots) {
  makeTwoFileDiskette();
  for (const std::string look : {"smooth", "dots"}) {
    SCOPED_TRACE(look);
    // Exported first because the command begins with cd: an assignment right in front of it would
    // belong to cd and not reach tarvin.
    TmuxTerminal terminal("export TARVIN_LOOK=" + look + "; " +
                          inScratch("disk.img", look + ".png"));
    ASSERT_TRUE(terminal.waitForText(kMenuHelp));
    terminal.keys("Space");
    ASSERT_TRUE(terminal.waitForText("Label printed to " + look + "-1.png"));
    terminal.keys("Escape");
    ASSERT_TRUE(terminal.waitForText("EXIT=0"));
  }
  // The same label, with ink in both, drawn differently.
  const render::Image smooth = render::readPng(scratch / "smooth-1.png");
  const render::Image dots = render::readPng(scratch / "dots-1.png");
  ASSERT_EQ(dots.width, smooth.width);
  ASSERT_EQ(dots.height, smooth.height);
  // Both images must have ink, or a blank one would pass as "drawn differently" in the last check.
  EXPECT_FALSE(render::inkBox(smooth, 0, 0, smooth.width, smooth.height).empty());
  EXPECT_FALSE(render::inkBox(dots, 0, 0, dots.width, dots.height).empty());
  EXPECT_NE(dots.ink, smooth.ink);
}

TEST_F(TarvinTerminal, SignalAfterTheFirstLabelLeavesAOnePagePdf) {
  ASSERT_EQ(render::missingPdfTools(), "");
  makeTwoFileDiskette();
  struct Case {
    int signal;
    const char* exit;
  };
  // The shell shows 128 plus the signal's number: 2 for SIGINT gives 130, 15 for SIGTERM gives
  // 143.
  for (const Case& c : {Case{SIGINT, "EXIT=130"}, Case{SIGTERM, "EXIT=143"}}) {
    SCOPED_TRACE(c.exit);
    // The second signal must start without the PDF of the first, so that its label is page 1
    // again.
    std::filesystem::remove(scratch / "labels.pdf");
    TmuxTerminal terminal(inScratch("disk.img", "labels.pdf"));
    ASSERT_TRUE(terminal.waitForText(kMenuHelp));
    terminal.keys("Space");
    ASSERT_TRUE(terminal.waitForText("Label printed to labels.pdf (page 1)"));
    // Ctrl-C as a key does not end the program.
    terminal.keys("C-c Down");
    // The confirmation goes when a key is handled, so this shows that tarvin outlived Ctrl-C and
    // still reads keys.
    ASSERT_TRUE(dostest::waitFor([&] { return !terminal.shows("Label printed to"); }));
    const pid_t tarvin = terminal.childRunning(TARVIN_PROGRAM);
    // Must stop the test before kill(): a pid of 0 would signal the test's own process group, and
    // -1 every process it may signal.
    ASSERT_GT(tarvin, 0) << "tarvin's process not found";
    ::kill(tarvin, c.signal);
    ASSERT_TRUE(terminal.waitForText(c.exit));
    const render::PdfInfo info = render::pdfInfo(scratch / "labels.pdf");
    EXPECT_EQ(info.pages, 1) << info.output;
    // The signal came after the label was complete, so there is one whole page, no temporary file
    // and no saved copy.
    EXPECT_EQ(files(), (std::vector<std::string>{"disk", "disk.img", "labels.pdf"}));
  }
}

TEST_F(TarvinTerminal, RenderingTargetOfARunWithoutALabelIsNotMade) {
  for (const char* target : {"labels.pdf", "labels.png"}) {
    SCOPED_TRACE(target);
    TmuxTerminal terminal(inScratch("disk", target));
    ASSERT_TRUE(terminal.waitForText(kMenuHelp));
    terminal.keys("Escape");
    ASSERT_TRUE(terminal.waitForText("EXIT=0"));
    // The target is created with the first label, so quitting from the menu leaves no empty PDF or
    // image.
    EXPECT_EQ(files(), std::vector<std::string>{"disk"});
  }
}

TEST_F(TarvinTerminal, PdfInAMissingFolderIsNotReadyUntilTheFolderIsMade) {
  ASSERT_EQ(render::missingPdfTools(), "");
  makeTwoFileDiskette();
  TmuxTerminal terminal(inScratch("disk.img", "out/labels.pdf"));
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  terminal.keys("Space");
  ASSERT_TRUE(terminal.waitForText("The printer is not ready."));
  EXPECT_TRUE(terminal.shows("Press return to retry or Esc to quit."));
  ASSERT_TRUE(std::filesystem::create_directory(scratch / "out"));
  // The same label is tried again without another Space. It arrives this time, so it is page 1 and
  // the status at the end is 0, where Esc at this prompt would give 1.
  terminal.keys("Enter");  // tries again
  ASSERT_TRUE(terminal.waitForText("Label printed to out/labels.pdf (page 1)"));
  EXPECT_EQ(render::pdfInfo(scratch / "out/labels.pdf").pages, 1);
  terminal.keys("Escape");
  int status = -1;
  ASSERT_TRUE(terminal.waitForEnd(status));
  EXPECT_EQ(status, 0);
}

TEST_F(TarvinTerminal, AltZeroIsF10) {
  TmuxTerminal terminal(inScratch(), 90, 30);
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  // A terminal sends Alt-0 as Esc followed by 0. Taken as two keys, the Esc would end the program,
  // so the prompt shows that they were read as one.
  terminal.keys("M-0");
  ASSERT_TRUE(terminal.waitForText("Volume Name (11 chars):"));
  terminal.literal("abc");
  EXPECT_TRUE(terminal.waitForText("Volume Name (11 chars): abc"));
}

TEST_F(TarvinTerminal, SignalsGiveTheTerminalBack) {
  struct Case {
    int signal;
    const char* exit;
  };
  // Again 128 plus the signal's number on Linux, such as 11 for SIGSEGV giving 139. The shell sees
  // the signal's own status although tarvin restores the terminal first.
  const Case cases[] = {{SIGTERM, "EXIT=143"}, {SIGSEGV, "EXIT=139"}, {SIGXFSZ, "EXIT=153"},
                        {SIGPIPE, "EXIT=141"}, {SIGUSR1, "EXIT=138"}, {SIGUSR2, "EXIT=140"},
                        {SIGALRM, "EXIT=142"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit);
    TmuxTerminal terminal(inScratch(), 90, 30);
    ASSERT_TRUE(terminal.waitForText(kMenuHelp));
    const pid_t tarvin = terminal.childRunning(TARVIN_PROGRAM);
    ASSERT_GT(tarvin, 0) << "tarvin's process not found";
    ::kill(tarvin, c.signal);
    ASSERT_TRUE(terminal.waitForText(c.exit));
    // This alone would also pass if no settings were ever shown, since settingsShow() is false
    // then too. The next check rules that out by asking for "icanon" itself.
    EXPECT_FALSE(settingsShow(terminal, "-icanon")) << "left in raw mode";
    EXPECT_TRUE(settingsShow(terminal, "icanon")) << "no terminal settings shown";
  }
}

}  // namespace
}  // namespace tarvin
