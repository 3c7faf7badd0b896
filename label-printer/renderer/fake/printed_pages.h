// The pages the printer (escp_printer.h) lays a stream out as, for the tests that write them
// with writePages (render_file.h) as tarvin-render and tarvin's printers do.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "page_model.h"

namespace tarvin::render {

// None when the stream passes a limit of the printer.
std::vector<Page> pagesOf(std::span<const uint8_t> stream);
std::vector<Page> pagesOf(std::string_view stream);

}  // namespace tarvin::render
