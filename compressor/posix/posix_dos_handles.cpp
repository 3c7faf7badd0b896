#include "posix_dos_handles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dos_time.h"

namespace kwendar {

PosixDosHandles::~PosixDosHandles() {
  giveBackReadAhead();
  putOutWriteBehind();
}

int PosixDosHandles::failed() {
  lastError_ = errno;
  return -1;
}

std::int32_t PosixDosHandles::readOnce(DosHandle handle, void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t got = ::read(handle, buffer, count);
    if (got >= 0) return static_cast<std::int32_t>(got);
    if (errno != EINTR) return failed();
  }
}

bool PosixDosHandles::buffersReads(DosHandle handle) {
  if (handle == readAheadHandle_) return true;
  // One descriptor is never buffered both ways: the two would disagree on its position.
  if (readAheadStart_ != readAheadEnd_ || handle == writeBehindHandle_) return false;
  struct stat status {};
  if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  readAheadHandle_ = handle;
  readAheadStart_ = readAheadEnd_ = 0;
  return true;
}

void PosixDosHandles::giveBackReadAhead() {
  if (readAheadHandle_ < 0) return;
  const auto unread = static_cast<off_t>(readAheadEnd_ - readAheadStart_);
  if (unread != 0) ::lseek(readAheadHandle_, -unread, SEEK_CUR);
  readAheadHandle_ = -1;
  readAheadStart_ = readAheadEnd_ = 0;
}

// A pipe or a terminal hands out what it has; the coders take a short read as the end of
// the input, so reads go on until the count is reached or the input has ended.
std::int32_t PosixDosHandles::read(DosHandle handle, void* buffer, std::int32_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  const bool buffered = buffersReads(handle);
  std::int32_t done = 0;
  while (done < count) {
    const auto wanted = static_cast<std::size_t>(count - done);
    if (!buffered) {
      const std::int32_t got = readOnce(handle, bytes + done, wanted);
      if (got < 0) return -1;
      if (got == 0) break;
      done += got;
      continue;
    }
    if (readAheadStart_ == readAheadEnd_) {
      const std::int32_t got = readOnce(handle, readAhead_.data(), readAhead_.size());
      if (got < 0) return -1;
      if (got == 0) break;
      readAheadStart_ = 0;
      readAheadEnd_ = static_cast<std::size_t>(got);
    }
    const std::size_t given = std::min(wanted, readAheadEnd_ - readAheadStart_);
    std::memcpy(bytes + done, readAhead_.data() + readAheadStart_, given);
    readAheadStart_ += given;
    done += static_cast<std::int32_t>(given);
  }
  return done;
}

std::int32_t PosixDosHandles::writeAll(DosHandle handle, const void* buffer, std::int32_t count) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::int32_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(handle, bytes + done, static_cast<std::size_t>(count - done));
    if (put < 0) {
      if (errno == EINTR) continue;
      // A full medium (or the file-size limit) after some bytes went out is a short write,
      // as under DOS.
      const bool full = errno == ENOSPC || errno == EFBIG;
      failed();
      return done > 0 && full ? done : -1;
    }
    if (put == 0) {
      lastError_ = 0;
      break;
    }
    done += static_cast<std::int32_t>(put);
  }
  return done;
}

bool PosixDosHandles::buffersWrites(DosHandle handle) {
  if (handle == writeBehindHandle_) return true;
  if (writeBehindFill_ != 0 || handle == kStandardError || handle == readAheadHandle_) {
    return false;
  }
  // A pipe too: tar and other pipelines read kwendar's output through one, and a write of
  // each coder block would cost a system call.
  struct stat status {};
  if (::fstat(handle, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode))) {
    return false;
  }
  // A handle that cannot be written fails at once, as it always has.
  const int flags = ::fcntl(handle, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return false;
  writeBehindHandle_ = handle;
  return true;
}

bool PosixDosHandles::putOutWriteBehind() {
  if (writeBehindFill_ == 0) return true;
  const auto count = static_cast<std::int32_t>(writeBehindFill_);
  writeBehindFill_ = 0;
  return writeAll(writeBehindHandle_, writeBehind_.data(), count) == count;
}

std::int32_t PosixDosHandles::write(DosHandle handle, const void* buffer, std::int32_t count) {
  if (!buffersWrites(handle)) return writeAll(handle, buffer, count);
  const auto size = static_cast<std::size_t>(count);
  if (size > writeBehind_.size() - writeBehindFill_ && !putOutWriteBehind()) return -1;
  if (size >= writeBehind_.size()) return writeAll(handle, buffer, count);
  std::memcpy(writeBehind_.data() + writeBehindFill_, buffer, size);
  writeBehindFill_ += size;
  return count;
}

int PosixDosHandles::flush(DosHandle handle) {
  if (handle != writeBehindHandle_) return 0;
  return putOutWriteBehind() ? 0 : -1;
}

int PosixDosHandles::close(DosHandle handle) {
  if (handle == readAheadHandle_) giveBackReadAhead();
  const int flushed = flush(handle);
  if (handle == writeBehindHandle_) writeBehindHandle_ = -1;
  // Linux releases the descriptor even when close reports EINTR: never retry.
  if (::close(handle) != 0 && errno != EINTR) return failed();
  return flushed;
}

DosHandle PosixDosHandles::duplicate(DosHandle handle) {
  if (handle == readAheadHandle_) giveBackReadAhead();
  if (flush(handle) != 0) return -1;
  const int copy = ::dup(handle);
  return copy < 0 ? failed() : copy;
}

int PosixDosHandles::getTimeDate(DosHandle handle, DosTimeDate& stamp) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return failed();
  stamp = dosTimeFromPosix(S_ISREG(status.st_mode) ? status.st_mtim.tv_sec : std::time(nullptr));
  return 0;
}

int PosixDosHandles::setTimeDate(DosHandle handle, DosTimeDate stamp) {
  // Bytes put out later would set the time of last write again.
  if (!putOutWriteBehind()) return -1;
  struct stat status {};
  if (::fstat(handle, &status) != 0) return failed();
  if (!S_ISREG(status.st_mode)) return 0;
  std::time_t when = 0;
  if (!posixTimeFromDos(stamp, when)) return -1;
  const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  return ::futimens(handle, times) == 0 ? 0 : failed();
}

std::int64_t PosixDosHandles::fileSize(DosHandle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return failed();
  if (!S_ISREG(status.st_mode)) return -1;
  const std::size_t held = handle == writeBehindHandle_ ? writeBehindFill_ : 0;
  return static_cast<std::int64_t>(status.st_size) + static_cast<std::int64_t>(held);
}

bool PosixDosHandles::isTerminal(DosHandle handle) {
  return ::isatty(handle) == 1;
}

std::int64_t PosixDosHandles::milliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string PosixDosHandles::failureReason() {
  return lastError_ == 0 ? std::string() : std::string(std::strerror(lastError_));
}

void* PosixDosHandles::obtainMemory(std::size_t bytes) {
  return std::malloc(bytes);
}

void PosixDosHandles::releaseMemory(void* block) {
  std::free(block);
}

}  // namespace kwendar
