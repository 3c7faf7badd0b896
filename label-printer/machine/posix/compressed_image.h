// Diskette images kept compressed: gzip (.img.gz) and zip (.zip, .imz). Both
// unpack into memory, never past a limit the caller sets, so that a small
// hostile file cannot make a huge one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvin {

bool isGzip(std::span<const uint8_t> start);
bool isZip(std::span<const uint8_t> start);

// The bytes the gzip stream `packed` holds (members one after another, as
// gzip itself joins them). An empty answer is success; otherwise why not.
std::string gunzip(std::span<const uint8_t> packed, size_t limit, std::vector<uint8_t>& out);

// The image in the zip archive `packed`: its only file, or else its first
// .img, .ima or .imd; `innerName` is that file's name in the archive.
std::string unzipImage(std::span<const uint8_t> packed, size_t limit, std::vector<uint8_t>& out,
                       std::string& innerName);

}  // namespace tarvin
