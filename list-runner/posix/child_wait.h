#pragma once

#include <sys/types.h>

#include <optional>
#include <span>

namespace tovrik {

// A descriptor that tells when the child `child` ends (a pidfd), or -1 when the system has none.
int WatchChild(pid_t child);

// Waits until one of the children watched by `watches` ends, or until a break signal arrives:
// gives the index of a child that has ended (not yet reaped), or nothing once Ctrl-Break has been
// pressed, even when it was pressed just before the call. Also nothing when the wait itself fails.
std::optional<std::size_t> WaitForChildOrBreak(std::span<const int> watches);

// Waits up to `milliseconds` for one of the children watched by `watches` to end, whatever
// signals arrive (each restarts the wait); gives the index of one that has ended, or nothing when
// none ended in time.
std::optional<std::size_t> WaitForChild(std::span<const int> watches, int milliseconds);

}  // namespace tovrik
