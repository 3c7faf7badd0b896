#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "command_pool.h"

namespace tovrik {

// Commands side by side over POSIX. Each runs in a process group of its own, so that stopping it
// stops what it started too, with the null device as standard input and its standard output and
// standard error in unlinked temporary files (in $TMPDIR, or /tmp), which may grow as large as
// the disk allows. Waits end early on the break signals PosixDos catches. Destroying the pool
// stops whatever still runs.
class PosixCommandPool final : public CommandPool {
 public:
  explicit PosixCommandPool(char* const* environment);
  ~PosixCommandPool() override;
  PosixCommandPool(const PosixCommandPool&) = delete;
  PosixCommandPool& operator=(const PosixCommandPool&) = delete;

  DosResult<Ticket> Start(std::string_view program, std::string_view commandTail) override;
  DosResult<EndedCommand> WaitForAny() override;
  void HandOver(Ticket ticket) override;
  void StopAll() override;
  unsigned ProcessorCount() override;

 private:
  struct Command {
    Ticket ticket = 0;
    pid_t process = -1;
    int watch = -1;  // tells when the process ends; -1 once it has been reaped
    int output = -1;
    int errors = -1;
  };

  // The commands whose end has not been seen yet: their watches and their places.
  void FindRunning(std::vector<int>& watches, std::vector<std::size_t>& running) const;
  // Reaps the ended process of `command`; gives how it ended.
  ReturnCode Settle(Command& command);
  // Closes the files of `command`.
  void Release(Command& command);

  char* const* environment_;
  std::string temporaryFolder_;
  Ticket nextTicket_ = 0;
  std::vector<Command> commands_;
};

}  // namespace tovrik
