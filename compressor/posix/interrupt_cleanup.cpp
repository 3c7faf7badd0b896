#include "interrupt_cleanup.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace kwendar {
namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Written only while the signals are held back, read only by the handler.
std::string fileToRemove;
dev_t fileDevice = 0;
ino_t fileInode = 0;
volatile std::sig_atomic_t haveFileToRemove = 0;

// Deletes the registered file if its name still leads to the file this run created: someone
// may have moved another file to that name meanwhile. Async-signal-safe.
void removeIfStillOurs() {
  if (!haveFileToRemove) return;
  struct stat status {};
  if (::lstat(fileToRemove.c_str(), &status) == 0 && status.st_dev == fileDevice &&
      status.st_ino == fileInode) {
    ::unlink(fileToRemove.c_str());
  }
  haveFileToRemove = 0;
}

extern "C" void onInterrupt(int signal) {
  removeIfStillOurs();
  ::_exit(signal == SIGINT || signal == SIGTERM ? kInterruptedStatus : 128 + signal);
}

sigset_t cleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kCleanupSignals)
    sigaddset(&set, signal);
  return set;
}

}  // namespace

void installInterruptCleanup() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_mask = cleanupSignals();
  for (const int signal : kCleanupSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  // A write beyond the file-size limit then fails with EFBIG, reported like a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
}

InterruptHold::InterruptHold() {
  const sigset_t set = cleanupSignals();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

InterruptHold::~InterruptHold() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void removeOnInterrupt(const std::string& path, int fd) {
  InterruptHold hold;
  struct stat status {};
  if (::fstat(fd, &status) != 0) return;
  fileToRemove = path;
  fileDevice = status.st_dev;
  fileInode = status.st_ino;
  haveFileToRemove = 1;
}

void forgetFileToRemove() {
  InterruptHold hold;
  haveFileToRemove = 0;
}

void removeRegisteredFile() {
  InterruptHold hold;
  removeIfStillOurs();
}

}  // namespace kwendar
