#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dos.h"

namespace tovrik {

// A file of the in-memory DOS, with the faults it injects.
struct MemoryFile {
  std::string bytes;
  bool device = false;
  // The console, the device a user types at and reads (set `device` too).
  bool console = false;
  // Open fails with this error when it is not None.
  DosError openError = DosError::None;
  // A read that reaches this offset fails with readError (Interrupted also presses Ctrl-Break).
  std::size_t readFailsAt = std::numeric_limits<std::size_t>::max();
  DosError readError = DosError::ReadFault;
};

// A 360 KB diskette: bounded, so that a run that feeds its own list ends with a full disk.
inline constexpr std::size_t kMemoryDiskCapacity = 360 * 1024;

// The DOS services in memory, for the logic's tests: named files on a disk of bounded size,
// standard input and output, a record of every program run, and faults set on the files.
class MemoryDos final : public Dos {
 public:
  struct Execution {
    std::string program;
    std::string commandTail;
    bool detachedStandardInput;
  };

  MemoryDos();
  MemoryDos(const MemoryDos&) = delete;
  MemoryDos& operator=(const MemoryDos&) = delete;

  // Environment entries are given as "NAME=value"; the block gets a NUL after each and at the end.
  void SetEnvironment(const std::vector<std::string>& entries);

  std::map<std::string, MemoryFile, std::less<>> files;
  // Bytes the files that are not devices may hold together, standard input and output included.
  // A write that does not fit is short, and one that finds the disk full fails with WriteFault.
  std::size_t diskCapacity = kMemoryDiskCapacity;
  MemoryFile standardInput;
  MemoryFile standardOutput;
  std::string commandTail;
  std::vector<std::uint8_t> environment;
  // Programs that Execute can start; any other fails with FileNotFound. A command tail holding a
  // NUL byte fails with InvalidData, as it does on POSIX.
  std::vector<std::string> programs;
  // Command tails whose commands end with exit code 1; the others end with 0.
  std::vector<std::string> failingTails;
  // Every attempt to run a program, those that failed included.
  std::vector<Execution> executions;
  std::vector<std::string> errorLines;
  // Ctrl-Break is pressed while the program with this (1-based) number runs; 0 never.
  std::size_t breakDuringExecution = 0;
  bool breakPressed = false;

  DosResult<Handle> Open(std::string_view name, OpenMode mode) override;
  DosResult<Handle> Create(std::string_view name) override;
  DosError Close(Handle handle) override;
  DosResult<std::uint16_t> Read(Handle handle, std::uint8_t* buffer, std::uint16_t count) override;
  DosResult<std::uint16_t> Write(Handle handle, const std::uint8_t* data,
                                 std::uint16_t count) override;
  DosResult<std::int64_t> Seek(Handle handle, std::int64_t offset, SeekOrigin origin) override;
  DosError Commit(Handle handle) override {
    return Find(handle) ? DosError::None : DosError::InvalidHandle;
  }
  bool IsDevice(Handle handle) override;
  bool IsConsole(Handle handle) override;
  DosError Execute(std::string_view program, std::string_view commandTail,
                   bool detachStandardInput) override;
  ReturnCode LastReturnCode() override { return lastReturn_; }
  // How the command with `tail` ends: with exit code 1 when it is one of failingTails.
  ReturnCode ReturnCodeOf(std::string_view tail) const;
  std::string_view CommandTail() override { return commandTail; }
  std::span<const std::uint8_t> EnvironmentBlock() override { return environment; }
  bool BreakRequested() override { return breakPressed; }
  void ReportError(std::string_view message) override { errorLines.emplace_back(message); }

  // Handles still open, the standard ones excepted.
  std::size_t OpenHandles() const;

 private:
  struct OpenFile {
    MemoryFile* file = nullptr;
    std::size_t position = 0;
    bool writable = false;
  };
  OpenFile* Find(Handle handle);
  std::size_t BytesOnDisk() const;

  std::vector<OpenFile> handles_;
  ReturnCode lastReturn_;
};

}  // namespace tovrik
