// The message of a failed coder run on standard error.
#pragma once

#include <cstdint>

#include "dos_handles.h"

namespace kwendar {

// Writes the message for a status of a coder core or of the end of a run; gives the status.
std::int16_t failRun(DosHandles& dos, std::int16_t status);

}  // namespace kwendar
