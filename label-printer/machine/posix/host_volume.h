// The volume behind a host path: a FAT image file, a block device or a host
// directory. What it is gets decided at every call (with PathChecks::UntilMounted, until an
// image file is mounted), so a missing image or an empty floppy drive (DiskFault::NotReady) can
// become ready later. A disk
// with a partition table reads as its partition `partition`, or as its first
// FAT partition when that is 0; below 0 stands for a choice that is no
// number.
#pragma once

#include <memory>
#include <string>

#include "volume.h"

namespace tarvin {

// How often the volume looks at its host path. `EveryCall`, as a drive notices a diskette
// changed; `UntilMounted`, for a caller that keeps the image in place while it reads it: once an
// image file is mounted, it is read through the descriptor kept for it without a look at the
// path, for as long as the volume lasts.
enum class PathChecks { EveryCall, UntilMounted };

std::unique_ptr<Volume> openHostVolume(const std::string& hostPath, int partition = 0,
                                       PathChecks checks = PathChecks::EveryCall);

}  // namespace tarvin
