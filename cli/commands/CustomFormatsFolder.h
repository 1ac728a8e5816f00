#pragma once
// The data folder's custom formats as the format commands load them.

#include <memory>
#include <string>
#include <string_view>

#include "cli/parse/ParsedCommandLine.h"
#include "cli/run/CommandEnvironment.h"
#include "formats/custom/CustomFormatStore.h"

namespace qv {

// The data folder joined with "Formats".
std::u16string customFormatsFolder(std::u16string_view dataFolder);

// The store of the data folder's custom formats, loaded; an empty or unreadable folder gives an empty
// store. Null under --safe-mode when `evenInSafeMode` is false: custom formats then take no part.
std::unique_ptr<CustomFormatStore> loadCustomFormatsForCommand(const cli::ParsedCommandLine& parsed,
                                                               const cli::CommandEnvironment& environment,
                                                               bool evenInSafeMode);

}  // namespace qv
