#include "posix_dos.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "child_wait.h"
#include "dos_error_codes.h"
#include "interpreter_call.h"
#include "terminated_text.h"

namespace tovrik {

namespace {

constexpr std::string_view kComspecEntry = "COMSPEC=";
constexpr std::string_view kStandardShell = "/bin/sh";
volatile sig_atomic_t breakRequested = 0;
volatile sig_atomic_t breakSignal = 0;
struct sigaction savedActions[kBreakSignals.size()];
bool actionTaken[kBreakSignals.size()] = {};

extern "C" void OnBreak(int signal) {
  breakRequested = 1;
  breakSignal = signal;
}

}  // namespace

bool BreakArrived() {
  return breakRequested != 0;
}

int BreakSignal() {
  return breakSignal;
}

std::optional<std::string_view> HostVariable(char* const* environment,
                                             std::string_view entryStart) {
  for (char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with(entryStart)) return text.substr(entryStart.size());
  }
  return std::nullopt;
}

ReturnCode FromWaitStatus(int status) {
  if (WIFEXITED(status)) return {static_cast<std::uint8_t>(WEXITSTATUS(status)), true};
  return {static_cast<std::uint8_t>(WIFSIGNALED(status) ? WTERMSIG(status) : 0), false};
}

std::vector<std::uint8_t> MakeEnvironmentBlock(char* const* environment) {
  std::string_view comspec = HostVariable(environment, kComspecEntry).value_or("");
  if (comspec.empty()) comspec = kStandardShell;
  // Built as a string: GCC 12 at -O3 takes a vector's range insert for an overflow.
  std::string block;
  block.append(kComspecEntry).append(comspec).push_back('\0');
  for (char* const* entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.starts_with(kComspecEntry)) continue;
    block.append(text).push_back('\0');
  }
  block.push_back('\0');
  return {block.begin(), block.end()};
}

