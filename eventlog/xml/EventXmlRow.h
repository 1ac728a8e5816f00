#pragma once
// The event row of an event's XML: what every channel that reads event XML (a saved log, the journal)
// delivers, so they share one road from XML to rows.

#include <string>

#include "eventlog/channel/ChannelEvent.h"
#include "eventlog/xml/EventXmlFields.h"

namespace qv {

// Fills the row's System values and the provider name; the message is left alone.
void fillEventRow(const EventXmlFields& fields, ChannelEvent& event);

// The message of an event without a publisher: RenderingInfo's message trimmed, else the event data
// as "name: value" pairs.
std::u16string eventFallbackMessage(const EventXmlFields& fields);

// Sets the message, cut to kMaxEventMessageUnits (never between a surrogate pair), with its full length.
void setEventRowMessage(EventRow& row, std::u16string message, bool fallback);

// "0x8020000000000000" or a decimal number; 0 when it is neither.
std::uint64_t parseEventKeywords(std::u16string_view text);

}  // namespace qv
