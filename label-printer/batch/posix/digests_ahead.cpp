#include "digests_ahead.h"

#include <sys/stat.h>

#include <algorithm>

#include "file_digest.h"

namespace tarvin::batch {
namespace {

// The digest of a regular file or device; a capture folder has none.
std::string digestOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return "";
  std::string ignored;
  return sha256OfFile(path, ignored);
}

}  // namespace

DigestsAhead::DigestsAhead(const std::vector<std::string>& paths, size_t ahead)
    : paths_(paths), ahead_(std::max<size_t>(ahead, 1)) {}

std::string DigestsAhead::next() {
  const size_t index = started_ - pending_.size();
  startUpTo(index + ahead_);
  if (pending_.empty()) return "";  // past the last path
  std::string digest = pending_.front().get();
  pending_.pop_front();
  startUpTo(index + 1 + ahead_);
  return digest;
}

void DigestsAhead::startUpTo(size_t end) {
  for (end = std::min(end, paths_.size()); started_ < end; ++started_) {
    // Where no thread can be started, the digest is worked out when it is asked for.
    pending_.push_back(std::async(std::launch::async | std::launch::deferred,
                                  [path = paths_[started_]] { return digestOf(path); }));
  }
}

}  // namespace tarvin::batch
