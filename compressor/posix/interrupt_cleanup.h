// Ctrl-C and SIGTERM during a run: the file that the run has created and not yet put in its
// place (the temporary file, or an output made by this run) is deleted, and the program ends
// with status 255. Files that existed before and devices are never registered.
#pragma once

#include <signal.h>

#include <string>

namespace kwendar {

inline constexpr int kInterruptedStatus = 255;

// Installs the handlers for SIGINT and SIGTERM (a signal ignored at start stays ignored).
// Call once, before anything is created.
void installInterruptCleanup();

// Holds back the two signals while a file is created and registered, or put in its place and
// forgotten, so that no interruption falls between the two steps. Scoped.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;

 private:
  sigset_t previous_;
};

// The file to delete on interruption (replacing any earlier one); forgetFileToRemove clears it.
void removeOnInterrupt(const std::string& path);
void forgetFileToRemove();

}  // namespace kwendar
