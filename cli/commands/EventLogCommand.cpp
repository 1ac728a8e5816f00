/*
 * Lists the event channels of the computer, or queries one source and prints its events. The
 * request's mode picks between the two. A query opens the source, prepares an optional text test
 * and hands both to answerEventQuery, which in turn calls eventHistorySpecOf to learn how far back
 * to read. Failures on the query path are worded by eventLogFailure, so they read alike before and
 * after the channel is open.
 */
#include "cli/commands/EventLogCommand.h"

#include <algorithm>

#include "cli/commands/EventQueryAnswer.h"
#include "cli/parse/CommandModes.h"
#include "cli/text/ExitCode.h"
#include "core/text/find/CaseText.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/channel/OpenEventChannel.h"
#include "eventlog/history/EventSourceNames.h"
#include "eventlog/journal/EventChannels.h"
#include "eventlog/synthetic/SyntheticOptions.h"

namespace qv {
namespace {

// 3,650 days in milliseconds, 315,360,000,000. The first factor is 64-bit so that the whole
// product is; plain int arithmetic would overflow.
constexpr std::uint64_t kMaxAgoMs = 3'650ull * 24 * 3'600 * 1'000;

int listChannels(const cli::ParsedCommandLine& parsed, const cli::EventLogRequest& request, CliOutput& out) {
  auto channels = listEventChannels();
  if (!channels) {
    return out.operationError(parsed, channels.error(), u"cannot list the event logs",
                              cli::statusForErrorKind(channels.error().kind));
  }
  std::vector<CliRecord> records;
  for (const EventChannelInfo& channel : *channels) {
    // A channel whose configuration could not be read is listed rather than hidden, since its type
    // is not known. One that is not classic and has a readable type of 2 shows up only when all
    // are asked for.
    const bool listed = channel.classic || !channel.configRead || channel.type <= 1;
    if (!listed && !request.all) continue;
    EventLogSource source;
    source.channel = channel.name;
    // An unread configuration gives "?" and an empty value, so an unknown state is not shown as
    // disabled.
    records.push_back({{"channel", channel.name},
                       {"type", channel.configRead ? std::u16string(channelTypeName(channel.type)) : u"?"},
                       {"enabled", channel.configRead ? CliValue(channel.enabled) : CliValue()},
                       {"classic", channel.classic},
                       {"uri", eventLogSourceUri(source)}});
  }
  out.jsonArray(parsed, "channels", records, {"channel", "type", "enabled"});
  return cli::Success;
}

int queryEvents(const cli::ParsedCommandLine& parsed, const cli::EventLogRequest& request, CliOutput& out) {
  const EventLogSource& source = request.source;
  // The generator of test events lives in the window; here it would be taken for a missing log.
  if (source.kind == EventLogSourceKind::Channel && parseSyntheticSpec(source.channel))
    return eventLogFailure(parsed, out, makeError(ErrorKind::Unsupported, kWindowOnlyEventLogContext),
                           source);
  auto opened = os::openEventChannel(source);
  if (!opened) return eventLogFailure(parsed, out, opened.error(), source);
  // Left empty when there is no text to look for; answerEventQuery tests for that before calling
  // it, as calling an empty std::function throws.
  EventTextTest textTest;
  if (!request.filter.text.empty()) {
    // The text is lowered once and owned by the lambda, not lowered again for each event.
    textTest = [lowerText = toLowerCopy(request.filter.text)](const ChannelEvent& event) {
      return event.matchesText(lowerText);
    };
  }
  return answerEventQuery(parsed, request, **opened, textTest, out);
}

}  // namespace

// Fills only the fields that the chosen kind uses. For the Since kind request.since must hold a
// value, as it is read without a test.
EventHistorySpec eventHistorySpecOf(const cli::EventLogRequest& request) {
  EventHistorySpec history;
  switch (request.history) {
    case cli::EventHistoryKind::LiveOnly:
      history.kind = static_cast<std::uint8_t>(EventHistoryKind::Live);
      break;
    case cli::EventHistoryKind::All:
      history.kind = static_cast<std::uint8_t>(EventHistoryKind::All);
      break;
    case cli::EventHistoryKind::Since:
      history.kind = static_cast<std::uint8_t>(EventHistoryKind::Since);
      if (request.since->kind == ParsedTimeValue::Kind::Instant) {
        history.sinceKind = static_cast<std::uint8_t>(EventSinceKind::Utc);
        history.utcTicks = request.since->instant;
      } else if (request.since->kind == ParsedTimeValue::Kind::Duration) {
        history.sinceKind = static_cast<std::uint8_t>(EventSinceKind::Ago);
        // Limited before the cast to a signed type: 4,000 days becomes 3,650 without a message,
        // while two hours passes as 7,200,000.
        history.spanMs = static_cast<std::int64_t>(std::min(request.since->durationMs, kMaxAgoMs));
      } else {
        // Any other kind of time is taken as a calendar date, handed on as year, month and day and
        // not as an instant.
        history.sinceKind = static_cast<std::uint8_t>(EventSinceKind::LocalDate);
        history.year = static_cast<std::uint32_t>(request.since->year);
        history.month = static_cast<std::uint32_t>(request.since->month);
        history.day = static_cast<std::uint32_t>(request.since->day);
      }
      break;
    default:
      history.kind = static_cast<std::uint8_t>(EventHistoryKind::Last);
      history.count = request.count;
      break;
  }
  return history;
}

int runEventLogsCommand(const cli::ParsedCommandLine& parsed, CliOutput& out) {
  const auto& request = std::get<cli::EventLogRequest>(parsed.request);
  if (request.mode == cli::modes::kEventLogList) return listChannels(parsed, request, out);
  return queryEvents(parsed, request, out);
}

}  // namespace qv
