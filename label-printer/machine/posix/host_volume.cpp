// Decides at every call whether the host path is a directory or a FAT image
// (file or block device, or a folder of KryoFlux streams), and keeps what it read only for as long
// as the image stays the same.
#include "host_volume.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

#include "fat_file_system.h"
#include "flux_capture.h"
#include "host_directory.h"
#include "image_decoder.h"
#include "image_file.h"
#include "partition_table.h"

namespace tarvin {

namespace {

// The sectors one call reads: the image as it is on the host or as it was
// decoded, or the chosen partition of either.
class CallSectors {
 public:
  std::unique_ptr<ImageFile> image = std::make_unique<ImageFile>();

  // Reads the image file the volume keeps open instead of `image`.
  void readFrom(const ImageFile& held) { disk_ = &held; }

  void choose(const DecodedImage* decoded, const std::optional<Partition>& partition) {
    if (decoded != nullptr) disk_ = decoded;
    if (partition) inPartition_.emplace(*disk_, *partition);
  }
  const SectorSource& disk() const { return *disk_; }
  const SectorSource& volume() const {
    return inPartition_ ? static_cast<const SectorSource&>(*inPartition_) : *disk_;
  }

 private:
  const SectorSource* disk_ = image.get();
  std::optional<PartitionSource> inPartition_;
};

class HostVolume final : public Volume {
 public:
  HostVolume(std::string hostPath, int partition, PathChecks checks)
      : hostPath_(std::move(hostPath)), partitionNumber_(partition), checks_(checks) {}

  DiskFault readLabel(std::array<char, 11>& label, bool& found) override {
    CallSectors sectors;
    if (DiskFault fault = attach(sectors); fault != DiskFault::None) return fault;
    if (directory_) {
      found = false;
      return DiskFault::None;
    }
    return withSector(fat_->readLabel(sectors.volume(), label, found));
  }

  DiskFault readSpace(VolumeSpace& space) override {
    CallSectors sectors;
    if (DiskFault fault = attach(sectors); fault != DiskFault::None) return fault;
    return directory_ ? directory_->readSpace(space) : fat_->readSpace(space);
  }

  DiskFault openDirectory(std::span<const std::array<char, 11>> path, DirectoryId& id,
                          bool& found) override {
    CallSectors sectors;
    if (DiskFault fault = attach(sectors); fault != DiskFault::None) return fault;
    return directory_ ? directory_->openDirectory(path, id, found)
                      : withSector(fat_->openDirectory(sectors.volume(), path, id, found));
  }

  EntryRead readEntry(DirectoryId id, uint32_t index, DirectoryEntry& entry,
                      DiskFault& fault) override {
    CallSectors sectors;
    if (DiskFault failure = attach(sectors); failure != DiskFault::None) {
      fault = failure;
      return EntryRead::Fault;
    }
    if (directory_) return directory_->readEntry(id, index, entry, fault);
    const EntryRead read = fat_->readEntry(sectors.volume(), id, index, entry, fault);
    if (read == EntryRead::Fault) withSector(fault);
    return read;
  }

  std::string faultReason() const override { return faultReason_; }

  std::string readAs() const override {
    if (directory_) return "folder";
    if (!partition_) return format_;
    return format_ + ", partition " + std::to_string(partition_->number);
  }

 private:
  // `fault`, with the bad sector of a capture that raised it named for the user.
  DiskFault withSector(DiskFault fault) {
    if ((fault == DiskFault::DataError || fault == DiskFault::SectorNotFound) && decoded_) {
      faultReason_ = decoded_->lastBadSector();
    }
    return fault;
  }

