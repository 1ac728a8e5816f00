#pragma once
// What a channel delivers for one event: the row, its provider's name (the rows store turns it into
// an index) and when it was decoded.

#include <cstdint>
#include <string>
#include <string_view>

#include "eventlog/channel/EventRow.h"

namespace qv {

struct ChannelEvent {
  EventRow row;
  std::u16string provider;
  std::int64_t readTime = 0;  // UTC ticks
  std::u16string xml;         // the event's XML, where the channel was asked to keep it

  // The filter's text test: the message, the provider or the decimal event ID contains `lowerText`,
  // which the caller lower-cased once (an empty text matches).
  bool matchesText(std::u16string_view lowerText) const;
};

}  // namespace qv
