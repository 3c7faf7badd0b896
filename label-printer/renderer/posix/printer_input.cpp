/*
 * Reads a file or standard input in 64 KB pieces and feeds each to the printer until the end, a
 * read error or a refusal.
 */
#include "printer_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tarvin::render {

bool feedFromFile(const std::string& name, EscpPrinter& printer, std::string& error) {
  const bool standardInput = name == "-";
  const int fd = standardInput ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  std::array<uint8_t, 65536> buffer;
  int problem = fd < 0 ? errno : 0;
  while (problem == 0) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) problem = errno;
    // A refusal leaves `problem` at 0, so the result is still true and the caller must ask the
    // printer for its error.
    if (got <= 0 || !printer.feed(std::span(buffer.data(), static_cast<size_t>(got)))) break;
  }
  if (fd >= 0 && !standardInput) close(fd);
  if (problem != 0) {
    error = "cannot read " + (standardInput ? std::string("standard input") : name) + ": " +
            std::strerror(problem);
  }
  return problem == 0;
}

}  // namespace tarvin::render
