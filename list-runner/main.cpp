// tovrik: expands a command template for every line of a list and runs each command through
// the command interpreter, or writes the commands out.
#include <unistd.h>

#include <span>

#include "posix_command_pool.h"
#include "posix_dos.h"
#include "runner.h"

int main(int argc, char** argv) {
  static tovrik::RunnerState state;
  tovrik::PosixDos dos(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)),
                       environ);
  tovrik::PosixCommandPool pool(environ);
  return tovrik::RunTovrik(dos, pool, state);
}
