/*
 * Presents a host directory tree as DOS directory entries. list() walks down from the root and
 * builds one directory's entries beside their host names; openDirectory() resolves a path of short
 * names through such listings to a DirectoryId, and readEntry() steps through the listing of that
 * id. Listings are cached by id and replaced when index 0 is read, so a short name resolves to the
 * host name it was last listed with.
 */
#include "host_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "dos_timestamp.h"
#include "image_file.h"
#include "short_names.h"

namespace tarvin {

namespace {

DirectoryEntry entryFor(const std::array<char, 11>& name, uint8_t attributes,
                        const struct stat& status) {
  DirectoryEntry entry;
  entry.name = name;
  entry.attributes = attributes;
  const DosTimestamp stamp = dosTimestamp(status.st_mtim.tv_sec);
  entry.time = stamp.time;
  entry.date = stamp.date;
  if ((attributes & kAttrDirectory) == 0) {
    // The field has 32 bits, so a file of 4 GiB or more shows as 4,294,967,295 bytes.
    entry.size = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(status.st_size),
                                                          std::numeric_limits<uint32_t>::max()));
  }
  return entry;
}

std::array<char, 11> dotName(int dots) {
  std::array<char, 11> name;
  name.fill(' ');
  std::fill_n(name.begin(), dots, '.');
  return name;
}

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  int get() const { return descriptor_; }
  // Gives up ownership: the -1 left behind keeps the destructor from closing the descriptor.
  int release() { return std::exchange(descriptor_, -1); }
  // The argument is evaluated before the old descriptor closes, so openat() can still start from
  // the directory that is then released.
  void reset(int descriptor) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = descriptor;
  }

 private:
  int descriptor_;
};

}  // namespace

