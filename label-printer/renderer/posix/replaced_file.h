// Writing a whole file so that no reader ever sees it half-written: the bytes go to a
// temporary file beside it, which is renamed over it once complete. A file that is replaced
// keeps its permissions; a new one gets those the umask allows.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarvin::render {

// False with `error` ("cannot write PATH: reason") when any step failed; the file is then as
// it was, and no temporary file is left.
bool replaceFile(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace tarvin::render
