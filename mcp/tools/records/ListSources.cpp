// varnek_list_sources: the open files, event logs and Metrics Views, each with its sourceId,
// capabilities and the metadata of its kind.

#include <algorithm>
#include <mutex>
#include <shared_mutex>

#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/FileMetadata.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/blocks/SourceCapabilities.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/records/RecordTools.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// 240 KiB. The size is tested before an entry is written, not after, so the answer may pass this
// mark by the last entry and the closing members.
constexpr std::size_t kSourceListBytes = 245'760;
// Bounds only the gaps that are described one by one; gapMarkersLoaded still counts all that are
// loaded.
constexpr std::size_t kRecentGaps = 8;

// The defaults are the answer to a call without "kinds": everything is listed.
struct KindChoice {
  bool files = true;
  bool eventLogs = true;
  bool metrics = true;
};

// Turns the "kinds" array into switches. One unknown or non-string item refuses the whole call, so
// a misspelled kind is not mistaken for a source that is not open.
std::optional<KindChoice> readKinds(const Arguments& arguments, std::u16string& error) {
  const JsonNode* kinds = arguments.find("kinds");
  if (!kinds) return KindChoice{};
  if (kinds->kind != JsonKind::Array) {
    error = u"\"kinds\" must be an array of \"file\", \"eventlog\", \"metrics\".";
    return std::nullopt;
  }
  // A given array starts from nothing and switches on what it names: ["file"] lists files only, a
  // repeated name changes nothing, and an empty array lists no source at all.
  KindChoice choice{false, false, false};
  for (const JsonNode& kind : kinds->children) {
    const bool text = kind.kind == JsonKind::String;
    if (text && kind.text == u"file") {
      choice.files = true;
    } else if (text && kind.text == u"eventlog") {
      choice.eventLogs = true;
    } else if (text && kind.text == u"metrics") {
      choice.metrics = true;
    } else {
      error = u"\"kinds\" takes \"file\", \"eventlog\" and \"metrics\".";
      return std::nullopt;
    }
  }
  return choice;
}

// The tab's state as the window's status strip shows it.
std::string_view stateText(EventLogState state) {
  // The state's numeric value is the index, so the texts must stay in the order of EventLogState's
  // values. A value beyond the table gives empty text instead of a read past its end.
  constexpr std::string_view kStates[] = {"OPENING", "LOADING HISTORY", "LIVE",          "STOPPED",
                                          "HISTORY", "RECONNECTING",    "ACCESS DENIED", "ERROR"};
  const auto index = static_cast<std::size_t>(state);
  return index < std::size(kStates) ? kStates[index] : std::string_view();
}

// A marker that is neither of the two named kinds is reported as a plain source gap, so a new
// marker kind would show up under that name until it gets its own line here.
std::string_view gapKindText(std::uint8_t marker) {
  if (marker == static_cast<std::uint8_t>(EventMarkerKind::LogCleared)) return "logCleared";
  if (marker == static_cast<std::uint8_t>(EventMarkerKind::SkippedAhead)) return "skipped";
  return "sourceGap";
}

std::string_view healthText(LiveHealth load) {
  switch (load) {
    case LiveHealth::CatchingUp:
      return "catchingUp";
    case LiveHealth::Overloaded:
      return "overloaded";
    case LiveHealth::Normal:
      break;
  }
  return "normal";
}

// Gives two answers in one pass: the return value is true when at least one view of the document
// follows live, and views receives the number of views. That number is the length of the id list,
// so an id whose view is not found still counts.
bool followsLive(Workspace& workspace, std::uint32_t documentId, DocumentKind kind, std::uint64_t& views) {
  bool live = false;
  const std::vector<std::uint32_t> viewIds = workspace.viewsOfDocument(documentId);
  views = viewIds.size();
  for (const std::uint32_t viewId : viewIds) {
    const ViewState* view = workspace.findView(viewId);
    if (!view) continue;
    // A Metrics View keeps its own live flag, while files and event logs follow live when the
    // view's pause state is Live. One live view is enough, so a document with one paused and one
    // live view is live.
    live = live || (kind == DocumentKind::Metrics ? view->metrics.live : view->paused == FollowState::Live);
  }
  return live;
}

// The kind must be the one the workspace reports for this id, and the document must still be open:
// each lookup result is used without a null check.
std::u16string displayNameOf(Workspace& workspace, std::uint32_t documentId, DocumentKind kind) {
  if (kind == DocumentKind::File) return workspace.findEntryById(documentId)->fileName();
  if (kind == DocumentKind::EventLog)
    return eventChannelDisplayName(workspace.findEntry(documentId)->source());
  return u"Metrics: " + workspace.documentById(documentId)->title();
}

