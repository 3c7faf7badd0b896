#include "run_failure.h"

#include <cstdio>

#include "run_state.h"

namespace kwendar {

std::int16_t failRun(DosHandles& dos, std::int16_t status) {
  if (status == StatusInvalidData) {
    dos.writeError("Invalid compressed data\n");
    return status;
  }
  char message[64];
  const int length =
      std::snprintf(message, sizeof message, "I/O error %d occured during processing\n", status);
  dos.writeError(std::string_view(message, static_cast<std::size_t>(length)));
  return status;
}

}  // namespace kwendar
