#pragma once
// The templates new custom format profiles start from, and a free id for a new profile.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/profile/FormatDefinition.h"

namespace qv {

// The caller's test whether an id is taken.
using FormatIdTaken = std::function<bool(std::u16string_view id)>;

// The base when it is free and valid; else the base cut to leave room for "-{}" with n from 2 to 9999,
// the first free valid candidate; else the base.
std::u16string uniqueFormatId(std::u16string_view base, const FormatIdTaken& taken);

}  // namespace qv

namespace qv::app {

enum class FormatTemplate : std::uint8_t {
  LineBased = 0,
  MultiLine = 1,
  CloneApplicationLog = 2,
  Delimited = 3
};

inline constexpr std::uint8_t kFormatTemplateCount = 4;

// The chooser's button text and description line of a template.
std::u16string_view formatTemplateCaption(FormatTemplate which);
std::u16string_view formatTemplateDescription(FormatTemplate which);

FormatDefinition templateDefinition(FormatTemplate which, std::u16string_view id, std::u16string_view name);

// Fits a profile of the delimited template to a file: its delimiter, quote and escape, a header line
// when the file names its columns, and one optional field per column (at most 64) named after its
// header and reading the column by number. Without header names and columns the fields stay.
void fitDelimitedColumns(FormatDefinition& definition, const DelimiterSpec& settings,
                         const std::vector<std::u16string>& headerNames, std::size_t columnCount);

}  // namespace qv::app
