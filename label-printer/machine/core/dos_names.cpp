/*
 * Turns the path text of a DOS file search into directory names and a pattern, and compares and
 * prints names in their 11-character form. parseSearchPath cuts the text at its separators and
 * passes the pieces to toStoredName, so directories and pattern share the upper-case, blank-padded
 * layout that matchesPattern compares byte by byte. Nothing is kept between calls.
 */
#include "dos_names.h"

namespace tarvin {
namespace {

char upcase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// Fills `field` from `text`, upper-casing; '*' turns the rest into '?'.
void fillField(std::string_view text, char* field, size_t width) {
  // A text shorter than the field leaves the remaining characters alone, so the caller must blank
  // them first.
  for (size_t k = 0; k < width && k < text.size(); ++k) {
    if (text[k] == '*') {
      for (; k < width; ++k)
        field[k] = '?';
      return;
    }
    field[k] = upcase(text[k]);
  }
}

}  // namespace

StoredName toStoredName(std::string_view name) {
  StoredName stored;
  stored.fill(' ');
  // Split at its first dot, ".." would become a blank name with the extension ".".
  if (name == "." || name == "..") {
    for (size_t k = 0; k < name.size(); ++k)
      stored[k] = '.';
    return stored;
  }
  const size_t dot = name.find('.');
  fillField(name.substr(0, dot), stored.data(), 8);
  if (dot != std::string_view::npos) fillField(name.substr(dot + 1), stored.data() + 8, 3);
  return stored;
}

bool matchesPattern(const StoredName& pattern, const StoredName& name) {
  // '?' matches a padding blank too, so "*.*", stored as eleven '?', also finds a name without an
  // extension.
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] != '?' && pattern[k] != name[k]) return false;
  }
  return true;
}

std::string displayName(const StoredName& name) {
  std::string text(name.data(), 8);
  // For an all-blank field the search gives npos, and npos + 1 wraps to 0, which erases the whole
  // text.
  text.erase(text.find_last_not_of(' ') + 1);
  std::string extension(name.data() + 8, 3);
  extension.erase(extension.find_last_not_of(' ') + 1);
  if (!extension.empty()) text += '.' + extension;
  return text;
}

bool parseSearchPath(std::string_view text, SearchPath& path) {
  path = SearchPath{};
  if (text.size() >= 2 && text[1] == ':') {
    const char letter = upcase(text[0]);
    if (letter < 'A' || letter > 'Z') return false;
    path.drive = letter - 'A';
    text.remove_prefix(2);
  }
  size_t lastSeparator = std::string_view::npos;
  for (size_t k = 0; k < text.size(); ++k) {
    if (isSeparator(text[k])) lastSeparator = k;
  }
  // "\WORK\OLD\*.*" gives the directory part "\WORK\OLD", 9 characters against the limit, and the
  // last component "*.*".
  const std::string_view directoryPart =
      lastSeparator == std::string_view::npos ? std::string_view{} : text.substr(0, lastSeparator);
  const std::string_view last =
      lastSeparator == std::string_view::npos ? text : text.substr(lastSeparator + 1);
  if (directoryPart.size() > kMaxDirectoryPath || last.empty()) return false;

  size_t start = 0;
  while (start <= directoryPart.size()) {
    size_t end = start;
    while (end < directoryPart.size() && !isSeparator(directoryPart[end]))
      ++end;
    const std::string_view component = directoryPart.substr(start, end - start);
    if (component == "..") {
      if (path.directories.empty()) return false;
      path.directories.pop_back();
    } else if (!component.empty() && component != ".") {
      path.directories.push_back(toStoredName(component));
    }
    start = end + 1;
  }
  path.pattern = toStoredName(last);
  return true;
}

}  // namespace tarvin
