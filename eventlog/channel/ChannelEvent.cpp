/*
 * Tests an event against the filter's text, trying the message and provider before the event ID is
 * turned into digits.
 */
#include "eventlog/channel/ChannelEvent.h"

#include "core/text/find/CaseText.h"

namespace qv {

bool ChannelEvent::matchesText(std::u16string_view lowerText) const {
  if (lowerText.empty()) return true;
  const auto contains = [lowerText](std::u16string_view text) { return lowerContains(text, lowerText); };
  if (contains(row.message) || contains(provider)) return true;
  const std::string id = std::to_string(row.eventId);
  // A part of the number is enough: 62 matches event 4624.
  return std::u16string(id.begin(), id.end()).find(lowerText) != std::u16string::npos;
}

}  // namespace qv
