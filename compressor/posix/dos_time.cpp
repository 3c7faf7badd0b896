/*
 * Turns a POSIX time into packed date and time words and back, going through the C library's local
 * calendar, so both directions depend on the process's time zone. The way out clamps the year
 * before packing; the way back checks each field, then lets mktime judge the whole date.
 */
#include "dos_time.h"

namespace kwendar {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

// The year must already lie in 1980..2107 to fit its 7 bits. 14 March 1986 10:30:20 gives date 6
// << 9 | 3 << 5 | 14 = 0x0C6E and time 10 << 11 | 30 << 5 | 10 = 0x53CA.
DosTimeDate pack(int year, int month, int day, int hour, int minute, int second) {
  DosTimeDate stamp;
  stamp.time = static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
  stamp.date = static_cast<std::uint16_t>((year - kFirstYear) << 9 | month << 5 | day);
  return stamp;
}

}  // namespace

DosTimeDate dosTimeFromPosix(std::time_t when) {
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return pack(kFirstYear, 1, 1, 0, 0, 0);
  const int year = local.tm_year + 1900;
  if (year < kFirstYear) return pack(kFirstYear, 1, 1, 0, 0, 0);
  if (year > kLastYear) return pack(kLastYear, 12, 31, 23, 59, 58);
  // A leap second (tm_sec 60) is kept within the 2-second field.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return pack(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, second);
}

bool posixTimeFromDos(DosTimeDate stamp, std::time_t& when) {
  const int year = kFirstYear + (stamp.date >> 9);
  const int month = stamp.date >> 5 & 15;
  const int day = stamp.date & 31;
  const int hour = stamp.time >> 11;
  const int minute = stamp.time >> 5 & 63;
  const int second = (stamp.time & 31) * 2;
  // Five bits can hold 31, which doubles to 62 seconds.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // Lets mktime work out whether daylight saving applies on that date.
  local.tm_isdst = -1;
  const std::time_t result = std::mktime(&local);
  // mktime moves 31 April to 1 May: such a date names no real day.
  if (result == static_cast<std::time_t>(-1) || local.tm_mday != day || local.tm_mon != month - 1) {
    return false;
  }
  when = result;
  return true;
}

}  // namespace kwendar
