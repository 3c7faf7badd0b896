// The local time zone of this process, set for a scope: tests of local times stay exact
// wherever they run.
#pragma once

#include <optional>
#include <string>

namespace dostest {

class TimeZone {
 public:
  // `zone` as TZ takes it ("UTC0", "EST5").
  explicit TimeZone(const char* zone);
  // Puts back the TZ there was, or none.
  ~TimeZone();
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace dostest
