#pragma once
// The templates new custom format profiles start from, and a free id for a new profile.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/catalogue/FormatReference.h"
#include "formats/custom/CustomFormatEntry.h"
#include "formats/profile/DelimitedFit.h"  // the studio fits its delimited template with it
#include "formats/profile/FormatDefinition.h"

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

// No installed format has this id (compared exactly).
bool isFormatIdUnused(std::span<const CustomFormatEntry> formats, std::u16string_view id);

}  // namespace qv::app
