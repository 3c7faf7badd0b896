/*
 * Keeps both write signals from the calling thread while an object lives.
 */
#include "held_signals.h"

#include <pthread.h>

#include <ctime>

namespace tarvin {

HeldSignals::HeldSignals() {
  sigemptyset(&held_);
  sigaddset(&held_, SIGPIPE);
  sigaddset(&held_, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &held_, &previous_);
}

HeldSignals::~HeldSignals() {
  const timespec now{};
  // Empties the pending set without waiting, while the signals are still blocked.
  while (sigtimedwait(&held_, nullptr, &now) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace tarvin
