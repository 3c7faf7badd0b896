/*
 * Passes printer bytes one at a time to a file, a device or the standard input of a shell command,
 * and keeps track of the labels that did not get through whole. write() lays each new byte out in
 * drawn_ and calls offer(), which opens the target when none is open, waits while it is busy and
 * turns errno into a printer status. A command is reaped by finishCommand(), and fd_ and command_
 * together tell the state: both set while a form is going in, command_ alone while its end is
 * awaited. finish() comes last and turns what was noted on the way into messages and a PDF of the
 * lost labels.
 */
#include "printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "discarded_write_signals.h"
#include "lost_labels.h"

namespace tarvin {
namespace {

constexpr uint8_t kFormFeed = 0x0C;
// Bounds the memory a talkative command can take: collectErrors() drops the oldest bytes beyond
// this.
constexpr size_t kErrorTailBytes = 4096;
constexpr size_t kReportedErrorLines = 5;
// The exit of a child shows on no descriptor polled here, so finishCommand() looks for it again at
// this interval.
constexpr std::chrono::milliseconds kWaitStep(20);
constexpr std::chrono::milliseconds kNoLimit(-1);

// The last `count` lines of `text`, each ended by a line feed.
std::string lastLines(const std::string& text, size_t count) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // find() gives npos when no line feed is left; min() turns that into the end of the text, so
    // an unended last line counts too and the loop stops after it.
    const size_t feed = std::min(text.find('\n', start), text.size());
    // Empty lines are left out and do not use up the count: "a\n\nb" with a count of 2 gives
    // "a\nb\n".
    if (feed > start) lines.push_back(text.substr(start, feed - start));
    start = feed + 1;
  }
  std::string last;
  // With 7 lines and a count of 5 this starts at index 2; with 5 or fewer it starts at 0.
  for (size_t k = lines.size() > count ? lines.size() - count : 0; k < lines.size(); ++k)
    last += lines[k] + "\n";
  return last;
}

}  // namespace

// Opens nothing yet: the first byte offered does, so a target that cannot be opened shows as a
// status of write().
PrinterPort::PrinterPort(std::string target, std::chrono::milliseconds busyTimeout)
    : target_(std::move(target)), busyTimeout_(busyTimeout) {}

PrinterPort::~PrinterPort() {
  close();
}

