// Discards, for one scope, the signals that a write to the printer's target
// raises: SIGPIPE (its reader has gone) and SIGXFSZ (the file-size limit).
// They are blocked, so the write fails with EPIPE or EFBIG, a printer fault,
// instead of ending the program, and dropped at the end of the scope, never
// delivered (unlike PostponedOutsideSignals, which delivers what it held).
#pragma once

#include <signal.h>

namespace tarvin {

class DiscardedWriteSignals {
 public:
  DiscardedWriteSignals();
  ~DiscardedWriteSignals();
  DiscardedWriteSignals(const DiscardedWriteSignals&) = delete;
  DiscardedWriteSignals& operator=(const DiscardedWriteSignals&) = delete;

 private:
  sigset_t discarded_;
  sigset_t previous_;
};

}  // namespace tarvin
