/*
 * Builds the XPath query for a filter and an optional time span. A user's own XPath is checked and
 * passed on alone; otherwise levels, providers, IDs and time each add at most a few conditions to
 * `terms`, which are joined with "and" inside one System predicate. The first problem ends the
 * build and comes back in `error`. The filter's text has no part in the query.
 */
#include "eventlog/filter/EventXPath.h"

#include <algorithm>
#include <vector>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "core/text/lists/JoinedText.h"
#include "core/time/TimeText.h"
#include "eventlog/filter/EventFilterText.h"

namespace qv {
namespace {

XPathBuild xpathRefusal(std::u16string message) {
  XPathBuild build;
  build.error = std::move(message);
  return build;
}

XPathBuild userXPath(std::u16string_view text) {
  const std::u16string_view query = trimAsciiSpace(text);
  if (query.empty()) return xpathRefusal(u"the XPath query is empty");
  if (query.size() > kMaxEventXPathLength)
    return xpathRefusal(u"the XPath query is longer than 32,768 characters");
  // Tested after trimming, so leading white space cannot hide the "<".
  if (query.front() == u'<') {
    return xpathRefusal(
        u"a structured query (<QueryList>) is not supported here - use the XPath of one Select, like "
        u"*[System[Level=2]]");
  }
  const bool control = std::any_of(query.begin(), query.end(), [](char16_t c) {
    return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r';
  });
  if (control) return xpathRefusal(u"the XPath query contains a control character");
  XPathBuild build;
  build.xpath = std::u16string(query);  // the reader checks the time bounds itself
  return build;
}

std::u16string idCondition(std::pair<std::uint32_t, std::uint32_t> range, bool exclude) {
  const auto [low, high] = range;
  if (low == high) return exclude ? format(u"EventID!={}", low) : format(u"EventID={}", low);
  // The opposite of a range is an "or", and "and" binds tighter in XPath, so the brackets are
  // needed once terms are joined: excluding 7034-7036 gives (EventID<7034 or EventID>7036).
  return exclude ? format(u"(EventID<{} or EventID>{})", low, high)
                 : format(u"(EventID>={} and EventID<={})", low, high);
}

}  // namespace

XPathBuild buildEventXPath(const EventFilter& filter, std::optional<std::int64_t> from,
                           std::optional<std::int64_t> to) {
  if (!filter.xpath.empty()) return userXPath(filter.xpath);

  XPathBuild build;
  std::vector<std::u16string> terms;
  const std::uint32_t six = filter.levels & kEventLevelsAll;
  if (six != 0 && six != kEventLevelsAll) {
    std::vector<std::u16string> levels;
    // The bit number is the level number: 0x11 gives (Level=0 or Level=4).
    for (std::uint32_t bit = 0; bit <= 5; ++bit) {
      if ((six & (1u << bit)) != 0) levels.push_back(format(u"Level={}", bit));
    }
    terms.push_back(u"(" + joinTexts(levels, u" or ") + u")");
  }
  if (!filter.providers.empty()) {
    // Limits and names are checked again, since an EventFilter can be filled without
    // parseEventProviders.
    if (filter.providers.size() > kMaxEventProviders) return xpathRefusal(u"at most 32 providers");
    std::vector<std::u16string> names;
    for (const std::u16string& provider : filter.providers) {
      const auto literal = provider.empty() ? std::nullopt : xpathLiteral(provider);
      if (!literal) return xpathRefusal(u"the provider name '" + provider + u"' cannot be queried");
      names.push_back(u"@Name=" + *literal);
    }
    terms.push_back(u"Provider[" + joinTexts(names, u" or ") + u"]");
  }
  if (!filter.eventIds.empty()) {
    const auto parsed = parseEventIdList(filter.eventIds);
    if (!parsed) return xpathRefusal(u"Event ID: " + parsed.problem());
    const EventIdList& ids = *parsed;
    if (!ids.includes.empty()) {
      std::vector<std::u16string> includes;
      for (const auto& range : ids.includes) includes.push_back(idCondition(range, false));
      const std::u16string joined = joinTexts(includes, u" or ");
      // Includes are alternatives, while each exclude is a term of its own and so wins over them:
      // "1, 5-7, -6" gives (EventID=1 or (EventID>=5 and EventID<=7)) and EventID!=6. A single
      // include needs no further brackets, as idCondition puts them round a range.
      terms.push_back(includes.size() >= 2 ? u"(" + joined + u")" : joined);
    }
    for (const auto& range : ids.excludes) terms.push_back(idCondition(range, true));
  }
  if (from) {
    // Both bounds are inclusive and share one TimeCreated predicate.
    std::u16string time = u"TimeCreated[@SystemTime>='" + formatIsoUtcMillis(*from) + u"'";
    if (to) time += u" and @SystemTime<='" + formatIsoUtcMillis(*to) + u"'";
    terms.push_back(time + u"]");
    build.timeInQuery = true;
  } else if (to) {
    terms.push_back(u"TimeCreated[@SystemTime<='" + formatIsoUtcMillis(*to) + u"']");
  }
  // An empty predicate is not valid XPath, so a filter without conditions becomes "*", which
  // selects every event.
  build.xpath = terms.empty() ? std::u16string(u"*") : u"*[System[" + joinTexts(terms, u" and ") + u"]]";
  return build;
}

}  // namespace qv
