/*
 * Feeds a file to nettle's SHA-256 in pieces of at most 64 KiB, so that memory use does not grow
 * with the file, and spells the result as 64 hexadecimal digits.
 */
#include "file_digest.h"

#include <fcntl.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tarvin::batch {

std::string sha256OfFile(const std::string& path, std::string& error) {
  // O_NONBLOCK: a FIFO given as an image does not hold the run up.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) {
    error = std::strerror(errno);
    return "";
  }
  sha256_ctx context;
  sha256_init(&context);
  std::array<uint8_t, 1 << 16> buffer;
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
    // A signal broke the read off before any byte came, so the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The message is taken before close, which may change errno.
      error = std::strerror(errno);
      ::close(descriptor);
      return "";
    }
    if (got == 0) break;
    sha256_update(&context, static_cast<size_t>(got), buffer.data());
  }
  ::close(descriptor);
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest;
  sha256_digest(&context, digest.size(), digest.data());
  constexpr const char* kHex = "0123456789abcdef";
  std::string hex;
  for (const uint8_t byte : digest) {
    // High half first: 0x3A becomes "3a".
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0x0F];
  }
  return hex;
}

}  // namespace tarvin::batch
