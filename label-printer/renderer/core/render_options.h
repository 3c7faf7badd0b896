// What the pages are rendered to and how: the kind of file, chosen by the output's
// extension, the paper's width and the resolution of images.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvin::render {

// How characters are drawn: smooth outlines, or the printer's dots (bit images are dots in both).
enum class Look { Smooth, Dots };

struct RenderOptions {
  double pageWidthInches = 3.5;  // the label stock
  int dotsPerInch = 300;         // of PNG images
  Look look = Look::Smooth;
};

// "smooth" or "dots"; none for anything else.
std::optional<Look> lookOf(std::string_view name);

inline constexpr double kMinPageWidthInches = 0.5;
inline constexpr double kMaxPageWidthInches = 14;
inline constexpr int kMinDotsPerInch = 30;
inline constexpr int kMaxDotsPerInch = 1200;

enum class OutputFormat { Pdf, Png };

// By the extension, in any case: .pdf or .png; none for anything else.
std::optional<OutputFormat> outputFormatOf(std::string_view path);

// The image of page `number` (from 1) for a PNG output: "labels.png" gives "labels-3.png".
std::string pngPagePath(std::string_view path, size_t number);

}  // namespace tarvin::render