PosixDos::PosixDos(std::span<char* const> arguments, char* const* environment)
    : environmentBlock_(MakeEnvironmentBlock(environment)), environment_(environment) {
  for (char* const argument : arguments) {
    if (!commandTail_.empty()) commandTail_ += ' ';
    commandTail_ += argument;
  }
  // A closed standard descriptor would be handed out again by the first open. The commands get
  // the null device in its place too, so that none of them writes into a file it opens.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0) continue;
    closedAtStart_[static_cast<std::size_t>(fd)] = true;
    open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  }
  breakRequested = 0;
  breakSignal = 0;
  for (std::size_t i = 0; i < kBreakSignals.size(); ++i) {
    sigaction(kBreakSignals[i], nullptr, &savedActions[i]);
    // A signal ignored by whoever started the program stays ignored, for its commands too.
    if (savedActions[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnBreak;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked read or write returns at once
    sigaction(kBreakSignals[i], &action, nullptr);
    actionTaken[i] = true;
  }
}

PosixDos::~PosixDos() {
  cache_.SettleAll();
  for (std::size_t i = 0; i < kBreakSignals.size(); ++i) {
    if (actionTaken[i]) sigaction(kBreakSignals[i], &savedActions[i], nullptr);
    actionTaken[i] = false;
  }
}

DosResult<Handle> PosixDos::Open(std::string_view name, OpenMode mode) {
  PathBuffer path;
  if (!CopyTerminated(name, path)) return {DosError::PathNotFound, -1};
  const int flags = (mode == OpenMode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY;
  const int fd = open(path.data(), flags);
  if (fd < 0) return {FromErrno(errno), -1};
  cache_.Forget(fd);
  struct stat status {};
  // DOS opens files, not directories.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    return {DosError::AccessDenied, -1};
  }
  return {DosError::None, static_cast<Handle>(fd)};
}

DosResult<Handle> PosixDos::Create(std::string_view name) {
  PathBuffer path;
  if (!CopyTerminated(name, path)) return {DosError::PathNotFound, -1};
  const int fd = open(path.data(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return {FromErrno(errno), -1};
  cache_.Forget(fd);
  return {DosError::None, static_cast<Handle>(fd)};
}

DosError PosixDos::Close(Handle handle) {
  const DosError settled = cache_.Settle(handle) == 0 ? DosError::None : FromErrno(errno);
  if (close(handle) != 0 && errno != EINTR) return FromErrno(errno);
  return settled;
}

DosError PosixDos::Commit(Handle handle) {
  return cache_.Settle(handle) == 0 ? DosError::None : FromErrno(errno);
}

bool PosixDos::ClosedAtStart(Handle handle) const {
  return handle >= 0 && static_cast<std::size_t>(handle) < closedAtStart_.size() &&
         closedAtStart_[static_cast<std::size_t>(handle)];
}

DosResult<std::uint16_t> PosixDos::Read(Handle handle, std::uint8_t* buffer, std::uint16_t count) {
  if (ClosedAtStart(handle)) return {DosError::InvalidHandle, 0};
  for (;;) {
    if (breakRequested) return {DosError::Interrupted, 0};
    const ssize_t got = cache_.IsTerminal(handle) ? ReadConsole(handle, buffer, count)
                                                  : cache_.Read(handle, buffer, count);
    if (got >= 0) return {DosError::None, static_cast<std::uint16_t>(got)};
    if (errno != EINTR) return {FromErrno(errno), 0};
  }
}

// A terminal gives a typed line with LF alone: every LF becomes CR LF. At most half of `count`
// is read, so that the line ends fit.
ssize_t PosixDos::ReadConsole(Handle handle, std::uint8_t* buffer, std::uint16_t count) {
  if (count == 0) return 0;
  if (pendingLineFeed_ == handle) {
    pendingLineFeed_ = -1;
    buffer[0] = '\n';
    return 1;
  }
  const ssize_t got = read(handle, buffer, std::max(count / 2, 1));
  if (got <= 0) return got;
  if (count == 1 && buffer[0] == '\n') {  // the CR now, the LF on the next read
    buffer[0] = '\r';
    pendingLineFeed_ = handle;
    return 1;
  }
  std::uint8_t* to = buffer + got + std::count(buffer, buffer + got, '\n');
  const ssize_t length = to - buffer;
  for (std::uint8_t* from = buffer + got; from != buffer;) {
    *--to = *--from;
    if (*from == '\n') *--to = '\r';
  }
  return length;
}

DosResult<std::uint16_t> PosixDos::Write(Handle handle, const std::uint8_t* data,
                                         std::uint16_t count) {
  if (ClosedAtStart(handle)) return {DosError::InvalidHandle, 0};
  if (count == 0) {
    if (cache_.Settle(handle) != 0) return {FromErrno(errno), 0};
    const off_t position = lseek(handle, 0, SEEK_CUR);
    if (position < 0 || ftruncate(handle, position) != 0) return {FromErrno(errno), 0};
    return {DosError::None, 0};
  }
  // Fewer bytes than asked (a full disk) tell the caller by the count.
  const ssize_t put = cache_.Write(handle, data, count);
  if (put < 0) return {FromErrno(errno), 0};
  return {DosError::None, static_cast<std::uint16_t>(put)};
}

DosResult<std::int64_t> PosixDos::Seek(Handle handle, std::int64_t offset, SeekOrigin origin) {
  if (ClosedAtStart(handle)) return {DosError::InvalidHandle, 0};
  if (cache_.Settle(handle) != 0) return {FromErrno(errno), 0};
  const int whence = origin == SeekOrigin::Start     ? SEEK_SET
                     : origin == SeekOrigin::Current ? SEEK_CUR
                                                     : SEEK_END;
  const off_t position = lseek(handle, offset, whence);
  if (position < 0) return {FromErrno(errno), 0};
  return {DosError::None, position};
}

bool PosixDos::IsDevice(Handle handle) {
  struct stat status {};
  return !ClosedAtStart(handle) && fstat(handle, &status) == 0 && S_ISCHR(status.st_mode);
}

bool PosixDos::IsConsole(Handle handle) {
  return !ClosedAtStart(handle) && cache_.IsTerminal(handle);
}

DosError PosixDos::Execute(std::string_view program, std::string_view commandTail,
                           bool detachStandardInput) {
  lastReturn_ = {};
  InterpreterCall call;
  if (const DosError prepared = call.Prepare(program, commandTail); prepared != DosError::None)
    return prepared;
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return DosError::NotEnoughMemory;
  // A command must not swallow the rest of a list that comes through standard input.
  if (detachStandardInput) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  // The command sees every file as far as the program has written it.
  cache_.WriteAllPending();
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, call.Path(), &actions, nullptr, call.Arguments(), environment_);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return FromErrno(spawned);
  // The command shares the program's process group, so a terminal's Ctrl-C reaches it anyway;
  // a break signal sent to the program alone (a hang-up, kill) is passed on to it, once.
  const int watch = WatchChild(child);
  if (watch >= 0) {
    const int watches[] = {watch};
    if (!WaitForChildOrBreak(watches)) kill(child, BreakSignal() != 0 ? BreakSignal() : SIGTERM);
    close(watch);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  lastReturn_ = FromWaitStatus(status);
  return DosError::None;
}

bool PosixDos::BreakRequested() {
  return breakRequested != 0;
}

void PosixDos::ReportError(std::string_view message) {
  std::array<char, 512> line;
  const std::size_t length = std::min(message.size(), line.size() - 1);
  std::memcpy(line.data(), message.data(), length);
  line[length] = '\n';
  std::size_t done = 0;
  while (done <= length) {
    const ssize_t put = write(STDERR_FILENO, line.data() + done, length + 1 - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace tovrik
