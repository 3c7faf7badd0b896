// DOS file names: paths as function 4Eh takes them, 8.3 names as directories
// store them (11 characters, blank padded), and wildcard patterns.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvin {

using StoredName = std::array<char, 11>;

// Longest directory path DOS accepts, from the leading backslash through the
// last directory, without the drive.
inline constexpr size_t kMaxDirectoryPath = 64;

struct SearchPath {
  int drive = -1;                       // 0 = A:; -1 = the current drive
  std::vector<StoredName> directories;  // from the root
  StoredName pattern{};
};

// Splits "A:\WORK\OLD\*.*" into drive, directories and the last component's
// pattern. Components are upper-cased and cut to 8.3 as DOS does; "." and
// ".." are resolved. False when the path cannot name a directory: too long,
// ".." above the root, or an empty last component.
bool parseSearchPath(std::string_view text, SearchPath& path);

// "README.TXT" -> "README  TXT"; '*' fills the rest of its field with '?'.
StoredName toStoredName(std::string_view name);

// Whether a stored name matches a stored pattern ('?' matches any character).
bool matchesPattern(const StoredName& pattern, const StoredName& name);

// "README  TXT" -> "README.TXT", "MAKEFILE   " -> "MAKEFILE", ".          " -> ".".
std::string displayName(const StoredName& name);

}  // namespace tarvin
