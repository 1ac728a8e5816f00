#pragma once
// Fitting a delimited profile to one file: its delimiter, quote and header line, and one field per
// column named after the header.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/families/DelimiterSpec.h"
#include "formats/profile/FormatDefinition.h"

namespace qv {

inline constexpr std::size_t kFittedColumnsMax = 64;

// Delimited framing with the file's separators; the header setting "first line" when there are header
// names, else "none". The common fields become one optional field per column (the header names' count,
// else `columnCount`, at most 64); with neither the fields stay as they are.
void fitDelimitedColumns(FormatDefinition& definition, const DelimiterSpec& separators,
                         const std::vector<std::u16string>& headerNames, std::size_t columnCount);

// The field id of column `column` (from 1) named `header`: letters, digits, '-' and '.' kept, anything
// else '_'; "column{n}" in front when it does not start with a letter; at most 60 characters.
std::u16string columnFieldId(std::size_t column, std::u16string_view header);

}  // namespace qv