// Writes one complete object of the "sources" array. The members common to all kinds come first,
// and then the block that belongs to the document's kind.
void writeEntry(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                std::uint32_t documentId, std::optional<std::uint32_t> activeDocument) {
  const DocumentKind kind = workspace.documentKind(documentId);
  std::uint64_t views = 0;
  const bool live = followsLive(workspace, documentId, kind, views);
  out.beginObject().member("sourceId", sourceIdOf(environment, documentId));
  out.textMember("kind", kind == DocumentKind::File       ? "file"
                         : kind == DocumentKind::EventLog ? "eventlog"
                                                          : "metrics");
  out.member("displayName", displayNameOf(workspace, documentId, kind)).boolMember("live", live);
  // The comparison is with an optional: when no view is active it holds nothing, equals no id, and
  // every entry says false.
  out.numberMember("views", views).boolMember("active", activeDocument == documentId);
  writeCapabilities(out, kind, live);
  if (kind == DocumentKind::File) {
    writeFileMetadata(out, *workspace.findEntryById(documentId), environment, workspace);
  } else if (kind == DocumentKind::EventLog) {
    writeEventLogSource(out, *workspace.findEntry(documentId), preciseNow(),
                        workspace.rowsLeftByPausedViews(documentId));
  } else if (const MetricsDocument* metrics = workspace.documentById(documentId)) {
    writeMetricsViewStatus(out, *metrics, workspace.metricService(), environment);
  }
  out.endObject();
}

}  // namespace

// Writes the "eventLog" member into an object the caller has already opened, and closes what it
// opens itself. The figures come from two places: the loaded rows are counted here, and the
// session's statistics supply the rest. The caller passes the time in now, against which live
// health is judged.
void writeEventLogSource(JsonOut& out, const EventLogSession& document, std::int64_t now,
                         std::uint64_t rowsLeftWhilePaused) {
  const bool savedLog = (document.source().kind == EventLogSourceKind::LogFile);
  // A saved log file is never a live subscription, even if its options have monitoring set.
  const bool liveSubscription = !savedLog && document.options().monitoring;
  out.key("eventLog").beginObject().textMember("kind", savedLog ? "file" : "channel");
  out.member("uri", eventLogSourceUri(document.source()));
  if (savedLog) {
    out.member("path", document.source().path);
  } else {
    out.member("channel", document.source().channel);
  }
  out.boolMember("monitoring", liveSubscription);
  out.textMember("state", stateText(document.state())).numberMember("generation", document.generation());

  std::uint64_t events = 0;
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::uint64_t gapMarkers = 0;
  std::vector<EventRow> recentGaps;
  {
    const EventRowsShared& rows = *document.rows();
    // The lock covers only the scan. What is needed later is copied into locals, gap rows
    // included, so that no text is formatted while rows are held and nothing refers to a row after
    // the lock is released.
    std::shared_lock lock(rows.lock);
    // Walks from the last row to the first, so the gaps kept are the latest ones. The test comes
    // before the decrement because index is unsigned: 3 rows give 2, 1, 0, and an empty tab gives
    // no step at all.
    for (std::uint64_t index = rows.count(); index-- > 0;) {
      const EventRow& row = rows.row(index);
      if (row.isEvent()) {
        // The first event met sets both ends, since a minimum taken against the starting 0 would
        // stay 0. After that the ends are widened by value, so the range is right even where rows
        // are not in time order.
        from = events == 0 ? row.timeCreated : std::min(from, row.timeCreated);
        to = events == 0 ? row.timeCreated : std::max(to, row.timeCreated);
        ++events;
      } else if (row.isGapMarker()) {
        ++gapMarkers;
        if (recentGaps.size() < kRecentGaps) recentGaps.push_back(row);
      }
    }
  }
  out.numberMember("eventsLoaded", events);
  // With no event loaded the range is left out, as from and to would still be 0 and read as real
  // dates.
  if (events != 0) {
    out.key("timeRange").beginObject().member("from", formatIsoUtcMillis(from));
    out.member("to", formatIsoUtcMillis(to)).boolMember("loadedOnly", true).endObject();
  }

  const EventLogStatistics statistics = document.statistics();
  out.key("ingestion").beginObject();
  if (liveSubscription) {
    // Health describes a running subscription, so while the session is connecting, stopped or in
    // error the answer is "notLive" rather than a figure from earlier. A source that is not
    // monitored gets no health member at all.
    const bool isLive = document.state() == EventLogState::Live;
    out.textMember("health", isLive ? healthText(statistics.liveHealth(now)) : "notLive");
  }
  out.numberMember("liveReceived", statistics.liveAccepted)
      .numberMember("evictedRows", statistics.rowsLeftTab);
  out.numberMember("skippedEvents", statistics.skippedEvents).numberMember("skips", statistics.skipAheads);
  out.numberMember("sourceGaps", statistics.gaps);
  // A lag can be negative, and cast to an unsigned number it would turn into an enormous one, so
  // it is raised to 0 first. The same goes for the maximum below.
  out.numberMember("lagMs", static_cast<std::uint64_t>(std::max<std::int64_t>(statistics.lagMs, 0)));
  out.numberMember("maxLagMs", static_cast<std::uint64_t>(std::max<std::int64_t>(statistics.maxLagMs, 0)));
  out.numberMember("gapMarkersLoaded", gapMarkers);
  // Held to the number of rows the tab has now, so the answer does not report more rows left than
  // there are.
  out.numberMember("rowsLeftWhilePaused", std::min(rowsLeftWhilePaused, document.rows()->count()));
  // All three must be zero. The statistics and the loaded markers are separate counts, so a marker
  // still in the tab denies gapFree even when both statistics read 0, and the other way round.
  out.boolMember("gapFree", statistics.skippedEvents == 0 && statistics.gaps == 0 && gapMarkers == 0);
  if (gapMarkers != 0) {
    out.key("recentGaps").beginArray();
    for (const EventRow& gap : recentGaps) {
      out.beginObject().textMember("kind", gapKindText(gap.marker));
      // A marker without a positive time is written without "time", which keeps a meaningless date
      // out of the answer.
      if (gap.timeCreated > 0) out.member("time", formatIsoUtcMillis(gap.timeCreated));
      out.member("text", gap.message).endObject();
    }
    out.endArray();
  }
  out.endObject().endObject();
}

