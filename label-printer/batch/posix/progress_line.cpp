/*
 * Keeps one terminal line up to date: update drops calls that come too soon, draw marks the line
 * as shown, and finish relies on that mark.
 */
#include "progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace tarvin::batch {
namespace {

constexpr auto kQuiet = std::chrono::seconds(1);  // a run shorter than this shows nothing
constexpr auto kRedraw = std::chrono::milliseconds(200);

}  // namespace

ProgressLine::ProgressLine(size_t total)
    : total_(total), terminal_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

void ProgressLine::update(size_t done) {
  if (!terminal_) return;
  const Clock::time_point now = Clock::now();
  // The last image skips the 200 ms wait but not the quiet first second.
  if (now - start_ < kQuiet || (shown_ && now - drawn_ < kRedraw && done < total_)) return;
  drawn_ = now;
  draw(done);
}

void ProgressLine::draw(size_t done) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  // The rate is the average since the start: 120 images in 1.5 seconds give 80.0.
  std::fprintf(stderr, "\rtarvin-batch: %zu/%zu images, %.1f per second\033[K", done, total_,
               seconds > 0 ? static_cast<double>(done) / seconds : 0.0);
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::finish() {
  if (shown_) std::fputc('\n', stderr);
}

}  // namespace tarvin::batch
