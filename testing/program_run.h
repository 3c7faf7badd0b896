// Runs a built program as a child process with its standard streams on pipes or files, every
// wait bounded, for end-to-end tests: exact output, errors and status per case.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace dostest {

struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  std::string directory;  // working directory of the child; "" keeps ours
  // Changes to our environment for the child: "NAME=value" sets, "NAME" removes.
  std::vector<std::string> environment;
  std::string input;      // fed to standard input through a pipe...
  std::string inputPath;  // ...unless standard input is opened from this path
  bool closeInput = false;
  std::string outputPath;                // standard output into this file (created or emptied)...
  bool appendOutput = false;             // ...or appended to it
  bool closeOutput = false;              // standard output closed
  rlim_t fileSizeLimit = RLIM_INFINITY;  // with SIGXFSZ...
  bool ignoreFileSizeSignal = true;      // ...ignored: writes beyond the limit fail
  // The child leads a process group of its own and signals go to the whole group, so that
  // they reach what it starts too.
  bool ownProcessGroup = false;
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

  // -1 when the child could not be started.
  pid_t pid() const { return pid_; }
  void signal(int number) const;
  // Feeds the input, collects both outputs and waits for the end, killing the child (and its
  // group) after `limit`.
  ProgramRun finish(std::chrono::milliseconds limit = std::chrono::seconds(30));

 private:
  pid_t pid_ = -1;
  bool group_ = false;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::string pendingInput_;
};

inline ProgramRun runProgram(const Launch& launch) {
  return Program(launch).finish();
}

// What /proc/<pid>/stat tells of a process: its state letter ('S' while it sleeps in a
// blocking call, '?' when there is no such process) and its parent.
struct ProcessStat {
  char state = '?';
  pid_t parent = 0;
};
ProcessStat processStat(pid_t pid);

}  // namespace dostest
