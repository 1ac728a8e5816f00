#pragma once
// The texts an event offers to a search, the line a hit on it shows, and the parsed record that field
// conditions, correlation keys and analyses read of it.

#include <cstdint>
#include <string>
#include <string_view>

#include "eventlog/rows/EventRowsShared.h"

namespace qv {

struct ParsedRecord;

// Field numbers of an event's searchable texts, in the order a search tries them.
enum class EventField : std::uint8_t { message = 0, provider = 1, eventId = 2, level = 3 };
inline constexpr std::uint8_t kEventFieldCount = 4;

// The level's text: "Critical", "Error", "Warning", "Information", "Verbose" (levels 0 to 5, made once
// and shared), else "Level {}" written into `other`, which the view then points into.
std::u16string_view eventLevelTextOf(std::uint8_t level, std::u16string& other);

// The four searchable texts of one event; the message only once it is rendered.
class EventSearchTexts {
 public:
  EventSearchTexts(const EventRow& row, std::u16string_view provider);
  // The views point into the object itself.
  EventSearchTexts(const EventSearchTexts&) = delete;
  EventSearchTexts& operator=(const EventSearchTexts&) = delete;

  std::u16string_view text(std::uint8_t field) const;  // empty for a number above 3
  const std::u16string_view* data() const { return texts_; }

 private:
  std::u16string eventId_;
  std::u16string levelOther_;
  std::u16string_view texts_[kEventFieldCount];
};

// The text of one field number of an event; empty for any other number.
std::u16string eventSearchText(const EventRow& row, std::u16string_view provider, std::uint8_t field);

// "{time}  {level}  {provider}  {event id}  " in local time, then the message: an excerpt around the match
// when the match lies in the message, else the message clipped to 240 characters.
std::u16string eventSummaryLine(const EventRow& row, std::u16string_view provider, std::uint8_t field,
                                std::uint64_t matchBegin, std::uint64_t matchEnd);

// The message on one line, clipped to 240 characters (analysis samples).
std::u16string eventMessageClip(const EventRow& row);

// Clears `record` and fills it with TimeCreated, Level, Provider, EventID, RecordID and Message.
void buildEventRecord(ParsedRecord& record, const EventRow& row, std::u16string_view provider);

}  // namespace qv
