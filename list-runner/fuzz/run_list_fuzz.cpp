// Any command line and any list, in write mode and in run mode, against the in-memory DOS:
// nothing may crash or run on without end, and every command stays within its 80 characters.
// The input is the command line, a line feed, and the list, which is both standard input and
// the file LIST.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "memory_dos.h"
#include "runner.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void RunOnce(std::string_view tail, std::string_view list, bool writeMode) {
  tovrik::MemoryDos dos;
  // Room for the list and many blocks of output; a run that feeds its own list ends when the
  // disk is full, and a smaller disk gets there sooner.
  dos.diskCapacity = 16 * 1024;
  dos.SetEnvironment({"COMSPEC=C:\\COMMAND.COM"});
  dos.programs = {"C:\\COMMAND.COM"};
  dos.commandTail = std::string(tail) + (writeMode ? " @T" : "");
  dos.standardInput.bytes = std::string(list);
  dos.files["LIST"].bytes = std::string(list);
  static tovrik::RunnerState state;
  state = tovrik::RunnerState{};
  const int status = tovrik::RunTovrik(dos, state);
  Check(status == tovrik::kExitSuccess || status == tovrik::kExitFailure ||
        status == tovrik::kExitUsage);
  for (const auto& execution : dos.executions) {
    Check(execution.commandTail.starts_with("/C ") && execution.commandTail.size() <= 83);
  }
  std::size_t onDisk = 0;
  for (const auto& [name, file] : dos.files)
    onDisk += file.bytes.size();
  Check(onDisk <= dos.diskCapacity);
  std::size_t lineLength = 0;
  for (const char c : dos.standardOutput.bytes) {
    lineLength = c == '\n' ? 0 : lineLength + 1;
    Check(lineLength <= 82);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view tail = input.substr(0, split);
  const std::string_view list = split == std::string_view::npos ? "" : input.substr(split + 1);
  RunOnce(tail, list, true);
  RunOnce(tail, list, false);
  return 0;
}
