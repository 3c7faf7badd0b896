/*
 * Reads lengths written with a unit into points, and looks up label stocks by the name someone
 * gives. A lookup compares full names first and falls back to the bare part number; when both
 * fail, the same part search and an edit distance supply the names offered in the message. Names
 * are brought to one spelling by normalized before they are matched or measured. Nothing is kept
 * between calls, and the stock pointers handed out point into the caller's vector, so they last
 * only while it is unchanged.
 */
#include "label_stock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace tarvin::render {
namespace {

struct Unit {
  std::string_view suffix;
  double points;
};

// No suffix here ends with another one, so the order of the search does not matter. They match in
// lower case only.
constexpr Unit kUnits[] = {
    {"pt", 1}, {"in", 72}, {"mm", 72 / 25.4}, {"cm", 72 / 2.54}, {"pc", 12},
};

// Lower case, with every run of hyphens and spaces one space.
std::string normalized(std::string_view name) {
  std::string result;
  for (const char c : name) {
    if (c == '-' || c == ' ' || c == '\t') {
      // A separator is written only after some other character, so leading ones vanish and at most
      // one is left at the end: " Avery--5161 " becomes "avery 5161".
      if (!result.empty() && result.back() != ' ') result += ' ';
    } else {
      result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  if (!result.empty() && result.back() == ' ') result.pop_back();
  return result;
}

// Edits from one to the other: a letter put in, left out, changed, or two swapped.
size_t editDistance(std::string_view a, std::string_view b) {
  const size_t columns = b.size() + 1;
  // Cell (i, j) holds the distance between the first i letters of a and the first j of b, row
  // after row in one vector.
  std::vector<size_t> d((a.size() + 1) * columns);
  const auto at = [&](size_t i, size_t j) -> size_t& { return d[i * columns + j]; };
  for (size_t i = 0; i <= a.size(); ++i)
    at(i, 0) = i;
  for (size_t j = 0; j <= b.size(); ++j)
    at(0, j) = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      at(i, j) = std::min(
          {at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Two swapped neighbours count as one edit: "5161" to "5611" is 1, where changing both
      // letters would make it 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
    }
  }
  return at(a.size(), b.size());
}

}  // namespace

std::string stockName(const LabelStock& stock) {
  return stock.brand + " " + stock.part;
}

std::optional<double> pointsOf(std::string_view length) {
  double factor = 1;
  for (const Unit& unit : kUnits) {
    if (length.ends_with(unit.suffix)) {
      length.remove_suffix(unit.suffix.size());
      factor = unit.points;
      break;
    }
  }
  // The number must fill what is left, so spaces around it go first: "2 in" becomes "2 ", then
  // "2", and gives 144.
  while (!length.empty() && length.back() == ' ')
    length.remove_suffix(1);
  while (!length.empty() && length.front() == ' ')
    length.remove_prefix(1);
  double value = 0;
  const char* end = length.data() + length.size();
  const auto [stop, problem] = std::from_chars(length.data(), end, value);
  // from_chars stops quietly at the first character it cannot use, so "3x" is refused only because
  // stop falls short of end.
  if (length.empty() || problem != std::errc() || stop != end) return std::nullopt;
  value *= factor;
  // Checked after the multiplication, which can itself overflow; from_chars also accepts "inf" and
  // "nan".
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

bool namesStock(std::string_view name, const LabelStock& stock) {
  return normalized(name) == normalized(stockName(stock));
}

namespace {

// The stocks whose part number is `name`, one of each name.
std::vector<const LabelStock*> partsNamed(const std::vector<LabelStock>& stocks,
                                          std::string_view name) {
  const std::string wanted = normalized(name);
  std::vector<const LabelStock*> found;
  for (const LabelStock& stock : stocks) {
    // An empty name matches nothing, not even a stock without a part number.
    if (wanted.empty() || normalized(stock.part) != wanted) continue;
    if (std::none_of(found.begin(), found.end(), [&](const LabelStock* other) {
          return stockName(*other) == stockName(stock);
        })) {
      found.push_back(&stock);
    }
  }
  return found;
}

}  // namespace

const LabelStock* findStock(const std::vector<LabelStock>& stocks, std::string_view name) {
  const auto found = std::find_if(stocks.begin(), stocks.end(), [name](const LabelStock& stock) {
    return namesStock(name, stock);
  });
  if (found != stocks.end()) return &*found;
  // A bare part number names the one stock that has it.
  const std::vector<const LabelStock*> parts = partsNamed(stocks, name);
  // A part number shared by differently named stocks is ambiguous and gives null;
  // unknownStockMessage then says so.
  return parts.size() == 1 ? parts.front() : nullptr;
}

std::string unknownStockMessage(std::string_view name, const std::vector<LabelStock>& stocks) {
  const bool several = partsNamed(stocks, name).size() > 1;
  std::string message = several ? "'" : "unknown label stock '";
  message += name;
  message += several ? "' is the part number of several makers" : "'";
  const std::vector<std::string> close = closeNames(name, stocks);
  for (size_t i = 0; i < close.size(); ++i)
    message += (i == 0 ? "; close names: " : ", ") + close[i];
  return message;
}

std::vector<std::string> closeNames(std::string_view name, const std::vector<LabelStock>& stocks,
                                    size_t most) {
  const std::string wanted = normalized(name);
  // A few edits: two for a short name, a quarter of the letters for a longer one.
  const size_t allowed = std::max<size_t>(2, wanted.size() / 4);
  std::vector<std::pair<size_t, std::string>> close;
  // Every maker's stock of that part number comes first, however many there are.
  const std::vector<const LabelStock*> parts = partsNamed(stocks, name);
  for (const LabelStock* stock : parts)
    close.emplace_back(0, stockName(*stock));
  // Raised so that the cut below cannot drop a maker: seven makers of one part give seven names
  // even when most is 5.
  most = std::max(most, parts.size());
  for (const LabelStock& stock : stocks) {
    std::string candidate = stockName(stock);
    const std::string plain = normalized(candidate);
    size_t distance = editDistance(wanted, plain);
    // "avery" is 5 edits from "avery 5161" but counts as 2, the limit for its length, so it is
    // listed after closer names.
    if (!wanted.empty() && plain.starts_with(wanted)) distance = std::min(distance, allowed);
    if (distance <= allowed) close.emplace_back(distance, std::move(candidate));
  }
  std::sort(close.begin(), close.end());
  std::vector<std::string> names;
  for (auto& [distance, candidate] : close) {
    if (names.size() == most) break;
    // A stock found by part number can be entered again with its own distance; after the sort the
    // nearer entry comes first and is the one kept.
    if (std::find(names.begin(), names.end(), candidate) == names.end())
      names.push_back(std::move(candidate));
  }
  return names;
}

}  // namespace tarvin::render
