// The messages of a failed run on standard error, each followed, when the failure was the
// system's, by the system's reason on a line of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos_handles.h"

namespace kwendar {

// Writes `message`, then `reason` and a line end unless `reason` is empty.
void writeFailure(DosHandles& dos, std::string_view message, const std::string& reason);

// Writes the message for a status of a coder core or of the end of a run; for a failed read
// or write, the reason that `dos` gives for it follows. Gives the status.
std::int16_t failRun(DosHandles& dos, std::int16_t status);
// The same with the reason given by another service.
std::int16_t failRun(DosHandles& dos, std::int16_t status, const std::string& reason);

}  // namespace kwendar
