// A fresh directory for one test, removed with everything in it.
#pragma once

#include <string>
#include <string_view>

namespace dostest {

class ScratchDirectory {
 public:
  // Made under $TMPDIR (or /tmp) as <label>XXXXXX.
  explicit ScratchDirectory(std::string_view label = "dostest");
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Empty when the directory could not be made.
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace dostest
