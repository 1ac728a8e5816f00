/*
 * Merges three settings texts so that lines that belong together are taken from one side as a
 * block. Each text is cut into groups named by settingsGroupOf, and mergeSettingsText compares
 * ours with the base to decide whose block is written. Lines are compared exactly and in order, so
 * a base written in another form would make untouched groups count as changed.
 */
#include "core/settings/SettingsMerge.h"

#include <algorithm>

#include "core/settings/SettingsMap.h"
#include "core/settings/SettingsText.h"
#include "core/text/find/CharClass.h"

namespace qv {
namespace {

constexpr std::string_view kPlacementKeys[] = {"window.left",   "window.top",       "window.right",
                                               "window.bottom", "window.maximized", "window.dpi"};

bool isDigits(std::string_view part) {
  return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return isAsciiDigit(c); });
}

const std::vector<std::string>* linesOf(const SettingsGroups& groups, std::string_view name) {
  const auto it = groups.lines.find(name);
  return it == groups.lines.end() ? nullptr : &it->second;
}

}  // namespace

std::string settingsGroupOf(std::string_view key) {
  std::size_t start = 0;
  while (start <= key.size()) {
    const std::size_t dot = std::min(key.find('.', start), key.size());
    // The first all-digit part ends the name: "alert.3.id" gives "alert.", so a list moves as a
    // whole and the indexes of two processes are not mixed.
    if (isDigits(key.substr(start, dot - start))) return std::string(key.substr(0, start));
    start = dot + 1;
  }
  if (std::find(std::begin(kPlacementKeys), std::end(kPlacementKeys), key) != std::end(kPlacementKeys)) {
    return "window.placement";
  }
  if (key.starts_with("metrics.picker.")) return "metrics.picker";
  return std::string(key);
}

SettingsGroups groupSettingsLines(std::string_view text) {
  SettingsGroups groups;
  forEachSettingsLine(text, [&](std::string_view line, std::size_t equals) {
    if (equals == std::string_view::npos) return;
    std::string group = settingsGroupOf(line.substr(0, equals));
    auto [it, added] = groups.lines.try_emplace(group);
    if (added) groups.order.push_back(std::move(group));
    it->second.emplace_back(line);
  });
  return groups;
}

std::string mergeSettingsText(std::string_view base, std::string_view ours, std::string_view disk,
                              std::span<const std::string_view> fromDisk) {
  const SettingsGroups baseGroups = groupSettingsLines(base);
  const SettingsGroups ourGroups = groupSettingsLines(ours);
  const SettingsGroups diskGroups = groupSettingsLines(disk);

  // Our order comes first and groups found only on disk follow. The views point into ourGroups and
  // diskGroups, which live until the return.
  std::vector<std::string_view> visit(ourGroups.order.begin(), ourGroups.order.end());
  for (const auto& name : diskGroups.order) {
    if (!ourGroups.lines.contains(name)) visit.push_back(name);
  }

  static const std::vector<std::string> kNone;
  std::string merged(kSettingsHeaderLine);
  merged += '\n';
  for (const std::string_view name : visit) {
    const auto* ourLines = linesOf(ourGroups, name);
    const auto* baseLines = linesOf(baseGroups, name);
    const auto* diskLines = linesOf(diskGroups, name);
    const bool diskOwned = std::find(fromDisk.begin(), fromDisk.end(), name) != fromDisk.end();
    const bool weChanged = (ourLines ? *ourLines : kNone) != (baseLines ? *baseLines : kNone);
    // A group we removed since the base has no lines of ours, so chosen is null and the group
    // vanishes even if the disk still has it. With base x=1, ours x=1 and disk x=2 the result is
    // x=2; had ours been x=3, it would be x=3.
    const auto* chosen = !diskOwned && weChanged ? ourLines : diskLines;
    if (!chosen) continue;
    for (const auto& line : *chosen) {
      merged += line;
      merged += '\n';
    }
  }
  return merged;
}

}  // namespace qv
