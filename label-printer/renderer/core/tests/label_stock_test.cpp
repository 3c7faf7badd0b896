// Label stock from the template database: lengths in its units, names as people type them,
// and the close names offered for one that names nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "label_stock.h"

namespace tarvin::render {
namespace {

// Only the two fields that make up a stock's name are set. Sizes and layouts keep their defaults,
// so these stocks serve name lookups but not placement.
LabelStock named(std::string brand, std::string part) {
  LabelStock stock;
  stock.brand = std::move(brand);
  stock.part = std::move(part);
  return stock;
}

TEST(LabelStock, LengthsAreReadInEveryUnitAsPoints) {
  struct Case {
    const char* text;
    std::optional<double> points;
  };
  // A unit's factor is its share of a 72 point inch: 25.4 mm, 2.54 cm and 6 pc all make 72. A bare
  // number counts as points already, and a space before the unit is allowed.
  const Case cases[] = {
      {"72pt", 72},
      {"1in", 72},
      {"0.0625in", 4.5},
      {"25.4mm", 72},
      {"2.54cm", 72},
      {"6pc", 72},
      {"19", 19},
      {"198.425", 198.425},
      {"5 mm", 5 * 72 / 25.4},
      {"3.93386e-16pt", 3.93386e-16},
      {"", std::nullopt},
      {"in", std::nullopt},
      {"-1mm", std::nullopt},
      {"2ft", std::nullopt},
      {"1.5.2in", std::nullopt},
      {"inf", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto points = pointsOf(c.text);
    // This stops the test on a mismatch, so that c.points below is dereferenced only when it holds
    // a value.
    ASSERT_EQ(points.has_value(), c.points.has_value());
    if (points) {
      // The tolerance is absolute, so for 3.93386e-16 it shows that the exponent is read and the
      // result is practically zero, not its exact digits.
      EXPECT_NEAR(*points, *c.points, 1e-9);
    }
  }
}

TEST(LabelStock, ANameMatchesInAnyCaseWithAHyphenForASpace) {
  const LabelStock brother = named("Brother", "DK-1201");
  const LabelStock avery = named("Avery", "5161");
  for (const char* name : {"Brother DK-1201", "brother dk-1201", "BROTHER DK 1201",
                           "brother-dk-1201", " Brother  DK-1201 "}) {
    EXPECT_TRUE(namesStock(name, brother)) << name;
  }
  for (const char* name : {"Avery 5161", "avery-5161"})
    EXPECT_TRUE(namesStock(name, avery));
  for (const char* name : {"Avery5161", "Avery 516", "Avery 51610", "Brother DK-1201", ""}) {
    EXPECT_FALSE(namesStock(name, avery)) << name;
  }
  const std::vector<LabelStock> stocks{avery, brother};
  // The result points into the caller's vector, so it is compared by address and is good only as
  // long as that vector is.
  EXPECT_EQ(findStock(stocks, "brother dk 1201"), &stocks[1]);
  EXPECT_EQ(findStock(stocks, "Dymo 99010"), nullptr);
}

TEST(LabelStock, AnUnknownNameIsToldUpToFiveCloseNamesClosestFirst) {
  std::vector<LabelStock> stocks;
  // Eight stocks of one brand are more than the five names a message may offer, so the limit takes
  // effect.
  for (const char* part : {"5160", "5161", "5162", "5163", "5164", "5165", "5166", "8160"})
    stocks.push_back(named("Avery", part));
  stocks.push_back(named("Brother", "DK-1201"));

  // Two figures swapped are one edit.
  const auto swapped = closeNames("avery 5116", stocks);
  ASSERT_FALSE(swapped.empty());
  // 5166 is one changed figure away from 5116 too, yet 5161 must come first.
  EXPECT_EQ(swapped.front(), "Avery 5161");
  EXPECT_LE(swapped.size(), 5u);

  // A name's beginning offers what it begins.
  const auto begun = closeNames("Brother", stocks);
  EXPECT_EQ(begun, std::vector<std::string>{"Brother DK-1201"});
  EXPECT_EQ(closeNames("Avery", stocks).size(), 5u);

  EXPECT_EQ(closeNames("Zweckform 3490", stocks), std::vector<std::string>{});
  EXPECT_EQ(unknownStockMessage("Brother DK-1210", stocks),
            "unknown label stock 'Brother DK-1210'; close names: Brother DK-1201");
  EXPECT_EQ(unknownStockMessage("Zweckform 3490", stocks), "unknown label stock 'Zweckform 3490'");
}

TEST(LabelStock, ABarePartNumberNamesTheOneStockOfItOrListsEveryMakersAsCloseNames) {
  const std::vector<LabelStock> stocks{named("Avery", "5161"), named("Avery", "5095"),
                                       named("Herma", "5095"), named("Avery", "5160")};
  EXPECT_EQ(findStock(stocks, "5161"), &stocks[0]);
  // Two makers share the part, so the lookup returns null instead of picking the first.
  EXPECT_EQ(findStock(stocks, "5095"), nullptr);
  EXPECT_EQ(unknownStockMessage("5095", stocks),
            "'5095' is the part number of several makers; close names: Avery 5095, Herma 5095");
  EXPECT_EQ(findStock(stocks, "516"), nullptr);  // a part is named whole
}

}  // namespace
}  // namespace tarvin::render
