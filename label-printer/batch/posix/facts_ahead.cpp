#include "facts_ahead.h"

#include <sys/stat.h>

#include <algorithm>

#include "file_digest.h"
#include "host_volume.h"

namespace tarvin::batch {
namespace {

// The digest of a regular file or device; a capture folder has none.
std::string digestOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return "";
  std::string ignored;
  return sha256OfFile(path, ignored);
}

ImageFacts factsOf(const std::string& path, bool withFiles) {
  ImageFacts facts;
  facts.sha256 = digestOf(path);
  // Read just after the digest, the volume's sectors are still in the page cache.
  const std::unique_ptr<Volume> volume = openHostVolume(path);
  facts.volume = readVolumeFacts(*volume, path, withFiles);
  return facts;
}

}  // namespace

FactsAhead::FactsAhead(const std::vector<std::string>& paths, size_t ahead, bool withFiles)
    : paths_(paths), ahead_(std::max<size_t>(ahead, 1)), withFiles_(withFiles) {}

ImageFacts FactsAhead::next() {
  const size_t index = started_ - pending_.size();
  startUpTo(index + ahead_);
  if (pending_.empty()) return {};  // past the last path
  ImageFacts facts = pending_.front().get();
  pending_.pop_front();
  startUpTo(index + 1 + ahead_);
  return facts;
}

void FactsAhead::startUpTo(size_t end) {
  for (end = std::min(end, paths_.size()); started_ < end; ++started_) {
    // Where no thread can be started, the facts are worked out when they are asked for.
    pending_.push_back(std::async(
        std::launch::async | std::launch::deferred,
        [path = paths_[started_], withFiles = withFiles_] { return factsOf(path, withFiles); }));
  }
}

}  // namespace tarvin::batch
