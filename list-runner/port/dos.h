#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tovrik {

// The DOS services the list runner calls. Failures are values: every call reports a DosError.
using Handle = std::int16_t;
inline constexpr Handle kStandardInput = 0;
inline constexpr Handle kStandardOutput = 1;

// DOS error codes, plus Interrupted for a call cut short by Ctrl-Break (SIGINT, SIGTERM, SIGHUP).
enum class DosError : std::uint16_t {
  None = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  NotEnoughMemory = 8,
  BadFormat = 11,
  InvalidData = 13,
  WriteFault = 29,
  ReadFault = 30,
  GeneralFailure = 31,
  OutputNotKept = 0xFE,
  Interrupted = 0xFF,
};

template <typename T>
struct DosResult {
  DosError error = DosError::None;
  T value{};
  bool Ok() const { return error == DosError::None; }
};

// How a program run by Execute ended: its exit code, and whether it ended by itself rather than
// by a signal.
struct ReturnCode {
  std::uint8_t code = 0;
  bool endedNormally = true;
  bool Succeeded() const { return endedNormally && code == 0; }
};

enum class OpenMode { ReadOnly, ReadWrite };
enum class SeekOrigin { Start, Current, End };

class Dos {
 public:
  virtual ~Dos() = default;

  // 3Dh: opens an existing file.
  virtual DosResult<Handle> Open(std::string_view name, OpenMode mode) = 0;
  // 3Ch: creates a file, empty, open for reading and writing (an existing one is emptied).
  virtual DosResult<Handle> Create(std::string_view name) = 0;
  // 3Eh.
  virtual DosError Close(Handle handle) = 0;
  // 3Fh: reads up to `count` bytes; 0 bytes read means the end of the file.
  virtual DosResult<std::uint16_t> Read(Handle handle, std::uint8_t* buffer,
                                        std::uint16_t count) = 0;
  // 40h: writes `count` bytes; a count of 0 cuts the file at its current position.
  virtual DosResult<std::uint16_t> Write(Handle handle, const std::uint8_t* data,
                                         std::uint16_t count) = 0;
  // 42h: moves the file position; gives the new position from the start of the file.
  virtual DosResult<std::int64_t> Seek(Handle handle, std::int64_t offset, SeekOrigin origin) = 0;
  // 68h: hands what DOS holds for the handle to the file; tells a write that failed meanwhile.
  virtual DosError Commit(Handle handle) = 0;
  // 44h 00h: true for a character device (console, printer, null device).
  virtual bool IsDevice(Handle handle) = 0;
  // 44h 00h, console bits: true for the console, a device a user reads and types at.
  virtual bool IsConsole(Handle handle) = 0;
  // 4Bh 00h: loads and runs `program` with `commandTail` ("/C " and a command) and waits until
  // it ends. With `detachStandardInput` the program's standard input is the null device.
  // InvalidData: the tail holds a NUL byte, which a command cannot be given.
  virtual DosError Execute(std::string_view program, std::string_view commandTail,
                           bool detachStandardInput) = 0;
  // 4Dh: how the program that Execute ran last ended.
  virtual ReturnCode LastReturnCode() = 0;

  // The command tail of the program segment prefix: the text after the program name.
  virtual std::string_view CommandTail() = 0;
  // The environment block: NAME=value entries, each ended by a NUL byte.
  virtual std::span<const std::uint8_t> EnvironmentBlock() = 0;
  // True once Ctrl-Break has been pressed (SIGINT, SIGTERM or SIGHUP received).
  virtual bool BreakRequested() = 0;
  // A diagnostic line on standard error.
  virtual void ReportError(std::string_view message) = 0;
};

}  // namespace tovrik
