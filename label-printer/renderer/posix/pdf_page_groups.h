// cairo 1.16 gives every PDF page a transparency group, whatever is drawn on it. A print
// queue's PostScript step (pdftops) turns a page with such a group into one bitmap, so the
// label would reach the printer without its fonts. The pages' own drawing is opaque ink on
// white, which a group does not change, so the group is taken out again.
#pragma once

#include <cstdint>
#include <vector>

namespace tarvin::render {

// Blanks out the /Group entry of every page object in a PDF as cairo writes it (page objects
// uncompressed, outside object streams). The blank keeps every byte's offset, so the
// cross-reference table stays right.
void removePageGroups(std::vector<uint8_t>& pdf);

}  // namespace tarvin::render
