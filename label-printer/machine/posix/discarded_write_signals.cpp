/*
 * Blocks both write signals in the calling thread, then consumes pending ones before restoring its
 * mask.
 */
#include "discarded_write_signals.h"

#include <pthread.h>

#include <ctime>

namespace tarvin {

DiscardedWriteSignals::DiscardedWriteSignals() {
  sigemptyset(&discarded_);
  sigaddset(&discarded_, SIGPIPE);
  sigaddset(&discarded_, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &discarded_, &previous_);
}

DiscardedWriteSignals::~DiscardedWriteSignals() {
  const timespec now{};
  // The zero timeout only polls; unblocking before this drain would deliver them.
  while (sigtimedwait(&discarded_, nullptr, &now) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tarvin
