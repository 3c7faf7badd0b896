// Decides at every call whether the host path is a directory or a FAT image
// (file or block device), and keeps what it read only for as long as the
// image stays the same.
#include "host_volume.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "fat_file_system.h"
#include "host_directory.h"
#include "image_file.h"

namespace tarvin {

namespace {

class HostVolume final : public Volume {
 public:
  explicit HostVolume(std::string hostPath) : hostPath_(std::move(hostPath)) {}

  DiskFault readLabel(std::array<char, 11>& label, bool& found) override {
    ImageFile image;
    if (DiskFault fault = attach(image); fault != DiskFault::None) return fault;
    if (directory_) {
      found = false;
      return DiskFault::None;
    }
    return fat_->readLabel(image, label, found);
  }

  DiskFault readSpace(VolumeSpace& space) override {
    ImageFile image;
    if (DiskFault fault = attach(image); fault != DiskFault::None) return fault;
    return directory_ ? directory_->readSpace(space) : fat_->readSpace(space);
  }

  DiskFault openDirectory(std::span<const std::array<char, 11>> path, DirectoryId& id,
                          bool& found) override {
    ImageFile image;
    if (DiskFault fault = attach(image); fault != DiskFault::None) return fault;
    return directory_ ? directory_->openDirectory(path, id, found)
                      : fat_->openDirectory(image, path, id, found);
  }

  EntryRead readEntry(DirectoryId id, uint32_t index, DirectoryEntry& entry,
                      DiskFault& fault) override {
    ImageFile image;
    if (DiskFault failure = attach(image); failure != DiskFault::None) {
      fault = failure;
      return EntryRead::Fault;
    }
    return directory_ ? directory_->readEntry(id, index, entry, fault)
                      : fat_->readEntry(image, id, index, entry, fault);
  }

 private:
  // Makes directory_ or fat_ (never both) answer for what the host path is
  // now; `image` stays open for the call when it is an image.
  DiskFault attach(ImageFile& image) {
    struct stat status {};
    if (::stat(hostPath_.c_str(), &status) != 0) {
      // A directory that comes back keeps its DirectoryIds: they name paths.
      forgetImage();
      return faultOfOpenError(errno);
    }
    if (S_ISDIR(status.st_mode)) {
      forgetImage();
      if (!directory_) directory_ = std::make_unique<HostDirectory>(hostPath_);
      return DiskFault::None;
    }
    directory_.reset();
    if (DiskFault fault = image.open(hostPath_); fault != DiskFault::None) {
      forgetImage();
      return fault;
    }
    if (fat_ && mountedImage_ == image.identity()) return DiskFault::None;
    forgetImage();
    if (DiskFault fault = FatFileSystem::mount(image, fat_); fault != DiskFault::None) return fault;
    mountedImage_ = image.identity();
    return DiskFault::None;
  }

  void forgetImage() {
    fat_.reset();
    mountedImage_.reset();
  }

  std::string hostPath_;
  std::unique_ptr<HostDirectory> directory_;
  std::unique_ptr<FatFileSystem> fat_;
  std::optional<ImageIdentity> mountedImage_;  // what fat_ was read from
};

}  // namespace

std::unique_ptr<Volume> openHostVolume(const std::string& hostPath) {
  return std::make_unique<HostVolume>(hostPath);
}

}  // namespace tarvin
