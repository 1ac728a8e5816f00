#pragma once
// An event's XML read into typed System fields, the texts of its RenderingInfo and a flat list of its
// event data; every value remembers where it lies in the XML.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct EventXmlDocument;

struct EventDataField {
  std::u16string name;
  std::u16string value;     // decoded
  std::uint32_t start = 0;  // of the value in the XML; equal to end when there is none
  std::uint32_t end = 0;
  std::uint16_t depth = 0;
  bool isGroup = false;  // a heading for the fields nested under it, with no value
};

struct EventFieldSpan {
  std::u16string_view name;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

enum class EventDataKind : std::uint8_t { None = 0, EventData = 1, UserData = 2, Other = 3 };

struct EventXmlFields {
  bool ok = false;
  std::u16string error;
  std::u16string providerName, providerGuid, eventSourceName;
  std::optional<std::uint32_t> eventId, qualifiers, version, level, task, opcode;
  std::u16string keywords;
  std::u16string timeCreatedText;
  std::optional<std::int64_t> timeCreated;  // UTC ticks
  std::u16string recordIdText;
  std::optional<std::uint64_t> recordId;
  std::u16string activityId, relatedActivityId;
  std::optional<std::uint32_t> processId, threadId;
  std::u16string channel, computer, userId;
  std::vector<EventFieldSpan> spans;
  std::vector<EventDataField> otherSystemFields;
  EventDataKind dataKind = EventDataKind::None;
  std::u16string dataName;
  std::vector<EventDataField> dataFields;
  std::u16string renderedMessage, renderedLevel, renderedTask, renderedOpcode;

  const EventFieldSpan* span(std::u16string_view name) const;
};

// Fills `fields` (cleared first); false with the error set when `xml` does not parse or is no event.
bool eventSystemFields(std::u16string_view xml, EventXmlFields& fields);
// The same over a document parsed already.
bool eventSystemFields(const EventXmlDocument& document, EventXmlFields& fields);

// Optional spaces and tabs around 1 to 20 decimal digits, without overflow.
std::optional<std::uint64_t> parseEventNumber(std::u16string_view text);

// The event data as "name: value" pairs joined by "; " (groups and empty values skipped): the text of an
// event whose log holds no message.
std::u16string eventDataText(const EventXmlFields& fields);

}  // namespace qv