bool PrinterPort::open() {
  if (target_.starts_with('|')) return startCommand();
  struct stat status;
  // A target that does not exist fails stat() and so is taken for a file, which the open below
  // creates.
  const bool device = ::stat(target_.c_str(), &status) == 0 &&
                      (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
  // A device is opened without waiting, so that an absent reader or a
  // printer that is switched off shows as not ready instead of hanging.
  fd_ = device
            ? ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
            : ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

bool PrinterPort::startCommand() {
  int input[2];
  int errors[2];
  // Close-on-exec keeps the command from inheriting the write end of its own input, with which it
  // would never see the end of it. The copies dup2() makes below do not carry the flag, so its
  // standard streams survive the exec.
  if (::pipe2(input, O_CLOEXEC) != 0) return false;
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return false;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    for (int fd : {input[0], input[1], errors[0], errors[1]})
      ::close(fd);
    return false;
  }
  if (child == 0) {
    // The command reads the printer bytes; its output must not reach the
    // screen, which belongs to the program, and its errors are kept.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(input[0], STDIN_FILENO);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    // A signal mask passes through fork() and exec(), so signals blocked here would stay blocked
    // in the command too.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const std::string command = target_.substr(1);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(errors[1]);
  // Only this program's ends of the two pipes are made non-blocking; the command's own reads and
  // writes wait as usual.
  fd_ = input[1];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  commandErrors_ = errors[0];
  ::fcntl(commandErrors_, F_SETFL, ::fcntl(commandErrors_, F_GETFL) | O_NONBLOCK);
  errorTail_.clear();
  command_ = child;
  return true;
}

// Reads until the pipe is empty for now or at its end; the end closes the descriptor and sets it
// to -1, which later calls take as nothing to read. With 4000 bytes kept and 1024 more read, the
// first 928 are dropped to leave 4096.
void PrinterPort::collectErrors() {
  char bytes[1024];
  while (commandErrors_ >= 0) {
    const ssize_t got = ::read(commandErrors_, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;  // nothing more for now
    if (got == 0) {
      ::close(commandErrors_);
      commandErrors_ = -1;
      return;
    }
    errorTail_.append(bytes, static_cast<size_t>(got));
    if (errorTail_.size() > kErrorTailBytes) {
      errorTail_.erase(0, errorTail_.size() - kErrorTailBytes);
    }
  }
}

// Call it after the last collectErrors(), since it quotes errorTail_. Exit status 0 gets here only
// for a command that ended early, hence the last of the three wordings.
void PrinterPort::noteFailure(int waitStatus) {
  std::string how;
  if (WIFSIGNALED(waitStatus)) {
    how = "was ended by signal " + std::to_string(WTERMSIG(waitStatus)) + " (" +
          strsignal(WTERMSIG(waitStatus)) + ")";
  } else if (WEXITSTATUS(waitStatus) != 0) {
    how = "failed with exit status " + std::to_string(WEXITSTATUS(waitStatus));
  } else {
    how = "stopped reading before the end of the form";
  }
  failureReport_ = "the printer command \"" + target_.substr(1) + "\" " + how;
  const std::string errors = lastLines(errorTail_, kReportedErrorLines);
  failureReport_ += errors.empty() ? "\n" : "; its last error output:\n" + errors;
}

PrinterStatus PrinterPort::finishCommand(std::chrono::milliseconds limit, bool endedEarly) {
  // Closing the pipe is what tells the command that its form is complete, so it must come before
  // the wait. When the wait runs out, fd_ is -1 and command_ still set, by which offer() knows to
  // go on waiting.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int waitStatus = 0;
  for (;;) {
    const pid_t ended = ::waitpid(command_, &waitStatus, WNOHANG);
    if (ended == command_ || (ended < 0 && errno != EINTR)) break;
    if (limit != kNoLimit && std::chrono::steady_clock::now() >= deadline) {
      return PrinterStatus::NotReady;
    }
    // Wakes early when error output arrives. Once that pipe is closed, poll() gets no descriptors
    // and is a plain sleep of one step.
    pollfd errors{commandErrors_, POLLIN, 0};
    ::poll(&errors, commandErrors_ >= 0 ? 1 : 0, static_cast<int>(kWaitStep.count()));
    collectErrors();
  }
  // What the command wrote between the last read and its exit is still in the pipe. The descriptor
  // is then closed without waiting for its end, as a process the command left behind may hold the
  // other side open.
  collectErrors();
  if (commandErrors_ >= 0) ::close(commandErrors_);
  commandErrors_ = -1;
  command_ = -1;
  if (!endedEarly && WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) {
    return PrinterStatus::Ok;
  }
  noteFailure(waitStatus);
  return PrinterStatus::WriteFault;
}

// Waits for a command as long as it takes. Its failure is not returned but stays in
// failureReport_, which is why finish() calls this before it looks there.
void PrinterPort::close() {
  if (command_ > 0) {
    finishCommand(kNoLimit);
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = -1;
}

PrinterStatus PrinterPort::write(uint8_t byte) {
  // A byte that met a fault and is not offered again was dropped: its label is not whole.
  const bool again = faulted_ && *faulted_ == byte;
  if (faulted_ && !again) dropFaulted();
  // A byte offered again was laid out the first time; feeding it twice would print it twice in
  // drawn_. Once feed() returns false, nothing more is fed.
  if (!again && drawing_) drawing_ = drawn_.feed({&byte, 1});
  const PrinterStatus status = offer(byte);
  if (status == PrinterStatus::Ok) {
    faulted_.reset();
  } else {
    faulted_ = byte;
    faultedPage_.reset();
    if (!drawn_.pages().empty()) faultedPage_ = drawn_.pages().size() - 1;
  }
  return status;
}

void PrinterPort::dropFaulted() {
  labelDropped_ = true;
  // Page numbers are noted in rising order, so comparing with the last one is enough to list a
  // page once however many of its bytes are dropped.
  if (faultedPage_ && (lostPages_.empty() || lostPages_.back() != *faultedPage_))
    lostPages_.push_back(*faultedPage_);
  faulted_.reset();
}

PrinterStatus PrinterPort::offer(uint8_t byte) {
  if (command_ > 0 && fd_ < 0) {
    // The command of the last form is still at work on it: this is the form
    // feed offered again after "not ready".
    const PrinterStatus status = finishCommand(busyTimeout_);
    if (status != PrinterStatus::Ok) return status;
    // The form feed went into the pipe before it was closed, so it is not written again. Another
    // byte begins the next form and goes on to start a new command.
    if (byte == kFormFeed) {
      formFed_ = true;
      return status;
    }
  }
  if (fd_ < 0 && !open()) {
    faultReason_ = std::strerror(errno);
    return PrinterStatus::NotReady;
  }
  const auto deadline = std::chrono::steady_clock::now() + busyTimeout_;
  for (;;) {
    ssize_t written;
    int error;
    {
      DiscardedWriteSignals discarded;
      written = ::write(fd_, &byte, 1);
      // Copied inside the block, because the end of `discarded` could change errno.
      error = errno;
    }
    if (written == 1) break;
    if (error == EINTR) continue;
    // The pipe or device is full. After a poll() that timed out the write is tried once more, and
    // only then is the target reported as not ready.
    if (error == EAGAIN) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd writable{fd_, POLLOUT, 0};
      if (left.count() > 0 && ::poll(&writable, 1, static_cast<int>(left.count())) >= 0) continue;
      return PrinterStatus::NotReady;  // busy for too long; the target stays open
    }
    if (command_ > 0) {
      // The command stopped reading before the end of its form; one that
      // goes on without its input has failed all the same.
      if (finishCommand(busyTimeout_, true) == PrinterStatus::NotReady) {
        ::kill(command_, SIGKILL);
        // Reaps the killed command and sets command_ to -1, so that the next byte starts a new
        // one.
        finishCommand(kNoLimit, true);
      }
      return PrinterStatus::WriteFault;
    }
    faultReason_ = std::strerror(error);
    // Returns before close(): the file stays open and the byte offered again goes to the same
    // descriptor.
    if (error == ENOSPC || error == EFBIG) return PrinterStatus::OutOfPaper;
    close();
    if (error == EBUSY || error == ENODEV || error == ENXIO) return PrinterStatus::NotReady;
    return PrinterStatus::WriteFault;
  }
  if (command_ > 0) collectErrors();
  if (byte != kFormFeed) return PrinterStatus::Ok;
  // For a command the form feed counts only when it has exited well; until then formFed_ stays as
  // it was.
  if (command_ > 0) {
    const PrinterStatus status = finishCommand(busyTimeout_);
    if (status != PrinterStatus::Ok) return status;
  }
  formFed_ = true;
  return PrinterStatus::Ok;
}

PrintingEnd PrinterPort::finish() {
  close();
  // A byte still at fault now will not be offered again, so its label is lost as well.
  if (faulted_) dropFaulted();
  PrintingEnd end;
  if (!failureReport_.empty()) {
    end.messages.push_back(failureReport_);
  } else if (labelDropped_) {
    end.messages.push_back("a label did not reach " + target_ + " whole" +
                           (faultReason_.empty() ? "" : ": " + faultReason_) + "\n");
  }
  // When drawing stopped early, drawn_ lacks the later bytes, so no PDF is made from it.
  if (drawing_ && !lostPages_.empty()) {
    std::vector<render::Page> lost;
    for (const size_t page : lostPages_)
      lost.push_back(drawn_.pages()[page]);
    end.messages.push_back(saveLostLabels(lost, std::nullopt, 1, render::RenderOptions{}));
  }
  end.lost = !end.messages.empty();
  return end;
}

std::string PrinterPort::lastForm() const {
  return formFed_ ? target_ : "";
}

}  // namespace tarvin
