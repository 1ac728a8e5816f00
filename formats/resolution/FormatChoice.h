#pragma once
// The choice of a file's format, in a fixed precedence: View As, the folder configuration files, a
// custom profile that claims the file, the content detector, the previous file of a rotation series,
// plain text. Every source consulted is written down with what it proposed and whether it was used,
// overridden, unavailable or ignored.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/detection/ContentDetection.h"
#include "formats/folderconfig/ConfigCandidates.h"
#include "formats/resolution/CustomProfiles.h"
#include "formats/resolution/DetectedFormat.h"

namespace qv {

struct FormatChoiceRequest {
  std::u16string path;
  std::u16string_view head;
  std::u16string_view tail;
  std::optional<FormatReference> viewAs;
  const ICustomProfiles* customFormats = nullptr;                      // none: no custom profile is available
  std::vector<std::shared_ptr<const LocalConfigEntry>> folderConfigs;  // farthest folder first
  std::optional<FormatReference> previousInSeries;
  DetectionDepth detection =
      DetectionDepth::everything;  // choiceOnly: the steps keep the detector's choice alone
};

// Cannot fail: unavailable profiles and unreadable configuration files become steps and problems.
DetectedFormat describeFormatChoice(const FormatChoiceRequest& request);

// The first profile in force whose name rules match the file (and whose content pattern, when it has
// one, matches the head); else, when the detector found nothing, the first profile without name rules
// whose content pattern matches; else null.
std::shared_ptr<const CompiledFormat> findClaimingProfile(const ICustomProfiles* profiles,
                                                          std::u16string_view path, std::u16string_view head,
                                                          bool detectorFound);

// "nothing matched", or "{name} - confidence {score} ({words})".
std::u16string describeDetection(const ContentDetection& detection);
// 0 "no confidence" to 3 "high confidence".
std::u16string_view confidenceText(int level);

}  // namespace qv
