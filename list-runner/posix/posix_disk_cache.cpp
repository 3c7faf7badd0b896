/*
 * Keeps a buffer for a descriptor that holds either bytes read ahead or writes not yet made, so
 * that small transfers need fewer system calls. Read serves from the buffer and Write gathers in
 * it. Going from one to the other first writes what is pending or gives back what was read ahead,
 * so that the file position matches what the caller has seen. A delayed write that fails leaves
 * its errno in the slot for a later call to report.
 */
#include "posix_disk_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "posix_dos.h"

namespace tovrik {

// A result below `count` means failure, with errno telling why. EINTR is retried until a break has
// arrived, so a blocked write can still be abandoned.
std::size_t WriteAll(int fd, const std::uint8_t* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t put = write(fd, data + done, count - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put == 0) {
      errno = ENOSPC;
      break;
    } else if (errno != EINTR || BreakArrived()) {
      break;
    }
  }
  return done;
}

ssize_t ReadAny(int fd, std::uint8_t* buffer, std::size_t count) {
  const ssize_t got = read(fd, buffer, count);
  if (got >= 0 || errno != EBADF) return got;
  // Standard output redirected with >> is write-only; its file can be read through /proc.
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0) return -1;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const int reader = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (reader < 0) {
    errno = EBADF;
    return -1;
  }
  // The new descriptor has its own position, starting at 0, hence the explicit offset; the
  // original is then moved on by hand. At position 100, 20 bytes read leave it at 120.
  const ssize_t back = pread(reader, buffer, count, position);
  const int readError = errno;
  close(reader);
  if (back > 0) lseek(fd, position + back, SEEK_SET);
  errno = readError;
  return back;
}

// Drops pending bytes unwritten, so settle first if they matter. The buffer itself stays allocated
// for the next file that gets this number.
void PosixDiskCache::Forget(int fd) {
  if (fd >= 0 && fd < kSlots) {
    Slot& slot = slots_[static_cast<std::size_t>(fd)];
    slot.kind = Slot::Kind::Unknown;
    slot.readFrom = slot.readTo = slot.pending = 0;
    slot.deferredError = 0;
  }
}

PosixDiskCache::Slot* PosixDiskCache::Classified(int fd) {
  if (fd < 0 || fd >= kSlots) return nullptr;
  Slot& slot = slots_[static_cast<std::size_t>(fd)];
  // The kind is looked up once and kept until Forget, which must run before the number serves
  // another file.
  if (slot.kind == Slot::Kind::Unknown) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
      slot.kind = Slot::Kind::Direct;
    } else if (S_ISREG(status.st_mode)) {
      slot.kind = Slot::Kind::Disk;
    } else if (S_ISCHR(status.st_mode)) {
      slot.kind = isatty(fd) ? Slot::Kind::Terminal : Slot::Kind::Device;
    } else {
      slot.kind = Slot::Kind::Direct;
    }
    slot.writable = (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    if (slot.Buffered() && !slot.bytes) slot.bytes = std::make_unique<std::uint8_t[]>(kSize);
  }
  return &slot;
}

PosixDiskCache::Slot* PosixDiskCache::BufferedSlot(int fd) {
  Slot* slot = Classified(fd);
  return slot != nullptr && slot->Buffered() ? slot : nullptr;
}

bool PosixDiskCache::IsTerminal(int fd) {
  const Slot* slot = Classified(fd);
  return slot != nullptr ? slot->kind == Slot::Kind::Terminal : isatty(fd) == 1;
}

int PosixDiskCache::WritePending(int fd, Slot& slot) {
  const std::size_t pending = slot.pending;
  // Cleared before the write: bytes that fail are not tried again, only their error is kept.
  slot.pending = 0;
  if (pending == 0) return 0;
  if (WriteAll(fd, slot.bytes.get(), pending) == pending) return 0;
  slot.deferredError = errno != 0 ? errno : EIO;
  return -1;
}

int PosixDiskCache::Settle(int fd) {
  Slot* slot = fd >= 0 && fd < kSlots ? &slots_[static_cast<std::size_t>(fd)] : nullptr;
  if (slot == nullptr || !slot->Buffered()) return 0;
  if (slot->readTo > slot->readFrom) {
    // The system's position is ahead of the caller's by the unread bytes: with 100 read ahead and
    // 30 taken, it goes back 70.
    lseek(fd, -static_cast<off_t>(slot->readTo - slot->readFrom), SEEK_CUR);
  }
  slot->readFrom = slot->readTo = 0;
  WritePending(fd, *slot);
  if (slot->deferredError == 0) return 0;
  errno = slot->deferredError;
  slot->deferredError = 0;
  return -1;
}

void PosixDiskCache::WriteAllPending() {
  for (int fd = 0; fd < kSlots; ++fd) {
    Slot& slot = slots_[static_cast<std::size_t>(fd)];
    // A failed write stays to be told by the next call on the descriptor.
    if (slot.Buffered()) WritePending(fd, slot);
  }
}

void PosixDiskCache::SettleAll() {
  for (int fd = 0; fd < kSlots; ++fd)
    Settle(fd);
}

ssize_t PosixDiskCache::Read(int fd, std::uint8_t* buffer, std::size_t count) {
  Slot* slot = BufferedSlot(fd);
  if (slot == nullptr) return ReadAny(fd, buffer, count);
  if (slot->pending > 0 && WritePending(fd, *slot) != 0) {
    errno = slot->deferredError;
    slot->deferredError = 0;
    return -1;
  }
  if (slot->kind == Slot::Kind::Device) return ReadAny(fd, buffer, count);
  if (slot->readFrom == slot->readTo) {
    if (count >= kSize) return ReadAny(fd, buffer, count);
    const ssize_t got = ReadAny(fd, slot->bytes.get(), kSize);
    if (got <= 0) return got;
    slot->readFrom = 0;
    slot->readTo = static_cast<std::size_t>(got);
  }
  // May give less than asked before the end of the file: with 5 bytes left in the buffer, a
  // request for 20 gets 5.
  const std::size_t take = std::min(count, slot->readTo - slot->readFrom);
  std::memcpy(buffer, slot->bytes.get() + slot->readFrom, take);
  slot->readFrom += take;
  return static_cast<ssize_t>(take);
}

ssize_t PosixDiskCache::Write(int fd, const std::uint8_t* data, std::size_t count) {
  Slot* slot = BufferedSlot(fd);
  // A descriptor that cannot be written fails at once, as the write itself would.
  if (slot == nullptr || !slot->writable) {
    const std::size_t done = WriteAll(fd, data, count);
    return done == 0 && count > 0 ? -1 : static_cast<ssize_t>(done);
  }
  // Unread bytes must be given back first, or the new data would land beyond the caller's
  // position.
  if (slot->readTo > slot->readFrom || slot->pending + count > kSize) {
    if (Settle(fd) != 0) return -1;
  }
  if (slot->deferredError != 0) {
    errno = slot->deferredError;
    slot->deferredError = 0;
    return -1;
  }
  // Nothing is pending here, since any pending byte plus this count would have exceeded kSize and
  // been settled above; the order of writes holds.
  if (count >= kSize) {
    const std::size_t done = WriteAll(fd, data, count);
    return done == 0 ? -1 : static_cast<ssize_t>(done);
  }
  std::memcpy(slot->bytes.get() + slot->pending, data, count);
  slot->pending += count;
  return static_cast<ssize_t>(count);
}

}  // namespace tovrik
