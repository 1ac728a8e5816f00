#pragma once
// The resolved format of a file with where it came from: the deciding configuration file and rule,
// what content alone would give, every source consulted (steps) and the problems met.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/catalogue/FormatReference.h"
#include "formats/detection/ContentDetection.h"
#include "formats/folderconfig/LocalConfig.h"
#include "formats/profile/CompiledFormat.h"

namespace qv {

// Highest priority first.
enum class FormatSource : std::uint8_t {
  Session = 0,        // View As for this session
  FileRule = 1,       // a rule of the file's own folder naming the file
  FolderRule = 2,     // another rule of the file's own folder
  FolderDefault = 3,  // the default of the file's own folder
  Inherited = 4,      // a rule or the default of a configuration in a folder above
  ProfileAssociation = 5,
  Detected = 6,
  Series = 7,  // the previous file of a rotating series
  Fallback = 8,
};

// "session", "file-rule" ... ; empty for other values.
std::u16string_view formatSourceKey(FormatSource source);
// "View As (this session)", "File rule" ... ; empty for other values.
std::u16string_view formatSourceCaption(FormatSource source);

enum class CandidateState : std::uint8_t {
  Used = 0,
  Overridden = 1,
  Unavailable = 2,
  Ignored = 3,
  Information = 4,  // proposed nothing, or agrees with the choice: no state text
};

std::u16string_view formatCandidateStateText(CandidateState state);

struct ResolutionStep {
  std::u16string name;  // the step ("View As (this session)") or a configuration file's path
  std::u16string detail;
  CandidateState state = CandidateState::Information;
};

inline constexpr std::uint8_t kResolutionWarning = 0;
inline constexpr std::uint8_t kResolutionIgnored = 1;  // a configuration file was not used

struct ResolutionProblem {
  std::uint8_t severity = kResolutionWarning;
  bool affectsFile = false;  // it concerns this file's format (an unavailable configured format)
  std::u16string configPath;
  std::u16string message;
};

struct DetectedFormat {
  FormatReference format;
  std::shared_ptr<const CompiledFormat> profile;  // behind `format` when it is a custom profile
  FormatSource source = FormatSource::Fallback;
  bool chosen = false;  // a choice has been made (setChoice)
  std::u16string configPath;
  std::u16string rulePattern;  // empty for a folder default
  // What the file gets without View As and configuration files.
  FormatReference contentFormat;
  std::shared_ptr<const CompiledFormat> contentProfile;
  FormatSource contentSource = FormatSource::Fallback;
  ContentDetection detection;
  std::vector<ResolutionStep> steps;
  std::vector<ResolutionProblem> problems;
  bool viewAsUnavailable = false;
  std::vector<LocalConfigStamp> configStamps;  // every configuration path probed

  void setChoice(FormatReference reference, std::shared_ptr<const CompiledFormat> compiled,
                 FormatSource from);
  // The content detector found another format than the effective one, with high confidence.
  bool isHighConfidence() const;
  // Content alone would give another format than the configured or chosen one.
  bool suggestsChange() const;
};

}  // namespace qv
