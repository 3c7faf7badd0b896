/*
 * Words a run's failures on standard error: the two statuses for bad data have fixed texts, while
 * the others print their number and the system's reason.
 */
#include "run_failure.h"

#include <cstdio>

#include "run_state.h"

namespace kwendar {

void writeFailure(DosHandles& dos, std::string_view message, const std::string& reason) {
  dos.writeError(message);
  if (reason.empty()) return;
  dos.writeError(reason);
  dos.writeError("\n");
}

std::int16_t failRun(DosHandles& dos, std::int16_t status) {
  switch (status) {
    case StatusInvalidData:
      dos.writeError("Invalid compressed data\n");
      return status;
    case StatusDataEndsEarly:
      dos.writeError("Compressed data ends early\n");
      return status;
    default:
      // Taken before anything is written: a failing message would replace it.
      return failRun(dos, status, dos.failureReason());
  }
}

std::int16_t failRun(DosHandles& dos, std::int16_t status, const std::string& reason) {
  // The text takes at most 43 characters, with a status such as -32768, so it is never cut and
  // `length` stays inside the array.
  char message[64];
  const int length =
      std::snprintf(message, sizeof message, "I/O error %d occured during processing\n", status);
  writeFailure(dos, std::string_view(message, static_cast<std::size_t>(length)), reason);
  return status;
}

}  // namespace kwendar
