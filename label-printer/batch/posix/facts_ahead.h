// What the catalogue says of each image of a run, its SHA-256 and its volume's facts, worked out
// ahead of the labels by a few threads of their own, and handed out in the run's order. Each
// image's volume is read through a volume of the thread's own, as the drive reads it. At most
// `ahead` images are under way or waiting at a time, however many the run has; the threads
// start with the first image asked for and are waited for when the facts go.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"

namespace tarvin::batch {

struct ImageFacts {
  std::string sha256;  // empty for a folder or a file that cannot be read
  VolumeFacts volume;
};

class FactsAhead {
 public:
  // `withFiles`: with the rows of every image's files; `threads` beside the caller's.
  FactsAhead(const std::vector<std::string>& paths, bool withFiles, size_t threads, size_t ahead);
  FactsAhead(const FactsAhead&) = delete;
  FactsAhead& operator=(const FactsAhead&) = delete;
  ~FactsAhead();

  // The facts of the next path, from the first; worked out here when no thread has taken them.
  ImageFacts next();

 private:
  void work();
  // The next path no one has taken, or the number of paths when there is none to take yet (or
  // the facts go); under lock_.
  size_t take(std::unique_lock<std::mutex>& lock);

  const std::vector<std::string>& paths_;
  bool withFiles_;
  size_t threadCount_;
  size_t ahead_;
  std::mutex lock_;
  std::condition_variable taken_;  // the next image was handed out, or the facts go
  std::condition_variable ready_;  // an image's facts were worked out
  size_t handedOut_ = 0;           // the images handed out by next()
  size_t started_ = 0;             // the images a thread or next() has taken
  std::map<size_t, ImageFacts> done_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tarvin::batch
