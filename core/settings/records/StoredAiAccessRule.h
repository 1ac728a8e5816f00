#pragma once
// The stored form of one AI access rule, and the "|"-separated text the settings keep it as.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct StoredAiAccessRule {
  std::u16string id;
  std::u16string path;  // the channel name for an event-log rule
  std::u16string label;
  bool enabled = true;
  bool deny = false;
  std::u16string kind = u"folder";  // "folder", "file" or "filter"
  bool withSubfolders = true;
  std::vector<std::u16string> masks;
  bool sessionOnly = false;  // such rules are never written
  std::int64_t number = 0;
  bool eventLog = false;

  friend bool operator==(const StoredAiAccessRule&, const StoredAiAccessRule&) = default;
};

inline constexpr std::size_t kMaxAccessRulePathUnits = 1024;
inline constexpr std::u16string_view kAiAccessRuleIdPrefix = u"root-";

// 6 to 16 characters: "root-" and decimal digits.
bool isAiAccessRuleId(std::u16string_view text);
inline constexpr std::size_t kMaxEventLogChannelUnits = 255;

// id|enabled|allow or deny|kind|subfolders|number|path|masks;joined|label
std::u16string aiAccessRuleText(const StoredAiAccessRule& rule);
std::optional<StoredAiAccessRule> parseAiAccessRuleText(std::u16string_view text);

// id|enabled|allow or deny|number|channel|label
std::u16string eventLogAccessRuleText(const StoredAiAccessRule& rule);
std::optional<StoredAiAccessRule> parseEventLogAccessRuleText(std::u16string_view text);

// The older root form id|enabled|path|label: an allowing folder rule with subfolders.
std::optional<StoredAiAccessRule> parseLegacyAccessRoot(std::u16string_view text);

// Base-10 with leading white space and a sign, stopping at the first other character; no digits
// give 0 and an overflow saturates (the long-standing C library reading of the rule's number).
std::int64_t parseRuleNumber(std::u16string_view text);

}  // namespace qv
