/*
 * Small helpers around an incident's data: they shorten text for display, check the form of ids
 * and payload names, and condense an occurrence into its summary. They keep no state and leave the
 * occurrence unchanged. The summary takes its trigger line from occurrenceTriggerText, so both
 * show the same text.
 */
#include "incidents/model/AlertOccurrence.h"

#include <algorithm>

#include "core/time/TimeText.h"

namespace qv {

std::u16string cutText(std::u16string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::u16string(text);
  // The dots count towards the limit: 12 units cut to 10 keep 7 and add "...". For limits under 3
  // the check prevents the subtraction from wrapping.
  return std::u16string(text.substr(0, limit < 3 ? 0 : limit - 3)) + u"...";
}

std::u16string diagnosticLine(std::u16string_view text, std::int64_t time) {
  // The text is cut before the time is put in front, so the time never costs any of the 512 units.
  std::u16string line = cutText(text, 512);
  if (time > 0) line = formatRecordTime(RecordTime{TimeKind::instant, time}) + u"  " + line;
  return line;
}

// Exactly 16 lowercase hex digits; uppercase ones are refused.
bool isOccurrenceId(std::u16string_view text) {
  return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char16_t c) {
           return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
         });
}

// Accepts "item-7.jsonl" and "item-12.pre.jsonl", but not "item-.jsonl" or "item-1234.jsonl". The
// rest is compared whole, so nothing may follow the ending.
bool isPayloadName(std::u16string_view name) {
  constexpr std::u16string_view prefix = u"item-";
  if (!name.starts_with(prefix)) return false;
  std::size_t digits = 0;
  while (prefix.size() + digits < name.size() && name[prefix.size() + digits] >= u'0' &&
         name[prefix.size() + digits] <= u'9')
    ++digits;
  if (digits < 1 || digits > 3) return false;
  const std::u16string_view rest = name.substr(prefix.size() + digits);
  return rest == u".jsonl" || rest == u".pre.jsonl";
}

std::u16string occurrenceTriggerText(const AlertOccurrence& occurrence) {
  const std::u16string& text = occurrence.trigger.record.text;
  std::u16string_view line(text);
  if (const std::size_t feed = line.find(u'\n'); feed != std::u16string_view::npos)
    line = line.substr(0, feed);
  if (line.empty()) return occurrence.trigger.description;
  // A line of 200 units stays whole; from 201 on, 197 units and the dots make 200 again.
  if (line.size() >= 201) return std::u16string(line.substr(0, 197)) + u"...";
  return std::u16string(line);
}

OccurrenceSummary summarizeOccurrence(const AlertOccurrence& occurrence) {
  OccurrenceSummary summary;
  summary.id = occurrence.id;
  summary.alertId = occurrence.alertId;
  summary.alertName = occurrence.alertName;
  summary.trigger = occurrenceTriggerText(occurrence);
  summary.alertNumber = occurrence.alertNumber;
  summary.alertVersion = occurrence.alertVersion;
  summary.severity = occurrence.severity;
  summary.state = occurrence.state;
  summary.triggered = occurrence.triggered;
  summary.lastMatch = occurrence.lastMatch;
  summary.completed = occurrence.completed;
  summary.acknowledgedAt = occurrence.acknowledgedAt;
  summary.matchCount = occurrence.matchCount;
  summary.bytes = occurrence.totalBytes;
  summary.historyRecord = occurrence.historyRecord;
  summary.acknowledged = occurrence.acknowledged;
  summary.pinned = occurrence.pinned;
  // Capped before narrowing, since 300 items would otherwise wrap to 44.
  summary.items = static_cast<std::uint8_t>(std::min<std::size_t>(occurrence.items.size(), 255));
  summary.itemsComplete = static_cast<std::uint8_t>(
      std::count_if(occurrence.items.begin(), occurrence.items.end(),
                    [](const OccurrenceItem& item) { return item.state == ItemState::complete; }));
  summary.node = occurrence.origin.nodeId;
  summary.instance = occurrence.origin.instanceId;
  return summary;
}

}  // namespace qv