// Having no window is no error here, unlike in the tools that read records: the answer then
// carries "window": false, a note and an empty list, so a client can still learn which process it
// talks to.
ToolOutcome listSources(std::string_view argumentsText, const InvestigationEnvironment& environment,
                        Workspace* workspace) {
  std::u16string error;
  const auto arguments = checkArguments(argumentsText, {"kinds", "limit"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto limit = arguments->integer("limit", 200, 1, 500);
  if (!limit) return makeToolError(ToolErrorCategory::InvalidArguments, limit.problem());
  const std::optional<KindChoice> kinds = readKinds(*arguments, error);
  if (!kinds) return makeToolError(ToolErrorCategory::InvalidArguments, std::move(error));

  JsonOut out;
  out.beginObject().member("instanceId", environment.instanceId).member("role", environment.role);
  out.boolMember("window", workspace != nullptr);
  std::vector<std::uint32_t> ids;
  if (!workspace) {
    out.member("note",
               !environment.note.empty()
                   ? std::u16string_view(environment.note)
                   : std::u16string_view(u"No Varnek window answers: no sources are open in this process."));
  } else {
    const auto add = [&ids](const std::vector<std::uint32_t>& more) {
      ids.insert(ids.end(), more.begin(), more.end());
    };
    if (kinds->files) add(workspace->fileDocumentIds());
    if (kinds->eventLogs) add(workspace->eventDocumentIds());
    if (kinds->metrics) add(workspace->listDocuments());
    // The ids come in grouped by kind; sorting puts them in order of document id, so the same open
    // tabs give the same order, and the same entries, each time a limit cuts the list.
    std::sort(ids.begin(), ids.end());
  }
  std::optional<std::uint32_t> activeDocument;
  if (workspace) {
    if (const ViewState* active = workspace->activeView()) activeDocument = active->documentId;
  }
  out.key("sources").beginArray();
  std::uint64_t written = 0;
  for (const std::uint32_t documentId : ids) {
    // Whichever is met first ends the list, the count or the size. Workspace is used unchecked in
    // the loop because ids stays empty without a window.
    if (written >= static_cast<std::uint64_t>(*limit) || out.text.size() > kSourceListBytes) break;
    writeEntry(out, environment, *workspace, documentId, activeDocument);
    ++written;
  }
  out.endArray().numberMember("returnedCount", written).numberMember("totalCount", ids.size());
  // These counts let a client see a cut list: with 12 sources and a limit of 5 the answer says 5
  // returned, 12 in total, 7 omitted and truncated true. The total covers the kinds asked for, not
  // all open tabs.
  out.numberMember("omittedCount", ids.size() - written).boolMember("truncated", written < ids.size());
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListSourcesTool = "varnek_list_sources";

const ToolRegistration& listSourcesTool() {
  static const ToolRegistration registration{
      toolRow(
          kListSourcesTool, "sources", "List open investigation sources", kAreaSources,
          "Lists the investigation sources open in the Varnek window - log files, event logs and Metrics "
          "Views - "
          "with the sourceId every other tool takes, their kind, display name, live state, views, whether "
          "they "
          "are in front, capabilities and metadata by kind. kinds narrows the list, limit bounds it (default "
          "200); returnedCount, totalCount and truncated tell what was left out. Read-only.",
          R"({"type":"object","properties":{)"
          R"("kinds":{"type":"array","items":{"type":"string","enum":["file","eventlog","metrics"]},"description":"The kinds to list (default: all three)."},)"
          R"("limit":{"type":"integer","minimum":1,"maximum":500,"description":"Most sources to list (default 200)."})"
          R"(},"additionalProperties":false})"),
      &toolHandler<&listSources>, ToolTraceFamily::Sources, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
