// What the program showed at points of its key script while it ran in the
// forked child of runToExit: the child's `then` actions record texts here and
// the test reads them back once the run has ended.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tarvin::testing {

class ChildObservations {
 public:
  ChildObservations() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~ChildObservations() {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  ChildObservations(const ChildObservations&) = delete;
  ChildObservations& operator=(const ChildObservations&) = delete;

  // In the child: one observation (each must stay well below the pipe's
  // 64K buffer in all, since nobody reads until the run has ended).
  void record(const std::string& text) {
    uint32_t size = static_cast<uint32_t>(text.size());
    writeAll(&size, sizeof size);
    writeAll(text.data(), text.size());
  }

  // In the test, after the run: every observation in order.
  std::vector<std::string> collect() {
    ::close(fds_[1]);
    fds_[1] = -1;
    std::string data;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fds_[0], buffer, sizeof buffer)) > 0)
      data.append(buffer, static_cast<size_t>(got));
    std::vector<std::string> observations;
    size_t at = 0;
    while (at + sizeof(uint32_t) <= data.size()) {
      uint32_t size;
      data.copy(reinterpret_cast<char*>(&size), sizeof size, at);
      at += sizeof size;
      observations.push_back(data.substr(at, size));
      at += size;
    }
    return observations;
  }

 private:
  void writeAll(const void* bytes, size_t size) {
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
      ssize_t written = ::write(fds_[1], p, size);
      if (written <= 0) return;
      p += written;
      size -= static_cast<size_t>(written);
    }
  }

  int fds_[2];
};

}  // namespace tarvin::testing
