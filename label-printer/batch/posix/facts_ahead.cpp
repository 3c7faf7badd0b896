#include "facts_ahead.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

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
  const std::unique_ptr<Volume> volume = openHostVolume(path, 0, PathChecks::UntilMounted);
  facts.volume = readVolumeFacts(*volume, path, withFiles);
  return facts;
}

}  // namespace

FactsAhead::FactsAhead(const std::vector<std::string>& paths, bool withFiles, size_t threads,
                       size_t ahead)
    : paths_(paths),
      withFiles_(withFiles),
      threadCount_(threads),
      ahead_(std::max<size_t>(ahead, 1)) {}

FactsAhead::~FactsAhead() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  taken_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

ImageFacts FactsAhead::next() {
  std::unique_lock<std::mutex> lock(lock_);
  if (handedOut_ >= paths_.size()) return {};
  // Where no thread can be started, the rest are worked out here.
  while (threads_.size() < threadCount_) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      threadCount_ = threads_.size();
    }
  }
  const size_t index = handedOut_++;
  ImageFacts facts;
  if (started_ == index) {
    ++started_;
    lock.unlock();
    facts = factsOf(paths_[index], withFiles_);
    lock.lock();
  } else {
    ready_.wait(lock, [&] { return done_.contains(index); });
    facts = std::move(done_.at(index));
    done_.erase(index);
  }
  lock.unlock();
  // One more image may be taken now.
  taken_.notify_one();
  return facts;
}

size_t FactsAhead::take(std::unique_lock<std::mutex>& lock) {
  taken_.wait(
      lock, [&] { return ending_ || started_ >= paths_.size() || started_ < handedOut_ + ahead_; });
  if (ending_ || started_ >= paths_.size()) return paths_.size();
  return started_++;
}

void FactsAhead::work() {
  std::unique_lock<std::mutex> lock(lock_);
  for (;;) {
    const size_t index = take(lock);
    if (index >= paths_.size()) return;
    lock.unlock();
    ImageFacts facts = factsOf(paths_[index], withFiles_);
    lock.lock();
    done_.emplace(index, std::move(facts));
    ready_.notify_one();
  }
}

}  // namespace tarvin::batch
