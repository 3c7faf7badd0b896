#include "tmux_terminal.h"

#include <unistd.h>

#include <atomic>
#include <sstream>

#include "files.h"

namespace dostest {
namespace {

std::string trimmed(std::string row) {
  while (!row.empty() && (row.back() == ' ' || row.back() == '\n' || row.back() == '\r'))
    row.pop_back();
  return row;
}

}  // namespace

bool tmuxAvailable() {
  return runCommand("command -v tmux").status == 0;
}

TmuxTerminal::TmuxTerminal(const std::string& command, int columns, int rows)
    : statusPath_(scratch_ / "status"), rows_(rows) {
  static std::atomic<int> serial{0};
  socket_ = "dostest-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
  // tmux (3.3) now and then loses the status of a command that ended, so the shell writes
  // it down as it exits.
  const std::string recorded =
      "trap " + shellQuote("echo $? > " + shellQuote(statusPath_)) + " EXIT; " + command;
  bool ok = false;
  // remain-on-exit is set before the window exists, so that even a command that ends at
  // once leaves its window behind.
  tmux(
      "-f /dev/null start-server \\; set-option -g remain-on-exit on \\; new-session -d -s main "
      "-x " +
          std::to_string(columns) + " -y " + std::to_string(rows) + " " + shellQuote(recorded),
      &ok);
  started_ = ok;
}

TmuxTerminal::~TmuxTerminal() {
  tmux("kill-server");
}

std::string TmuxTerminal::tmux(const std::string& arguments, bool* ok) {
  const CommandResult result = runCommand("tmux -L " + socket_ + " " + arguments);
  if (ok != nullptr) *ok = result.status == 0;
  return result.output;
}

void TmuxTerminal::keys(const std::string& names) {
  tmux("send-keys -t main " + names);
}

void TmuxTerminal::literal(const std::string& text) {
  tmux("send-keys -t main -l " + shellQuote(text));
}

std::vector<std::string> TmuxTerminal::capture(const std::string& options) {
  bool ok = false;
  std::istringstream text(tmux("capture-pane -p " + options + " -t main", &ok));
  std::vector<std::string> rows;
  std::string row;
  while (ok && std::getline(text, row))
    rows.push_back(trimmed(row));
  rows.resize(static_cast<std::size_t>(rows_));
  return rows;
}

std::vector<std::string> TmuxTerminal::screen() {
  return capture("");
}

std::vector<std::string> TmuxTerminal::screenWithAttributes() {
  return capture("-e");
}

bool TmuxTerminal::shows(const std::string& text) {
  for (const std::string& row : screen()) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

bool TmuxTerminal::waitForText(const std::string& text, std::chrono::milliseconds limit) {
  return waitFor([&] { return shows(text); }, limit);
}

void TmuxTerminal::resize(int columns, int rows) {
  rows_ = rows;
  tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

pid_t TmuxTerminal::shellPid() {
  const std::string text = trimmed(tmux("display-message -p -t main '#{pane_pid}'"));
  return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}

pid_t TmuxTerminal::childRunning(const std::string& program, std::chrono::milliseconds limit) {
  const pid_t shell = shellPid();
  if (shell < 0) return -1;
  pid_t child = -1;
  waitFor(
      [&] {
        // sh runs a lone command in its own process, so the window's process may be it.
        if (trimmed(readFile("/proc/" + std::to_string(shell) + "/cmdline")).rfind(program, 0) ==
            0) {
          child = shell;
          return true;
        }
        const std::string text = trimmed(
            runCommand("pgrep -n -P " + std::to_string(shell) + " -f " + shellQuote("^" + program))
                .output);
        child = text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
        return child > 0;
      },
      limit);
  return child;
}

bool TmuxTerminal::ended(int& status) {
  // "1|<status>|" after an exit, "1||<signal>" after a signal, "1||" when tmux lost it.
  const std::string text = trimmed(
      tmux("display-message -p -t main '#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}'"));
  if (text.rfind("1|", 0) != 0) return false;
  const std::string written = readFile(statusPath_);
  if (!written.empty() && written.back() == '\n') {
    status = std::stoi(written);
    return true;
  }
  const std::size_t bar = text.find('|', 2);
  if (bar == std::string::npos) return false;
  const std::string exitStatus = text.substr(2, bar - 2);
  const std::string signal = text.substr(bar + 1);
  if (exitStatus.empty() && signal.empty()) return false;
  status = !exitStatus.empty() ? std::stoi(exitStatus) : 128 + std::stoi(signal);
  return true;
}

bool TmuxTerminal::waitForEnd(int& status, std::chrono::milliseconds limit) {
  return waitFor([&] { return ended(status); }, limit);
}

}  // namespace dostest
