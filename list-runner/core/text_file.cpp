#include "text_file.h"

#include <algorithm>
#include <cstring>

namespace tovrik {

DosError TextInput::Open(Dos& dos, std::string_view name) {
  dos_ = &dos;
  position_ = count_ = 0;
  ended_ = false;
  error_ = DosError::None;
  if (name.empty()) {
    handle_ = kStandardInput;
    return DosError::None;
  }
  const DosResult<Handle> opened = dos.Open(name, OpenMode::ReadOnly);
  if (!opened.Ok()) {
    ended_ = true;
    return opened.error;
  }
  handle_ = opened.value;
  return DosError::None;
}

bool TextInput::Fill() {
  if (ended_ || dos_ == nullptr) return false;
  const DosResult<std::uint16_t> got = dos_->Read(handle_, buffer_.data(), kTextBufferSize);
  if (!got.Ok() || got.value == 0) {
    error_ = got.error;
    ended_ = true;
    position_ = count_ = 0;
    return false;
  }
  position_ = 0;
  count_ = got.value;
  return true;
}

void TextInput::Close() {
  if (dos_ != nullptr && handle_ != kStandardInput) dos_->Close(handle_);
  dos_ = nullptr;
  handle_ = kStandardInput;
}

DosError TextOutput::Open(Dos& dos, std::string_view name) {
  dos_ = &dos;
  count_ = 0;
  error_ = DosError::None;
  handle_ = kStandardOutput;
  if (!name.empty()) {
    DosResult<Handle> opened = dos.Open(name, OpenMode::ReadWrite);
    // Only a missing file is created: creating empties the file, and a file that exists but
    // cannot be opened must not lose its contents.
    if (opened.error == DosError::FileNotFound) opened = dos.Create(name);
    if (!opened.Ok()) return opened.error;
    handle_ = opened.value;
  }
  open_ = true;
  device_ = dos.IsDevice(handle_);
  console_ = dos.IsConsole(handle_);
  if (device_) return DosError::None;
  return CutAtCtrlZ();
}

// Appending goes on at the end of the file, after cutting the file at the first Ctrl-Z in its
// last 128 bytes. A file that cannot be positioned or read back (a pipe) is simply written.
DosError TextOutput::CutAtCtrlZ() {
  const DosResult<std::int64_t> end = dos_->Seek(handle_, 0, SeekOrigin::End);
  if (!end.Ok()) return DosError::None;
  const std::int64_t start = std::max<std::int64_t>(0, end.value - kTextBufferSize);
  if (!dos_->Seek(handle_, start, SeekOrigin::Start).Ok()) return DosError::None;
  std::uint16_t got = 0;
  while (got < end.value - start) {
    const DosResult<std::uint16_t> read = dos_->Read(
        handle_, buffer_.data() + got, static_cast<std::uint16_t>(kTextBufferSize - got));
    if (!read.Ok() || read.value == 0) break;
    got = static_cast<std::uint16_t>(got + read.value);
  }
  const auto* const ctrlZ = std::find(buffer_.data(), buffer_.data() + got, kCtrlZ);
  if (ctrlZ != buffer_.data() + got) {
    const DosResult<std::int64_t> at =
        dos_->Seek(handle_, start + (ctrlZ - buffer_.data()), SeekOrigin::Start);
    if (!at.Ok()) return at.error;
    const DosResult<std::uint16_t> cut = dos_->Write(handle_, nullptr, 0);
    if (!cut.Ok()) return cut.error;
  }
  const DosResult<std::int64_t> atEnd = dos_->Seek(handle_, 0, SeekOrigin::End);
  return atEnd.error;
}

void TextOutput::WriteLine(std::string_view text) {
  Put(text);
  Put(lineFeedOnly_ ? "\n" : "\r\n");
  if (console_) Flush();
}

void TextOutput::Put(std::string_view bytes) {
  while (!bytes.empty() && error_ == DosError::None) {
    const std::size_t room = kTextBufferSize - count_;
    const std::size_t part = std::min(room, bytes.size());
    std::memcpy(buffer_.data() + count_, bytes.data(), part);
    count_ = static_cast<std::uint16_t>(count_ + part);
    bytes.remove_prefix(part);
    if (count_ == kTextBufferSize) Flush();
  }
}

void TextOutput::Flush() {
  if (count_ == 0 || error_ != DosError::None) return;
  const DosResult<std::uint16_t> written = dos_->Write(handle_, buffer_.data(), count_);
  // Fewer bytes than asked (a full disk) is a write error too.
  if (!written.Ok()) {
    error_ = written.error;
  } else if (written.value != count_) {
    error_ = DosError::WriteFault;
  }
  count_ = 0;
}

DosError TextOutput::Close() {
  if (!open_) return error_;
  Flush();
  // Standard output stays open, but what DOS still holds for it must reach the file now.
  const DosError ended = handle_ == kStandardOutput ? dos_->Commit(handle_) : dos_->Close(handle_);
  if (error_ == DosError::None) error_ = ended;
  open_ = false;
  return error_;
}

}  // namespace tovrik
