#pragma once
// The texts that explain a resolved format: the explanation block of a file's effective format (the
// "formats resolve" command, the folder configuration dialogs) and the Format button's label and tooltip.

#include <string>
#include <string_view>

#include "formats/resolution/DetectedFormat.h"

namespace qv {

class ICustomProfiles;

inline constexpr std::size_t kMaxButtonNameLength = 28;

struct FormatButtonText {
  std::u16string label;
  std::u16string tooltip;
  bool isSession = false;
};

std::u16string explainEffectiveFormat(const DetectedFormat& resolved, std::u16string_view path,
                                      const ICustomProfiles* customFormats);

FormatButtonText describeFormatResolution(const DetectedFormat& resolved,
                                          const ICustomProfiles* customFormats);

}  // namespace qv
