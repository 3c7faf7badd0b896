#include "child_wait.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "posix_dos.h"

namespace tovrik {

namespace {

std::vector<pollfd> PollSet(std::span<const int> watches) {
  std::vector<pollfd> set;
  set.reserve(watches.size());
  for (const int watch : watches)
    set.push_back({watch, POLLIN, 0});
  return set;
}

std::optional<std::size_t> FirstReady(const std::vector<pollfd>& set) {
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (set[i].revents != 0) return i;
  }
  return std::nullopt;
}

}  // namespace

int WatchChild(pid_t child) {
  // Called directly: this C library's header declares the wrapper without C linkage.
  const long watch = syscall(SYS_pidfd_open, child, 0);
  return watch < 0 ? -1 : static_cast<int>(watch);
}

std::optional<std::size_t> WaitForChildOrBreak(std::span<const int> watches) {
  std::vector<pollfd> set = PollSet(watches);
  // The break signals are let in only inside the wait, so that one arriving between the check
  // and the wait still cuts it short.
  sigset_t breakSignals;
  sigemptyset(&breakSignals);
  for (const int signal : kBreakSignals)
    sigaddset(&breakSignals, signal);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &breakSignals, &previous);
  std::optional<std::size_t> ended;
  for (;;) {
    if (BreakArrived()) break;
    const int ready = ppoll(set.data(), set.size(), nullptr, &previous);
    if (ready > 0) {
      ended = FirstReady(set);
      break;
    }
    if (ready < 0 && errno != EINTR) break;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return ended;
}

std::optional<std::size_t> WaitForChild(std::span<const int> watches, int milliseconds) {
  std::vector<pollfd> set = PollSet(watches);
  for (;;) {
    const int ready = poll(set.data(), set.size(), milliseconds);
    if (ready > 0) return FirstReady(set);
    if (ready == 0 || errno != EINTR) return std::nullopt;
  }
}

}  // namespace tovrik
