#pragma once

#include <string_view>

#include "dos.h"

namespace tovrik {

// True when `--help` is the only parameter (after the leading words). No list makes sense of a
// template that starts with it, so it asks for the usage text instead.
bool AsksForUsage(std::string_view commandTail);

// The short usage text on standard output, lines ended by LF as a terminal's user reads them.
DosError WriteUsage(Dos& dos);

}  // namespace tovrik
