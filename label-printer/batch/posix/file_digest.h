// The SHA-256 of a file's bytes, read once from start to end (nettle).
#pragma once

#include <string>

namespace tarvin::batch {

// The digest in lower-case hexadecimal, as sha256sum prints it; empty with `error` set when the
// file cannot be read.
std::string sha256OfFile(const std::string& path, std::string& error);

}  // namespace tarvin::batch
