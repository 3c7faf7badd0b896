/*
 * A ring of slots in start order: ending a command frees a running place, taking it out frees its
 * slot.
 */
#include "job_window.h"

#include <algorithm>

namespace tovrik {

void JobWindow::Reset(std::size_t running) {
  limit_ = std::clamp<std::size_t>(running, 1, kMostRunning);
  first_ = 0;
  count_ = 0;
  running_ = 0;
}

void JobWindow::Add(Ticket ticket) {
  if (Full()) return;
  slots_[(first_ + count_) % kMostHeld] = {ticket, false};
  ++count_;
  ++running_;
}

bool JobWindow::MarkEnded(Ticket ticket) {
  for (std::size_t i = 0; i < count_; ++i) {
    Slot& slot = slots_[(first_ + i) % kMostHeld];
    // Skipping ended slots keeps running_ from dropping twice for one ticket.
    if (slot.ticket == ticket && !slot.ended) {
      slot.ended = true;
      --running_;
      return true;
    }
  }
  return false;
}

Ticket JobWindow::TakeFirst() {
  // Call only once FirstHasEnded() is true: running_ is not lowered here.
  const Ticket ticket = slots_[first_].ticket;
  first_ = (first_ + 1) % kMostHeld;
  --count_;
  return ticket;
}

}  // namespace tovrik
