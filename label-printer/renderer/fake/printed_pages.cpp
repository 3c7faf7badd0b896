/*
 * Feeds the whole stream at once to a new printer and returns a copy of its pages, which outlives
 * that printer.
 */
#include "printed_pages.h"

#include "escp_printer.h"

namespace tarvin::render {

std::vector<Page> pagesOf(std::span<const uint8_t> stream) {
  EscpPrinter printer;
  if (!printer.feed(stream)) return {};  // so that writing them fails
  return printer.pages();
}

std::vector<Page> pagesOf(std::string_view stream) {
  return pagesOf({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()});
}

}  // namespace tarvin::render
