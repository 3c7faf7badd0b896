/*
 * Carries out the file services with POSIX calls and keeps the errno of the latest failure for
 * failureReason. A file created exclusively is registered for deletion while signals are held
 * back. A successful replaceWith or keepCreatedFile clears that registration, and
 * removeCreatedFile deletes through it. There is one registration for the whole process, so
 * creating a second file drops the first from cleanup.
 */
#include "posix_dos_files.h"

#include "interrupt_cleanup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kwendar {
namespace {

constexpr int kWriteFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY;

// A signal can interrupt an open that blocks, as on a named pipe. On failure errno is left for the
// caller; `mode` counts only with O_CREAT.
int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Flushes the directory that holds `path`, so that a rename in it survives a crash.
void flushDirectoryOf(const std::string& path) {
  // "out" gives ".", "/out" gives "/" and "sub/out" gives "sub".
  const std::size_t slash = path.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = openRetrying(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already happened, so a failure here does not change the result.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

class PosixDosFiles final : public DosFiles {
 public:
  DosHandle openForRead(const std::string& path) override {
    const int fd = openRetrying(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return failed();
    struct stat status {};
    const bool statFailed = ::fstat(fd, &status) != 0;
    if (statFailed || S_ISDIR(status.st_mode)) {
      // open accepts a directory for reading, so it is turned away here. The error is chosen
      // before close can overwrite errno.
      const int error = statFailed ? errno : EISDIR;
      ::close(fd);
      return failed(error);
    }
    return fd;
  }

  NameKind probe(const std::string& path) override {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
      // A dangling link is still a name that exists.
      return ::lstat(path.c_str(), &status) == 0 ? NameKind::File : NameKind::Missing;
    }
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) return NameKind::Stream;
    if (!S_ISDIR(status.st_mode)) return NameKind::File;
    lastError_ = EISDIR;
    return NameKind::Directory;
  }

  std::string replacementTarget(const std::string& path) override {
    struct stat status;
    // Renaming onto a link would replace the link and leave the file it leads to unchanged, so the
    // link is resolved first.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;  // a dangling link is replaced itself
    std::string target(resolved);
    std::free(resolved);
    return target;
  }

  DosHandle createNew(const std::string& path) override {
    // Covers both the creation and the registration. The hold inside removeOnInterrupt restores
    // this blocked mask, so signals stay held until the return.
    InterruptHold hold;
    const int fd = openRetrying(path, kWriteFlags | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return failed();
    removeOnInterrupt(path, fd);
    return fd;
  }

  DosHandle createOrTruncate(const std::string& path) override {
    // Not registered for deletion: the name may have existed before the run.
    const int fd = openRetrying(path, kWriteFlags | O_CREAT | O_TRUNC, 0666);
    return fd < 0 ? failed() : fd;
  }

  DosHandle createTemporary(const std::string& directory, const std::string& preferredName,
                            const std::string& prefix, std::string& createdName) override {
    InterruptHold hold;
    // O_EXCL never follows a link and never opens a file that exists.
    int fd = openRetrying(directory + preferredName, kWriteFlags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      createdName = preferredName;
      removeOnInterrupt(directory + preferredName, fd);
      return fd;
    }
    // Only a taken name is worth a second try under another one.
    if (errno != EEXIST) return failed();
    static constexpr char kUnique[] = "XXXXXX.TMP";
    const std::string pattern = directory + prefix + kUnique;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // 4 is the length of ".TMP", which stays as it is while the six X's are replaced.
    fd = ::mkostemps(name.data(), 4, O_CLOEXEC);  // exclusive, mode 0600
    if (fd < 0) return failed();
    createdName.assign(name.data() + directory.size());
    removeOnInterrupt(name.data(), fd);
    return fd;
  }

  Replacement replaceWith(const std::string& from, const std::string& to) override {
    // Bytes still held back by the handle services must be flushed before this call, since fsync
    // covers only what the system has received.
    const int fd = openRetrying(from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      failed();
      return Replacement::NotRenamed;
    }
    struct stat original;
    if (::stat(to.c_str(), &original) == 0) {
      // Ownership may be kept only with privileges; the permission bits always are.
      [[maybe_unused]] const int owned = ::fchown(fd, original.st_uid, original.st_gid);
      // Comes after fchown, because a change of owner can clear the set-user-ID and set-group-ID
      // bits.
      if (::fchmod(fd, original.st_mode & 07777) != 0) {
        closeAfterFailure(fd);
        return Replacement::NotRenamed;
      }
    }
    // A write the system took on trust and cannot carry out (a full disk or quota, an I/O
    // error) shows here.
    if (::fsync(fd) != 0) {
      closeAfterFailure(fd);
      return Replacement::NotWritten;
    }
    ::close(fd);
    {
      // A signal acts either before the rename, deleting `from` and leaving `to` alone, or after
      // the file is in place and forgotten. If the rename fails, `from` stays registered, so
      // removeCreatedFile can still delete it.
      InterruptHold hold;
      if (::rename(from.c_str(), to.c_str()) != 0) {
        failed();
        return Replacement::NotRenamed;
      }
      forgetFileToRemove();
    }
    flushDirectoryOf(to);
    return Replacement::Done;
  }

  void keepCreatedFile() override { forgetFileToRemove(); }

  void removeCreatedFile() override { removeRegisteredFile(); }

  std::string failureReason() override {
    return lastError_ == 0 ? std::string() : std::string(std::strerror(lastError_));
  }

 private:
  // Records the reason of a failed call; gives the failed handle.
  DosHandle failed(int error = errno) {
    lastError_ = error;
    return -1;
  }
  // Saves errno before close can change it.
  void closeAfterFailure(int fd) {
    failed();
    ::close(fd);
  }

  // Success does not reset it, so it means something only right after a failure.
  int lastError_ = 0;
};

}  // namespace

DosFiles& posixDosFiles() {
  static PosixDosFiles files;
  return files;
}

}  // namespace kwendar
