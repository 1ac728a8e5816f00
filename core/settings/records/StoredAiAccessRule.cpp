/*
 * Turns access rules into "|"-separated lines and back. The parsers share splitFields, which cuts
 * a fixed number of fields and leaves the rest of the text to the last one; a line that fails a
 * check gives nothing rather than half a rule. Fields are known by position alone, so a writer and
 * its parser must change together.
 */
#include "core/settings/records/StoredAiAccessRule.h"

#include <limits>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"

namespace qv {
namespace {

// The first `count` "|"-terminated fields, then everything after the last of them as one more field;
// none when the text holds fewer than `count` separators.
std::optional<std::vector<std::u16string_view>> splitFields(std::u16string_view text, std::size_t count) {
  // With count 2, "a|b|c|d" gives "a", "b" and "c|d". The fields are views into the text, which
  // must outlive them.
  std::vector<std::u16string_view> fields;
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t bar = text.find(u'|', start);
    if (bar == std::u16string_view::npos) return std::nullopt;
    fields.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  fields.push_back(text.substr(start));
  return fields;
}

bool isAllowOrDeny(std::u16string_view text) {
  return text == u"allow" || text == u"deny";
}

std::u16string_view ruleFlag(bool on) {
  return on ? u"1" : u"0";
}

}  // namespace

std::int64_t parseRuleNumber(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isWideSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Accumulate the magnitude towards the limit of its sign so the most negative value fits.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : std::numeric_limits<std::int64_t>::max();
  std::uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const std::uint64_t digit = text[i] - u'0';
    // Tests before multiplying, so the magnitude can't wrap. After 922337203685477580 a digit 7
    // just fits the positive limit; an 8 makes the right side one smaller and saturates.
    if (magnitude > (limit - digit) / 10) {
      return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // A magnitude of 2^63 has no positive int64 counterpart, so it can't be cast and negated like
  // the others.
  return magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                            : -static_cast<std::int64_t>(magnitude);
}

std::u16string aiAccessRuleText(const StoredAiAccessRule& rule) {
  std::u16string masks;
  for (const auto& mask : rule.masks) {
    if (!masks.empty()) masks += u';';
    masks += mask;
  }
  // The label comes last because only the last field can hold a "|" and still read back whole.
  return format(u"{}|{}|{}|{}|{}|{}|{}|{}|{}", rule.id, ruleFlag(rule.enabled),
                rule.deny ? u"deny" : u"allow", rule.kind, ruleFlag(rule.withSubfolders), rule.number,
                rule.path, masks, rule.label);
}

std::optional<StoredAiAccessRule> parseAiAccessRuleText(std::u16string_view text) {
  const auto fields = splitFields(text, 8);
  if (!fields) return std::nullopt;
  const auto& f = *fields;
  if (!isAllowOrDeny(f[2])) return std::nullopt;
  if (f[3] != u"folder" && f[3] != u"file" && f[3] != u"filter") return std::nullopt;
  if (f[6].empty() || f[6].size() > kMaxAccessRulePathUnits) return std::nullopt;
  StoredAiAccessRule rule;
  rule.id = f[0];
  // Anything but "0" counts as on, even an empty field.
  rule.enabled = f[1] != u"0";
  rule.deny = f[2] == u"deny";
  rule.kind = f[3];
  rule.withSubfolders = f[4] != u"0";
  rule.number = parseRuleNumber(f[5]);
  rule.path = f[6];
  // Empty parts are skipped: "*.log;;*.txt" gives two masks, an empty field none. After the last
  // part semi + 1 passes the size, which ends the loop.
  for (std::size_t start = 0; start <= f[7].size();) {
    const std::size_t semi = std::min(f[7].find(u';', start), f[7].size());
    if (semi > start) rule.masks.emplace_back(f[7].substr(start, semi - start));
    start = semi + 1;
  }
  rule.label = f[8];
  return rule;
}

std::u16string eventLogAccessRuleText(const StoredAiAccessRule& rule) {
  return format(u"{}|{}|{}|{}|{}|{}", rule.id, ruleFlag(rule.enabled), rule.deny ? u"deny" : u"allow",
                rule.number, rule.path, rule.label);
}

std::optional<StoredAiAccessRule> parseEventLogAccessRuleText(std::u16string_view text) {
  const auto fields = splitFields(text, 5);
  if (!fields) return std::nullopt;
  const auto& f = *fields;
  if (!isAllowOrDeny(f[2])) return std::nullopt;
  if (f[4].empty() || f[4].size() > kMaxEventLogChannelUnits) return std::nullopt;
  StoredAiAccessRule rule;
  rule.id = f[0];
  rule.enabled = f[1] != u"0";
  rule.deny = f[2] == u"deny";
  rule.number = parseRuleNumber(f[3]);
  rule.path = f[4];
  rule.label = f[5];
  // These values aren't in the text; eventLog is what tells this rule from a plain file rule.
  rule.kind = u"file";
  rule.withSubfolders = false;
  rule.eventLog = true;
  return rule;
}

std::optional<StoredAiAccessRule> parseLegacyAccessRoot(std::u16string_view text) {
  const auto fields = splitFields(text, 3);
  if (!fields) return std::nullopt;
  const auto& f = *fields;
  // deny, kind and withSubfolders keep the struct's defaults, so changing those defaults would
  // change what old lines mean.
  StoredAiAccessRule rule;
  rule.id = f[0];
  rule.enabled = f[1] != u"0";
  rule.path = f[2];
  rule.label = f[3];
  return rule;
}

bool isAiAccessRuleId(std::u16string_view text) {
  constexpr std::size_t kShortest = 6;
  constexpr std::size_t kLongest = 16;
  // The prefix takes five characters, which leaves 1 to 11 digits; "root-7" has the shortest
  // length.
  return text.size() >= kShortest && text.size() <= kLongest && text.starts_with(kAiAccessRuleIdPrefix) &&
         isAsciiDigits(text.substr(kAiAccessRuleIdPrefix.size()));
}

}  // namespace qv
