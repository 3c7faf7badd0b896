// Host times as DOS time and date words, in local time and clamped.
#include "dos_timestamp.h"

#include <gtest/gtest.h>

#include "time_zone.h"

namespace tarvin {
namespace {

constexpr uint16_t dosDate(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
constexpr uint16_t dosTime(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

TEST(DosTimestamp, ConvertsToLocalTimeWithinTheDosRange) {
  struct Case {
    const char* zone;
    time_t seconds;
    uint16_t date;
    uint16_t time;
  };
  const Case cases[] = {
      {"UTC0", 542810097, dosDate(1987, 3, 15), dosTime(12, 34, 56)},  // odd second rounds down
      {"EST5", 542775600, dosDate(1987, 3, 14), dosTime(22, 0, 0)},    // local, the day before
      {"UTC0", 315532800, dosDate(1980, 1, 1), dosTime(0, 0, 0)},
      {"UTC0", 315532799, dosDate(1980, 1, 1), dosTime(0, 0, 0)},  // 1979 clamps up
      {"UTC0", 0, dosDate(1980, 1, 1), dosTime(0, 0, 0)},
      {"UTC0", -86400, dosDate(1980, 1, 1), dosTime(0, 0, 0)},
      {"UTC0", 4354819199, dosDate(2107, 12, 31), dosTime(23, 59, 58)},
      {"UTC0", 7258118400, dosDate(2107, 12, 31), dosTime(23, 59, 58)},  // 2200 clamps down
  };
  for (const Case& c : cases) {
    dostest::TimeZone zone(c.zone);
    DosTimestamp stamp = dosTimestamp(c.seconds);
    EXPECT_EQ(stamp.date, c.date) << c.seconds << " " << c.zone;
    EXPECT_EQ(stamp.time, c.time) << c.seconds << " " << c.zone;
  }
}

}  // namespace
}  // namespace tarvin
