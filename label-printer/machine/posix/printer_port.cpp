#include "printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tarvin {

PrinterPort::PrinterPort(std::string target, std::chrono::milliseconds busyTimeout)
    : target_(std::move(target)), busyTimeout_(busyTimeout) {}

PrinterPort::~PrinterPort() {
  close();
}

bool PrinterPort::open() {
  // A reader that has gone (a FIFO's, a command's) must make the write fail,
  // not end this process.
  ::signal(SIGPIPE, SIG_IGN);
  if (target_.starts_with('|')) return openCommand(target_.substr(1));
  struct stat status;
  const bool device = ::stat(target_.c_str(), &status) == 0 &&
                      (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
  // A device is opened without waiting, so that an absent reader or a
  // printer that is switched off shows as not ready instead of hanging.
  fd_ = device
            ? ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
            : ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

bool PrinterPort::openCommand(const std::string& command) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return false;
  }
  if (child == 0) {
    // The command reads the printer bytes; its own output must not reach
    // the screen, which belongs to the program.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(pipeFds[0], STDIN_FILENO);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::signal(SIGPIPE, SIG_DFL);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[0]);
  fd_ = pipeFds[1];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  command_ = child;
  return true;
}

void PrinterPort::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (command_ > 0) {
    while (::waitpid(command_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  command_ = -1;
}

PrinterStatus PrinterPort::write(uint8_t byte) {
  if (fd_ < 0 && !open()) return PrinterStatus::NotReady;
  const auto deadline = std::chrono::steady_clock::now() + busyTimeout_;
  for (;;) {
    if (::write(fd_, &byte, 1) == 1) return PrinterStatus::Ok;
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EAGAIN) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd writable{fd_, POLLOUT, 0};
      if (left.count() > 0 && ::poll(&writable, 1, static_cast<int>(left.count())) >= 0) continue;
      return PrinterStatus::NotReady;  // busy for too long; the target stays open
    }
    if (error == ENOSPC) return PrinterStatus::OutOfPaper;
    close();
    if (error == EBUSY || error == ENODEV || error == ENXIO) return PrinterStatus::NotReady;
    return PrinterStatus::WriteFault;
  }
}

}  // namespace tarvin
