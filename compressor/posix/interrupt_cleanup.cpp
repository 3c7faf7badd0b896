#include "interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace kwendar {
namespace {

// Written only while both signals are held back, read only by the handler.
std::string fileToRemove;
volatile std::sig_atomic_t haveFileToRemove = 0;

extern "C" void onInterrupt(int) {
  if (haveFileToRemove) ::unlink(fileToRemove.c_str());
  ::_exit(kInterruptedStatus);
}

sigset_t cleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void installInterruptCleanup() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  action.sa_mask = cleanupSignals();
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

InterruptHold::InterruptHold() {
  const sigset_t set = cleanupSignals();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

InterruptHold::~InterruptHold() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void removeOnInterrupt(const std::string& path) {
  InterruptHold hold;
  fileToRemove = path;
  haveFileToRemove = 1;
}

void forgetFileToRemove() {
  InterruptHold hold;
  haveFileToRemove = 0;
}

}  // namespace kwendar
