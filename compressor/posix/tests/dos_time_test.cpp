// Conversion between POSIX times and directory time and date words, in local time.
#include "dos_time.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kwendar {
namespace {

// Checks the packing of POSIX seconds into directory time and date words, and the unpacking back,
// in the zone that TZ names. Each test picks its zone with useZone before it converts. TZ belongs
// to the whole process, so SetUp saves it and TearDown puts it back, which keeps a zone from
// leaking into later tests.
class KwendarDosTime : public ::testing::Test {
 protected:
  void useZone(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ now; localtime_r, for one, need not look at it again.
    tzset();
  }
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    saved_ = zone ? zone : "";
    // Tells an unset TZ from an empty one, which the saved string alone cannot do.
    hadZone_ = zone != nullptr;
  }
  void TearDown() override {
    if (hadZone_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string saved_;
  bool hadZone_ = false;
};

// 14 March 1986 10:30:20 UTC.
constexpr std::time_t kMarch1986Utc = 511180220;

TEST_F(KwendarDosTime, FromPosixInLocalTime) {
  struct Case {
    const char* zone;
    std::time_t when;
    std::uint16_t time;
    std::uint16_t date;
  };
  // Time words hold hour, minute and half the seconds in 5, 6 and 5 bits: 10:30:20 is 10<<11 |
  // 30<<5 | 10 = 0x53CA. Date words hold the year since 1980, month and day in 7, 4 and 5 bits:
  // 6<<9 | 3<<5 | 14 = 0x0C6E.
  const Case cases[] = {
      {"UTC0", kMarch1986Utc, 0x53CA, 0x0C6E},
      {"UTC0", kMarch1986Utc + 1, 0x53CA, 0x0C6E},  // odd seconds round down
      {"CET-1CEST,M3.5.0,M10.5.0/3", kMarch1986Utc - 3600, 0x53CA, 0x0C6E},
      {"UTC0", 315532800, 0x0000, 0x0021},  // 1 January 1980 00:00:00
      {"UTC0", 0, 0x0000, 0x0021},          // 1970 is clamped to 1980
      {"UTC0", -100000000, 0x0000, 0x0021},
      {"UTC0", 4354819199, 0xBF7D, 0xFF9F},  // 31 December 2107 23:59:59
      {"UTC0", 4354819200, 0xBF7D, 0xFF9F},  // 2108 is clamped to the last moment
      {"UTC0", 7000000000, 0xBF7D, 0xFF9F},
  };
  for (const Case& c : cases) {
    useZone(c.zone);
    const DosTimeDate stamp = dosTimeFromPosix(c.when);
    EXPECT_EQ(stamp.time, c.time) << c.zone << " " << c.when;
    EXPECT_EQ(stamp.date, c.date) << c.zone << " " << c.when;
  }
}

TEST_F(KwendarDosTime, ToPosixAndBack) {
  useZone("CET-1CEST,M3.5.0,M10.5.0/3");
  std::time_t when = 0;
  ASSERT_TRUE(posixTimeFromDos({0x53CA, 0x0C6E}, when));
  EXPECT_EQ(when, kMarch1986Utc - 3600);
  // Words hold even seconds, so the way there and back loses nothing, even at both ends of the
  // range.
  for (const DosTimeDate stamp :
       {DosTimeDate{0x0000, 0x0021}, DosTimeDate{0xBF7D, 0xFF9F}, DosTimeDate{0x7BDD, 0x5A7D}}) {
    ASSERT_TRUE(posixTimeFromDos(stamp, when));
    const DosTimeDate back = dosTimeFromPosix(when);
    EXPECT_EQ(back.time, stamp.time);
    EXPECT_EQ(back.date, stamp.date);
  }
}

TEST_F(KwendarDosTime, ImpossibleWordsAreRefused) {
  useZone("UTC0");
  const DosTimeDate cases[] = {
      {0x0000, 0x0000},  // month 0, day 0
      {0x0000, 0x01A1},  // month 13
      {0x0000, 0x0C5F},  // 31 February 1986
      {0xC000, 0x0C6E},  // hour 24
      {0x5780, 0x0C6E},  // minute 60
      {0x001E, 0x0C6E},  // second 60
  };
  for (const DosTimeDate stamp : cases) {
    std::time_t when = 0;
    EXPECT_FALSE(posixTimeFromDos(stamp, when)) << std::hex << stamp.time << " " << stamp.date;
  }
}

}  // namespace
}  // namespace kwendar
