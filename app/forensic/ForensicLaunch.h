#pragma once
// The one-line command that starts Varnek in Forensic Mode on the computer under investigation, for
// a POSIX shell there (sh, bash, zsh), and what it will mean.

#include <string>
#include <utility>
#include <vector>

#include "core/base/Checked.h"

namespace qv {

struct ForensicLaunchModel {
  std::u16string executable = u"varnek";  // a full path, or a bare name meaning the current folder
  std::u16string outputRoot;              // empty: memory only
};

enum class ForensicLaunchPreset { strict = 0, restrictedEvidence = 1, aiInvestigation = 2 };

ForensicLaunchModel applyForensicLaunchPreset(ForensicLaunchPreset preset, ForensicLaunchModel model);
std::vector<std::u16string> forensicLaunchArguments(const ForensicLaunchModel& model);
// The text unchanged when it holds only letters, digits and "._:/=+@,-" of ASCII; otherwise between
// single quotes, each single quote written as '\''.
std::u16string quoteForPosixShell(std::u16string_view text);
std::u16string composeForensicLaunchCommand(const ForensicLaunchModel& model);
// Whether the command can be used, or why not.
Checked<void> forensicLaunchProblem(const ForensicLaunchModel& model);
std::vector<std::pair<std::u16string, std::u16string>> forensicModeSummary(const ForensicLaunchModel& model);

}  // namespace qv
