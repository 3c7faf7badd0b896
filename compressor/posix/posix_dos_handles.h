// The DOS handle services on POSIX file descriptors.
#pragma once

#include <array>

#include "dos_handles.h"

namespace kwendar {

// Reads from a regular file go through a read-ahead buffer, so that the coders' small reads
// cost few system calls. The bytes read ahead but not handed out are given back to the file
// (its position moves back) before the handle is closed or duplicated and when the object
// ends, so the position a duplicate or another process sees is the one the reads reached.
// Pipes and devices are read directly: what they hand over cannot be given back.
// Writes to a regular file or a pipe other than standard error are likewise gathered in a
// write-behind buffer and put out when it is full, on flush, close, duplicate, setTimeDate
// and when the object ends; a failure to put them out is the result of the call that tried.
// Terminals and other devices are written directly.
class PosixDosHandles final : public DosHandles {
 public:
  PosixDosHandles() = default;
  ~PosixDosHandles() override;
  PosixDosHandles(const PosixDosHandles&) = delete;
  PosixDosHandles& operator=(const PosixDosHandles&) = delete;

  std::int32_t read(DosHandle handle, void* buffer, std::int32_t count) override;
  std::int32_t write(DosHandle handle, const void* buffer, std::int32_t count) override;
  int flush(DosHandle handle) override;
  int close(DosHandle handle) override;
  DosHandle duplicate(DosHandle handle) override;
  int getTimeDate(DosHandle handle, DosTimeDate& stamp) override;
  int setTimeDate(DosHandle handle, DosTimeDate stamp) override;
  std::int64_t fileSize(DosHandle handle) override;
  bool isTerminal(DosHandle handle) override;
  std::int64_t milliseconds() override;
  std::string failureReason() override;
  void* obtainMemory(std::size_t bytes) override;
  void releaseMemory(void* block) override;

 private:
  static constexpr std::size_t kReadAheadBytes = 32768;
  static constexpr std::size_t kWriteBehindBytes = 32768;

  // Whether reads of `handle` may go through the buffer: it is the buffered file, or the
  // buffer is free and `handle` is a regular file, which then takes the buffer.
  bool buffersReads(DosHandle handle);
  // Moves the file position back over the bytes read ahead and not handed out; frees the
  // buffer.
  void giveBackReadAhead();
  // Whether writes to `handle` may be held back: it is the file the buffer holds bytes
  // for, or the buffer is empty and `handle` is a regular file or a pipe open for writing,
  // other than standard error.
  bool buffersWrites(DosHandle handle);
  // Puts out the held-back bytes: true, or false when that fails (the bytes are dropped).
  bool putOutWriteBehind();
  // The whole count written directly, retried when interrupted: the count written, fewer
  // when the medium fills up or the file reaches its size limit, -1 on an error.
  std::int32_t writeAll(DosHandle handle, const void* buffer, std::int32_t count);
  // One read of the descriptor, retried when interrupted: the count, 0 at the end, -1.
  std::int32_t readOnce(DosHandle handle, void* buffer, std::size_t count);
  // Records errno as the reason of a failed call; gives -1.
  int failed();

  DosHandle readAheadHandle_ = -1;
  std::size_t readAheadStart_ = 0;  // next byte to hand out
  std::size_t readAheadEnd_ = 0;    // end of the bytes read ahead
  std::array<unsigned char, kReadAheadBytes> readAhead_{};
  DosHandle writeBehindHandle_ = -1;
  std::size_t writeBehindFill_ = 0;
  std::array<unsigned char, kWriteBehindBytes> writeBehind_{};
  int lastError_ = 0;  // errno of the latest failure, 0 when it had none
};

}  // namespace kwendar
