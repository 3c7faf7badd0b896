// What the catalogue says of each image of a run, its SHA-256 and its volume's facts, worked out
// a few images ahead on threads of their own while the labels are made, and handed out in the
// run's order. Each image's volume is read through a volume of the thread's own, as the drive
// reads it. At most `ahead` images are under way or waiting at a time, however many the run
// has; those under way are waited for when it goes.
#pragma once

#include <cstddef>
#include <deque>
#include <future>
#include <string>
#include <vector>

#include "catalogue.h"

namespace tarvin::batch {

struct ImageFacts {
  std::string sha256;  // empty for a folder or a file that cannot be read
  VolumeFacts volume;
};

class FactsAhead {
 public:
  // `withFiles`: with the rows of every image's files.
  FactsAhead(const std::vector<std::string>& paths, size_t ahead, bool withFiles);
  FactsAhead(const FactsAhead&) = delete;
  FactsAhead& operator=(const FactsAhead&) = delete;

  // The facts of the next path, from the first.
  ImageFacts next();

 private:
  void startUpTo(size_t end);

  const std::vector<std::string>& paths_;
  size_t ahead_;
  bool withFiles_;
  size_t started_ = 0;                           // paths whose facts were started
  std::deque<std::future<ImageFacts>> pending_;  // the facts not handed out yet, in order
};

}  // namespace tarvin::batch
