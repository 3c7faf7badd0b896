// Any command line and any list, in write mode and in run mode, against the in-memory DOS with
// the faults the input chooses: nothing may crash or run on without end, no command of a DOS list
// may hold a line feed or pass its 80 characters, and the exit status must tell what happened.
//
// The input is a header of four bytes, the command line, a line feed, and the list, which is
// both standard input and the file LIST. The header (missing bytes count as 0):
//   0  bit 0: no COMSPEC; bit 1: COMSPEC names a program that cannot run; bit 2: LIST cannot be
//      opened; bit 3: OUT cannot be opened; bit 4: standard input is the console; bit 5:
//      standard output is the console; bit 6: standard output is a disk file; bit 7: the read
//      fault is on standard input rather than on LIST
//   1  the offset at which reads fail, in steps of 4 bytes from 0 (byte value 1); 0: never
//   2  bits 0-1: the read error (Interrupted presses Ctrl-Break); bits 2-3: the open error;
//      bits 4-7: Ctrl-Break is pressed while the command with this number runs; 0: never
//   3  the size of the disk, in units of 256 bytes from 256 (byte value 0)
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "memory_command_pool.h"
#include "memory_dos.h"
#include "runner.h"

namespace {

constexpr std::string_view kInterpreter = "C:\\COMMAND.COM";
constexpr std::size_t kHeaderSize = 4;

constexpr std::array<tovrik::DosError, 4> kReadErrors = {
    tovrik::DosError::ReadFault, tovrik::DosError::Interrupted, tovrik::DosError::GeneralFailure,
    tovrik::DosError::InvalidHandle};
constexpr std::array<tovrik::DosError, 4> kOpenErrors = {
    tovrik::DosError::AccessDenied, tovrik::DosError::PathNotFound,
    tovrik::DosError::TooManyOpenFiles, tovrik::DosError::FileNotFound};

struct Faults {
  std::array<std::uint8_t, kHeaderSize> header{};

  bool Flag(int bit) const { return (header[0] >> bit & 1) != 0; }
  tovrik::DosError OpenError() const { return kOpenErrors[header[2] >> 2 & 3]; }
};

void Check(bool condition) {
  if (!condition) std::abort();
}

void SetUp(tovrik::MemoryDos& dos, const Faults& faults, std::string_view list) {
  dos.diskCapacity = 256 * (std::size_t{faults.header[3]} + 1);
  if (!faults.Flag(0)) {
    dos.SetEnvironment({faults.Flag(1) ? "COMSPEC=C:\\NONE.COM" : "COMSPEC=C:\\COMMAND.COM"});
  }
  dos.programs = {std::string(kInterpreter)};
  dos.standardInput.bytes = std::string(list);
  dos.standardInput.console = faults.Flag(4);
  dos.standardOutput.device = !faults.Flag(6);
  dos.standardOutput.console = faults.Flag(5) && dos.standardOutput.device;
  dos.files["LIST"].bytes = std::string(list);
  if (faults.Flag(2)) dos.files["LIST"].openError = faults.OpenError();
  if (faults.Flag(3)) dos.files["OUT"].openError = faults.OpenError();
  if (faults.header[1] != 0) {
    tovrik::MemoryFile& failing = faults.Flag(7) ? dos.standardInput : dos.files["LIST"];
    failing.readFailsAt = 4 * (std::size_t{faults.header[1]} - 1);
    failing.readError = kReadErrors[faults.header[2] & 3];
  }
  dos.breakDuringExecution = faults.header[2] >> 4;
}

void RunOnce(const Faults& faults, std::string_view tail, std::string_view list, bool writeMode,
             unsigned jobs) {
  tovrik::MemoryDos dos;
  SetUp(dos, faults, list);
  dos.commandTail =
      "--jobs " + std::to_string(jobs) + " " + std::string(tail) + (writeMode ? " @T" : "");
  tovrik::MemoryCommandPool pool(dos);
  pool.breakDuringWait = faults.header[2] >> 4;
  pool.processors = 3;
  // Commands end in an order of the input's choosing: later ones first when asked.
  if ((faults.header[3] & 4) != 0) pool.endOrder = {7, 6, 5, 4, 3, 2, 1, 0};
  const auto held = std::make_unique<tovrik::RunnerState>();
  tovrik::RunnerState& state = *held;
  const int status = tovrik::RunTovrik(dos, pool, state);
  const bool dosList = tovrik::IsDosList(state.Options.LineEnds);

  Check(status == tovrik::kExitSuccess || status == tovrik::kExitFailure ||
        status == tovrik::kExitUsage || status == tovrik::kExitBreak ||
        status == tovrik::kExitCommandFailed);
  Check((status == tovrik::kExitBreak) == dos.breakPressed);
  Check(dos.OpenHandles() == 0);
  // Every command side by side was handed over or stopped, within the window, in list order.
  Check(pool.Held() == 0);
  Check(pool.mostRunning <= (state.Options.Jobs == 0 ? pool.processors : state.Options.Jobs));
  Check(std::is_sorted(pool.handedOver.begin(), pool.handedOver.end()));
  Check(pool.handedOver.size() + pool.stopped.size() + pool.dropped.size() <= pool.starts.size());
  Check(state.Options.Jobs == 1 || writeMode || dos.executions.empty());
  if (status == tovrik::kExitUsage) {
    // Refused before anything was run or written. A list typed at the keyboard is announced
    // before its first line tells whether a long template fits.
    Check(dos.executions.empty() && dos.standardOutput.bytes.empty());
    const bool announced = !dos.errorLines.empty() &&
                           dos.errorLines[0].starts_with("Reading the list from the keyboard: ");
    const std::size_t refusals = dos.errorLines.size() - (announced ? 1 : 0);
    const std::string refusal = refusals == 1 ? dos.errorLines.back() : "";
    Check(refusals == 1 &&
          (refusal.starts_with("Template too long: ") ||
           refusal.starts_with("The template puts a list code where ") ||
           refusal.find(" needs a number of commands ") != std::string::npos));
  }
  for (const auto& execution : dos.executions) {
    Check(execution.commandTail.starts_with("/C "));
    if (!dosList) continue;
    Check(execution.commandTail.size() <= 83);
    Check(execution.commandTail.find('\n') == std::string::npos);
  }
  // Files grow only into free space; the list alone may take more than a small disk holds.
  std::size_t onDisk = dos.standardOutput.device ? 0 : dos.standardOutput.bytes.size();
  for (const auto& [name, file] : dos.files)
    onDisk += file.bytes.size();
  Check(onDisk <= std::max(dos.diskCapacity, list.size()));
  std::size_t lineLength = 0;
  for (const char c : dos.standardOutput.bytes) {
    lineLength = c == '\n' ? 0 : lineLength + 1;
    Check(!dosList || lineLength <= 82);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Faults faults;
  const std::size_t headerSize = std::min(size, kHeaderSize);
  std::copy_n(data, headerSize, faults.header.begin());
  const std::string_view input(reinterpret_cast<const char*>(data) + headerSize, size - headerSize);
  const std::size_t split = input.find('\n');
  const std::string_view tail = input.substr(0, split);
  const std::string_view list = split == std::string_view::npos ? "" : input.substr(split + 1);
  RunOnce(faults, tail, list, true, 2);
  RunOnce(faults, tail, list, false, 1);
  RunOnce(faults, tail, list, false, faults.header[3] & 3);
  return 0;
}
