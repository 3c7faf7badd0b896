// Ctrl-C, SIGTERM, a closed terminal (SIGHUP) and SIGQUIT during a run: the file that the run
// has created and not yet put in its place (the temporary file, or an output made by this
// run) is deleted, and the program ends with status 255 after SIGINT and SIGTERM, 128 + the
// signal's number after the other two. Files that existed before and devices are never
// registered. A file-size limit does not end the program: the write beyond it fails.
#pragma once

#include <signal.h>

#include <string>

namespace kwendar {

inline constexpr int kInterruptedStatus = 255;

// Installs the handlers (a signal ignored at start stays ignored) and ignores SIGXFSZ. Call
// once, before anything is created.
void installInterruptCleanup();

// Holds back the signals above while a file is created and registered, or put in its place
// and forgotten, so that no interruption falls between the two steps. Scoped.
class InterruptHold {
 public:
  InterruptHold();
  ~InterruptHold();
  InterruptHold(const InterruptHold&) = delete;
  InterruptHold& operator=(const InterruptHold&) = delete;

 private:
  sigset_t previous_;
};

// The file to delete on interruption (replacing any earlier one), just created as `fd`: it is
// deleted only while the name still leads to that very file. forgetFileToRemove clears it;
// removeRegisteredFile deletes it now and clears it.
void removeOnInterrupt(const std::string& path, int fd);
void forgetFileToRemove();
void removeRegisteredFile();

}  // namespace kwendar
