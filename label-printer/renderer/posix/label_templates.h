// The label template database: an XML file per maker ("*-templates.xml") and the paper
// sizes (paper-sizes.xml) in one folder, read with libxml2.
//
// A template is a <Template brand part size [width height]> (size "Other" takes the
// template's own width and height) holding a <Label-rectangle width height> with a
// <Markup-margin size> and <Layout nx ny x0 y0 dx dy> elements. A template with equiv="PART"
// is the same stock as that part of its brand; <Alias brand part> names another part of it.
// Round, CD and elliptic labels are left out: tarvin's label is a rectangle. So is a template
// with a value that is not what it should be (an empty or unknown length, an unknown paper):
// one damaged template does not take the others away.
#pragma once

#include <string>
#include <vector>

#include "label_stock.h"

namespace tarvin::render {

// The folder named by TARVIN_TEMPLATES, else the system's database.
std::string templatesFolder();

// Every rectangular stock in the database in `folder`, in the files' order. False with
// `error` naming the file (and line) when the folder or a file cannot be read or is not XML.
bool readLabelStocks(const std::string& folder, std::vector<LabelStock>& stocks,
                     std::string& error);

}  // namespace tarvin::render
