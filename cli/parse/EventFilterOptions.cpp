/*
 * Turns the text of the event filter options into checked values. Level and ID lists are split at
 * commas by one shared helper and read item by item; the first bad item ends the reading, so a
 * list is taken whole or refused. Provider names and XPath queries are tested as one text and
 * their characters are never altered. The functions share no state and can be called in any order.
 */
#include "cli/parse/EventFilterOptions.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/CaseText.h"
#include "core/text/CharClass.h"
#include "core/text/NumberText.h"

namespace qv {
namespace {

constexpr std::uint64_t kMaxEventId = 65535;

// The number is also the bit position parseEventLevels shifts into a 32-bit mask, so it must stay
// below 32.
struct LevelName {
  std::u16string_view name;
  std::uint8_t level;  // 0: every level
};
constexpr LevelName kLevelNames[] = {
    {u"crit", 1},    {u"critical", 1}, {u"err", 2},         {u"error", 2},   {u"warn", 3},
    {u"warning", 3}, {u"info", 4},     {u"information", 4}, {u"verbose", 5}, {u"all", 0},
};

// The comma-separated items, trimmed, empty ones dropped.
std::vector<std::u16string_view> listItems(std::u16string_view list) {
  // The views point into the caller's text, which must outlive them.
  std::vector<std::u16string_view> items;
  while (true) {
    const std::size_t comma = list.find(u',');
    // Without a comma, find gives npos and substr takes the whole rest, so the last item needs no
    // code of its own.
    const std::u16string_view item = trimAsciiSpace(list.substr(0, comma));
    if (!item.empty()) items.push_back(item);
    if (comma == std::u16string_view::npos) return items;
    list.remove_prefix(comma + 1);
  }
}

std::optional<std::uint16_t> eventId(std::u16string_view text) {
  // The range is checked on the 64-bit value; narrowing first would turn 65536 into event ID 0.
  const auto value = parseDecimalU64(text);
  if (!value || *value > kMaxEventId) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

std::variant<EventIdRange, std::u16string> eventIdItem(std::u16string_view item) {
  EventIdRange range;
  std::u16string_view body = item;
  // The exclusion dash goes before the search for a range dash, or "-1000" would split into an
  // empty first ID and 1000. "-7034-7036" excludes 7034 to 7036. The messages quote the item with
  // its dash.
  if (body.starts_with(u'-')) {
    range.exclude = true;
    body.remove_prefix(1);
  }
  const std::size_t dash = body.find(u'-');
  if (dash == std::u16string_view::npos) {
    const auto id = eventId(body);
    if (!id) return format(u"'{}' is not an event ID (0-65535)", item);
    // A single ID is stored as a range of one, so both forms have the same shape.
    range.first = range.last = *id;
    return range;
  }
  const auto first = eventId(body.substr(0, dash));
  const auto last = eventId(body.substr(dash + 1));
  if (!first || !last) return format(u"'{}' is not an event ID range (like 7034-7036)", item);
  // Equal ends pass: "5-5" means the same as "5".
  if (*first > *last) return format(u"'{}': the range is reversed", item);
  range.first = *first;
  range.last = *last;
  return range;
}

}  // namespace

std::variant<std::uint32_t, std::u16string> parseEventLevels(std::u16string_view list) {
  const auto items = listItems(list);
  if (items.empty())
    return std::u16string(u"no level given (critical, error, warning, information, verbose)");
  std::uint32_t levels = 0;
  bool all = false;
  for (const std::u16string_view item : items) {
    const auto* known =
        std::find_if(std::begin(kLevelNames), std::end(kLevelNames),
                     [&](const LevelName& level) { return equalsIgnoreCase(level.name, item); });
    if (known == std::end(kLevelNames)) {
      return format(u"unknown level '{}' (critical, error, warning, information, verbose, all)", item);
    }
    // "all" wins over the other names, but the loop goes on so that an unknown name after it is
    // still refused.
    if (known->level == 0) all = true;
    // "error,warning" gives 4 | 8 = 12; a repeated level sets the same bit again.
    levels |= 1u << known->level;
  }
  // Drops the bits gathered beside "all". An empty list was refused above, so 0 comes only from
  // "all".
  return all ? 0u : levels;
}

std::variant<std::vector<EventIdRange>, std::u16string> parseEventIdList(std::u16string_view list) {
  const auto items = listItems(list);
  if (items.empty()) return std::u16string(u"no event ID given");
  // Empty items are already dropped and do not count. The message spells out the limit, so it
  // changes with kMaxEventIdItems.
  if (items.size() > kMaxEventIdItems) return std::u16string(u"at most 32 event IDs or ranges");
  std::vector<EventIdRange> ranges;
  for (const std::u16string_view item : items) {
    auto range = eventIdItem(item);
    if (auto* message = std::get_if<std::u16string>(&range)) return std::move(*message);
    // Order, duplicates and overlaps are kept as typed.
    ranges.push_back(std::get<EventIdRange>(range));
  }
  return ranges;
}

std::optional<std::u16string> quoteEventProviderName(std::u16string_view name) {
  const bool apostrophe = name.find(u'\'') != std::u16string_view::npos;
  const bool quote = name.find(u'"') != std::u16string_view::npos;
  // Nothing is escaped here, so a name with both marks would end early in either kind of quotes.
  if (apostrophe && quote) return std::nullopt;
  const char16_t mark = apostrophe ? u'"' : u'\'';
  return mark + std::u16string(name) + mark;
}

std::optional<std::u16string> checkUserEventXPath(std::u16string_view query) {
  if (trimAsciiSpace(query).empty()) return u"the XPath query is empty";
  if (query.size() > kMaxEventXPathLength) return u"the XPath query is longer than 32,768 characters";
  if (std::any_of(query.begin(), query.end(), isControl))
    return u"the XPath query contains a control character";
  // Only a leading "<" or a QueryList tag in any letter case is refused, so a comparison such as
  // *[System[EventID<5]] passes.
  if (trimAsciiSpace(query).starts_with(u'<') ||
      toLowerCopy(query).find(u"<querylist") != std::u16string::npos) {
    return u"a structured query (<QueryList>) is not supported here - use the XPath of one Select, like "
           u"*[System[Level=2]]";
  }
  return std::nullopt;
}

}  // namespace qv
