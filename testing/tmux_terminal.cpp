/*
 * Drives a detached tmux session by running one tmux command line per action through sh, all on a
 * socket name of this object's own. Keys go in with send-keys and the screen comes back as text
 * from capture-pane, cut into rows. Nothing reports changes, so the waiting methods repeat a query
 * until it succeeds or the limit passes. Processes in the window are found by walking /proc down
 * from the pid of the window's shell.
 */
#include "tmux_terminal.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <utility>

#include "files.h"
#include "program_run.h"

namespace dostest {
namespace {

// Also takes the newline off one-line answers: "123\n" becomes "123".
std::string trimmed(std::string row) {
  while (!row.empty() && (row.back() == ' ' || row.back() == '\n' || row.back() == '\r'))
    row.pop_back();
  return row;
}

// The process ids below `root` (its children, theirs, and so on), oldest first.
std::vector<pid_t> descendants(pid_t root) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent)
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Only all-digit names in /proc are processes; others, such as "self", would make stol throw.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(name));
    const ProcessStat stat = processStat(pid);
    // A process may end between the listing and this read, which then gives '?'.
    if (stat.state != '?') parents.emplace_back(pid, stat.parent);
  }
  std::vector<pid_t> found = {root};
  // `found` grows while it is walked, hence the index: an iterator would break when push_back
  // moves the elements. With root 10, 12 below 10 and 15 below 12, the walk finds 12, then 15.
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& [pid, parent] : parents) {
      if (parent == found[i]) found.push_back(pid);
    }
  }
  found.erase(found.begin());
  std::sort(found.begin(), found.end());
  return found;
}

pid_t newestDescendantRunning(pid_t root, const std::string& program) {
  const std::vector<pid_t> below = descendants(root);
  for (auto it = below.rbegin(); it != below.rend(); ++it) {
    // cmdline holds the words NUL-separated; the first is the program as started.
    const std::string words = readFile("/proc/" + std::to_string(*it) + "/cmdline");
    // The match is exact: "sleep" finds a process started as `sleep 30` but not one started as
    // `/bin/sleep 30`.
    if (words.substr(0, words.find('\0')) == program) return *it;
  }
  return -1;
}

}  // namespace

bool tmuxAvailable() {
  return runCommand("command -v tmux").status == 0;
}

TmuxTerminal::TmuxTerminal(const std::string& command, int columns, int rows)
    : status_(scratch_ / "status"), rows_(rows) {
  static std::atomic<int> serial{0};
  // The pid keeps test processes running side by side apart, the counter the terminals within one:
  // the second in process 4321 gets "dostest-4321-2".
  socket_ = "dostest-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
  // The window's shell runs the command in a subshell, writes down how it ended and stays,
  // so that the last screen can still be read and the status does not depend on tmux.
  const std::string window =
      "(" + command + "\n); echo $? > " + shellQuote(status_) + "; exec sleep 86400";
  // new-session -d returns when the session exists, so `ok` tells nothing of how the command
  // fares.
  bool ok = false;
  tmux("-f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " +
           std::to_string(rows) + " " + shellQuote(window),
       &ok);
  started_ = ok && !scratch_.path().empty();
}

// Ends the window's shell too, which would otherwise sleep on for a day. The scratch directory is
// a member and so is removed only after this.
TmuxTerminal::~TmuxTerminal() {
  tmux("kill-server");
}

// `arguments` is read by sh: free text must be quoted by the caller, as literal() does, while
// keys() leaves its names bare so that "Down Enter" becomes two keys.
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
  // On failure the output may be tmux's error message, so it is not taken for screen text and the
  // rows stay empty.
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

// Looks at one row at a time, so text that wraps onto the next row is not found.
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
  // capture() pads or cuts its result to this number, so it must follow the window's new height.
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
  pid_t found = -1;
  // The result can be ignored because `found` holds the last poll's answer, which is -1 when the
  // time ran out.
  waitFor(
      [&] {
        found = newestDescendantRunning(shell, program);
        return found > 0;
      },
      limit);
  return found;
}

bool TmuxTerminal::ended(int& status) {
  const std::string text = trimmed(readFile(status_));
  // Until there is text the command counts as running, and `status` keeps its old value.
  if (text.empty()) return false;
  status = std::stoi(text);
  return true;
}

bool TmuxTerminal::waitForEnd(int& status, std::chrono::milliseconds limit) {
  return waitFor([&] { return ended(status); }, limit);
}

}  // namespace dostest
