/*
 * Reads the system time anew at each call and returns its local date.
 */
#include "host_clock.h"

#include <ctime>

namespace tarvin {

CalendarDate HostClock::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace tarvin
