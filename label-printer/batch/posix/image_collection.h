// The images a batch labels: each name given that is a file (or a KryoFlux capture folder)
// stands for itself; other folders are searched for the files tarvin reads as disk images, by
// their names' endings, in name order, and with `recursive` their subfolders in turn.
#pragma once

#include <string>
#include <vector>

namespace tarvin::batch {

struct Collection {
  std::vector<std::string> images;
  std::vector<std::string> problems;  // folders that could not be searched, for the user
};

Collection collectImages(const std::vector<std::string>& inputs, bool recursive);

// Whether a file of this name is taken for a disk image in a folder.
bool looksLikeImage(const std::string& name);

}  // namespace tarvin::batch