  // Makes directory_ or fat_ (never both) answer for what the host path is
  // now; `sectors` stays open for the call when it is an image.
  DiskFault attach(CallSectors& sectors) {
    faultReason_.clear();
    if (checks_ == PathChecks::UntilMounted && fat_ && held_) return readHeld(sectors);
    struct stat status {};
    if (::stat(hostPath_.c_str(), &status) != 0) {
      // A directory that comes back keeps its DirectoryIds: they name paths.
      forgetImage();
      return faultOfOpenError(errno);
    }
    // A KryoFlux capture is a folder: its first stream file stands for it.
    std::string imagePath = hostPath_;
    if (S_ISDIR(status.st_mode)) imagePath = kryofluxTrackIn(hostPath_);
    if (imagePath.empty()) {
      forgetImage();
      if (!directory_) directory_ = std::make_unique<HostDirectory>(hostPath_);
      return DiskFault::None;
    }
    directory_.reset();
    // A regular file that is the one mounted, by its status, is read through the descriptor
    // kept open for it: any change to it or its replacement changes its status.
    const bool regular = S_ISREG(status.st_mode) && imagePath == hostPath_;
    if (regular && fat_ && held_ && unchangedFile(status, *mountedImage_)) {
      return readHeld(sectors);
    }
    held_.reset();
    if (DiskFault fault = sectors.image->open(imagePath); fault != DiskFault::None) {
      forgetImage();
      return fault;
    }
    if (fat_ && mountedImage_ == sectors.image->identity()) {
      sectors.choose(decoded_.get(), partition_);
      if (regular) held_ = std::move(sectors.image);
      return DiskFault::None;
    }
    forgetImage();
    if (DiskFault fault = decode(*sectors.image); fault != DiskFault::None) return fault;
    sectors.choose(decoded_.get(), std::nullopt);
    if (DiskFault fault = choosePartition(sectors.disk()); fault != DiskFault::None) return fault;
    sectors.choose(decoded_.get(), partition_);
    if (DiskFault fault = FatFileSystem::mount(sectors.volume(), fat_); fault != DiskFault::None) {
      withSector(fault);
      if (partition_ && fault == DiskFault::UnknownMedium) {
        faultReason_ = "Partition " + std::to_string(partition_->number) + " holds no FAT volume.";
      }
      partition_.reset();
      return fault;
    }
    mountedImage_ = sectors.image->identity();
    if (regular) held_ = std::move(sectors.image);
    return DiskFault::None;
  }

  // Has `sectors` read the mounted image through the descriptor kept open for it.
  DiskFault readHeld(CallSectors& sectors) const {
    sectors.readFrom(*held_);
    sectors.choose(decoded_.get(), partition_);
    return DiskFault::None;
  }

  // Raw sectors are read where they are; other images are decoded into
  // decoded_ once for as long as they stay the same.
  DiskFault decode(const ImageFile& image) {
    format_ = imageFormatOf(hostPath_, image.identity().bootSector);
    switch (imageKindOf(hostPath_, image.identity().bootSector, faultReason_)) {
      case ImageKind::Raw:
        return DiskFault::None;
      case ImageKind::Refused:
        return DiskFault::UnknownMedium;
      case ImageKind::Decoded:
        break;
    }
    auto decoded = std::make_unique<DecodedImage>();
    if (DiskFault fault = decodeImageApart(hostPath_, hostPath_, *decoded, faultReason_);
        fault != DiskFault::None) {
      return fault;
    }
    decoded_ = std::move(decoded);
    return DiskFault::None;
  }

  // The partition the drive reads when `disk` has a table: the one asked
  // for, or the first FAT one.
  DiskFault choosePartition(const SectorSource& disk) {
    std::vector<Partition> partitions;
    bool partitioned = false;
    if (DiskFault fault = readPartitions(disk, partitions, partitioned); fault != DiskFault::None) {
      return fault;
    }
    if (!partitioned && partitionNumber_ == 0) return DiskFault::None;
    const std::string asked = std::to_string(partitionNumber_);
    auto chosen = std::find_if(partitions.begin(), partitions.end(), [&](const Partition& p) {
      return partitionNumber_ == 0 ? p.fat : p.number == partitionNumber_;
    });
    if (chosen == partitions.end()) {
      faultReason_ = partitionNumber_ == 0  ? "The disk has no FAT partition."
                     : partitionNumber_ < 0 ? "The partition number is not valid."
                                            : "The disk has no partition " + asked + ".";
      return DiskFault::UnknownMedium;
    }
    if (!chosen->fat) {
      faultReason_ =
          "Partition " + asked +
          (chosen->extended ? " is extended, not a FAT one." : " is not a FAT partition.");
      return DiskFault::UnknownMedium;
    }
    partition_ = *chosen;
    return DiskFault::None;
  }

  void forgetImage() {
    held_.reset();
    fat_.reset();
    decoded_.reset();
    mountedImage_.reset();
    partition_.reset();
  }

  std::string hostPath_;
  int partitionNumber_;  // 0: the first FAT partition; below 0: not a number
  PathChecks checks_;
  std::unique_ptr<HostDirectory> directory_;
  std::unique_ptr<FatFileSystem> fat_;
  std::optional<ImageIdentity> mountedImage_;  // what fat_ was read from
  std::unique_ptr<ImageFile> held_;            // it, when it is a regular file
  std::unique_ptr<DecodedImage> decoded_;      // its sectors, when it is not raw
  std::optional<Partition> partition_;         // where in them, on a partitioned disk
  std::string faultReason_;
  std::string format_;  // what the image file is stored as
};

}  // namespace

std::unique_ptr<Volume> openHostVolume(const std::string& hostPath, int partition,
                                       PathChecks checks) {
  return std::make_unique<HostVolume>(hostPath, partition, checks);
}

}  // namespace tarvin
