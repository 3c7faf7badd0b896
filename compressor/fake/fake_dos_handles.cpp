/*
 * Serves the handle calls, the clock and memory from maps inside the object. A handle leads to an
 * OpenFile with a position, and that to a File; duplicates share the position, while separate
 * opens of one File share only its bytes. read and write count the call first, then look for an
 * injected fault, then move bytes. Counters and faults belong to the handle number and outlast
 * close, so a reused number goes on counting.
 */
#include "fake_dos_handles.h"

#include <algorithm>
#include <cstring>

namespace kwendar {

FakeDosHandles::FakeDosHandles() {
  for (int i = 0; i < 3; ++i) {
    auto device = std::make_shared<File>();
    device->regular = false;
    // The table starts empty, so the three opens get 0, 1 and 2 in turn.
    open(device);
  }
}

DosHandle FakeDosHandles::lowestFreeHandle() const {
  // With 0, 1 and 3 open this gives 2, so a number freed by close is handed out again.
  DosHandle handle = 0;
  while (handles_.count(handle) != 0)
    ++handle;
  return handle;
}

DosHandle FakeDosHandles::open(std::shared_ptr<File> file) {
  const DosHandle handle = lowestFreeHandle();
  auto entry = std::make_shared<OpenFile>();
  entry->file = std::move(file);
  handles_[handle] = std::move(entry);
  return handle;
}

std::shared_ptr<FakeDosHandles::File> FakeDosHandles::file(DosHandle handle) const {
  const auto found = handles_.find(handle);
  return found == handles_.end() ? nullptr : found->second->file;
}

std::string FakeDosHandles::errorText() const {
  // Follows whatever handle 2 leads to now, and gives an empty text once it is closed.
  const auto error = file(kStandardError);
  return error ? std::string(error->bytes.begin(), error->bytes.end()) : std::string();
}

int FakeDosHandles::readCalls(DosHandle handle) const {
  // Looks up without inserting, as a const method must.
  const auto found = faults_.find(handle);
  return found == faults_.end() ? 0 : found->second.reads;
}

int FakeDosHandles::writeCalls(DosHandle handle) const {
  const auto found = faults_.find(handle);
  return found == faults_.end() ? 0 : found->second.writes;
}

std::int32_t FakeDosHandles::read(DosHandle handle, void* buffer, std::int32_t count) {
  const auto found = handles_.find(handle);
  // Makes an entry if there is none, so calls on a handle that isn't open are counted too.
  Faults& faults = faults_[handle];
  ++faults.reads;
  if (found == handles_.end() || count < 0) return -1;
  // Calls count from 1, so the default 0 never matches. The fault strikes once and leaves the
  // position alone: the next read gets the same bytes.
  if (faults.reads == faults.readError) return failed(kReadFailure);
  OpenFile& open = *found->second;
  const std::vector<std::uint8_t>& bytes = open.file->bytes;
  std::size_t wanted = static_cast<std::size_t>(count);
  // A limit of 0 makes every read look like the end of the data.
  if (faults.readLimit >= 0) wanted = std::min(wanted, static_cast<std::size_t>(faults.readLimit));
  // Truncation under another handle can leave the position past the end, where the unsigned
  // subtraction would wrap. With 10 bytes and the position at 8, a read of 5 gets 2, the next one
  // 0.
  const std::size_t available = open.position < bytes.size() ? bytes.size() - open.position : 0;
  const std::size_t got = std::min(wanted, available);
  // An empty vector may have a null data pointer, which memcpy must not be given even for no
  // bytes.
  if (got != 0) std::memcpy(buffer, bytes.data() + open.position, got);
  open.position += got;
  return static_cast<std::int32_t>(got);
}

std::int32_t FakeDosHandles::write(DosHandle handle, const void* buffer, std::int32_t count) {
  const auto found = handles_.find(handle);
  Faults& faults = faults_[handle];
  ++faults.writes;
  if (found == handles_.end() || count < 0) return -1;
  if (faults.writes == faults.writeError) return failed(kWriteFailure);
  std::int32_t put = count;
  if (faults.writes == faults.shortWrite) {
    put = std::min(count, faults.shortWriteBytes);
    // The short count is returned rather than -1, so the reason is set here by hand.
    reason_ = kWriteFailure;
  }
  OpenFile& open = *found->second;
  std::vector<std::uint8_t>& bytes = open.file->bytes;
  const std::size_t end = open.position + static_cast<std::size_t>(put);
  // Grows but never shrinks: 5 bytes put at position 8 of a 10-byte file overwrite 2 and make it
  // 13 long.
  if (bytes.size() < end) bytes.resize(end);
  if (put != 0) std::memcpy(bytes.data() + open.position, buffer, static_cast<std::size_t>(put));
  open.position = end;
  return put;
}

int FakeDosHandles::flush(DosHandle handle) {
  if (!isOpen(handle)) return -1;
  const auto found = faults_.find(handle);
  // Unlike the numbered faults this one stays on, failing every later flush.
  return found != faults_.end() && found->second.flushError ? failed(kWriteFailure) : 0;
}

int FakeDosHandles::close(DosHandle handle) {
  return handles_.erase(handle) == 1 ? 0 : -1;
}

DosHandle FakeDosHandles::duplicate(DosHandle handle) {
  const auto found = handles_.find(handle);
  if (found == handles_.end()) return -1;
  const DosHandle copy = lowestFreeHandle();
  handles_[copy] = found->second;
  return copy;
}

int FakeDosHandles::getTimeDate(DosHandle handle, DosTimeDate& stamp) {
  const auto target = file(handle);
  if (!target || target->refuseTimeDate) return -1;
  stamp = target->stamp;
  return 0;
}

int FakeDosHandles::setTimeDate(DosHandle handle, DosTimeDate stamp) {
  const auto target = file(handle);
  if (!target || target->refuseTimeDate) return -1;
  // A device accepts the stamp and ignores it, still reporting success.
  if (target->regular) target->stamp = stamp;
  return 0;
}

std::int64_t FakeDosHandles::fileSize(DosHandle handle) {
  const auto target = file(handle);
  if (!target || !target->regular) return -1;
  return static_cast<std::int64_t>(target->bytes.size());
}

bool FakeDosHandles::isTerminal(DosHandle handle) {
  const auto target = file(handle);
  return target && target->terminal;
}

std::int64_t FakeDosHandles::milliseconds() {
  // The step applies after the reading: setClock(1000, 250) gives 1000, 1250, 1500.
  const std::int64_t now = clock_;
  clock_ += clockStep_;
  return now;
}

void* FakeDosHandles::obtainMemory(std::size_t bytes) {
  // Failed requests count too. After three requests failMemory(2) sets 5, so the second one from
  // then on fails.
  if (++memoryCalls_ == memoryFault_) return nullptr;
  auto block = std::make_unique<std::uint8_t[]>(bytes);
  // The address must be taken before the move, which leaves block empty.
  void* address = block.get();
  blocks_[address] = std::move(block);
  return address;
}

void FakeDosHandles::releaseMemory(void* block) {
  // Erasing the owner frees the memory; an unknown address changes nothing.
  blocks_.erase(block);
}

}  // namespace kwendar
