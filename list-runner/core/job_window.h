#pragma once

#include <array>
#include <cstddef>

#include "command_pool.h"

namespace tovrik {

// The most commands that run at the same time, whatever the number asked for.
inline constexpr std::size_t kMostRunning = 128;
// The most commands held at once, running or ended with their output not yet handed over: each
// keeps two files open until then.
inline constexpr std::size_t kMostHeld = 256;

// The commands that run side by side, in the order of their list lines: a command may end in any
// order, but its output is handed over only when every command before it has been. Commands that
// ended early wait in the window without counting as running, so that one slow command does not
// hold back the start of the next ones.
class JobWindow {
 public:
  // Empties the window and lets `running` commands run at once (at least 1, at most
  // kMostRunning).
  void Reset(std::size_t running);

  bool Empty() const { return count_ == 0; }
  // True when no command may start: as many run as may, or the window holds all it can.
  bool Full() const { return running_ == limit_ || count_ == kMostHeld; }

  // Adds the command just started, behind all the others.
  void Add(Ticket ticket);
  // Marks the command `ticket` as ended; false when it is not in the window.
  bool MarkEnded(Ticket ticket);
  // True when the first command of the window has ended: its output may be handed over.
  bool FirstHasEnded() const { return count_ > 0 && slots_[first_].ended; }
  // Takes the first command out of the window and gives its ticket.
  Ticket TakeFirst();

 private:
  struct Slot {
    Ticket ticket = 0;
    bool ended = false;
  };

  std::array<Slot, kMostHeld> slots_{};
  std::size_t limit_ = 1;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::size_t running_ = 0;
};

}  // namespace tovrik
