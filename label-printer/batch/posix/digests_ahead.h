// The SHA-256 of each image of a run, worked out a few images ahead on threads of their own
// while the labels are made, and handed out in the run's order. At most `ahead` digests are
// under way or waiting at a time, however many images the run has; those under way are waited
// for when it goes.
#pragma once

#include <cstddef>
#include <deque>
#include <future>
#include <string>
#include <vector>

namespace tarvin::batch {

class DigestsAhead {
 public:
  DigestsAhead(const std::vector<std::string>& paths, size_t ahead);
  DigestsAhead(const DigestsAhead&) = delete;
  DigestsAhead& operator=(const DigestsAhead&) = delete;

  // The digest of the next path, from the first (empty for a folder or a file that cannot be
  // read).
  std::string next();

 private:
  void startUpTo(size_t end);

  const std::vector<std::string>& paths_;
  size_t ahead_;
  size_t started_ = 0;                            // paths whose digest was started
  std::deque<std::future<std::string>> pending_;  // the digests not handed out yet, in order
};

}  // namespace tarvin::batch
