/*
 * Breaks a host time into local calendar fields and packs them into two 16-bit words.
 */
#include "dos_timestamp.h"

#include <algorithm>

namespace tarvin {

namespace {

constexpr DosTimestamp kEarliest{0, (0 << 9) | (1 << 5) | 1};
constexpr DosTimestamp kLatest{(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};

}  // namespace

DosTimestamp dosTimestamp(time_t seconds) {
  std::tm local{};
  // The conversion fails when the year does not fit; the sign tells which end to clamp to.
  if (localtime_r(&seconds, &local) == nullptr) return seconds < 0 ? kEarliest : kLatest;
  const int year = local.tm_year + 1900;
  if (year < 1980) return kEarliest;
  if (year > 2107) return kLatest;
  DosTimestamp stamp;
  stamp.time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 |
                                     std::min(local.tm_sec, 59) / 2);
  // 2024-03-05 gives 44 << 9 | 3 << 5 | 5, which is 0x5865.
  stamp.date = static_cast<uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  return stamp;
}

}  // namespace tarvin
