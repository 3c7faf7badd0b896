// The DOS handle services the compressor runs on: raw reads and writes on open handles,
// close, duplicate, the time and date of a handle, its size and kind, standard error, memory
// blocks, a clock, and the system's words for the last failure.
// The real provider works on POSIX file descriptors; tests use the in-memory fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwendar {

// A DOS handle is a file descriptor.
using DosHandle = int;

inline constexpr DosHandle kStandardInput = 0;
inline constexpr DosHandle kStandardOutput = 1;
inline constexpr DosHandle kStandardError = 2;

// Time and date words of a directory entry: time = hour << 11 | minute << 5 | second / 2,
// date = (year - 1980) << 9 | month << 5 | day.
struct DosTimeDate {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};

class DosHandles {
 public:
  virtual ~DosHandles() = default;

  // Reads up to `count` bytes. Gives fewer only at the end of the input; 0 at its end,
  // -1 on a read error. Interrupted calls are retried.
  virtual std::int32_t read(DosHandle handle, void* buffer, std::int32_t count) = 0;

  // Writes `count` bytes. Gives fewer when the medium is full, -1 on a write error. A
  // provider may hold the bytes back and put them out later; flush and close do it at once.
  virtual std::int32_t write(DosHandle handle, const void* buffer, std::int32_t count) = 0;

  // Puts out the bytes that writes on `handle` accepted and held back: 0, or -1 when they
  // cannot all be written (their error).
  virtual int flush(DosHandle handle) = 0;

  // 0, or -1 when the handle is not open.
  virtual int close(DosHandle handle) = 0;

  // A second handle for the same open file (sharing its position), or -1.
  virtual DosHandle duplicate(DosHandle handle) = 0;

  // The last-write time of the file, local time, clamped to 1980..2107. A handle that is
  // not a regular file (a pipe or a device) gives the current time. -1 when refused.
  virtual int getTimeDate(DosHandle handle, DosTimeDate& stamp) = 0;

  // Sets the last-write time of the file. -1 when refused (for example an impossible
  // date); on a handle that is not a regular file it changes nothing and gives 0.
  virtual int setTimeDate(DosHandle handle, DosTimeDate stamp) = 0;

  // The size of the regular file behind `handle`, bytes held back included; -1 when it is
  // not a regular file (a pipe, a device) or the size cannot be had.
  virtual std::int64_t fileSize(DosHandle handle) = 0;

  // Whether `handle` is a terminal.
  virtual bool isTerminal(DosHandle handle) = 0;

  // Milliseconds from an arbitrary start, on a clock that never goes back.
  virtual std::int64_t milliseconds() = 0;

  // The system's reason, in its own words ("No space left on device"), for the latest call
  // that failed or was short; empty when the system gave none.
  virtual std::string failureReason() = 0;

  // A memory block of `bytes` bytes, or nullptr when none can be had.
  virtual void* obtainMemory(std::size_t bytes) = 0;
  virtual void releaseMemory(void* block) = 0;

  // Writes text to standard error; failures are not reported.
  void writeError(std::string_view text) {
    write(kStandardError, text.data(), static_cast<std::int32_t>(text.size()));
  }
};

}  // namespace kwendar
