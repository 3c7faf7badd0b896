/*
 * Gathers characters and bit-image columns on the last page, opening that page only when there is
 * something to put on it. Neighbouring characters of one style are joined into runs that index the
 * page's text, and bands index its columns in the same way. The first limit passed sets error_,
 * after which add and addBand refuse everything.
 */
#include "page_builder.h"

#include <algorithm>

namespace tarvin::render {

bool PageBuilder::add(uint8_t character, const CharacterCell& cell) {
  if (!error_.empty()) return false;
  if (!currentIsPage_ && !openPage()) return false;
  if (characters_ >= limits_.maxCharacters) {
    error_ = "more than " + std::to_string(limits_.maxCharacters) + " characters to print";
    return false;
  }
  ++characters_;
  Page& page = pages_.back();
  // A character joins the last run only if it looks the same and stands exactly where the run
  // ends: a run at x 100 with advance 12 and 3 characters goes on at x 136. Anything else, such as
  // overprinting, starts a new run.
  if (!page.runs.empty()) {
    GlyphRun& last = page.runs.back();
    if (last.top == cell.top && last.width == cell.width && last.advance == cell.advance &&
        last.height == cell.height && last.style == cell.style &&
        last.characterSet == cell.characterSet && last.letterQuality == cell.letterQuality &&
        last.x + static_cast<int32_t>(last.count) * last.advance == cell.x &&
        last.first + last.count == page.text.size()) {
      ++last.count;
      page.text.push_back(static_cast<char>(character));
      return true;
    }
  }
  page.runs.push_back(GlyphRun{.x = cell.x,
                               .top = cell.top,
                               .width = cell.width,
                               .advance = cell.advance,
                               .height = cell.height,
                               .style = cell.style,
                               .first = static_cast<uint32_t>(page.text.size()),
                               .count = 1,
                               .characterSet = cell.characterSet,
                               .letterQuality = cell.letterQuality});
  page.text.push_back(static_cast<char>(character));
  return true;
}

bool PageBuilder::addBand(DotBand band, std::span<const uint16_t> columns) {
  if (!error_.empty()) return false;
  size_t begin = 0;
  size_t end = columns.size();
  while (begin < end && columns[begin] == 0)
    ++begin;
  while (end > begin && columns[end - 1] == 0)
    --end;
  // Returning before openPage keeps a blank image from turning a blank form into a page.
  if (begin == end) return true;
  if (!currentIsPage_ && !openPage()) return false;
  // Compared with the room left, so no sum can overflow; the min keeps the subtraction from
  // wrapping below zero.
  if (end - begin > limits_.maxDotColumns - std::min(dotColumns_, limits_.maxDotColumns)) {
    error_ = "more than " + std::to_string(limits_.maxDotColumns) + " bit-image columns to print";
    return false;
  }
  dotColumns_ += end - begin;
  Page& page = pages_.back();
  // The band moves right by the columns cut off its left: for 0 0 5 0 7 0, x grows by two pitches
  // and count is 3, the blank column inside being kept.
  band.x += static_cast<int32_t>(begin) * band.pitch;
  band.first = static_cast<uint32_t>(page.columns.size());
  band.count = static_cast<uint32_t>(end - begin);
  page.columns.insert(page.columns.end(), columns.begin() + static_cast<ptrdiff_t>(begin),
                      columns.begin() + static_cast<ptrdiff_t>(end));
  page.bands.push_back(band);
  return true;
}

// The blank forms before the current one become pages, and the current one after them.
bool PageBuilder::openPage() {
  // Checked before any blank page is inserted, so a refused page leaves pages_ as it was.
  if (pages_.size() + blankCount_ + 1 > limits_.maxPages) {
    error_ = "more than " + std::to_string(limits_.maxPages) + " pages";
    return false;
  }
  for (const auto& [length, count] : blankForms_)
    pages_.insert(pages_.end(), count, Page{.length = length});
  blankForms_.clear();
  blankCount_ = 0;
  pages_.push_back(Page{.length = length_});
  currentIsPage_ = true;
  return true;
}

void PageBuilder::endForm(int32_t length) {
  length_ = length;
  if (currentIsPage_) {
    pages_.back().length = length;
    currentIsPage_ = false;
    return;
  }
  // The count goes on where blankForms_ stops growing, so openPage refuses by it and never uses
  // the incomplete list.
  ++blankCount_;
  // Past the page limit nothing printed later can be shown: counting them is enough.
  if (pages_.size() + blankCount_ > limits_.maxPages) return;
  if (!blankForms_.empty() && blankForms_.back().first == length) {
    ++blankForms_.back().second;
  } else {
    blankForms_.emplace_back(length, 1);
  }
}

void PageBuilder::setLength(int32_t length) {
  // Blank forms already fed out keep the length they were recorded with.
  length_ = length;
  if (currentIsPage_) pages_.back().length = length;
}

}  // namespace tarvin::render
