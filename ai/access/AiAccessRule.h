#pragma once
// One rule of what AI clients may read from disk or from the event logs, as the decisions use it, with
// the ids, sameness and one-line texts of rules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct StoredAiAccessRule;

struct AiAccessRule {
  enum class Kind : std::uint8_t { Folder = 0, File = 1, Filter = 2 };

  std::u16string id;    // "root-" and decimal digits
  std::u16string path;  // the folder or file as the user gave it; the channel of an event-log rule
  std::u16string label;
  bool enabled = true;
  bool deny = false;
  bool eventLog = false;
  Kind kind = Kind::Folder;
  bool recursive = true;
  std::vector<std::u16string> masks;  // of a Filter rule
  bool sessionOnly = false;           // never written to the settings
  std::uint64_t created = 0;          // 100 ns ticks since 1601; 0 when unknown

  friend bool operator==(const AiAccessRule&, const AiAccessRule&) = default;
};

inline constexpr std::size_t kMaxAiAccessRulesPerSense = 256;
inline constexpr std::size_t kMaxAiAccessRuleLabel = 100;

// "folder", "file" or "filter".
std::u16string_view aiAccessKindText(AiAccessRule::Kind kind);
// An unknown kind text reads narrow for an Allow (a file) and broad for a Deny (a folder).
AiAccessRule aiAccessRuleFromStored(const StoredAiAccessRule& stored);
StoredAiAccessRule storedFromAiAccessRule(const AiAccessRule& rule);

// 6 to 16 characters: "root-" and decimal digits.
bool isRootId(std::u16string_view text);
// "root-" and one more than the largest number of a well-formed id of the list.
std::u16string nextAiAccessRuleId(const std::vector<AiAccessRule>& rules);
// Same sense, kind, scope, path and masks; labels, ids, times and the enabled flag do not count.
bool sameAiAccessRule(const AiAccessRule& a, const AiAccessRule& b);
const AiAccessRule* findAiAccessRuleById(const std::vector<AiAccessRule>& rules, const AiAccessRule& rule);

// The texts in order, each after "; " once the joined text is not empty (leading empty texts add none).
std::u16string joinWithSemicolons(const std::vector<std::u16string>& masks);
bool isChannelPattern(std::u16string_view channel);
// "Allow the folder /var/log and its subfolders" and the like.
std::u16string describeAiAccessRule(const AiAccessRule& rule);
// "this session only" or "kept until removed".
std::u16string_view aiAccessPersistenceText(const AiAccessRule& rule);

}  // namespace qv
