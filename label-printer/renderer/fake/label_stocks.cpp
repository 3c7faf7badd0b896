/*
 * Gives the measures in points, 72 to the inch, with steps from one cell's edge to the next one's,
 * gap included.
 */
#include "label_stocks.h"

namespace tarvin::render {

// The cells are centred: 11.25 + 301.5 + 288 leaves 11.25 of 612 across, and 36 + 10 * 72 leaves
// 36 of 792 down.
LabelStock avery5161() {
  return {.brand = "Avery",
          .part = "5161",
          .description = "Address Labels",
          .paper = "US-Letter",
          .paperWidth = 612,
          .paperHeight = 792,
          .cellWidth = 288,
          .cellHeight = 72,
          .markupMargin = 4.5,
          .layouts = {{.across = 2,
                       .down = 10,
                       .left = 11.25,
                       .top = 36,
                       .stepAcross = 301.5,
                       .stepDown = 72}}};
}

// The cell is the whole paper, so one default layout will do.
LabelStock brotherDk1201() {
  return {.brand = "Brother",
          .part = "DK-1201",
          .description = "Standard Address Labels 29mm x 90mm",
          .paper = "Other",
          .paperWidth = 82,
          .paperHeight = 255,
          .cellWidth = 82,
          .cellHeight = 255,
          .layouts = {{}}};
}

}  // namespace tarvin::render
