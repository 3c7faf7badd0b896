// The line on standard error that tells, while a long batch runs, how far it is: "tarvin-batch:
// 120/1000 images, 85.2 per second", redrawn in place. Only on a terminal, and only once the
// run has taken a second.
#pragma once

#include <chrono>
#include <cstddef>

namespace tarvin::batch {

class ProgressLine {
 public:
  explicit ProgressLine(size_t total);
  // `done` images are finished.
  void update(size_t done);
  // Ends the line, if one was shown.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  void draw(size_t done);

  size_t total_;
  bool terminal_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point drawn_;
};

}  // namespace tarvin::batch
