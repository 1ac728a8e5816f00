/*
 * Opens an event log as a tab, or answers with the sourceId of the tab that already shows it. A
 * "channel" request has its filter parsed first and then splits: text starting with a slash is a
 * saved file under the file rules, other text is a channel under the event-log rules. A saved log
 * asked by "path" comes in through openSavedEventLog, with its grant already made by the caller.
 * These roads look for an open tab before they open one, and meet in openInTab, which calls the
 * environment's openEventLog hook and writes the answer.
 */
#include "mcp/tools/files/OpenEventLog.h"

#include <utility>
#include <variant>

#include "ai/access/AiPathRequest.h"
#include "eventlog/filter/EventFilter.h"
#include "eventlog/history/EventHistory.h"
#include "eventlog/history/EventSourceNames.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/eventlog/EventFilterArguments.h"
#include "mcp/tools/eventlog/EventLogAccess.h"
#include "mcp/tools/files/DiskToolChecks.h"
#include "sources/descriptor/EventLogSource.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::u16string_view kEventTabOpenedNote =
    u"Opened as a tab in Varnek (the user sees it), its history read in the background, not following "
    u"LIVE. Its events: varnek_search (sourceId), varnek_get_record (recordId), varnek_get_records_around; "
    u"varnek_list_sources shows its ingestion.";
constexpr std::u16string_view kAlreadyOpenNote =
    u"Already open in Varnek - its own history and filter stay as the user set them.";
constexpr std::u16string_view kChannelMessage =
    u"\"channel\" is an event-log channel: \"Journal\" (the systemd journal), or a saved .evtx or .journal "
    u"file.";

// The history the tab reads: since a time, or the newest events (1,000 unless asked otherwise).
std::optional<EventHistory> historyArgument(const Arguments& arguments, std::u16string& error) {
  // "since" wins: when it is present the function returns before it looks at "lastEvents", which
  // is then neither used nor checked. On failure the result is empty and error holds the text for
  // the client.
  EventHistory history;
  if (const JsonNode* since = arguments.find("since")) {
    const auto ticks = dateArgument(since, "since");
    if (!ticks) {
      error = ticks.problem();
      return std::nullopt;
    }
    history.kind = static_cast<std::uint8_t>(EventHistoryKind::Since);
    history.since = *ticks;
    return history;
  }
  // The range 1 to 100,000 matches the tool's schema and keeps the later cast to 32 bits lossless.
  // With "lastEvents" 500 the history becomes kind Last, count 500; with neither argument the
  // default count applies.
  const auto count = arguments.integer("lastEvents", kDefaultEventHistoryCount, 1, 100'000);
  if (!count) {
    error = count.problem();
    return std::nullopt;
  }
  history.kind = static_cast<std::uint8_t>(EventHistoryKind::Last);
  history.count = static_cast<std::uint32_t>(*count);
  return history;
}

// Leaves the tab untouched: the history and filter of this request are not applied to it, which is
// what the note tells the client.
ToolOutcome alreadyOpen(const InvestigationEnvironment& environment, std::uint32_t document,
                        std::u16string_view channel) {
  JsonOut out;
  out.beginObject().member("sourceId", sourceIdOf(environment, document)).member("channel", channel);
  out.boolMember("alreadyOpen", true).member("note", kAlreadyOpenNote).endObject();
  return setToolResult(std::move(out.text));
}

ToolOutcome openInTab(const InvestigationEnvironment& environment, const EventLogSource& source,
                      std::u16string_view shownName, std::u16string_view rootId, const EventHistory& history,
                      const EventFilter& filter) {
  // The hook is optional, so an environment without one gets a plain refusal here; calling an
  // empty std::function would throw.
  if (!environment.openEventLog)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"Varnek cannot open event logs for AI clients here.");
  const std::optional<std::uint32_t> document = environment.openEventLog(source, history, filter);
  if (!document)
    return makeToolError(ToolErrorCategory::Unavailable, u"Varnek could not open the event log.");
  JsonOut out;
  out.beginObject().member("sourceId", sourceIdOf(environment, *document)).member("channel", shownName);
  out.boolMember("alreadyOpen", false);
  // An empty rootId means there is no rule to name, so the member is left out rather than written
  // as an empty string.
  if (!rootId.empty()) out.member("rootId", rootId);
  out.member("note", kEventTabOpenedNote).endObject();
  return setToolResult(std::move(out.text));
}

