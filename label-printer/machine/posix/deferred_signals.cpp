#include "deferred_signals.h"

#include <pthread.h>

namespace tarvin {
namespace {

// Raised by the program's own faults: they cannot wait.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

}  // namespace

DeferredSignals::DeferredSignals() {
  sigset_t deferred;
  sigfillset(&deferred);
  for (int fault : kFaultSignals)
    sigdelset(&deferred, fault);
  pthread_sigmask(SIG_BLOCK, &deferred, &previous_);
}

DeferredSignals::~DeferredSignals() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tarvin
