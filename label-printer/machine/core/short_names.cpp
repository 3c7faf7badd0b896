/*
 * Maps host file names to 11-character, blank-padded DOS names in two passes over one shared set
 * of taken names. The first pass gives names that already fit their own form; the second builds
 * numbered aliases for the rest, clash losers included.
 */
#include "short_names.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace tarvin {

namespace {

// Characters DOS allows in a file name besides letters and digits.
constexpr std::string_view kDosPunctuation = "!#$%&'()-@^_`{}~";

char upperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isDosCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kDosPunctuation.find(c) != std::string_view::npos;
}

std::array<char, 11> blankName() {
  std::array<char, 11> name;
  name.fill(' ');
  return name;
}

// The upper-cased valid characters of `part`, dots and blanks dropped and
// every other character (one per UTF-8 sequence) turned into '_'.
std::string aliasCharacters(std::string_view part) {
  std::string result;
  for (char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    // Skipping UTF-8 continuation bytes leaves the lead byte to yield the single '_'.
    if (c == '.' || c == ' ' || (byte >= 0x80 && byte < 0xC0)) continue;
    result += isDosCharacter(c) ? upperAscii(c) : '_';
  }
  return result;
}

std::array<char, 11> makeName(std::string_view base, std::string_view extension) {
  std::array<char, 11> name = blankName();
  // Copies at most 8 and 3 characters; shorter parts keep their blank padding.
  base.copy(name.data(), 8);
  extension.copy(name.data() + 8, 3);
  return name;
}

}  // namespace

// Splits at the first dot and writes shortName only on success. A leading or trailing dot fails.
bool fitsShortName(std::string_view hostName, std::array<char, 11>& shortName) {
  const size_t dot = hostName.find('.');
  std::string_view base = hostName.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : hostName.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3 ||
      (dot != std::string_view::npos && extension.empty())) {
    return false;
  }
  for (char c : base) {
    if (!isDosCharacter(c)) return false;
  }
  for (char c : extension) {
    if (!isDosCharacter(c)) return false;  // a second dot lands here too
  }
  std::string upper;
  for (char c : base)
    upper += upperAscii(c);
  std::string upperExtension;
  for (char c : extension)
    upperExtension += upperAscii(c);
  shortName = makeName(upper, upperExtension);
  return true;
}

std::vector<std::array<char, 11>> assignShortNames(std::span<const std::string> hostNames) {
  std::vector<std::array<char, 11>> names(hostNames.size(), blankName());
  std::vector<bool> assigned(hostNames.size(), false);
  std::set<std::array<char, 11>> taken;
  for (size_t i = 0; i < hostNames.size(); ++i) {
    std::array<char, 11> name;
    if (fitsShortName(hostNames[i], name) && taken.insert(name).second) {
      names[i] = name;
      assigned[i] = true;
    }
  }
  // The next number to try for each basis and extension, so that many
  // similar names cost one search each.
  std::map<std::string, uint32_t> nextNumber;
  // Runs after every fitting name is placed, so an alias cannot take a name that a later file
  // fits.
  for (size_t i = 0; i < hostNames.size(); ++i) {
    if (assigned[i]) continue;
    std::string_view hostName = hostNames[i];
    // A name made only of dots becomes empty here and ends up with the basis "_".
    hostName.remove_prefix(std::min(hostName.find_first_not_of('.'), hostName.size()));
    // The last dot splits here: "archive.tar.gz" gives ARCHIVETAR and GZ, hence ARCHIV~1.GZ.
    const size_t dot = hostName.rfind('.');
    std::string basis = aliasCharacters(hostName.substr(0, dot));
    std::string extension =
        dot == std::string_view::npos ? std::string{} : aliasCharacters(hostName.substr(dot + 1));
    if (basis.empty()) basis.push_back('_');
    extension.resize(std::min<size_t>(extension.size(), 3));
    // Six characters are what a one-digit tail leaves of the basis, so names alike that far share
    // a counter.
    uint32_t& number =
        nextNumber.try_emplace(basis.substr(0, 6) + "." + extension, 1).first->second;
    for (;; ++number) {
      std::string tail(1, '~');
      tail += std::to_string(number);
      std::array<char, 11> alias = makeName(basis.substr(0, 8 - tail.size()) + tail, extension);
      // Still needed despite the counters: from ~10 on only five basis characters remain, so
      // ABCDEX and ABCDEY both reach ABCDE~10.
      if (taken.insert(alias).second) {
        names[i] = alias;
        break;
      }
    }
    // The break skips the loop's own increment, so this steps past the number just used.
    ++number;
  }
  return names;
}

}  // namespace tarvin
