#include "terminal_progress.h"

#include <algorithm>
#include <cstdio>

namespace kwendar {
namespace {

// A run shorter than this shows nothing; after it, the line changes at most this often.
constexpr std::int64_t kQuietMilliseconds = 1000;
constexpr std::int64_t kRefreshMilliseconds = 200;

}  // namespace

std::string progressText(std::int64_t done, std::int64_t size) {
  char text[32];
  const int length =
      size > 0
          ? std::snprintf(text, sizeof text, "%3lld%%",
                          static_cast<long long>(std::min<std::int64_t>(100, done * 100 / size)))
          : std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(done));
  return std::string(text, static_cast<std::size_t>(length));
}

TerminalProgress::TerminalProgress(DosHandles& dos, DosHandle input)
    : dos_(dos), input_(input), size_(dos.fileSize(input)), start_(dos.milliseconds()) {}

void TerminalProgress::erase() {
  if (shown_.empty()) return;
  // Built in place: GCC 12 at -O3 sees a false overlap in "\r" + std::string(...).
  std::string blank(shown_.size() + 2, ' ');
  blank.front() = blank.back() = '\r';
  dos_.writeError(blank);
  shown_.clear();
}

void TerminalProgress::refresh() {
  const std::int64_t now = dos_.milliseconds();
  if (now - start_ < kQuietMilliseconds) return;
  if (!shown_.empty() && now - shownAt_ < kRefreshMilliseconds) return;
  shownAt_ = now;
  std::string text = progressText(done_, size_);
  if (text == shown_) return;
  // The numbers only grow, so the new text covers the old.
  std::string line(1, '\r');
  line += text;
  dos_.writeError(line);
  shown_ = std::move(text);
}

std::int32_t TerminalProgress::read(DosHandle handle, void* buffer, std::int32_t count) {
  const std::int32_t got = dos_.read(handle, buffer, count);
  if (handle == input_ && got > 0) {
    done_ += got;
    refresh();
  }
  return got;
}

std::int32_t TerminalProgress::write(DosHandle handle, const void* buffer, std::int32_t count) {
  if (handle == kStandardError) {
    erase();
    return dos_.write(handle, buffer, count);
  }
  const std::int32_t put = dos_.write(handle, buffer, count);
  refresh();
  return put;
}

}  // namespace kwendar
