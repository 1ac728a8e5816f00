/*
 * Translates between the text form of a history choice and EventHistorySpec, then turns a spec
 * into the concrete start a reader uses. Parsing tries the fixed words first, then each prefix,
 * and hands what follows the prefix to a strict number or date reader. "since-ago" and
 * "since-date" stay symbolic in the spec. They become ticks only in resolveEventLogStart, which
 * takes the current time as an argument, so one spec resolved later can give a later start.
 */
#include "eventlog/history/EventHistoryText.h"

#include "core/base/Format.h"
#include "core/base/FormatThreeInts.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

constexpr std::uint64_t kMaxEventHistoryLast = 1'000'000;
constexpr std::uint64_t kMaxEventHistoryAgoMs = 315'360'000'000;  // ten years of 365 days

// 1 to 19 decimal digits without a sign.
std::optional<std::uint64_t> historyNumber(std::u16string_view text) {
  // Nineteen digits reach at most 9,999,999,999,999,999,999, which fits in 64 unsigned bits, so
  // the loop below cannot overflow. The result can still exceed INT64_MAX, which a caller that
  // needs a signed value has to check.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
  }
  return value;
}

std::optional<EventHistorySpec> sinceDateHistory(std::u16string_view date) {
  // "YYYY-MM-DD" exactly.
  if (date.size() != 10 || date[4] != u'-' || date[7] != u'-') return std::nullopt;
  const auto year = historyNumber(date.substr(0, 4));
  const auto month = historyNumber(date.substr(5, 2));
  const auto day = historyNumber(date.substr(8, 2));
  // 1601 is the first year accepted, the year UTC ticks count from. The day is held to 1 to 31
  // whatever the month; the calendar itself is not consulted here.
  if (!year || !month || !day || *year <= 1600 || *month < 1 || *month > 12 || *day < 1 || *day > 31)
    return std::nullopt;
  EventHistorySpec history;
  history.kind = static_cast<std::uint8_t>(EventHistoryKind::Since);
  history.sinceKind = static_cast<std::uint8_t>(EventSinceKind::LocalDate);
  history.year = static_cast<std::uint32_t>(*year);
  history.month = static_cast<std::uint32_t>(*month);
  history.day = static_cast<std::uint32_t>(*day);
  return history;
}

// Shortens the caller's view only on a match, so a failed attempt leaves the text whole for the
// next prefix to be tried.
bool takePrefix(std::u16string_view& text, std::u16string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

std::optional<EventHistorySpec> parseEventHistory(std::u16string_view text) {
  // Starts as Last with 1,000 events. "live" and "all" change only the kind, so the unused fields
  // keep their defaults and specs parsed from the same word compare equal.
  EventHistorySpec history;
  if (text == u"live") {
    history.kind = static_cast<std::uint8_t>(EventHistoryKind::Live);
    return history;
  }
  if (text == u"all") {
    history.kind = static_cast<std::uint8_t>(EventHistoryKind::All);
    return history;
  }
  if (takePrefix(text, u"last:")) {
    const auto count = historyNumber(text);
    // "last:0" is refused, and the upper limit keeps the cast to 32 bits lossless.
    if (!count || *count < 1 || *count > kMaxEventHistoryLast) return std::nullopt;
    history.count = static_cast<std::uint32_t>(*count);
    return history;
  }
  if (takePrefix(text, u"since-date:")) return sinceDateHistory(text);
  // Only the two remaining "since" forms can still succeed, so the kind is set once for both; an
  // unknown text discards the spec at the end.
  history.kind = static_cast<std::uint8_t>(EventHistoryKind::Since);
  if (takePrefix(text, u"since-utc:")) {
    const auto ticks = historyNumber(text);
    // Nineteen digits can pass 9,223,372,036,854,775,807, so the range is checked before the cast
    // to a signed value.
    if (!ticks || *ticks > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    history.sinceKind = static_cast<std::uint8_t>(EventSinceKind::Utc);
    history.utcTicks = static_cast<std::int64_t>(*ticks);
    return history;
  }
  if (takePrefix(text, u"since-ago:")) {
    const auto span = historyNumber(text);
    if (!span || *span > kMaxEventHistoryAgoMs) return std::nullopt;
    history.sinceKind = static_cast<std::uint8_t>(EventSinceKind::Ago);
    history.spanMs = static_cast<std::int64_t>(*span);
    return history;
  }
  return std::nullopt;
}

std::u16string eventHistoryText(const EventHistorySpec& history) {
  switch (static_cast<EventHistoryKind>(history.kind)) {
    case EventHistoryKind::Live:
      return u"live";
    case EventHistoryKind::Last:
      return format(u"last:{}", history.count);
    case EventHistoryKind::All:
      return u"all";
    default:
      break;
  }
  // Reached for Since and for a kind outside the enum. A sinceKind that is neither Ago nor
  // LocalDate is written as "since-utc".
  if (history.sinceKind == static_cast<std::uint8_t>(EventSinceKind::Ago))
    return format(u"since-ago:{}", history.spanMs);
  // The zero padding restores the ten characters that sinceDateHistory insists on: 2024, 3, 1
  // becomes "since-date:2024-03-01".
  if (history.sinceKind == static_cast<std::uint8_t>(EventSinceKind::LocalDate))
    return u"since-date:" + formatThreeInts(u"{:04}-{:02}-{:02}", static_cast<std::int32_t>(history.year),
                                            static_cast<std::int32_t>(history.month),
                                            static_cast<std::int32_t>(history.day));
  return format(u"since-utc:{}", history.utcTicks);
}

}  // namespace qv

namespace qv {

EventHistory resolveEventLogStart(const EventHistorySpec& asked, std::int64_t nowUtc) {
  EventHistory history;
  history.kind = asked.kind;
  history.count = asked.count;
  // For the other kinds since stays 0 and the count alone carries the choice.
  if (asked.kind != static_cast<std::uint8_t>(EventHistoryKind::Since)) return history;
  constexpr std::int64_t kTicksPerMs = 10'000;
  switch (static_cast<EventSinceKind>(asked.sinceKind)) {
    case EventSinceKind::Utc:
      history.since = asked.utcTicks;
      break;
    case EventSinceKind::Ago:
      // One hour is 3,600,000 ms, or 36,000,000,000 ticks. The parser's ten-year limit keeps this
      // product near 3.2e15, far inside 64 bits.
      history.since = nowUtc - asked.spanMs * kTicksPerMs;
      break;
    case EventSinceKind::LocalDate: {
      const auto midnight = ticksFromParts(static_cast<int>(asked.year), static_cast<int>(asked.month),
                                           static_cast<int>(asked.day), 0, 0, 0, 0);
      // The zone's offset at that midnight, taken as the offset of the same ticks read as UTC.
      const auto local = midnight ? fileTimeToLocal(*midnight) : std::nullopt;
      // With a zone two hours ahead, 2024-07-01 00:00 read as UTC shows as 02:00 local; taking off
      // those two hours gives 2024-06-30 22:00 UTC, the local midnight. If the zone lookup fails,
      // the offset counts as 0.
      history.since = midnight ? *midnight - (local ? *local - *midnight : 0) : 0;
      break;
    }
    case EventSinceKind::None:
      break;
  }
  return history;
}

}  // namespace qv
