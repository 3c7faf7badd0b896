// The built tarvin in a real terminal: tmux runs it on a FAT image made by
// mkfs.fat and mtools, the test moves through the menu with keys, prints two
// labels into a file and quits, then compares the screen and the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fat_image.h"

namespace tarvin::test {
namespace {

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Polls `done` every 50 ms for at most `seconds`.
bool waitUntil(const std::function<bool()>& done, int seconds = 15) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// A tmux server of its own with one 80x25 window.
class Terminal {
 public:
  explicit Terminal(const std::string& command)
      : tmux_("tmux -L tarvin-e2e-" + std::to_string(::getpid()) + " ") {
    run("new-session -d -s main -x 80 -y 25 " + shellQuote(command));
  }
  ~Terminal() { run("kill-server"); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void keys(const std::string& names) { run("send-keys -t main " + names); }

  // The screen as 25 lines, trailing blanks removed.
  std::vector<std::string> screen() {
    std::vector<std::string> rows;
    FILE* pipe = ::popen((tmux_ + "capture-pane -p -t main 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return rows;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      std::string row = line;
      while (!row.empty() && (row.back() == '\n' || row.back() == ' '))
        row.pop_back();
      rows.push_back(row);
    }
    ::pclose(pipe);
    rows.resize(25);
    return rows;
  }

  bool shows(const std::string& text) {
    for (const std::string& row : screen()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  void run(const std::string& arguments) {
    std::string command = tmux_ + arguments + " > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && arguments != "kill-server") {
      ADD_FAILURE() << "failed: " << command;
    }
  }

  std::string tmux_;
};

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

TEST(TarvinTerminal, MenuLabelAndQuitOnARealImage) {
  if (std::system("command -v tmux > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is missing";

  FatImage image(360, "WORK DISK");
  image.addFile("README", 2048);
  image.makeDirectory("DOS");
  image.addFile("DOS/COMMAND.COM", 17 * 1024, "1985-03-07 12:00");
  const int64_t freeBytes = image.freeBytes();
  ScratchDirectory scratch;
  const std::string printerFile = scratch.path() + "/labels.prn";
  const std::string statusFile = scratch.path() + "/status";

  Terminal terminal("TERM=xterm TARVIN_A=" + shellQuote(image.path()) +
                    " TARVIN_PRN=" + shellQuote(printerFile) + " " + shellQuote(TARVIN_EXECUTABLE) +
                    "; echo $? > " + shellQuote(statusFile) + "; sleep 60");
  ASSERT_TRUE(waitUntil([&] { return terminal.shows("override the volume label."); }))
      << "the menu did not appear";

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
  ASSERT_TRUE(waitUntil([&] { return readFile(printerFile).size() >= first.size(); }))
      << "the label was not printed";
  EXPECT_EQ(readFile(printerFile), first);
  EXPECT_EQ(terminal.screen(), menuScreen());

  terminal.keys("F10");
  ASSERT_TRUE(waitUntil([&] { return terminal.shows("Volume Name (11 chars):"); }));
  terminal.keys("-l 'my disk'");
  terminal.keys("Enter Space");
  const std::string second = label("MY DISK");
  ASSERT_TRUE(waitUntil([&] {
    return readFile(printerFile).size() >= first.size() + second.size();
  })) << "the second label was not printed";
  EXPECT_EQ(terminal.screen(), menuScreen());

  terminal.keys("Escape");
  ASSERT_TRUE(waitUntil([&] {
    return std::filesystem::exists(statusFile) && !readFile(statusFile).empty();
  })) << "the program did not end";
  EXPECT_EQ(readFile(statusFile), "0\n");
  EXPECT_EQ(readFile(printerFile), first + second + "\x1b\x32\x1b\x43\x42\x1b\x54\x12");
}

}  // namespace
}  // namespace tarvin::test
