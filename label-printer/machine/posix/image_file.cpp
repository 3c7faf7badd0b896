#include "image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tarvin {

namespace {

int64_t nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

DiskFault faultOfReadError(int error) {
  switch (error) {
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
      return DiskFault::NotReady;
    default:
      return DiskFault::DataError;
  }
}

}  // namespace

bool unchangedFile(const struct stat& status, const ImageIdentity& identity) {
  return identity.device == status.st_dev && identity.inode == status.st_ino &&
         identity.size == static_cast<uint64_t>(status.st_size) &&
         identity.modifiedNanoseconds == nanoseconds(status.st_mtim) &&
         identity.changedNanoseconds == nanoseconds(status.st_ctim);
}

DiskFault faultOfOpenError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENOMEDIUM:
    case ENXIO:
    case ENODEV:
    case EBUSY:
    case EAGAIN:
    case EACCES:
    case EPERM:
    case ELOOP:
    case ENAMETOOLONG:
      return DiskFault::NotReady;
    case EIO:
      return DiskFault::DataError;
    default:
      return DiskFault::GeneralFailure;
  }
}

ImageFile::~ImageFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

DiskFault ImageFile::open(const std::string& path) {
  // O_NONBLOCK keeps a FIFO at the path from blocking the open; it is
  // rejected below like any other file that cannot hold a FAT volume.
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor_ < 0) return faultOfOpenError(errno);
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) return faultOfOpenError(errno);
  if (S_ISBLK(status.st_mode)) {
    // A removable drive checks for its medium only on a blocking open.
    ::close(descriptor_);
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) return faultOfOpenError(errno);
    struct stat reopened {};
    if (::fstat(descriptor_, &reopened) != 0) return faultOfOpenError(errno);
    if (!S_ISBLK(reopened.st_mode) || reopened.st_rdev != status.st_rdev) {
      return DiskFault::NotReady;
    }
    off_t end = ::lseek(descriptor_, 0, SEEK_END);
    if (end < 0) return faultOfReadError(errno);
    // A drive without a medium can show as a device of no size: an empty
    // card reader, a loop device with no file attached.
    if (end == 0) return DiskFault::NotReady;
    identity_.size = static_cast<uint64_t>(end);
  } else if (S_ISREG(status.st_mode)) {
    identity_.size = static_cast<uint64_t>(status.st_size);
  } else {
    return DiskFault::UnknownMedium;
  }
  identity_.device = status.st_rdev != 0 ? status.st_rdev : status.st_dev;
  identity_.inode = status.st_ino;
  identity_.modifiedNanoseconds = nanoseconds(status.st_mtim);
  identity_.changedNanoseconds = nanoseconds(status.st_ctim);
  // A compressed image can be shorter than a sector: its start is all there is.
  const size_t start = std::min<uint64_t>(identity_.size, identity_.bootSector.size());
  return read(0, std::span(identity_.bootSector).first(start));
}

DiskFault ImageFile::read(uint64_t offset, std::span<uint8_t> bytes) const {
  size_t done = 0;
  while (done < bytes.size()) {
    if (offset + done > static_cast<uint64_t>(INT64_MAX)) return DiskFault::DataError;
    ssize_t got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                          static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return faultOfReadError(errno);
    }
    if (got == 0) return DiskFault::DataError;  // the image ends inside the volume
    done += static_cast<size_t>(got);
  }
  return DiskFault::None;
}

}  // namespace tarvin
