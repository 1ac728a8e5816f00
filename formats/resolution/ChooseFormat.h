#pragma once
// The format of a file as a document resolves it: the configuration files that apply to it, read
// through the store, then the choice with every step written down.

#include <optional>
#include <string_view>

#include "formats/resolution/DetectedFormat.h"

namespace qv {

class ICustomProfiles;
class LocalConfigStore;

// Without a store no configuration file is read (safe mode); with one, the path is resolved to its full
// form and every configuration path probed is kept in `configStamps`, so that a change is noticed.
DetectedFormat chooseFormatForFile(std::u16string_view path, std::u16string_view head,
                                   std::u16string_view tail, const std::optional<FormatReference>& viewAs,
                                   const ICustomProfiles* customFormats, LocalConfigStore* configStore,
                                   const std::optional<FormatReference>& previousInSeries,
                                   DetectionDepth detection = DetectionDepth::everything);

}  // namespace qv
