/*
 * Reads the events of a time window on one side of a trigger and returns them oldest first with
 * their messages. The public functions all end in readRange(), which opens the source, queries it,
 * collects matching rows, adds notes and warnings, and turns the rows into captured events. Before
 * the trigger the log is read newest first, so a count limit keeps the events nearest the trigger,
 * and the list is reversed at the end. The query only narrows the log; each row's own time decides
 * whether it belongs.
 */
#include "eventlog/range/EventRangeRead.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/base/Format.h"
#include "core/json/JsonWriter.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/filter/EventXPath.h"
#include "eventlog/history/EventSourceNames.h"

namespace qv {
namespace {

// Also the grain of cancelling: the flag is looked at between batches, so up to this many events
// are still handled after it is set.
constexpr std::size_t kRangeBatch = 64;

bool rangeCancelled(const std::atomic<bool>* cancel) {
  return cancel != nullptr && cancel->load();
}

// What the read does with one event: keep it, pass over it, or stop.
enum class RangeStep : std::uint8_t { Keep, Skip, End };

// Relies on rows arriving in time order, oldest first when `after` is set, else newest first, as
// End gives up everything behind the row. With from 100 and to 200, reading after skips 100, keeps
// 101 to 200 and ends at 201; reading before skips 201, keeps 200 down to 100 and ends at 99.
RangeStep rangeStepOf(const EventRow& row, std::int64_t from, std::int64_t to, bool after) {
  if (after) {
    if (row.timeCreated <= from) return RangeStep::Skip;
    return row.timeCreated > to ? RangeStep::End : RangeStep::Keep;
  }
  if (row.timeCreated > to) return RangeStep::Skip;
  return row.timeCreated < from ? RangeStep::End : RangeStep::Keep;
}

// `reachedEnd` is set only when the query ran out of events; a stop by time, count, cancelling or
// a failed read leaves it false.
struct RangeRead {
  std::vector<ChannelEvent> events;
  bool reachedEnd = false;
};

// Which of the events in the window a read keeps: all of them when empty. With it, the read ends as soon
// as it holds `maxCount` events: everything looked for is found.
using EventKeep = std::function<bool(const EventRow&)>;

// A read failure becomes a warning, and the events collected up to then are still returned.
RangeRead readRangeEvents(IEventChannel& channel, const EventLogSource& source, std::u16string_view lowerText,
                          std::int64_t from, std::int64_t to, bool after, std::size_t maxCount,
                          const std::atomic<bool>* cancel, const EventKeep& keep, EventRangeResult& result) {
  RangeRead read;
  std::vector<ChannelEvent> batch;
  while (!rangeCancelled(cancel)) {
    batch.clear();
    const auto got = channel.nextFromQuery(batch, kRangeBatch);
    if (!got) {
      result.warnings.push_back(u"reading the log failed: " + describeEventLogError(got.error(), &source));
      return read;
    }
    if (*got == 0) {
      read.reachedEnd = true;
      return read;
    }
    for (ChannelEvent& event : batch) {
      if (!event.row.isEvent()) continue;
      const RangeStep step = rangeStepOf(event.row, from, to, after);
      if (step == RangeStep::End) return read;
      if (step == RangeStep::Skip || !event.matchesText(lowerText)) continue;
      if (keep && !keep(event.row)) continue;
      // Tested before adding, so `truncated` means one more matching event was really seen:
      // exactly `maxCount` matches do not set it.
      if (read.events.size() >= maxCount) {
        result.truncated = true;
        return read;
      }
      read.events.push_back(std::move(event));
      if (keep && read.events.size() == maxCount) return read;
    }
  }
  return read;
}

// Tells a log that began inside the window from one that lost its older events. An oldest record 1
// has nothing before it and gives a note; an oldest record 5,000 means earlier ones are gone and
// gives a warning. An empty log, or one whose oldest event cannot be read, adds nothing.
void noteLogStart(IEventChannel& channel, std::int64_t from, EventRangeResult& result) {
  const auto oldest = channel.oldestEvent();
  if (!oldest || !oldest->has_value() || (*oldest)->timeCreated <= from) return;
  const EventRow& row = **oldest;
  const std::u16string time = formatLocalTime(row.timeCreated, false, true);
  if (row.recordId < 2) {
    result.notes.push_back(u"the log starts at " + time);
    return;
  }
  result.warnings.push_back(
      format(u"the log no longer holds events before {} (record {}) - the start of the window "
             u"was overwritten by newer events or the log was cleared",
             time, formatThousands(row.recordId)));
}

// The result is keyed by record id, so callers need not follow the descending order in which the
// ids are asked for.
std::unordered_map<std::uint64_t, EventMessage> formatRangeMessages(IEventChannel& channel,
                                                                    const EventLogSource& source,
                                                                    const std::vector<ChannelEvent>& events,
                                                                    EventRangeResult& result) {
  std::vector<std::uint64_t> ids;
  for (const ChannelEvent& event : events) ids.push_back(event.row.recordId);
  std::sort(ids.begin(), ids.end(), std::greater<>());
  std::vector<EventMessage> messages;
  std::unordered_map<std::uint64_t, EventMessage> byId;
  if (const Status formatted = channel.formatMessages(ids, messages); !formatted) {
    const std::u16string cause = describeEventLogError(formatted.error(), &source);
    result.warnings.push_back(u"the event messages could not be read: " + cause);
    // Each event says it too: an empty message would read as an event without one.
    for (const std::uint64_t id : ids) byId[id].error = cause;
    return byId;
  }
  for (EventMessage& message : messages) byId[message.recordId] = std::move(message);
  return byId;
}

// Takes the provider and possibly the message out of `event`, so it can be called just once per
// event. A formatted message wins; when there is none, or it is missing or failed, the row's own
// text is used, with any error kept beside it. `cut` is set when the text held is shorter than its
// full length or is clipped here.
CapturedEvent capturedEventOf(ChannelEvent& event,
                              const std::unordered_map<std::uint64_t, EventMessage>& messages) {
  CapturedEvent captured;
  const EventRow& row = event.row;
  captured.recordId = row.recordId;
  captured.time = row.timeCreated;
  captured.level = row.level;
  captured.eventId = row.eventId;
  captured.task = row.task;
  captured.provider = std::move(event.provider);
  const auto found = messages.find(row.recordId);
  if (found != messages.end() && !found->second.error.empty()) {
    captured.messageError = found->second.error;
  } else if (found != messages.end() && found->second.missing && row.messagePending()) {
    captured.messageError = describeEventLogError(eventLogError(kEventNotFoundCode, "EvtRender"));
  }
  if (found != messages.end() && !found->second.missing && found->second.error.empty()) {
    captured.message = found->second.message;
    captured.cut = captured.message.size() < found->second.fullLength;
  } else {
    captured.message = std::move(event.row.message);
    captured.cut = captured.message.size() < row.messageLength;
  }
  if (captured.message.size() > kMaxCapturedMessageUnits) {
    captured.message.resize(kMaxCapturedMessageUnits);
    captured.cut = true;
  }
  return captured;
}

// What prevents the read altogether goes into `error`, an unusable filter into `filterError`;
// later trouble becomes a warning beside the events.
EventRangeResult readRange(const EventChannelFactory& factory, std::u16string_view sourceText,
                           const EventFilter& filter, std::int64_t from, std::int64_t to,
                           EventRangeDirection direction, std::size_t maxCount,
                           const std::atomic<bool>* cancel, bool boundAtTo, const EventKeep& keep,
                           bool noteStart) {
  EventRangeResult result;
  const EventLogSource source = eventSourceFromText(sourceText);
  if (!factory) {
    result.error = u"event logs cannot be read here";
    return result;
  }
  auto opened = factory(source);
  if (!opened) {
    result.error = describeEventLogError(opened.error(), &source);
    return result;
  }
  IEventChannel& channel = **opened;
  const bool after = direction == EventRangeDirection::AfterTrigger;
  EventFilter queried = filter;
  // The text is matched on each event by readRangeEvents(), so the query is built without it.
  queried.text.clear();
  const std::u16string lowerText = toLowerCopy(filter.text);
  // The trigger's own time is not part of the window after it.
  // The query's times are whole milliseconds: its end is rounded up and each event's own time decides.
  const std::int64_t queryTo =
      to > std::numeric_limits<std::int64_t>::max() - kTicksPerMillisecond
          ? to
          : (to + kTicksPerMillisecond - 1) / kTicksPerMillisecond * kTicksPerMillisecond;
  const XPathBuild built = buildEventXPath(queried, after ? from + 1 : from,
                                           boundAtTo ? std::optional<std::int64_t>(queryTo) : std::nullopt);
  if (!built.error.empty()) {
    result.filterError = u"the event filter cannot be used: " + built.error;
    return result;
  }
  // A text filter needs the messages while reading. Without one they are formatted afterwards, for
  // the kept events alone.
  channel.setFormatMessages(!lowerText.empty());
  if (const Status queryOpened = channel.query(built.xpath, !after); !queryOpened) {
    result.error = describeEventLogError(queryOpened.error(), &source);
    return result;
  }
  RangeRead read =
      readRangeEvents(channel, source, lowerText, from, to, after, maxCount, cancel, keep, result);
  channel.closeQuery();
  // A cancelled read gives no events instead of a window with an unexplained gap.
  if (rangeCancelled(cancel)) read.events.clear();
  // A log read around its damage (a damaged chunk, a journal file cut short) answers, and says so.
  if (std::u16string notice = channel.readNotice(); !notice.empty())
    result.warnings.push_back(std::move(notice));
  // Reading backwards, the log's start matters only if the query ran dry; a read stopped by the
  // count never got that far.
  if (noteStart && (after || read.reachedEnd)) noteLogStart(channel, from, result);
  if (result.truncated) {
    const std::u16string most = formatThousands(maxCount);
    result.warnings.push_back(
        after ? format(u"more than {} events after the trigger - the first {} were kept", most, most)
              : format(u"more than {} events before the trigger - the {} nearest it were kept", most, most));
  }
  std::unordered_map<std::uint64_t, EventMessage> messages;
  if (lowerText.empty() && !read.events.empty())
    messages = formatRangeMessages(channel, source, read.events, result);
  // With events 1 to 10 before the trigger and a limit of 3, the read holds 10, 9, 8 and this
  // makes them 8, 9, 10.
  if (!after) std::reverse(read.events.begin(), read.events.end());
  for (ChannelEvent& event : read.events) result.events.push_back(capturedEventOf(event, messages));
  return result;
}

}  // namespace

EventRangeResult readEventRange(const EventChannelFactory& factory, std::u16string_view sourceText,
                                const EventFilter& filter, std::int64_t from, std::int64_t to,
                                EventRangeDirection direction, std::size_t maxCount,
                                const std::atomic<bool>* cancel, bool boundAtTo) {
  return readRange(factory, sourceText, filter, from, to, direction, maxCount, cancel, boundAtTo, {}, true);
}

// The query gets no end time here, so `to` is applied row by row: reading before the trigger
// passes over every newer matching event first.
EventRangeResult readEventRangeByLevels(const EventChannelFactory& factory, std::u16string_view sourceText,
                                        std::uint32_t levels, const std::vector<std::u16string>& providers,
                                        std::int64_t from, std::int64_t to, EventRangeDirection direction,
                                        std::size_t maxCount, const std::atomic<bool>* cancel) {
  EventFilter filter;
  filter.levels = levels & kEventLevelsAll;
  if ((filter.levels & 0x10) != 0) filter.levels |= 0x01;  // Information includes LogAlways
  filter.providers = providers;
  return readEventRange(factory, sourceText, filter, from, to, direction, maxCount, cancel, false);
}

// Events are matched by record id alone; the times only set the window. Times 500 and 900 give a
// window from 499, as its start is exclusive and the event at 500 would otherwise be lost. A
// repeated id counts once, so the read can stop when each distinct id is found.
EventRangeResult readEventsAt(const EventChannelFactory& factory, std::u16string_view sourceText,
                              const std::vector<EventAt>& wanted, const std::atomic<bool>* cancel) {
  if (wanted.empty()) return {};
  std::unordered_set<std::uint64_t> ids;
  std::int64_t from = wanted.front().time, to = from;
  for (const EventAt& at : wanted) {
    ids.insert(at.recordId);
    from = std::min(from, at.time);
    to = std::max(to, at.time);
  }
  // One pass over the log from the earliest time to the latest, keeping only the events looked for;
  // the query's bounds are whole milliseconds, so `to` stays out of it and the read stops past it.
  // Where the log starts says nothing here: an event not found is the caller's to name.
  return readRange(
      factory, sourceText, EventFilter{}, from - 1, to, EventRangeDirection::AfterTrigger, ids.size(), cancel,
      false, [&ids](const EventRow& row) { return ids.count(row.recordId) != 0; }, false);
}

// `cut`, `messageError` and `hit` are written only when set, so a reader has to take their absence
// as false or empty.
std::string eventRecordJson(const CapturedEvent& event) {
  JsonWriter writer;
  writer.text = u"{\"evt\":{";
  writer.numberMember(u"rid", event.recordId);
  writer.timeMember(u"time", event.time);
  writer.numberMember(u"level", event.level);
  writer.numberMember(u"id", event.eventId);
  writer.numberMember(u"task", event.task);
  writer.member(u"provider", event.provider);
  writer.member(u"message", event.message);
  if (event.cut) writer.boolMemberText(u"cut", true);
  if (!event.messageError.empty()) writer.member(u"messageError", event.messageError);
  if (event.hit) writer.boolMemberText(u"hit", true);
  writer.text += u"}}";
  return utf16ToUtf8(writer.text);
}

}  // namespace qv
