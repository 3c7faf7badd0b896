#pragma once

#include <array>
#include <cstddef>

#include "command_pool.h"

namespace tovrik {

// The most commands that run at the same time, whatever the number asked for: each keeps two
// files open while it runs.
inline constexpr std::size_t kMostJobs = 256;

// The commands that run side by side, in the order of their list lines: a command may end in any
// order, but its output is handed over only when every command before it has been.
class JobWindow {
 public:
  // Empties the window and lets it hold `width` commands (at least 1, at most kMostJobs).
  void Reset(std::size_t width);

  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == width_; }
  std::size_t Width() const { return width_; }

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

  std::array<Slot, kMostJobs> slots_{};
  std::size_t width_ = 1;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
};

}  // namespace tovrik
