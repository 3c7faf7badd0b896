// A real terminal for tests of full-screen programs: a tmux server of its own (its own
// socket, no configuration file) with one window running a shell command.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "scratch_directory.h"

namespace dostest {

// True when tmux can be run here.
bool tmuxAvailable();

class TmuxTerminal {
 public:
  // Starts `command` (a line for sh) in a window of `columns` x `rows`. The window stays
  // after the command ends, so that its last screen can still be read; tmux then usually
  // writes a line of its own ("Pane is dead") below it, which may scroll it up by a row.
  TmuxTerminal(const std::string& command, int columns = 80, int rows = 25);
  ~TmuxTerminal();
  TmuxTerminal(const TmuxTerminal&) = delete;
  TmuxTerminal& operator=(const TmuxTerminal&) = delete;

  // False when the session could not be started.
  bool started() const { return started_; }

  // Keys by tmux's names ("Down Enter F10 M-0 Escape C-c"); literal() sends text as it is.
  void keys(const std::string& names);
  void literal(const std::string& text);

  // The visible rows, trailing blanks removed, exactly `rows` of them.
  std::vector<std::string> screen();
  // The same with escape sequences for colours and attributes (capture-pane -e).
  std::vector<std::string> screenWithAttributes();
  bool shows(const std::string& text);
  // Waits until `text` is on the screen; false after `limit`.
  bool waitForText(const std::string& text,
                   std::chrono::milliseconds limit = std::chrono::seconds(15));

  void resize(int columns, int rows);

  // The process that the window runs (the shell that runs the command), or -1.
  pid_t shellPid();
  // The process running `program` (a path): the window's own or its newest child; -1 when none
  // shows up
  // within `limit`.
  pid_t childRunning(const std::string& program,
                     std::chrono::milliseconds limit = std::chrono::seconds(5));

  // True once the command has ended; its status (128 + n after signal n) in `status`.
  bool ended(int& status);
  bool waitForEnd(int& status, std::chrono::milliseconds limit = std::chrono::seconds(15));

 private:
  std::string tmux(const std::string& arguments, bool* ok = nullptr);
  std::vector<std::string> capture(const std::string& options);

  std::string socket_;
  ScratchDirectory scratch_{"tmux"};
  std::string statusPath_;  // where the shell writes the command's exit status
  int rows_;
  bool started_ = false;
};

}  // namespace dostest
