#include "memory_dos.h"

#include <algorithm>

namespace tovrik {

namespace {
constexpr Handle kFirstFileHandle = 5;
}

MemoryDos::MemoryDos() : handles_(kFirstFileHandle) {
  standardInput.device = true;
  standardOutput.device = true;
  // The table points at this object's own members, which a copied object would go on sharing.
  // Slots below kFirstFileHandle that are not filled here stay without a file, so Find refuses
  // them.
  handles_[kStandardInput] = {&standardInput, 0, false};
  handles_[kStandardOutput] = {&standardOutput, 0, true};
}

void MemoryDos::SetEnvironment(const std::vector<std::string>& entries) {
  environment.clear();
  for (const std::string& entry : entries) {
    environment.insert(environment.end(), entry.begin(), entry.end());
    environment.push_back(0);
  }
  // The entry "A=1" alone gives A=1 and two NULs; no entries give a single NUL.
  environment.push_back(0);
}

MemoryDos::OpenFile* MemoryDos::Find(Handle handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size()) return nullptr;
  OpenFile& open = handles_[static_cast<std::size_t>(handle)];
  return open.file != nullptr ? &open : nullptr;
}

DosResult<Handle> MemoryDos::Open(std::string_view name, OpenMode mode) {
  const auto found = files.find(name);
  if (found == files.end()) return {DosError::FileNotFound, -1};
  if (found->second.openError != DosError::None) return {found->second.openError, -1};
  // std::map does not move its elements when others are added, so the pointer stays good while
  // files are created. Erasing the entry of an open file would leave it dangling.
  handles_.push_back({&found->second, 0, mode == OpenMode::ReadWrite});
  return {DosError::None, static_cast<Handle>(handles_.size() - 1)};
}

DosResult<Handle> MemoryDos::Create(std::string_view name) {
  // An existing entry keeps its fault settings and loses its bytes, but not when openError refuses
  // the call first.
  MemoryFile& file = files[std::string(name)];
  if (file.openError != DosError::None) return {file.openError, -1};
  file.bytes.clear();
  handles_.push_back({&file, 0, true});
  return {DosError::None, static_cast<Handle>(handles_.size() - 1)};
}

// The slot is emptied, not erased: erasing would shift the later handles. Slots are not reused, so
// a closed handle stays invalid.
DosError MemoryDos::Close(Handle handle) {
  OpenFile* open = Find(handle);
  if (open == nullptr) return DosError::InvalidHandle;
  *open = {};
  return DosError::None;
}

DosResult<std::uint16_t> MemoryDos::Read(Handle handle, std::uint8_t* buffer, std::uint16_t count) {
  OpenFile* open = Find(handle);
  if (open == nullptr) return {DosError::InvalidHandle, 0};
  MemoryFile& file = *open->file;
  const std::size_t available =
      open->position < file.bytes.size() ? file.bytes.size() - open->position : 0;
  const std::size_t take = std::min<std::size_t>(count, available);
  // A read that would cross readFailsAt fails as a whole and leaves the position alone. With
  // readFailsAt 4, a read of 4 bytes from 0 succeeds (4 > 4 is false) and the next byte fails. The
  // second condition covers a file that ends right there, where the read would otherwise pass for
  // a normal end of file.
  if (open->position + take > file.readFailsAt ||
      (take == 0 && open->position >= file.readFailsAt)) {
    if (file.readError == DosError::Interrupted) breakPressed = true;
    return {file.readError, 0};
  }
  std::copy_n(file.bytes.data() + open->position, take, buffer);
  open->position += take;
  return {DosError::None, static_cast<std::uint16_t>(take)};
}

DosResult<std::uint16_t> MemoryDos::Write(Handle handle, const std::uint8_t* data,
                                          std::uint16_t count) {
  OpenFile* open = Find(handle);
  if (open == nullptr || !open->writable) return {DosError::AccessDenied, 0};
  MemoryFile& file = *open->file;
  if (file.device) open->position = file.bytes.size();  // a device takes what comes, in order
  // Writing nothing sets the file's length to the position: it cuts what follows, or pads with
  // NULs after a seek past the end.
  if (count == 0) {
    file.bytes.resize(open->position);
    return {DosError::None, 0};
  }
  // The file may grow into the free space of the disk; a device takes everything.
  const std::size_t used = BytesOnDisk();
  // With a capacity of 512, 500 bytes used and this file 100 long, the limit is 112. From position
  // 90 there is room for 22 bytes: 10 overwritten and 12 new. On a full disk the limit is the
  // file's own size, so overwriting still works.
  const std::size_t limit = file.bytes.size() + (diskCapacity > used ? diskCapacity - used : 0);
  const std::size_t room = file.device              ? count
                           : limit > open->position ? limit - open->position
                                                    : 0;
  const std::size_t put = std::min<std::size_t>(count, room);
  if (put == 0) return {DosError::WriteFault, 0};
  if (file.bytes.size() < open->position + put) file.bytes.resize(open->position + put);
  std::copy_n(data, put, file.bytes.begin() + static_cast<std::ptrdiff_t>(open->position));
  open->position += put;
  return {DosError::None, static_cast<std::uint16_t>(put)};
}

DosResult<std::int64_t> MemoryDos::Seek(Handle handle, std::int64_t offset, SeekOrigin origin) {
  OpenFile* open = Find(handle);
  if (open == nullptr) return {DosError::InvalidHandle, 0};
  const std::int64_t base = origin == SeekOrigin::Start ? 0
                            : origin == SeekOrigin::Current
                                ? static_cast<std::int64_t>(open->position)
                                : static_cast<std::int64_t>(open->file->bytes.size());
  // A position past the end is allowed; one before the start is refused and the old position kept.
  if (base + offset < 0) return {DosError::GeneralFailure, 0};
  open->position = static_cast<std::size_t>(base + offset);
  return {DosError::None, base + offset};
}

bool MemoryDos::IsDevice(Handle handle) {
  OpenFile* open = Find(handle);
  return open != nullptr && open->file->device;
}

bool MemoryDos::IsConsole(Handle handle) {
  OpenFile* open = Find(handle);
  return open != nullptr && open->file->console;
}

DosError MemoryDos::Execute(std::string_view program, std::string_view tail,
                            bool detachStandardInput) {
  executions.push_back({std::string(program), std::string(tail), detachStandardInput});
  lastReturn_ = {};
  if (tail.find('\0') != std::string_view::npos) return DosError::InvalidData;
  if (std::find(programs.begin(), programs.end(), program) == programs.end()) {
    return DosError::FileNotFound;
  }
  if (executions.size() == breakDuringExecution) breakPressed = true;
  lastReturn_ = ReturnCodeOf(tail);
  return DosError::None;
}

ReturnCode MemoryDos::ReturnCodeOf(std::string_view tail) const {
  const bool fails =
      std::find(failingTails.begin(), failingTails.end(), tail) != failingTails.end();
  return {static_cast<std::uint8_t>(fails ? 1 : 0), true};
}

std::size_t MemoryDos::BytesOnDisk() const {
  std::size_t used = 0;
  const auto add = [&used](const MemoryFile& file) {
    if (!file.device) used += file.bytes.size();
  };
  for (const auto& [name, file] : files)
    add(file);
  add(standardInput);
  add(standardOutput);
  return used;
}

std::size_t MemoryDos::OpenHandles() const {
  return static_cast<std::size_t>(
      std::count_if(handles_.begin() + kFirstFileHandle, handles_.end(),
                    [](const OpenFile& open) { return open.file != nullptr; }));
}

}  // namespace tovrik
