#include "app/views/eventlog/EventFilterFields.h"

#include "eventlog/filter/EventFilterText.h"
#include "eventlog/filter/EventXPath.h"

namespace qv::app {
namespace {

bool onlyBlanks(std::u16string_view text) {
  return text.find_first_not_of(u" \t") == std::u16string_view::npos;
}

}  // namespace

EventFilterReading readEventFilterFields(const EventFilterFields& fields) {
  EventFilterReading reading;
  EventFilter& filter = reading.filter;
  filter.text = fields.text;
  if (fields.advanced) {
    filter.xpath = fields.xpath;
    reading.errorControl = kEventXPathControl;
  } else {
    for (std::size_t i = 0; i < fields.levels.size(); ++i)
      if (fields.levels[i]) filter.levels |= kEventLevelBoxBits[i];
    if (filter.levels == kEveryEventLevelBit) filter.levels = 0;
    auto providers = parseEventProviders(fields.providers, reading.error);
    if (!providers) {
      reading.errorControl = kEventProvidersControl;
      return reading;
    }
    filter.providers = std::move(*providers);
    filter.eventIds = onlyBlanks(fields.eventIds) ? std::u16string() : fields.eventIds;
    reading.errorControl = kEventIdsControl;
  }
  XPathBuild built = buildEventXPath(filter, std::nullopt, std::nullopt);
  reading.error = std::move(built.error);
  if (reading.error.empty() && !fields.advanced) reading.query = std::move(built.xpath);
  return reading;
}

EventFilterFields eventFilterFieldsOf(const EventFilter& filter) {
  EventFilterFields fields;
  for (std::size_t i = 0; i < fields.levels.size(); ++i)
    fields.levels[i] = (filter.levels & kEventLevelBoxBits[i]) != 0;
  fields.providers = joinProviders(filter.providers);
  fields.eventIds = filter.eventIds;
  fields.text = filter.text;
  fields.advanced = !filter.xpath.empty();
  fields.xpath = filter.xpath;
  return fields;
}

std::u16string eventFilterHint(const EventFilter& filter) {
  if (!filter.text.empty()) {
    return u"Windows filters the rest; the text is matched by Varnek as the events are read (their messages "
           u"are "
           u"formatted for it - slower on a big log).";
  }
  if (filter.isEmpty()) return u"No filter: every event.";
  return {};
}

}  // namespace qv::app
