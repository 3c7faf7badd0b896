/*
 * Reads the output format and the look from text, and names the PNG file of each page.
 */
#include "render_options.h"

#include <cctype>

namespace tarvin::render {

std::optional<OutputFormat> outputFormatOf(std::string_view path) {
  // The shortest path taken is one character and the extension, "a.png".
  if (path.size() < 5) return std::nullopt;  // a name before the extension
  std::string extension(path.substr(path.size() - 4));
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "out/.png" has a folder but no file name.
  if (path[path.size() - 5] == '/') return std::nullopt;
  if (extension == ".pdf") return OutputFormat::Pdf;
  if (extension == ".png") return OutputFormat::Png;
  return std::nullopt;
}

std::optional<Look> lookOf(std::string_view name) {
  if (name == "smooth") return Look::Smooth;
  if (name == "dots") return Look::Dots;
  return std::nullopt;
}

std::string pngPagePath(std::string_view path, size_t number) {
  // Cuts four characters unchecked, so the path must have passed outputFormatOf. The extension
  // keeps its case: "A.PNG" gives "A-3.PNG".
  const std::string_view stem = path.substr(0, path.size() - 4);
  return std::string(stem) + "-" + std::to_string(number) + std::string(path.substr(stem.size()));
}

}  // namespace tarvin::render
