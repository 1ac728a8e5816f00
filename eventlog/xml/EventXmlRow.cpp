/*
 * Builds event rows from fields already read out of XML. fillEventRow sets the System values,
 * eventFallbackMessage picks a text, and setEventRowMessage stores a text in the row and updates
 * its flags. The steps are separate, so a caller can store a message from elsewhere.
 */
#include "eventlog/xml/EventXmlRow.h"

#include <algorithm>

namespace qv {
namespace {

bool isTrailingJunk(char16_t c) {
  return c == u'\r' || c == u'\n' || c == u' ' || c == u'\t' || c == 0;
}

}  // namespace

std::uint64_t parseEventKeywords(std::u16string_view text) {
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
    std::uint64_t value = 0;
    const std::u16string_view digits = text.substr(2);
    // Sixteen hex digits fill 64 bits, so the loop below cannot overflow.
    if (digits.size() > 16) return 0;
    for (char16_t c : digits) {
      int digit = -1;
      if (c >= u'0' && c <= u'9') digit = c - u'0';
      if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
      if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
      if (digit < 0) return 0;
      value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
  }
  return parseEventNumber(text).value_or(0);
}

void fillEventRow(const EventXmlFields& fields, ChannelEvent& event) {
  EventRow& row = event.row;
  row.recordId = fields.recordId.value_or(0);
  row.timeCreated = fields.timeCreated.value_or(0);
  row.keywords = parseEventKeywords(fields.keywords);
  // The narrowing loses nothing for fields from eventSystemFields, which drops ids above 65535.
  row.eventId = static_cast<std::uint16_t>(fields.eventId.value_or(0));
  // The flag tells a given 0 from a missing value, which the number alone cannot.
  if (fields.qualifiers) {
    row.qualifiers = static_cast<std::uint16_t>(*fields.qualifiers);
    row.flags |= kEventQualifiersGiven;
  }
  // Clamped, so a level of 300 becomes 255 and not 44, its low byte.
  row.level = static_cast<std::uint8_t>(std::min<std::uint32_t>(fields.level.value_or(0), 255));
  row.task = static_cast<std::uint16_t>(fields.task.value_or(0));
  row.opcode = static_cast<std::uint8_t>(fields.opcode.value_or(0));
  row.version = static_cast<std::uint8_t>(fields.version.value_or(0));
  if (fields.processId) {
    row.processId = *fields.processId;
    row.flags |= kEventProcessIdGiven;
  }
  row.threadId = fields.threadId.value_or(0);
  event.provider = fields.providerName.empty() ? fields.eventSourceName : fields.providerName;
}

std::u16string eventFallbackMessage(const EventXmlFields& fields) {
  // A message of nothing but trailing characters becomes empty here and falls through to the event
  // data.
  std::u16string message = fields.renderedMessage;
  while (!message.empty() && isTrailingJunk(message.back())) message.pop_back();
  if (!message.empty()) return message;
  return eventDataText(fields);
}

void setEventRowMessage(EventRow& row, std::u16string message, bool fallback) {
  // Taken before the cut, while the full size is still known.
  row.messageLength = cappedEventLength(message.size());
  if (message.size() > kMaxEventMessageUnits) {
    std::size_t cut = kMaxEventMessageUnits;
    // A high surrogate in the last kept place would lose its partner, so it is dropped too.
    if (message[cut - 1] >= 0xD800 && message[cut - 1] <= 0xDBFF) --cut;
    message.resize(cut);
  }
  row.message = std::move(message);
  row.flags &= static_cast<std::uint8_t>(~kEventMessagePending);
  if (fallback) row.flags |= kEventMessageFallback;
}

}  // namespace qv
