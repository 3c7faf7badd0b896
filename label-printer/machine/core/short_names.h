// The 8.3 names DOS shows for a host directory's files.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarvin {

// The host name as a stored 8.3 name ("README  TXT") when, upper-cased, it is
// one: a base of 1 to 8 and an optional extension of 1 to 3 valid DOS
// characters.
bool fitsShortName(std::string_view hostName, std::array<char, 11>& shortName);

// One distinct 8.3 name for each of a directory's host names, given in
// listing order. Names that fit keep their upper-cased form, the first in
// order winning a clash; the others get an alias BASIS~N.EXT made from their
// valid characters, N the lowest number not already taken.
std::vector<std::array<char, 11>> assignShortNames(std::span<const std::string> hostNames);

}  // namespace tarvin
