#pragma once
// The configuration files that apply to one file, as the store read them, and what each offers for it:
// the last rule that matches the file and then the folder's default.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/folderconfig/LocalConfig.h"

namespace qv {

// One configuration file as the store read it. Shared read-only once read.
struct LocalConfigEntry {
  std::u16string folder;
  std::u16string configPath;
  std::optional<LocalConfig> config;  // present when the file was read without an error
  std::vector<LocalConfigProblem> problems;
};

struct LocalConfigCandidate {
  std::u16string format;  // the format id text
  std::u16string configPath;
  std::u16string pattern;  // empty for the folder default
  bool inherited = false;  // the file lies in a folder below the configuration's folder
  bool fileRule = false;   // the pattern is a plain file name
};

// For every entry that holds a configuration, from the last entry to the first (entries come farthest
// folder first, so the nearest answers first): its last matching rule, then its folder default.
std::vector<LocalConfigCandidate> configCandidatesForFile(
    const std::vector<std::shared_ptr<const LocalConfigEntry>>& entries, std::u16string_view filePath);

// The candidates of one entry; none when it holds no configuration or the file is not below its folder.
std::vector<LocalConfigCandidate> entryCandidatesForFile(const LocalConfigEntry& entry,
                                                         std::u16string_view filePath);

}  // namespace qv
