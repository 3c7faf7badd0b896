#include "postponed_outside_signals.h"

#include <pthread.h>

namespace tarvin {
namespace {

// Raised by the program's own faults: they cannot wait.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

}  // namespace

PostponedOutsideSignals::PostponedOutsideSignals() {
  sigset_t postponed;
  sigfillset(&postponed);
  for (int fault : kFaultSignals)
    sigdelset(&postponed, fault);
  pthread_sigmask(SIG_BLOCK, &postponed, &previous_);
}

PostponedOutsideSignals::~PostponedOutsideSignals() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tarvin
