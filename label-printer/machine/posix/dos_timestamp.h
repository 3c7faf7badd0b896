// Host file times as the packed time and date words of a DOS directory entry.
#pragma once

#include <cstdint>
#include <ctime>

namespace tarvin {

struct DosTimestamp {
  uint16_t time = 0;  // bits 11-15 hours, 5-10 minutes, 0-4 seconds / 2
  uint16_t date = 0;  // bits 9-15 years since 1980, 5-8 month, 0-4 day
};

// `seconds` since the epoch in local time, clamped to the range a DOS
// directory entry can hold (1980-01-01 00:00:00 to 2107-12-31 23:59:58).
DosTimestamp dosTimestamp(time_t seconds);

}  // namespace tarvin
