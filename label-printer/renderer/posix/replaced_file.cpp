/*
 * Writes the bytes to a temporary file, sets its permissions, closes it and renames it over the
 * target. The first step that fails skips the rest, removes the temporary file and gives the
 * reason.
 */
#include "replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvin::render {
namespace {

mode_t modeFor(const std::string& path) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
  // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // In the target's own folder, because rename cannot cross file systems.
  std::string temporary = folder + "." + name + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  bool done = fd >= 0 && writeAll(fd, bytes) && fchmod(fd, modeFor(path)) == 0;
  // Saved before close and unlink can change errno.
  int problem = errno;
  // Closing can report a late write error; it counts only when nothing failed earlier.
  if (fd >= 0 && close(fd) != 0 && done) {
    done = false;
    problem = errno;
  }
  if (done && rename(temporary.c_str(), path.c_str()) != 0) {
    done = false;
    problem = errno;
  }
  if (!done) {
    if (fd >= 0) unlink(temporary.c_str());
    error = "cannot write " + path + ": " + std::strerror(problem);
  }
  return done;
}

}  // namespace tarvin::render
