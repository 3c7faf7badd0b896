// Labels a run placed but could not deliver, kept in a PDF of their own so that none is lost:
// drawn as the run drew them, on its label stock if it had one, in the current folder, or in
// $TMPDIR (else /tmp) when that cannot be written. An existing file is never replaced:
// tarvin-unprinted.pdf, tarvin-unprinted-2.pdf, ...
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "page_model.h"
#include "render_options.h"
#include "sheet_choice.h"

namespace tarvin {

// Writes `labels` (at least one); on `sheet`, from cell `firstCell` of its first sheet. For the
// user, a line that names the file ("the 2 labels not printed are saved in PATH") or says why
// none could be written.
std::string saveLostLabels(std::span<const render::Page> labels,
                           const std::optional<SheetChoice>& sheet, size_t firstCell,
                           const render::RenderOptions& options);

}  // namespace tarvin
