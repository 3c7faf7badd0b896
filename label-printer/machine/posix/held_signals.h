// Holds back, for one scope, the signals that a write to the printer's target
// raises: SIGPIPE (its reader has gone) and SIGXFSZ (the file-size limit).
// The write then fails with EPIPE or EFBIG, a printer fault, instead of
// ending the program; the held signals are discarded at the end of the scope.
#pragma once

#include <signal.h>

namespace tarvin {

class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t held_;
  sigset_t previous_;
};

}  // namespace tarvin