// Shared by both saved-log roads. The path serves twice, as the source to read and as the
// "channel" shown in the answer.
ToolOutcome openSavedLog(const InvestigationEnvironment& environment, std::u16string_view path,
                         std::u16string_view rootId, const EventHistory& history, const EventFilter& filter) {
  EventLogSource source;
  source.kind = EventLogSourceKind::LogFile;
  source.path = std::u16string(path);
  source.origin = SourceOrigin::OutsideClient;
  return openInTab(environment, source, path, rootId, history, filter);
}

// A saved log is a file: the file rules decide it, as for any file an AI client names.
ToolOutcome savedLogByPath(const Arguments& arguments, const InvestigationEnvironment& environment,
                           Workspace* workspace, std::u16string_view asked, const EventFilter& filter) {
  // The extended-investigation check belongs to this road alone; a channel asked by name goes
  // through checkEventLogAccess instead.
  if (auto refused = requireExtendedInvestigation(environment, workspace)) return std::move(*refused);
  auto checked = checkNamedFile(ruleStatesOf(environment), asked);
  if (auto* refusal = std::get_if<ToolOutcome>(&checked)) return std::move(*refusal);
  const NamedFile& file = std::get<NamedFile>(checked);
  // Tested on the path that checkNamedFile returned, not on the text the client sent, so the kind
  // is decided for the file that would be opened.
  if (!isSavedEventLogPath(file.path)) {
    return makeToolError(
        ToolErrorCategory::InvalidArguments,
        u"\"channel\" names a file that is not a saved event log (.evtx, or .journal for the "
        u"journal) - other files open with \"path\".");
  }
  // Document id 0 stands for "not open". This comes before the history is parsed, so a log that is
  // already open is answered even if "since" or "lastEvents" is malformed.
  if (const std::uint32_t open = openSavedLogDocument(*workspace, file.path))
    return alreadyOpen(environment, open, file.path);
  std::u16string error;
  const auto history = historyArgument(arguments, error);
  if (!history) return makeToolError(ToolErrorCategory::InvalidArguments, std::move(error));
  return openSavedLog(environment, file.path, file.rootId, *history, filter);
}

}  // namespace

// Does no access check of its own: path and rootId must come from a grant the caller already
// holds. The "path" road refuses history and filter arguments, so the defaults are used.
ToolOutcome openSavedEventLog(const InvestigationEnvironment& environment, Workspace& workspace,
                              std::u16string_view path, std::u16string_view rootId) {
  if (const std::uint32_t open = openSavedLogDocument(workspace, path))
    return alreadyOpen(environment, open, path);
  return openSavedLog(environment, path, rootId, EventHistory{}, EventFilter{});
}

ToolOutcome openEventLogSource(const Arguments& arguments, const InvestigationEnvironment& environment,
                               Workspace* workspace) {
  std::u16string error;
  // Parsed before the channel is looked at, so a malformed filter is refused on both roads, even
  // when the log is already open.
  const auto filter = parseEventFilterArguments(arguments);
  if (!filter) return makeToolError(ToolErrorCategory::InvalidArguments, filter.problem());
  const JsonNode* channel = arguments.find("channel");
  if (channel == nullptr || channel->kind != JsonKind::String)
    return makeToolError(ToolErrorCategory::InvalidArguments, std::u16string(kChannelMessage));
  // An absolute path starts with a slash, so the first character is enough to tell
  // /var/tmp/old.evtx from a channel name such as Journal.
  if (channel->text.starts_with(u'/'))
    return savedLogByPath(arguments, environment, workspace, channel->text, *filter);

  ToolError refusal;
  // An empty result means refused, with the reason left in refusal. Otherwise access carries the
  // channel to use, the rule that allowed it and the open tab, if there is one.
  const auto access = checkEventLogAccess(environment, workspace, channel->text, refusal);
  if (!access) return toolErrorFromError(refusal);
  if (access->documentId != 0) return alreadyOpen(environment, access->documentId, access->channel);
  const auto history = historyArgument(arguments, error);
  if (!history) return makeToolError(ToolErrorCategory::InvalidArguments, std::move(error));
  EventLogSource source;
  // Uses the channel name from the access check rather than the client's text, so what is opened
  // is what was allowed.
  source.channel = access->channel;
  source.origin = SourceOrigin::OutsideClient;
  return openInTab(environment, source, access->channel, access->rootId, *history, *filter);
}

}  // namespace qv::mcp::detail
