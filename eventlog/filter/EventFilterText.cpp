/*
 * Reads typed filter text into level bits, provider names and ID ranges, and turns a filter back
 * into text to show. Levels and IDs share splitFilterList, while provider names are split at
 * semicolons only, since they may hold spaces and commas. A parser stops at its first problem and
 * returns a Refusal with the sentence to show. xpathLiteral decides which names can be quoted, so
 * parseEventProviders turns down a name that buildEventXPath could not put into a query.
 */
#include "eventlog/filter/EventFilterText.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "core/text/lists/JoinedText.h"

namespace qv {
namespace {

constexpr std::uint32_t kMaxEventIdValue = 65'535;
constexpr std::size_t kDescribedXPathLength = 60;

struct EventLevelWord {
  std::u16string_view word;
  std::uint32_t bits;
};

// Information has two bits (0x11), so "info", "4" and "0" all select levels 0 and 4 together.
constexpr std::array<EventLevelWord, 15> kEventLevelWords{{
    {u"critical", kEventLevelCritical},
    {u"crit", kEventLevelCritical},
    {u"1", kEventLevelCritical},
    {u"error", kEventLevelError},
    {u"err", kEventLevelError},
    {u"2", kEventLevelError},
    {u"warning", kEventLevelWarning},
    {u"warn", kEventLevelWarning},
    {u"3", kEventLevelWarning},
    {u"information", kEventLevelInformation},
    {u"info", kEventLevelInformation},
    {u"4", kEventLevelInformation},
    {u"0", kEventLevelInformation},
    {u"verbose", kEventLevelVerbose},
    {u"5", kEventLevelVerbose},
}};

struct EventLevelTitle {
  std::uint32_t bits;
  std::u16string_view name;
};

constexpr std::array<EventLevelTitle, 5> kEventLevelTitles{{
    {kEventLevelCritical, u"Critical"},
    {kEventLevelError, u"Error"},
    {kEventLevelWarning, u"Warning"},
    {kEventLevelInformation, u"Information"},
    {kEventLevelVerbose, u"Verbose"},
}};

bool isFilterListSeparator(char16_t c) {
  return c == u',' || c == u';' || isAsciiSpace(c);
}

// 1 to 5 decimal digits, at most 65535.
std::optional<std::uint32_t> eventIdOf(std::u16string_view text) {
  // Five digits at most keep `value` at or below 99,999, so the sum cannot overflow. Leading zeros
  // count too: "00007" is 7, "000007" is refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - u'0');
  }
  if (value > kMaxEventIdValue) return std::nullopt;
  return value;
}

// Neither no bits nor all six restrict anything, so both count as no choice of levels. Bits above
// the six are ignored.
bool selectsSomeLevels(std::uint32_t levels) {
  const std::uint32_t six = levels & kEventLevelsAll;
  return six != 0 && six != kEventLevelsAll;
}

}  // namespace

// The items are views into `text`, which must outlive them.
std::vector<std::u16string_view> splitFilterList(std::u16string_view text) {
  std::vector<std::u16string_view> items;
  std::size_t start = 0;
  // Runs one step past the end, so that the last item is closed as if a separator followed. In
  // "1,,2" the second comma finds `i == start` and adds nothing.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || isFilterListSeparator(text[i])) {
      if (i > start) items.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

Checked<std::uint32_t> parseEventLevels(std::u16string_view text) {
  const auto items = splitFilterList(text);
  if (items.empty()) return Refusal{u"no level given (critical, error, warning, information, verbose)"};
  std::uint32_t levels = 0;
  for (const std::u16string_view item : items) {
    // "all" does not end the loop: a later unknown word is still refused.
    if (equalsIgnoreCase(item, u"all")) {
      levels |= kEventLevelsAll;
      continue;
    }
    const auto known = std::find_if(kEventLevelWords.begin(), kEventLevelWords.end(),
                                    [&](const EventLevelWord& w) { return equalsIgnoreCase(w.word, item); });
    if (known == kEventLevelWords.end()) {
      return Refusal{u"unknown level '" + std::u16string(item) +
                     u"' (critical, error, warning, information, verbose)"};
    }
    levels |= known->bits;
  }
  return levels;
}

Checked<std::vector<std::u16string>> parseEventProviders(std::u16string_view text) {
  std::vector<std::u16string> names;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Without a further semicolon this is the end of the text; `start` then becomes size + 1 and
    // ends the loop. Empty text gives an empty list, not a refusal.
    const std::size_t semicolon = std::min(text.find(u';', start), text.size());
    const std::u16string_view name = trimAsciiSpace(text.substr(start, semicolon - start));
    start = semicolon + 1;
    // Compared exactly, so names that differ in case are both kept. Duplicates are dropped before
    // the limit is checked and do not count towards it.
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (!xpathLiteral(name) || std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20; }))
      return Refusal{u"the provider name '" + std::u16string(name) + u"' cannot be queried"};
    if (names.size() == kMaxEventProviders) return Refusal{u"at most 32 providers"};
    names.emplace_back(name);
  }
  return names;
}

