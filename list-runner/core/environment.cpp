#include "environment.h"

#include <algorithm>

namespace tovrik {

void LookUpEnvironment(std::span<const std::uint8_t> block, std::string_view name, Text80& value) {
  value.Clear();
  const std::string_view window(reinterpret_cast<const char*>(block.data()),
                                std::min(block.size(), kEnvironmentWindow));
  Text80 searchText;
  searchText.Append(name);
  searchText.Append('=');
  // A name too long for the search text cannot be looked up.
  if (searchText.Truncated()) return;
  const std::size_t found = window.find(searchText.View());
  if (found == std::string_view::npos) return;
  const std::string_view rest = window.substr(found + searchText.Length());
  value.Append(rest.substr(0, rest.find('\0')));
}

}  // namespace tovrik
