/*
 * Makes a uniquely named directory with mkdtemp and, at the end of the scope, unlocks and deletes
 * the tree; an empty path means there is nothing to remove.
 */
#include "scratch_directory.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace dostest {

ScratchDirectory::ScratchDirectory(std::string_view label) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" +
                        std::string(label) + "XXXXXX";
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  if (path_.empty()) return;
  // Tests take rights away from files and folders; give them back so that all can go.
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // The rights must be back before increment() opens the directory to go down into it. Links are
    // passed over because chmod would follow them and change something outside the tree.
    if (it->is_directory(error) && !it->is_symlink(error)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(path_.c_str(), 0700);
  std::filesystem::remove_all(path_, error);
}

}  // namespace dostest
