/*
 * Finds each page object in a finished PDF and overwrites its group entry with spaces, in place.
 * The vector never changes size, so the text view over it stays valid.
 */
#include "pdf_page_groups.h"

#include <string_view>

namespace tarvin::render {

void removePageGroups(std::vector<uint8_t>& pdf) {
  // The space after /Page keeps the /Pages tree node from matching.
  constexpr std::string_view kPage = "<< /Type /Page ";
  constexpr std::string_view kGroup = "/Group <<";
  constexpr std::string_view kObjectEnd = "endobj";
  const std::string_view text(reinterpret_cast<const char*>(pdf.data()), pdf.size());
  for (size_t page = text.find(kPage); page != std::string_view::npos;
       page = text.find(kPage, page + kPage.size())) {
    const size_t end = text.find(kObjectEnd, page);
    const size_t group = text.find(kGroup, page);
    // A group beyond this object's end belongs to a later one.
    if (group == std::string_view::npos || group > end) continue;
    // The group's dictionary holds names and numbers only: its end is the first ">>".
    const size_t groupEnd = text.find(">>", group + kGroup.size());
    if (groupEnd == std::string_view::npos || groupEnd > end) continue;
    for (size_t i = group; i < groupEnd + 2; ++i) {
      if (pdf[i] != '\n' && pdf[i] != '\r') pdf[i] = ' ';
    }
  }
}

}  // namespace tarvin::render
