// Runs a built program as a child process with its standard streams on pipes or files, every
// wait bounded, for end-to-end tests.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kwendar::testing {

struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  std::string directory;                 // working directory of the child
  std::string input;                     // fed to standard input through a pipe...
  std::string inputPath;                 // ...unless standard input is opened from this path
  std::string outputPath;                // standard output into this file instead of a pipe
  rlim_t fileSizeLimit = RLIM_INFINITY;  // with SIGXFSZ ignored: writes beyond it fail
};

struct ProgramRun {
  int status = -1;  // exit status; 128 + n when killed by signal n; -1 when it had to be killed
  std::string output;
  std::string errors;
};

class Program {
 public:
  explicit Program(const Launch& launch);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int number) const;
  // Feeds the input, collects both outputs and waits for the end, killing the child after
  // `limit`.
  ProgramRun finish(std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::string pendingInput_;
};

inline ProgramRun runProgram(const Launch& launch) {
  return Program(launch).finish();
}

// Waits, polling, until `ready` gives true; false when `limit` passed first.
bool waitFor(const std::function<bool()>& ready,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace kwendar::testing
