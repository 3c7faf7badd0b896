// Label stock for the tests as the template database gives it, without reading it.
#pragma once

#include "label_stock.h"

namespace tarvin::render {

// Avery 5161: 20 cells of 4 x 1 in on US Letter, two across from 0.15625 in and ten down
// from 0.5 in, 4.1875 in and 1 in apart, with a markup margin of 1/16 in.
LabelStock avery5161();

// Brother DK-1201: a roll of 82 x 255 pt labels (29 x 90 mm), one per paper.
LabelStock brotherDk1201();

}  // namespace tarvin::render
