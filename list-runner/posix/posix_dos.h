#pragma once

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos.h"
#include "posix_disk_cache.h"

namespace tovrik {

// The signals that press Ctrl-Break: Ctrl-C, a request to end, a closed terminal.
inline constexpr std::array<int, 3> kBreakSignals = {SIGINT, SIGTERM, SIGHUP};

// The DOS services over POSIX. Handles are file descriptors. Constructing it takes over
// SIGINT, SIGTERM and SIGHUP as Ctrl-Break (unless they were ignored) and puts the null device on
// any of descriptors 0 to 2 that is closed, so that no file is opened in its place; the program's
// own reads and writes of such a standard handle fail as on a closed one. Destroying it puts the
// previous signal actions back. A terminal is the console: each line typed on it ends with
// CR LF, as DOS gives console lines.
class PosixDos final : public Dos {
 public:
  // `arguments` are the program's arguments after its name; `environment` is the host's.
  PosixDos(std::span<char* const> arguments, char* const* environment);
  ~PosixDos() override;
  PosixDos(const PosixDos&) = delete;
  PosixDos& operator=(const PosixDos&) = delete;

  DosResult<Handle> Open(std::string_view name, OpenMode mode) override;
  DosResult<Handle> Create(std::string_view name) override;
  DosError Close(Handle handle) override;
  DosResult<std::uint16_t> Read(Handle handle, std::uint8_t* buffer, std::uint16_t count) override;
  DosResult<std::uint16_t> Write(Handle handle, const std::uint8_t* data,
                                 std::uint16_t count) override;
  DosResult<std::int64_t> Seek(Handle handle, std::int64_t offset, SeekOrigin origin) override;
  DosError Commit(Handle handle) override;
  bool IsDevice(Handle handle) override;
  bool IsConsole(Handle handle) override;
  DosError Execute(std::string_view program, std::string_view commandTail,
                   bool detachStandardInput) override;
  ReturnCode LastReturnCode() override { return lastReturn_; }
  std::string_view CommandTail() override { return commandTail_; }
  std::span<const std::uint8_t> EnvironmentBlock() override { return environmentBlock_; }
  bool BreakRequested() override;
  void ReportError(std::string_view message) override;

 private:
  bool ClosedAtStart(Handle handle) const;
  ssize_t ReadConsole(Handle handle, std::uint8_t* buffer, std::uint16_t count);

  std::array<bool, 3> closedAtStart_{};
  // The LF of a console line end that did not fit in the last read.
  Handle pendingLineFeed_ = -1;
  ReturnCode lastReturn_;
  std::string commandTail_;
  std::vector<std::uint8_t> environmentBlock_;
  char* const* environment_;
  PosixDiskCache cache_;
};

// The environment block as DOS presents it: COMSPEC first (the host's value, or /bin/sh when the
// host has none or an empty one), then the host's other variables in their order, each ended by a
// NUL byte, and one more NUL at the end.
std::vector<std::uint8_t> MakeEnvironmentBlock(char* const* environment);

// The value of the host variable whose entry begins with `entryStart` ("NAME="), from the first
// such entry, or nothing when there is none.
std::optional<std::string_view> HostVariable(char* const* environment, std::string_view entryStart);

// How a process ended, from its wait status.
ReturnCode FromWaitStatus(int status);

// True once one of kBreakSignals has arrived (set by PosixDos's handler).
bool BreakArrived();
// The break signal that arrived last; 0 before any.
int BreakSignal();

}  // namespace tovrik
