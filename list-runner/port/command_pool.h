#pragma once

#include <cstdint>
#include <string_view>

#include "dos.h"

namespace tovrik {

// Names a command started through a CommandPool, from its start until its output is handed over.
using Ticket = std::uint32_t;

// Commands that run side by side. Each gets the null device as its standard input; what it
// writes to its standard output and standard error is kept aside until the logic hands it over,
// so that the outputs of commands that end in any order can be shown in the order of the list.
// A command that has ended, and how.
struct EndedCommand {
  Ticket ticket = 0;
  ReturnCode returned;
};

class CommandPool {
 public:
  virtual ~CommandPool() = default;

  // Starts `program` with `commandTail` ("/C " and a command), as Dos::Execute does, and returns
  // at once. Fails as Execute does: InvalidData for a tail that holds a NUL byte, another error
  // for a program that cannot be started; OutputNotKept when no temporary file can be made.
  virtual DosResult<Ticket> Start(std::string_view program, std::string_view commandTail) = 0;
  // Waits until one of the started commands ends and tells which and how; each command is given
  // once. Interrupted when Ctrl-Break is pressed first (and at once once it has been pressed).
  virtual DosResult<EndedCommand> WaitForAny() = 0;
  // Writes the kept output of the ended command `ticket` to standard output and its kept errors
  // to standard error, and forgets the command.
  virtual void HandOver(Ticket ticket) = 0;
  // Stops every command still running, together with the programs it started, waits for them
  // and drops every kept output not yet handed over.
  virtual void StopAll() = 0;
  // How many commands the machine can run at the same time: its processors, at least 1.
  virtual unsigned ProcessorCount() = 0;
};

}  // namespace tovrik
