/*
 * Changes TZ and puts it back, calling tzset() each time because localtime_r() need not read the
 * variable again.
 */
#include "time_zone.h"

#include <stdlib.h>

#include <ctime>

namespace dostest {

TimeZone::TimeZone(const char* zone) {
  if (const char* old = ::getenv("TZ")) saved_ = old;
  ::setenv("TZ", zone, 1);
  ::tzset();
}

TimeZone::~TimeZone() {
  if (saved_) {
    ::setenv("TZ", saved_->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace dostest
