#include "posix_command_pool.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string_view>

#include "child_wait.h"
#include "dos_error_codes.h"
#include "interpreter_call.h"
#include "posix_dos.h"

namespace tovrik {

namespace {

// How long stopped commands get to end on SIGTERM before their groups are killed.
constexpr std::chrono::milliseconds kStopGrace{2000};
constexpr std::string_view kTemporaryFolderEntry = "TMPDIR=";

std::string TemporaryFolder(char* const* environment) {
  const std::string_view folder = HostVariable(environment, kTemporaryFolderEntry).value_or("");
  return folder.empty() ? "/tmp" : std::string(folder);
}

// A file that lives only as long as it is open: outputs may be far larger than memory. A file
// without a name costs no directory entry.
int OpenKeptFile(const std::string& folder) {
  const int nameless = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (nameless >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return nameless;
  // A file system without nameless files: a named one, unlinked at once.
  std::string name = folder + "/tovrik-XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

// While it lives, a write to a pipe whose reader has gone fails with EPIPE instead of ending the
// program with SIGPIPE: the command itself would have met that end, and the run would have gone
// on without it.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipeSignal_);
    sigaddset(&pipeSignal_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal_, &previous_);
  }
  ~PipeSignalHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1 && sigismember(&previous_, SIGPIPE) == 0) {
      const timespec now{};
      sigtimedwait(&pipeSignal_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipeSignal_;
  sigset_t previous_;
};

// Copies all of `from` to `to`. Stops early when `to` fails, or when a break signal cuts a
// blocked write short (a reader that stopped reading must not hold the program).
void CopyAll(int from, int to) {
  const PipeSignalHeld held;
  if (lseek(from, 0, SEEK_SET) != 0) return;
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
      if (put > 0) {
        done += put;
      } else if (put == 0 || errno != EINTR || BreakArrived()) {
        return;
      }
    }
  }
}

}  // namespace

PosixCommandPool::PosixCommandPool(char* const* environment)
    : environment_(environment), temporaryFolder_(TemporaryFolder(environment)) {}

PosixCommandPool::~PosixCommandPool() {
  StopAll();
}

void PosixCommandPool::Release(Command& command) {
  for (int* fd : {&command.watch, &command.output, &command.errors}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void PosixCommandPool::FindRunning(std::vector<int>& watches,
                                   std::vector<std::size_t>& running) const {
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    if (commands_[i].watch < 0) continue;
    watches.push_back(commands_[i].watch);
    running.push_back(i);
  }
}

ReturnCode PosixCommandPool::Settle(Command& command) {
  int status = 0;
  while (waitpid(command.process, &status, 0) < 0 && errno == EINTR) {
  }
  close(command.watch);
  command.watch = -1;
  return FromWaitStatus(status);
}

DosResult<Ticket> PosixCommandPool::Start(std::string_view program, std::string_view commandTail) {
  InterpreterCall call;
  if (const DosError prepared = call.Prepare(program, commandTail); prepared != DosError::None)
    return {prepared, 0};
  Command command{.ticket = nextTicket_};
  command.output = OpenKeptFile(temporaryFolder_);
  command.errors = command.output < 0 ? -1 : OpenKeptFile(temporaryFolder_);
  if (command.errors < 0) {
    Release(command);
    return {DosError::OutputNotKept, 0};
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    Release(command);
    return {DosError::NotEnoughMemory, 0};
  }
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    Release(command);
    return {DosError::NotEnoughMemory, 0};
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, command.output, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, command.errors, STDERR_FILENO);
  // A group of its own: stopping the command reaches whatever it started.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned = posix_spawn(&command.process, call.Path(), &actions, &attributes,
                                  call.Arguments(), environment_);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    Release(command);
    return {FromErrno(spawned), 0};
  }
  command.watch = WatchChild(command.process);
  if (command.watch < 0) {
    const int error = errno;
    kill(-command.process, SIGKILL);
    Settle(command);
    Release(command);
    return {FromErrno(error), 0};
  }
  commands_.push_back(command);
  return {DosError::None, nextTicket_++};
}

DosResult<EndedCommand> PosixCommandPool::WaitForAny() {
  std::vector<int> watches;
  std::vector<std::size_t> running;
  FindRunning(watches, running);
  if (running.empty()) return {DosError::GeneralFailure, {}};
  const std::optional<std::size_t> ended = WaitForChildOrBreak(watches);
  if (!ended) return {BreakArrived() ? DosError::Interrupted : DosError::GeneralFailure, {}};
  Command& command = commands_[running[*ended]];
  const ReturnCode returned = Settle(command);
  return {DosError::None, {command.ticket, returned}};
}

void PosixCommandPool::HandOver(Ticket ticket) {
  const auto found = std::find_if(commands_.begin(), commands_.end(), [ticket](const Command& c) {
    return c.ticket == ticket && c.watch < 0;
  });
  if (found == commands_.end()) return;
  CopyAll(found->output, STDOUT_FILENO);
  CopyAll(found->errors, STDERR_FILENO);
  Release(*found);
  commands_.erase(found);
}

void PosixCommandPool::StopAll() {
  for (const Command& command : commands_) {
    if (command.watch >= 0) kill(-command.process, SIGTERM);
  }
  const auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  for (;;) {
    std::vector<int> watches;
    std::vector<std::size_t> running;
    FindRunning(watches, running);
    if (running.empty()) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const std::optional<std::size_t> ended =
        left.count() > 0 ? WaitForChild(watches, static_cast<int>(left.count())) : std::nullopt;
    if (!ended) {
      // Whatever did not end on SIGTERM is killed.
      for (const std::size_t i : running)
        kill(-commands_[i].process, SIGKILL);
    }
    for (const std::size_t i : running) {
      if (!ended || i == running[*ended]) Settle(commands_[i]);
    }
  }
  for (Command& command : commands_)
    Release(command);
  commands_.clear();
}

unsigned PosixCommandPool::ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
  return static_cast<unsigned>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
}

}  // namespace tovrik
