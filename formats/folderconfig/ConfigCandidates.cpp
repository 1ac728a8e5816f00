/*
 * Collects the formats that folder configurations propose for a file, in order of preference. Each
 * entry gives at most two candidates, its matching rule before its default format, and entries are
 * visited from last to first, so those of a later entry precede those of an earlier one.
 */
#include "formats/folderconfig/ConfigCandidates.h"

#include "formats/folderconfig/RulePattern.h"

namespace qv {

std::vector<LocalConfigCandidate> entryCandidatesForFile(const LocalConfigEntry& entry,
                                                         std::u16string_view filePath) {
  std::vector<LocalConfigCandidate> candidates;
  if (!entry.config) return candidates;
  const std::u16string relative = relativePathBelow(entry.folder, filePath);
  if (relative.empty()) return candidates;
  // A slash means the file lies in a subfolder of the entry's folder: logs/a.txt is inherited,
  // a.txt is not.
  const bool inherited = relative.find(u'/') != std::u16string::npos;
  const auto& rules = entry.config->rules;
  // The last matching rule of the file wins; earlier matching rules are never candidates.
  for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
    if (rulePatternMatches(rule->match, relative)) {
      candidates.push_back(
          {rule->format, entry.configPath, rule->match, inherited, isPlainFilePattern(rule->match)});
      break;
    }
  }
  // Added even when a rule matched, as the entry's second choice; its pattern is empty because no
  // rule chose it.
  if (!entry.config->defaultFormat.empty()) {
    candidates.push_back({entry.config->defaultFormat, entry.configPath, {}, inherited, false});
  }
  return candidates;
}

std::vector<LocalConfigCandidate> configCandidatesForFile(
    const std::vector<std::shared_ptr<const LocalConfigEntry>>& entries, std::u16string_view filePath) {
  std::vector<LocalConfigCandidate> candidates;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (!*entry) continue;
    auto own = entryCandidatesForFile(**entry, filePath);
    candidates.insert(candidates.end(), std::make_move_iterator(own.begin()),
                      std::make_move_iterator(own.end()));
  }
  return candidates;
}

}  // namespace qv
