#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tovrik {

// What DOS's disk buffers do for a program that reads and writes in blocks of 128 bytes: reads of
// a regular file come through a 64 KiB read-ahead and writes collect in a 64 KiB write-behind,
// so that a long list costs few system calls. Writes to a device that is not a terminal (the
// null device, a printer) collect the same way. Terminals, pipes and descriptors above kSlots
// pass straight through. Errors are -1 with errno, as in POSIX.
class PosixDiskCache {
 public:
  static constexpr std::size_t kSize = 64 * 1024;
  static constexpr int kSlots = 16;

  // Before a descriptor number is used for a newly opened file.
  void Forget(int fd);
  ssize_t Read(int fd, std::uint8_t* buffer, std::size_t count);
  // Takes all of `data`, or fails with the error of a write that failed since the last call.
  ssize_t Write(int fd, const std::uint8_t* data, std::size_t count);
  // Writes what waits and gives back what was read ahead, so that the descriptor's file and
  // position are exactly what the caller has written and read.
  int Settle(int fd);
  // Writes what waits on every descriptor, before a command runs. What was read ahead stays:
  // the commands inherit no descriptor the program reads from.
  void WriteAllPending();
  // Settles every descriptor, at the end of the program.
  void SettleAll();
  // True when `fd` is a terminal; asked once per newly opened descriptor below kSlots.
  bool IsTerminal(int fd);

 private:
  struct Slot {
    // Disk: read-ahead and write-behind. Device: write-behind only, as a device cannot give back
    // what was read ahead.
    enum class Kind { Unknown, Direct, Terminal, Device, Disk } kind = Kind::Unknown;
    bool Buffered() const { return kind == Kind::Disk || kind == Kind::Device; }
    bool writable = false;
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t readFrom = 0;
    std::size_t readTo = 0;
    std::size_t pending = 0;
    int deferredError = 0;
  };
  Slot* Classified(int fd);
  Slot* BufferedSlot(int fd);
  int WritePending(int fd, Slot& slot);

  std::array<Slot, kSlots> slots_;
};

// The whole of `data`, through EINTR when no break is pending; gives the bytes written. A result
// short of `count` leaves errno set (ENOSPC for a write that wrote nothing without an error).
std::size_t WriteAll(int fd, const std::uint8_t* data, std::size_t count);
// read(), and for a descriptor opened write-only, a read of its file at its position.
ssize_t ReadAny(int fd, std::uint8_t* buffer, std::size_t count);

}  // namespace tovrik
