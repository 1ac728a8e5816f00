#pragma once
// Colouring of YAML, one line at a time: keys, scalars by kind, comments and document markers.

#include <string_view>
#include <vector>

#include "formats/colouring/StyleSpan.h"

namespace qv {

void highlightYamlLine(std::u16string_view line, std::vector<StyleSpan>& runs);

}  // namespace qv
