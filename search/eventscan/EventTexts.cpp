/*
 * Gives the search, the summary line and the parsed record one shared reading of an event row.
 * They all take the message through renderedEventMessage, so a pending message is empty text in
 * each of them, and the level through eventLevelTextOf. EventSearchTexts hands out views, so the
 * row, the provider name and the object itself must live as long as those views are used.
 */
#include "search/eventscan/EventTexts.h"

#include <array>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/time/LocalTime.h"
#include "formats/record/ParsedRecord.h"
#include "sources/lines/LineScanner.h"

namespace qv {

namespace {

constexpr std::size_t kEventMessageClip = 240;
constexpr std::uint8_t kCachedEventLevels = 6;

// Empty text can mean either a pending message or one that is really empty; a caller that must
// tell them apart asks messagePending() itself. The view points into the row.
std::u16string_view renderedEventMessage(const EventRow& row) {
  return row.messagePending() ? std::u16string_view{} : std::u16string_view{row.message};
}

std::u16string eventDecimalText(std::uint64_t value) {
  return format(u"{}", value);
}

}  // namespace

std::u16string_view eventLevelTextOf(std::uint8_t level, std::u16string& other) {
  static const std::array<std::u16string, kCachedEventLevels> kLevelTexts = [] {
    std::array<std::u16string, kCachedEventLevels> texts;
    for (std::uint8_t i = 0; i < kCachedEventLevels; ++i) texts[i] = eventLevelText(i);
    return texts;
  }();
  // Level 2 gives a view of the static table, which stays valid; level 9 is written to `other`, so
  // that view lasts only until the caller changes or drops the string.
  if (level < kCachedEventLevels) return kLevelTexts[level];
  other = eventLevelText(level);
  return other;
}

EventSearchTexts::EventSearchTexts(const EventRow& row, std::u16string_view provider)
    : eventId_(eventDecimalText(row.eventId)) {
  texts_[0] = renderedEventMessage(row);
  texts_[1] = provider;
  texts_[2] = eventId_;
  texts_[3] = eventLevelTextOf(row.level, levelOther_);
}

std::u16string_view EventSearchTexts::text(std::uint8_t field) const {
  return field < kEventFieldCount ? texts_[field] : std::u16string_view{};
}

// The copy is needed: EventSearchTexts is a temporary here, and views of its event id or level
// text would dangle once it is gone.
std::u16string eventSearchText(const EventRow& row, std::u16string_view provider, std::uint8_t field) {
  return std::u16string(EventSearchTexts(row, provider).text(field));
}

std::u16string eventMessageClip(const EventRow& row) {
  std::u16string clipped;
  oneLineClip(renderedEventMessage(row), kEventMessageClip, clipped);
  return clipped;
}

std::u16string eventSummaryLine(const EventRow& row, std::u16string_view provider, std::uint8_t field,
                                std::uint64_t matchBegin, std::uint64_t matchEnd) {
  std::u16string levelOther;
  std::u16string line = format(u"{}  {}  {}  {}  ", formatLocalTimestamp(row.timeCreated),
                               eventLevelTextOf(row.level, levelOther), provider, row.eventId);
  const std::u16string_view message = renderedEventMessage(row);
  // The size test also covers a message that is pending: its text is empty, so a match at 5 to 9
  // fails 5 < 0 and the line takes the clip instead of an excerpt.
  const bool matchInMessage = field == static_cast<std::uint8_t>(EventField::message) &&
                              matchBegin < matchEnd && matchBegin < message.size();
  if (matchInMessage) {
    line += lineExcerpt(message, static_cast<std::size_t>(matchBegin), false);
  } else {
    line += eventMessageClip(row);
  }
  return line;
}

void buildEventRecord(ParsedRecord& record, const EventRow& row, std::u16string_view provider) {
  record.clear();
  record.addOwnedField(u"TimeCreated", formatLocalTimestamp(row.timeCreated), SemanticRole::Timestamp);
  std::u16string levelOther;
  record.addOwnedField(u"Level", eventLevelTextOf(row.level, levelOther), SemanticRole::Severity);
  record.addOwnedField(u"Provider", provider, SemanticRole::Logger);
  // This and RecordID must stay the fourth and fifth fields added, because the role resets below
  // address them as fields[3] and fields[4].
  record.addOwnedField(u"EventID", eventDecimalText(row.eventId));
  record.addOwnedField(u"RecordID", eventDecimalText(row.recordId));
  record.addOwnedField(u"Message", renderedEventMessage(row), SemanticRole::Message);
  // A field without a role would otherwise take one from its name.
  record.fields[3].role = SemanticRole::None;
  record.fields[4].role = SemanticRole::None;
  record.parsed = true;
}

}  // namespace qv
