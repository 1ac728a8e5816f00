/*
 * Converts rules between their stored and working forms, numbers them, compares them and puts them
 * into words. The stored form carries the kind as text and the time as a signed number, so both
 * conversions must agree on the words and keep the time in range. The comparison and the texts
 * share joinWithSemicolons for the masks.
 */
#include "ai/access/AiAccessRule.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/settings/records/StoredAiAccessRule.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

std::u16string_view senseWord(const AiAccessRule& rule) {
  return rule.deny ? u"Deny" : u"Allow";
}

}  // namespace

std::u16string_view aiAccessKindText(AiAccessRule::Kind kind) {
  switch (kind) {
    case AiAccessRule::Kind::File:
      return u"file";
    case AiAccessRule::Kind::Filter:
      return u"filter";
    case AiAccessRule::Kind::Folder:
      break;
  }
  return u"folder";
}

AiAccessRule aiAccessRuleFromStored(const StoredAiAccessRule& stored) {
  AiAccessRule rule;
  rule.id = stored.id;
  rule.path = stored.path;
  rule.label = stored.label;
  rule.enabled = stored.enabled;
  rule.deny = stored.deny;
  rule.eventLog = stored.eventLog;
  // These words must stay the ones aiAccessKindText writes, or a saved rule would come back
  // through the last branch with another kind.
  if (stored.kind == u"folder") {
    rule.kind = AiAccessRule::Kind::Folder;
  } else if (stored.kind == u"file") {
    rule.kind = AiAccessRule::Kind::File;
  } else if (stored.kind == u"filter") {
    rule.kind = AiAccessRule::Kind::Filter;
  } else {
    rule.kind = stored.deny ? AiAccessRule::Kind::Folder : AiAccessRule::Kind::File;
  }
  rule.recursive = stored.withSubfolders;
  rule.masks = stored.masks;
  rule.sessionOnly = stored.sessionOnly;
  // A negative stored number would turn into a huge unsigned time, so it is read as 0, the value
  // for unknown.
  rule.created = stored.number < 0 ? 0 : static_cast<std::uint64_t>(stored.number);
  return rule;
}

StoredAiAccessRule storedFromAiAccessRule(const AiAccessRule& rule) {
  StoredAiAccessRule stored;
  stored.id = rule.id;
  stored.path = rule.path;
  stored.label = rule.label;
  stored.enabled = rule.enabled;
  stored.deny = rule.deny;
  stored.eventLog = rule.eventLog;
  stored.kind = aiAccessKindText(rule.kind);
  stored.withSubfolders = rule.recursive;
  stored.masks = rule.masks;
  stored.sessionOnly = rule.sessionOnly;
  // Capped so that a time above the signed range cannot come out negative and be read back as
  // unknown.
  stored.number = static_cast<std::int64_t>(std::min<std::uint64_t>(rule.created, INT64_MAX));
  return stored;
}

// Gaps are not filled: a list with "root-3" and "root-7" gives "root-8", and an empty list gives
// "root-1".
std::u16string nextAiAccessRuleId(const std::vector<AiAccessRule>& rules) {
  std::uint64_t largest = 0;
  for (const AiAccessRule& rule : rules) {
    // Only well-formed ids go on, which is what lets the loop below treat every character after
    // the prefix as a digit.
    if (!isAiAccessRuleId(rule.id)) continue;
    std::uint64_t number = 0;
    for (const char16_t c : std::u16string_view(rule.id).substr(kAiAccessRuleIdPrefix.size())) {
      number = number * 10 + static_cast<std::uint64_t>(c - u'0');  // at most 11 digits: no overflow
    }
    largest = std::max(largest, number);
  }
  return std::u16string(kAiAccessRuleIdPrefix) + format(u"{}", largest + 1);
}

std::u16string joinWithSemicolons(const std::vector<std::u16string>& masks) {
  std::u16string joined;
  for (const std::u16string& mask : masks) {
    if (!joined.empty()) joined += u"; ";
    joined += mask;
  }
  return joined;
}

bool sameAiAccessRule(const AiAccessRule& a, const AiAccessRule& b) {
  // Paths compare exactly (Linux names are case-sensitive); masks and channels ignore case.
  const bool samePath = a.eventLog ? equalsIgnoreCase(a.path, b.path) : a.path == b.path;
  // The masks are compared as joined text, so their order counts: "*.log; *.txt" and "*.txt;
  // *.log" make two different rules.
  return a.eventLog == b.eventLog && a.deny == b.deny && a.kind == b.kind && a.recursive == b.recursive &&
         samePath && equalsIgnoreCase(joinWithSemicolons(a.masks), joinWithSemicolons(b.masks));
}

// Only the id of the given rule is looked at. The result points into the list and is no longer
// valid once rules are added or erased.
const AiAccessRule* findAiAccessRuleById(const std::vector<AiAccessRule>& rules, const AiAccessRule& rule) {
  const auto found =
      std::find_if(rules.begin(), rules.end(), [&](const AiAccessRule& r) { return r.id == rule.id; });
  return found == rules.end() ? nullptr : &*found;
}

bool isChannelPattern(std::u16string_view channel) {
  return channel.find_first_of(u"*?") != std::u16string_view::npos;
}

// The text changes with scope as well as kind, so that a message never suggests subfolders are
// included when the rule is not recursive.
std::u16string describeAiAccessRule(const AiAccessRule& rule) {
  const std::u16string_view sense = senseWord(rule);
  if (rule.eventLog) {
    if (isChannelPattern(rule.path)) {
      // The note is added for an Allow pattern only, because a pattern such as "*" would otherwise
      // read as including the Security channel.
      return format(u"{} the systemd journal channels {}{}", sense, rule.path,
                    rule.deny ? u"" : u" (never Security)");
    }
    return format(u"{} the systemd journal channel {}", sense, rule.path);
  }
  switch (rule.kind) {
    case AiAccessRule::Kind::File:
      return format(u"{} the file {}", sense, rule.path);
    case AiAccessRule::Kind::Filter:
      return format(u"{} {} in {}{}", sense, joinWithSemicolons(rule.masks), rule.path,
                    rule.recursive ? u" and its subfolders" : u" (not its subfolders)");
    case AiAccessRule::Kind::Folder:
      break;
  }
  if (rule.recursive) return format(u"{} the folder {} and its subfolders", sense, rule.path);
  return format(u"{} the files directly in {}", sense, rule.path);
}

std::u16string_view aiAccessPersistenceText(const AiAccessRule& rule) {
  return rule.sessionOnly ? u"this session only" : u"kept until removed";
}

}  // namespace qv
