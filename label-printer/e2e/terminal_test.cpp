// The built tarvin: without a terminal, and in real terminals (tmux) on a FAT
// image made by mkfs.fat and mtools or on a host directory: the menu as the
// terminal draws it, labels printed into a file, a terminal too small for
// the screen, Alt-0 as F10, and the terminal given back after a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fat_image.h"
#include "files.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "tmux_terminal.h"

namespace tarvin::test {
namespace {

using dostest::shellQuote;
using dostest::TmuxTerminal;

constexpr const char* kMenuHelp = "Press the space bar to";

// The menu with one drive, "Filename.ext, size" marked and the heading
// "None", as the terminal shows it.
std::vector<std::string> menuScreen() {
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += s;
    return out;
  };
  auto framed = [](const std::string& inside, const std::string& help = "") {
    std::string row = "║" + inside + std::string(33 - inside.size(), ' ') + "║";
    if (!help.empty()) row += std::string(9, ' ') + help;
    while (!row.empty() && row.back() == ' ')
      row.pop_back();
    return row;
  };
  // An item with markers: "==>" at column 3, "<==" at `right`.
  auto marked = [](const std::string& item, size_t right) {
    return " ==>" + item + std::string(right - 2 - 4 - item.size(), ' ') + "<==";
  };
  return {
      "",
      "╔" + repeat("═", 33) + "╗",
      framed("    Drive"),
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
      framed(""),
      "╚" + repeat("═", 33) + "╝",
      "",
  };
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[40];
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100);
  return date;
}

// Runs tarvin with `drive` as A: and the printer bytes going to `printer`.
std::string tarvinCommand(const std::string& drive, const std::string& printer) {
  return "TARVIN_A=" + shellQuote(drive) + " TARVIN_PRN=" + shellQuote(printer) + " " +
         shellQuote(TARVIN_PROGRAM);
}

// Whether `word` stands on the screen as a word of its own.
bool showsWord(TmuxTerminal& terminal, const std::string& word) {
  for (const std::string& row : terminal.screen()) {
    std::istringstream words(row);
    std::string found;
    while (words >> found) {
      if (found == word) return true;
    }
  }
  return false;
}

TEST(TarvinWithoutTerminal, RefusesWithAMessage) {
  dostest::ScratchDirectory scratch("tarvin-e2e");
  const dostest::ProgramRun run =
      dostest::runProgram({.program = TARVIN_PROGRAM, .directory = scratch.path()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "tarvin: standard input and output must be a terminal\n");
}

class TarvinTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dostest::tmuxAvailable()) GTEST_SKIP() << "tmux is missing";
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_TRUE(std::filesystem::create_directory(scratch / "disk"));
  }

  // tarvin on the directory drive in a 90 x 30 terminal; once it has ended,
  // its exit status and the terminal's settings follow on the screen.
  std::string onDirectoryDrive() const {
    return "cd " + shellQuote(scratch.path()) + " && " + tarvinCommand("disk", "out.prn") +
           "; echo EXIT=$?; stty -a";
  }

  dostest::ScratchDirectory scratch{"tarvin-e2e"};
};

