// The volume behind a host path: a FAT image file, a block device or a host
// directory. What it is gets decided at every call, so a missing image or an
// empty floppy drive (DiskFault::NotReady) can become ready later.
#pragma once

#include <memory>
#include <string>

#include "volume.h"

namespace tarvin {

std::unique_ptr<Volume> openHostVolume(const std::string& hostPath);

}  // namespace tarvin
