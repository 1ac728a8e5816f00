#include "cli/commands/EventQueryAnswer.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "cli/commands/EventLogCommand.h"
#include "cli/text/ExitCode.h"
#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/filter/EventXPath.h"
#include "eventlog/history/EventHistoryText.h"

namespace qv {
namespace {

constexpr std::size_t kBatch = 64;
constexpr std::size_t kMaxCollected = 1'000'000;
constexpr std::size_t kTextMessageClip = 2'000;

// The XML of each printed event: the one its query kept, else read again. A read that fails is said at
// once, naming the record, counted, and its error kept for the exit code.
class EventXmlReads {
 public:
  EventXmlReads(const cli::ParsedCommandLine& parsed, CliOutput& out, IEventChannel& channel,
                const EventLogSource& source)
      : parsed_(parsed), out_(out), channel_(channel), source_(source) {}

  // The kept XML, else the one read again into `read`; null where that read failed.
  const std::u16string* xmlOf(const ChannelEvent& event, std::u16string& read) {
    if (!event.xml.empty()) return &event.xml;
    auto details = channel_.renderEvent(event.row.recordId);
    if (details) {
      read = std::move(details->xml);
      return &read;
    }
    ++failed_;
    if (!first_) first_ = details.error();
    out_.warning(parsed_, format(u"record {}: its XML could not be read: {}", event.row.recordId,
                                 describeEventLogError(details.error(), &source_)));
    return nullptr;
  }

  // The closing line and the exit code: Success when every event's XML was read.
  int finish(std::size_t events) {
    if (!first_) return cli::Success;
    out_.warning(parsed_, format(u"{} of {} {} printed without {} XML: {} could not be read", failed_, events,
                                 events == 1 ? u"event" : u"events", failed_ == 1 ? u"its" : u"their",
                                 failed_ == 1 ? u"it" : u"they"));
    return cli::statusForErrorKind(first_->kind);
  }

 private:
  const cli::ParsedCommandLine& parsed_;
  CliOutput& out_;
  IEventChannel& channel_;
  const EventLogSource& source_;
  std::size_t failed_ = 0;
  std::optional<Error> first_;
};

CliRecord eventRecord(const ChannelEvent& event, bool textMode, EventXmlReads* xmlFrom) {
  const EventRow& row = event.row;
  std::u16string message;
  if (textMode)
    oneLineClip(row.message, kTextMessageClip, message);
  else
    message = row.message;
  CliRecord record{
      {"time", formatLocalTimestamp(row.timeCreated)},
      {"utc", formatIsoUtcMillis(row.timeCreated)},
      {"level", eventLevelText(row.level)},
      {"provider", event.provider},
      {"id", std::uint64_t{row.eventId}},
      {"recordId", row.recordId},
      {"processId",
       (row.flags & kEventProcessIdGiven) != 0 ? CliValue(std::uint64_t{row.processId}) : CliValue()},
      {"message", std::move(message)}};
  if (xmlFrom != nullptr) {
    std::u16string read;
    const std::u16string* xml = xmlFrom->xmlOf(event, read);
    record.push_back({"xml", xml != nullptr ? *xml : std::u16string()});
  }
  return record;
}

}  // namespace

int eventLogFailure(const cli::ParsedCommandLine& parsed, CliOutput& out, const Error& error,
                    const EventLogSource& source) {
  // A channel this system has no log of is not found, as a missing saved file is.
  const bool noSuchChannel = source.kind == EventLogSourceKind::Channel && error.context != nullptr &&
                             std::strcmp(error.context, kNoWindowsEventLogContext) == 0;
  return out.error(parsed, noSuchChannel ? cli::FileNotFound : cli::statusForErrorKind(error.kind),
                   describeEventLogError(error, &source), u"", error.code);
}

int answerEventQuery(const cli::ParsedCommandLine& parsed, const cli::EventLogRequest& request,
                     IEventChannel& channel, const EventTextTest& textTest, CliOutput& out) {
  const EventLogSource& source = request.source;
  const EventHistory history = resolveEventLogStart(eventHistorySpecOf(request), preciseNow());
  std::optional<std::int64_t> since;
  if (history.kind == static_cast<std::uint8_t>(EventHistoryKind::Since)) since = history.since;
  const XPathBuild built = buildEventXPath(request.filter, since, std::nullopt);
  if (!built.error.empty())
    return out.error(parsed, cli::InvalidArguments, u"filter: " + built.error, u"", 0);

  channel.setFormatMessages(true);
  // The XML each event was read from is kept for printing, where the channel can: no second read.
  channel.setKeepXml(request.xml);
  if (const Status queried = channel.query(built.xpath, true); !queried)
    return eventLogFailure(parsed, out, queried.error(), source);
  const std::size_t limit =
      history.kind == static_cast<std::uint8_t>(EventHistoryKind::Last) ? history.count : kMaxCollected;
  std::vector<ChannelEvent> collected;
  std::vector<ChannelEvent> batch;
  bool ended = false;
  // One match beyond the limit is looked for, so that a cut answer says so.
  bool more = false;
  while (!ended && !more) {
    batch.clear();
    const auto got = channel.nextFromQuery(batch, kBatch);
    if (!got) return eventLogFailure(parsed, out, got.error(), source);
    if (*got == 0) break;
    for (ChannelEvent& event : batch) {
      if (since && !built.timeInQuery && event.row.timeCreated < *since) {
        ended = true;
        break;
      }
      if (textTest && !textTest(event)) continue;
      if (collected.size() >= limit) {
        more = true;
        break;
      }
      collected.push_back(std::move(event));
    }
  }
  if (more && history.kind == static_cast<std::uint8_t>(EventHistoryKind::Last)) {
    out.warning(parsed, format(u"the newest {} events are shown and the log holds more (--last or "
                               u"--all-history shows more)",
                               limit));
  } else if (more) {
    out.warning(parsed, format(u"the newest {} events are shown, the most one query collects; the log holds "
                               u"more (--since narrows it)",
                               limit));
  }
  // A damaged saved log is read around its damage: say what was skipped.
  if (const std::u16string notice = channel.readNotice(); !notice.empty()) out.warning(parsed, notice);
  std::reverse(collected.begin(), collected.end());
  if (collected.empty()) {
    // A reader of --output json takes the exit code and still parses standard output: an empty list is
    // valid JSON, an empty output is not. The other forms of an empty answer are empty already.
    if (parsed.global.output == cli::OutputFormat::Json) out.jsonArray(parsed, "events", {}, {});
    return cli::NoMatch;
  }

  const bool textMode = parsed.global.output == cli::OutputFormat::Text;
  EventXmlReads xmlReads(parsed, out, channel, source);
  if (textMode && request.xml) {
    std::u16string text;
    std::size_t units = 0;
    for (const ChannelEvent& event : collected) units += event.xml.size() + 1;
    text.reserve(units);
    std::u16string read;
    for (const ChannelEvent& event : collected) {
      // An event whose XML could not be read has its warning, not an empty line that looks like one.
      if (const std::u16string* xml = xmlReads.xmlOf(event, read)) {
        text += *xml;
        text += u'\n';
      }
    }
    out.writeOut(text);
    return xmlReads.finish(collected.size());
  }
  std::vector<CliRecord> records;
  records.reserve(collected.size());
  for (const ChannelEvent& event : collected)
    records.push_back(eventRecord(event, textMode, request.xml ? &xmlReads : nullptr));
  out.jsonArray(parsed, "events", records, {"time", "level", "provider", "id", "message"});
  return xmlReads.finish(collected.size());
}

}  // namespace qv
