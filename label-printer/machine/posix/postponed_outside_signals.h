// Postpones, for one scope, the signals that come from outside the program (a
// kill, the terminal's interrupt or hang-up, timers), so that work which must
// not be cut short, such as replacing a file, ends first; they are delivered
// at the end of the scope. Faults of the program's own code (SIGSEGV and its
// kin) cannot wait and are not postponed.
#pragma once

#include <signal.h>

namespace tarvin {

class PostponedOutsideSignals {
 public:
  PostponedOutsideSignals();
  ~PostponedOutsideSignals();
  PostponedOutsideSignals(const PostponedOutsideSignals&) = delete;
  PostponedOutsideSignals& operator=(const PostponedOutsideSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace tarvin