Checked<EventIdList> parseEventIdList(std::u16string_view text) {
  const auto items = splitFilterList(text);
  if (items.empty()) return Refusal{u"no event ID given"};
  if (items.size() > kMaxEventIdItems) return Refusal{u"at most 32 event IDs or ranges"};
  EventIdList list;
  for (const std::u16string_view item : items) {
    std::u16string_view rest = item;
    // The leading "-" is taken off before the search for a dash, so "-5-10" excludes 5 to 10 while
    // "5-10" includes it. White space splits items, so "5 - 10" becomes three and the lone "-" is
    // refused.
    const bool exclude = rest.starts_with(u'-');
    if (exclude) rest.remove_prefix(1);
    std::pair<std::uint32_t, std::uint32_t> range;
    const std::size_t dash = rest.find(u'-');
    if (dash != std::u16string_view::npos) {
      const auto low = eventIdOf(rest.substr(0, dash));
      const auto high = eventIdOf(rest.substr(dash + 1));
      // An open end such as "5-" leaves an empty half, and "1-2-3" leaves "2-3" as the upper half;
      // eventIdOf refuses both.
      if (!low || !high) return Refusal{format(u"'{}' is not an event ID range (like 7034-7036)", item)};
      if (*high < *low) return Refusal{format(u"'{}': the range is reversed", item)};
      range = {*low, *high};
    } else {
      const auto id = eventIdOf(rest);
      if (!id) return Refusal{format(u"'{}' is not an event ID (0-65535)", item)};
      range = {*id, *id};
    }
    (exclude ? list.excludes : list.includes).push_back(range);
  }
  return list;
}

std::optional<std::u16string> xpathLiteral(std::u16string_view text) {
  // An XPath 1.0 literal has no escape for its own quote, so the text must lack at least one of
  // the two kinds.
  if (text.find(u'\'') == std::u16string_view::npos) return u"'" + std::u16string(text) + u"'";
  if (text.find(u'"') == std::u16string_view::npos) return u"\"" + std::u16string(text) + u"\"";
  return std::nullopt;
}

std::u16string eventLevelName(std::uint32_t levels) {
  if (!selectsSomeLevels(levels)) return u"All levels";
  std::vector<std::u16string> names;
  for (const EventLevelTitle& title : kEventLevelTitles) {
    // All bits of a title must be set: 0x15 gives "Error, Information", but 0x10 alone names
    // nothing and the result is empty.
    if ((levels & title.bits) == title.bits) names.emplace_back(title.name);
  }
  return joinTexts(names, u", ");
}

// Uses the separator that parseEventProviders splits at, so a list it returned reads back
// unchanged.
std::u16string joinProviders(const std::vector<std::u16string>& providers) {
  return joinTexts(providers, u"; ");
}

std::u16string describeEventFilter(const EventFilter& filter) {
  std::vector<std::u16string> parts;
  // Follows the precedence of buildEventXPath: an XPath hides levels, providers and IDs. The text
  // is added in both cases.
  if (!filter.xpath.empty()) {
    std::u16string clipped;
    oneLineClip(filter.xpath, kDescribedXPathLength, clipped);
    parts.push_back(u"XPath: " + clipped);
  } else {
    if (selectsSomeLevels(filter.levels)) {
      std::u16string names = eventLevelName(filter.levels);
      // Empty when only part of a title's bits is set, which would leave a bare separator in the
      // line.
      if (!names.empty()) parts.push_back(std::move(names));
    }
    if (!filter.providers.empty()) parts.push_back(u"Provider: " + joinTexts(filter.providers, u", "));
    const std::u16string_view ids = trimAsciiSpace(filter.eventIds);
    if (!ids.empty()) parts.push_back(u"ID: " + std::u16string(ids));
  }
  if (!filter.text.empty()) parts.push_back(u"Text: " + filter.text);
  if (parts.empty()) return u"All events";
  return joinTexts(parts, u" · ");
}

}  // namespace qv