DiskFault HostDirectory::list(const HostPath& path, Listing& listing, bool& gone) const {
  gone = false;
  Descriptor directory(::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return faultOfOpenError(errno);
  // Names are opened one at a time because O_NOFOLLOW checks only the last component of a path.
  for (const std::string& name : path) {
    // O_NOFOLLOW: a directory replaced by a link since it was listed is not entered.
    directory.reset(
        ::openat(directory.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (directory.get() < 0) {
      // A name that is missing, or no longer a directory, is an answer for the caller and not a
      // disk fault.
      if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
        gone = true;
        return DiskFault::None;
      }
      return DiskFault::DataError;
    }
  }
  struct stat self {};
  if (::fstat(directory.get(), &self) != 0) return DiskFault::DataError;

  struct Found {
    std::string name;
    struct stat status;
  };
  std::vector<Found> found;
  DIR* stream = ::fdopendir(directory.get());
  if (stream == nullptr) return DiskFault::DataError;
  // The stream now owns the descriptor and closedir() will close it; without the release it would
  // be closed twice.
  directory.release();
  errno = 0;
  while (const dirent* item = ::readdir(stream)) {
    std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    if (::fstatat(::dirfd(stream), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Remembered here because the second fstatat() overwrites status with that of the link's
    // target.
    const bool isLink = S_ISLNK(status.st_mode);
    if (isLink && ::fstatat(::dirfd(stream), name.c_str(), &status, 0) != 0) {
      continue;  // dangling or looping link
    }
    if (S_ISREG(status.st_mode) || (S_ISDIR(status.st_mode) && !isLink)) {
      found.push_back({std::move(name), status});
    }
    errno = 0;
  }
  const bool readFailed = errno != 0;
  ::closedir(stream);
  if (readFailed) return DiskFault::DataError;

  // Sorting comes before assignShortNames(), which thus sees the same order however readdir()
  // returned the names.
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.name < b.name; });
  std::vector<std::string> hostNames;
  for (const Found& item : found)
    hostNames.push_back(item.name);
  const std::vector<std::array<char, 11>> shortNames = assignShortNames(hostNames);

  listing = Listing{};
  if (!path.empty()) {
    for (int dots = 1; dots <= 2; ++dots) {
      listing.entries.push_back(entryFor(dotName(dots), kAttrDirectory, self));
      // The empty host name is how openDirectory() tells the dot entries from real ones.
      listing.hostNames.emplace_back();
    }
  }
  for (size_t i = 0; i < found.size(); ++i) {
    const struct stat& status = found[i].status;
    uint8_t attributes = S_ISDIR(status.st_mode) ? kAttrDirectory : kAttrArchive;
    // This reflects the owner's write bit, not whether the current user may write.
    if ((status.st_mode & S_IWUSR) == 0 && !S_ISDIR(status.st_mode)) attributes |= kAttrReadOnly;
    if (found[i].name.front() == '.') attributes |= kAttrHidden;
    listing.entries.push_back(entryFor(shortNames[i], attributes, status));
    listing.hostNames.push_back(std::move(found[i].name));
  }
  return DiskFault::None;
}

// Doubles the cluster size until the count fits. With 4,096-byte blocks, 1,000,000 in all and
// 500,000 free, clusters start at 8 sectors and reach 64 with 125,000 and 62,500 left; scaling
// then gives 65,535 clusters, 32,767 of them free.
VolumeSpace dosSpaceOf(uint64_t blockSize, uint64_t blocks, uint64_t freeBlocks) {
  constexpr uint64_t kSector = 512;
  // What DOS function 36h could describe: 65,535 clusters of at most 64
  // sectors, the largest FAT16 drive of DOS's time.
  constexpr uint64_t kMostClusters = 0xFFFF;
  constexpr uint64_t kMostSectorsPerCluster = 64;
  VolumeSpace space;
  space.bytesPerSector = kSector;
  uint64_t sectorsPerCluster = 1;
  uint64_t total = blocks * blockSize / kSector;
  uint64_t free = freeBlocks * blockSize / kSector;
  // Blocks made of whole sectors serve as the first cluster size; for others the space is counted
  // in single sectors.
  if (blockSize >= kSector && blockSize % kSector == 0) {
    sectorsPerCluster = blockSize / kSector;
    total = blocks;
    free = freeBlocks;
  }
  while (total > kMostClusters && sectorsPerCluster < kMostSectorsPerCluster) {
    sectorsPerCluster *= 2;
    total /= 2;
    free /= 2;
  }
  // A larger disk shows as the largest DOS knew, with its free share kept.
  // Clusters of 32K number below 2^49, so the product fits.
  if (total > kMostClusters) {
    free = std::min(free, total) * kMostClusters / total;
    total = kMostClusters;
  }
  space.sectorsPerCluster = static_cast<uint32_t>(sectorsPerCluster);
  space.totalClusters = total;
  space.freeClusters = std::min(free, total);
  space.bytesPerCluster = kSector * sectorsPerCluster;
  return space;
}

DiskFault HostDirectory::readSpace(VolumeSpace& space) const {
  struct statvfs status {};
  if (::statvfs(root_.c_str(), &status) != 0) return faultOfOpenError(errno);
  // POSIX counts f_blocks and f_bavail in units of f_frsize; f_bsize stands in when that is zero.
  const uint64_t blockSize = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
  space = dosSpaceOf(blockSize, status.f_blocks, status.f_bavail);
  return DiskFault::None;
}

DirectoryId HostDirectory::idOf(const HostPath& path) {
  // The next free id is the size of paths_, so pushing the path only when it was added keeps
  // paths_[id] equal to it. Nothing is removed, so an id keeps naming the same path.
  auto [known, added] = ids_.try_emplace(path, static_cast<DirectoryId>(paths_.size()));
  if (added) paths_.push_back(path);
  return known->second;
}

DiskFault HostDirectory::openDirectory(std::span<const std::array<char, 11>> path, DirectoryId& id,
                                       bool& found) {
  HostPath current;
  found = false;
  for (const std::array<char, 11>& name : path) {
    const DirectoryId currentId = idOf(current);
    // A cached listing is used even if the directory has changed since, so the name means what the
    // search showed.
    auto cached = listings_.find(currentId);
    if (cached == listings_.end()) {
      Listing fresh;
      bool gone = false;
      if (DiskFault fault = list(current, fresh, gone); fault != DiskFault::None) return fault;
      if (gone) return DiskFault::None;
      cached = listings_.insert_or_assign(currentId, std::move(fresh)).first;
    }
    const Listing& listing = cached->second;
    size_t index = 0;
    while (index < listing.entries.size() &&
           !(listing.entries[index].name == name &&
             (listing.entries[index].attributes & kAttrDirectory) != 0)) {
      ++index;
    }
    // An unknown name is no fault: found stays false and id is left alone.
    if (index == listing.entries.size()) return DiskFault::None;
    // A real entry goes one level down, ".." goes one up, and "." matches neither branch and
    // stays, so SUB followed by ".." ends at the root.
    if (!listing.hostNames[index].empty()) {
      current.push_back(listing.hostNames[index]);
    } else if (name[1] == '.') {
      current.pop_back();  // ".." exists only below the root
    }
  }
  id = idOf(current);
  found = true;
  return DiskFault::None;
}

EntryRead HostDirectory::readEntry(DirectoryId id, uint32_t index, DirectoryEntry& entry,
                                   DiskFault& fault) {
  // Ids are indexes into paths_, so one that idOf() has not handed out cannot be looked up.
  if (id >= paths_.size()) {
    fault = DiskFault::GeneralFailure;
    return EntryRead::Fault;
  }
  auto cached = listings_.find(id);
  // A later index without a cached listing also lists afresh, as after the directory had gone and
  // its listing was dropped.
  if (index == 0 || cached == listings_.end()) {
    Listing fresh;
    bool gone = false;
    if (DiskFault failure = list(paths_[id], fresh, gone); failure != DiskFault::None) {
      fault = failure;
      return EntryRead::Fault;
    }
    // A vanished directory ends the search like an empty one; dropping its listing keeps
    // openDirectory() from resolving names through it.
    if (gone) {
      listings_.erase(id);
      return EntryRead::End;
    }
    cached = listings_.insert_or_assign(id, std::move(fresh)).first;
  }
  if (index >= cached->second.entries.size()) return EntryRead::End;
  entry = cached->second.entries[index];
  return EntryRead::Entry;
}

}  // namespace tarvin