TEST_F(TarvinTerminal, MenuLabelAndQuitOnARealImage) {
  dostest::FatImage image(360, "WORK DISK");
  image.addFile("README", 2048);
  image.makeDirectory("DOS");
  image.addFile("DOS/COMMAND.COM", 17 * 1024, "1985-03-07 12:00");
  const int64_t freeBytes = image.freeBytes();
  ASSERT_TRUE(image.ok()) << image.failures();
  const std::string printerFile = scratch / "labels.prn";

  TmuxTerminal terminal("TERM=xterm " + tarvinCommand(image.path(), printerFile));
  ASSERT_TRUE(terminal.started());
  ASSERT_TRUE(terminal.waitForText("override the volume label.")) << "the menu did not appear";

  // Mark "Filename.ext, size" and print; then print again with a typed name.
  terminal.keys("Down Down Down Down Enter Space");
  const std::string date = today();
  auto label = [&](const std::string& volume) {
    char firstLine[80];
    std::snprintf(firstLine, sizeof firstLine, "%-11s Total-354K  Free-%ldK (%ld%%)   %s\r\n",
                  volume.c_str(), static_cast<long>(freeBytes / 1024),
                  static_cast<long>((freeBytes * 100 + 181248) / 362496), date.c_str());
    std::string bytes = std::string("\x1b\x43\x00\x01\x1b\x53\x01\x0f", 8) + "\x1b\x33\x1b" +
                        firstLine + "\x1b\x33\x11" + " COMMAND.COM   17K\r\n" +
                        " README         2K\r\n";
    for (int r = 2; r < 10; ++r)
      bytes += " \r\n";
    return bytes + "\x0c";
  };
  const std::string first = label("WORK DISK");
  ASSERT_TRUE(dostest::waitFor([&] {
    return dostest::readFile(printerFile).size() >= first.size();
  })) << "the label was not printed";
  EXPECT_EQ(dostest::readFile(printerFile), first);
  EXPECT_EQ(terminal.screen(), menuScreen());

  terminal.keys("F10");
  ASSERT_TRUE(terminal.waitForText("Volume Name (11 chars):"));
  terminal.literal("my disk");
  terminal.keys("Enter Space");
  const std::string second = label("MY DISK");
  ASSERT_TRUE(dostest::waitFor([&] {
    return dostest::readFile(printerFile).size() >= first.size() + second.size();
  })) << "the second label was not printed";
  EXPECT_EQ(terminal.screen(), menuScreen());

  terminal.keys("Escape");
  int status = -1;
  ASSERT_TRUE(terminal.waitForEnd(status)) << "the program did not end";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dostest::readFile(printerFile), first + second + "\x1b\x32\x1b\x43\x42\x1b\x54\x12");
}

TEST_F(TarvinTerminal, FrameInUnicodeAndHighlightInReverseVideo) {
  TmuxTerminal terminal(onDirectoryDrive(), 90, 30);
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  EXPECT_TRUE(terminal.shows("╔═════════════════════════════════╗"));
  bool highlighted = false;
  for (const std::string& row : terminal.screenWithAttributes())
    highlighted = highlighted || row.find("==>\x1b[7mA:") != std::string::npos;
  EXPECT_TRUE(highlighted);
}

TEST_F(TarvinTerminal, SmallTerminalShowsARequestUntilItIsEnlarged) {
  TmuxTerminal terminal(onDirectoryDrive(), 90, 30);
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
  terminal.resize(60, 20);
  ASSERT_TRUE(terminal.waitForText("Please enlarge the terminal to 80 x 25."));
  EXPECT_FALSE(terminal.shows(kMenuHelp));
  terminal.resize(90, 30);
  EXPECT_TRUE(terminal.waitForText(kMenuHelp));
}

TEST_F(TarvinTerminal, AltZeroIsF10) {
  TmuxTerminal terminal(onDirectoryDrive(), 90, 30);
  ASSERT_TRUE(terminal.waitForText(kMenuHelp));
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
  for (const Case& c : {Case{SIGTERM, "EXIT=143"}, Case{SIGSEGV, "EXIT=139"}}) {
    SCOPED_TRACE(c.exit);
    TmuxTerminal terminal(onDirectoryDrive(), 90, 30);
    ASSERT_TRUE(terminal.waitForText(kMenuHelp));
    const pid_t tarvin = terminal.childRunning(TARVIN_PROGRAM);
    ASSERT_GT(tarvin, 0) << "tarvin's process not found";
    ::kill(tarvin, c.signal);
    ASSERT_TRUE(terminal.waitForText(c.exit));
    EXPECT_FALSE(showsWord(terminal, "-icanon")) << "left in raw mode";
    EXPECT_TRUE(showsWord(terminal, "icanon")) << "no terminal settings shown";
  }
}

}  // namespace
}  // namespace tarvin::test
