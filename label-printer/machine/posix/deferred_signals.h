// Defers, for one scope, the signals that come from outside the program (a
// kill, the terminal's interrupt or hang-up, timers), so that work which must
// not be cut short, such as replacing a file, ends first; they are delivered
// at the end of the scope. Faults of the program's own code (SIGSEGV and its
// kin) cannot wait and are not deferred.
#pragma once

#include <signal.h>

namespace tarvin {

class DeferredSignals {
 public:
  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace tarvin
