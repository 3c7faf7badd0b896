// The volume behind a host path: a FAT image file, a block device or a host
// directory. What it is gets decided at every call, so a missing image or an
// empty floppy drive (DiskFault::NotReady) can become ready later. A disk
// with a partition table reads as its partition `partition`, or as its first
// FAT partition when that is 0; below 0 stands for a choice that is no
// number.
#pragma once

#include <memory>
#include <string>

#include "volume.h"

namespace tarvin {

std::unique_ptr<Volume> openHostVolume(const std::string& hostPath, int partition = 0);

}  // namespace tarvin
