#pragma once
// Three-way merge of settings.ini texts by key groups: what this process changed since its base
// wins, everything else keeps what another process saved meanwhile.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A list's keys form one group named after the list's prefix ("monitor.source."); the window's and
// the metric picker's placements are one group each; any other key is its own group.
std::string settingsGroupOf(std::string_view key);

struct SettingsGroups {
  std::vector<std::string> order;  // group names in the order of their first line
  std::map<std::string, std::vector<std::string>, std::less<>> lines;  // whole lines in file order
};

// Cuts the text into setting lines as the reader does (comments, section lines, empty and
// malformed lines dropped silently) and groups them.
SettingsGroups groupSettingsLines(std::string_view text);

// `fromDisk` names groups that always keep the disk's lines (those another process owns).
std::string mergeSettingsText(std::string_view base, std::string_view ours, std::string_view disk,
                              std::span<const std::string_view> fromDisk);

}  // namespace qv
