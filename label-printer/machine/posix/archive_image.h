// Diskette images in the formats archives keep them in (ImageDisk,
// Teledisk, CopyQM, CPC DSK and EDSK, JV3, CFI), read through libdsk into
// plain sectors. libdsk trusts its files: run this apart from the program
// (see image_decoder.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarvin {

// The libdsk type that reads a file starting with `start` and called
// `name`: by magic number, or by extension for the formats that have none;
// nullptr for none of them.
const char* archiveTypeOf(std::span<const uint8_t> start, const std::string& name);

// Every sector of the image at `path`, in logical order, at most `limit`
// bytes. An empty answer is success; otherwise why not.
std::string readArchive(const std::string& path, const char* type, size_t limit,
                        std::vector<uint8_t>& out);

}  // namespace tarvin
