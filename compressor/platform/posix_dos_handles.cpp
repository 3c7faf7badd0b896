#include "posix_dos_handles.h"

#include <fcntl.h>  // UTIME_OMIT
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "dos_time.h"

namespace kwendar {

// A pipe or a terminal hands out what it has; the coders take a short read as the end of
// the input, so reads go on until the count is reached or the input has ended.
std::int32_t PosixDosHandles::read(DosHandle handle, void* buffer, std::int32_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::int32_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(handle, bytes + done, static_cast<std::size_t>(count - done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::int32_t>(got);
  }
  return done;
}

std::int32_t PosixDosHandles::write(DosHandle handle, const void* buffer, std::int32_t count) {
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  std::int32_t done = 0;
  while (done < count) {
    const ssize_t put = ::write(handle, bytes + done, static_cast<std::size_t>(count - done));
    if (put < 0) {
      if (errno == EINTR) continue;
      // A full medium after some bytes went out is a short write, as under DOS.
      return done > 0 && errno == ENOSPC ? done : -1;
    }
    if (put == 0) break;
    done += static_cast<std::int32_t>(put);
  }
  return done;
}

int PosixDosHandles::close(DosHandle handle) {
  // Linux releases the descriptor even when close reports EINTR: never retry.
  if (::close(handle) != 0 && errno != EINTR) return -1;
  return 0;
}

DosHandle PosixDosHandles::duplicate(DosHandle handle) {
  const int copy = ::dup(handle);
  return copy < 0 ? -1 : copy;
}

int PosixDosHandles::getTimeDate(DosHandle handle, DosTimeDate& stamp) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return -1;
  stamp = dosTimeFromPosix(S_ISREG(status.st_mode) ? status.st_mtim.tv_sec : std::time(nullptr));
  return 0;
}

int PosixDosHandles::setTimeDate(DosHandle handle, DosTimeDate stamp) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return -1;
  if (!S_ISREG(status.st_mode)) return 0;
  std::time_t when = 0;
  if (!posixTimeFromDos(stamp, when)) return -1;
  const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  return ::futimens(handle, times) == 0 ? 0 : -1;
}

void* PosixDosHandles::obtainMemory(std::size_t bytes) {
  return std::malloc(bytes);
}

void PosixDosHandles::releaseMemory(void* block) {
  std::free(block);
}

}  // namespace kwendar
