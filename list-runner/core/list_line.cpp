#include "list_line.h"

namespace tovrik {

namespace {
constexpr char kBlank = ' ';
constexpr char kComma = ',';
constexpr char kQuote = '"';
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
}  // namespace

void SplitListLine(ListLineState& state) {
  state.FieldBounds.fill(0);
  const std::string_view line = state.ListLine.View();
  const int n = static_cast<int>(line.size());
  bool inGap = true;
  bool inQuote = false;
  int recorded = 0;
  // Position n + 1 holds a double quote that is not part of the line: it closes an open field.
  for (int i = 1; i <= n + 1; ++i) {
    const char c = i <= n ? line[i - 1] : kQuote;
    const bool separator = inQuote ? c == kQuote : (c == kBlank || c == kComma || c == kQuote);
    if (separator == inGap) continue;
    ++recorded;
    inQuote = i > 1 && line[i - 2] == kQuote && !inQuote;
    // Positions after the twentieth belong to fields beyond the tenth, which nothing refers to.
    if (recorded <= kFieldBoundsEntries) {
      state.FieldBounds[recorded - 1] = static_cast<std::int16_t>(i);
    }
    inGap = !inGap;
  }
}

void ReadListLine(TextInput& list, ListLineState& state) {
  state.ListLine.Clear();
  // Characters past the 255th are skipped up to the carriage return.
  for (int c = list.Peek(); c != kEndOfText && c != kCtrlZ && c != kCarriageReturn;
       c = list.Peek()) {
    list.Advance();
    state.ListLine.Append(static_cast<char>(c));
  }
  if (list.Peek() == kCarriageReturn) {
    list.Advance();
    if (list.Peek() == kLineFeed) list.Advance();
  }
  SplitListLine(state);
}

std::string_view FieldText(const ListLineState& state, int k) {
  if (k < 1 || k > kHighestFieldNumber) return {};
  const int start = state.FieldBounds[2 * k - 2];
  const int end = state.FieldBounds[2 * k - 1];
  if (start == 0 || end < start) return {};
  return state.ListLine.View().substr(static_cast<std::size_t>(start - 1),
                                      static_cast<std::size_t>(end - start));
}

}  // namespace tovrik
