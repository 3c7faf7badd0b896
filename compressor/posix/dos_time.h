// Conversion between POSIX times and the time and date words of a directory entry,
// in local time.
#pragma once

#include <ctime>

#include "dos_handles.h"

namespace kwendar {

// Seconds are rounded down to even; a time before 1980 gives 1 January 1980 00:00:00 and
// one after 2107 gives 31 December 2107 23:59:58.
DosTimeDate dosTimeFromPosix(std::time_t when);

// false when the words name no real moment (month 13, hour 24, 30 February and the like).
bool posixTimeFromDos(DosTimeDate stamp, std::time_t& when);

}  // namespace kwendar
