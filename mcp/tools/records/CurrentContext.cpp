// varnek_get_current_context: what the user looks at in the tab in front - the record at the caret of
// a log, the selected event of an event log, or the state of a Metrics View.

#include "core/time/TimeText.h"
#include "documents/current/RecordSnapshot.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/ContextLimitArguments.h"
#include "mcp/tools/blocks/EventRecords.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/blocks/RecordReading.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "mcp/tools/blocks/SourceCapabilities.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/records/FollowedSource.h"
#include "mcp/tools/records/RecordAnchors.h"
#include "mcp/tools/records/RecordTools.h"
#include "mcp/tools/records/RecordsAround.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Answers with one JSON object about the tab in front. getCurrentContext checks the arguments,
// finds the active view and tries its document id as a log file, an event log and a Metrics View
// in turn; the first match writes the answer. The helpers share a pattern: writeContextHead opens
// the object and names the kind, the source and position follow, then comes the record, event or
// series, or null with a reason. Having nothing to show is a normal result, whereas bad arguments
// and a refused file are errors.
constexpr ContextLimits kContextDefaults{16'384, 64, 2'048};
// The order is text bytes, fields, bytes per field, as in the defaults. The tool's schema states
// the same maxima, 65536, 256 and 8192, and has to change with them.
constexpr ContextLimits kContextMaxima{65'536, 256, 8'192};

// Gives a successful result of kind "none", so the client gets a reason it can act on rather than
// a failed call. endObject() closes the object that writeContextHead opened.
ToolOutcome noContext(const InvestigationEnvironment& environment, std::u16string_view reason) {
  JsonOut out;
  writeContextHead(out, environment, "none");
  out.member("reason", reason).endObject();
  return setToolResult(std::move(out.text));
}

// Source and position are written even when no record can be read at the caret, so the client
// still learns which file is open and where the user is in it.
ToolOutcome fileContext(const InvestigationEnvironment& environment, Workspace& workspace,
                        const ViewState& view, DocumentSession& session, const ContextLimits& limits) {
  const RecordSnapshot record = workspace.currentRecordOfView(view.viewId);
  noteRecordSecrets(record);
  JsonOut out;
  writeContextHead(out, environment, "file");
  out.member("sourceId", sourceIdOf(environment, session.id())).member("sourceName", session.fileName());
  out.member("path", session.path()).member("formatId", session.formatIdText());
  out.member("formatName", formatNameOf(session, workspace.customFormats().get()));
  // With a readable record the numbers come from the snapshot, because the evidenceRef below is
  // built from record.generation and both must name the same state of the file. Without one the
  // session's current numbers are given.
  out.numberMember("generation", record.ok ? record.generation : session.generation());
  out.numberMember("formatGeneration", record.ok ? record.formatRevision : session.formatRevision());
  // Despite its name, paused holds a FollowState, so the comparison is true when the view is
  // following.
  out.boolMember("live", view.paused == FollowState::Live);

  out.key("position").beginObject().numberMember("byteOffset", view.caret);
  // Filled from the caret position if its line number is known, otherwise from lineNumberAt below.
  // The second source comes after "line" has been handled, so it serves only to mark the asked
  // line in the record.
  std::optional<std::uint64_t> caretLine;
  if (const Result<CaretPosition> caret = session.caretPosition(view.caret)) {
    if (caret->lineNumberKnown) caretLine = caret->lineNumber;
    if (caretLine) out.numberMember("line", *caretLine);
    // Column 0 stands for no column here and is left out.
    if (caret->column != 0) out.numberMember("column", caret->column);
  }
  if (!caretLine) caretLine = session.lineNumberAt(view.caret);
  // The anchor may lie on either side of the caret: anchor 300 with caret 120 gives byteBegin 120
  // and byteEnd 300. Equal offsets mean that nothing is selected, and the member is absent.
  if (view.anchor != view.caret) {
    out.key("selection").beginObject().numberMember("byteBegin", std::min(view.anchor, view.caret));
    out.numberMember("byteEnd", std::max(view.anchor, view.caret)).endObject();
  }
  out.endObject();

  if (!record.ok) {
    out.key("record").null();
    out.member("reason", record.error.empty() ? std::u16string(u"No record at the caret") : record.error);
    out.endObject();
    return setToolResult(std::move(out.text));
  }
  out.key("record").beginObject().key("evidenceRef");
  writeRecordRef(out, environment, session.id(), record.generation, record.rangeStart,
                 lineStartAtCaret(session, view.caret, record));
  // Stays empty when neither source knew the line, and the record is then written without a caret
  // line.
  std::optional<AskedLine> asked;
  if (caretLine) asked = AskedLine{"caretLineInRecord", *caretLine};
  writeRecordBody(out, record, limits, asked);
  out.endObject().endObject();
  return setToolResult(std::move(out.text));
}

// Needs both the view's record snapshot and the loaded event: the snapshot tells whether the
// selection can be read, the event supplies the identity for the evidenceRef.
ToolOutcome eventContext(const InvestigationEnvironment& environment, Workspace& workspace,
                         const ViewState& view, const EventLogSession& document,
                         const ContextLimits& limits) {
  JsonOut out;
  writeContextHead(out, environment, "eventlog");
  writeEventSourceNames(out, environment, document);
  out.boolMember("live", view.paused == FollowState::Live);
  const RecordSnapshot record = workspace.currentRecordOfView(view.viewId);
  noteRecordSecrets(record);
  std::optional<LoadedEvent> event;
  // The selected row is used only after the snapshot succeeded. event stays empty if the snapshot
  // failed or if loadedEvent has nothing for that row, and both cases answer with a null event and
  // a reason.
  if (record.ok) event = loadedEvent(document, static_cast<std::uint64_t>(view.selectedRow));
  if (!event) {
    out.key("event").null();
    out.member("reason", record.error.empty() ? std::u16string(u"No event is selected") : record.error);
    out.endObject();
    return setToolResult(std::move(out.text));
  }
  out.key("event").beginObject().key("evidenceRef");
  // The reference is made from the event's record id and sequence with the document's generation;
  // the row number in the view is not part of it.
  writeEventRef(out, environment, document.id(), document.generation(), event->row.recordId,
                event->row.sequence);
  writeEventRecord(out, *event, record, limits);
  out.endObject().endObject();
  return setToolResult(std::move(out.text));
}

// The selected series: its identity, its latest sample, the sample at the cursor and the statistics of
// the selected range, as the metric service keeps them.
void writeSelectedSeries(JsonOut& out, const InvestigationEnvironment& environment,
                         const MetricService& service, const MetricsViewState& state,
                         const MetricsDocument& document) {
  // The caller must have checked that selected is set and below metrics().size(); the index is not
  // tested again here.
  const MetricDefinition& definition = document.metrics()[*state.selected];
  // May be empty. The descriptor is then written with empty local names and "latest" is omitted,
  // while the cursor and range are still asked for by the metric's key.
  const std::optional<MetricSeriesInfo> series = service.series(definition.key);
  out.key("selectedSeries").beginObject();
  writeMetricDescriptor(out, definition, &document.styles(), series ? series->localNames : CounterNames{},
                        environment);
  if (series) {
    writeSample(out, "latest", series->newest, definition.unit);
    if (!series->statusText.empty()) out.member("problem", series->statusText);
  }
  if (state.cursor)
    writeSample(out, "atCursor", service.sampleAt(definition.key, *state.cursor), definition.unit);
  if (state.range) {
    const MetricStatistics statistics =
        service.seriesRange(definition.key, state.range->first, state.range->second);
    out.key("rangeStatistics").beginObject().numberMember("validSamples", statistics.withValue);
    out.numberMember("invalidSamples", statistics.withoutValue);
    // With no valid sample there is no minimum, average or maximum to report, so these members are
    // left out and the two counts stand alone. delta is last minus first, not the spread: a series
    // going from 40 to 25 gives -15 whatever it reached in between.
    if (statistics.withValue > 0) {
      out.key("min").real(statistics.minimum).key("avg").real(statistics.average);
      out.key("max").real(statistics.maximum).key("delta").real(statistics.last - statistics.first);
    }
    out.endObject();
  }
  out.endObject();
}

// Takes what the user sees (span, cursor, range, selection) from the view and what is measured
// from the document, so two views of one document can answer differently.
ToolOutcome metricsContext(const InvestigationEnvironment& environment, Workspace& workspace,
                           const ViewState& view, const MetricsDocument& document) {
  const MetricsViewState& state = view.metrics;
  JsonOut out;
  writeContextHead(out, environment, "metrics");
  out.member("sourceId", sourceIdOf(environment, document.id()));
  out.member("sourceName", u"Metrics: " + document.title()).member("name", document.title());
  writeMetricSetOrigin(out, document);
  out.boolMember("live", state.live).numberMember("intervalMs", document.intervalMs());
  out.numberMember("metricCount", document.metrics().size());
  // Whole seconds: a span of 90.5 seconds is given as 90.
  out.key("view").beginObject().numberMember("spanSeconds",
                                             static_cast<std::uint64_t>(state.span / kTicksPerSecond));
  // A paused view has a fixed right edge, state.end, which is given as the time it was paused at.
  // A live view has no such member.
  if (!state.live) out.member("pausedAt", formatIsoUtcMillis(state.end));
  if (state.cursor) out.member("cursor", formatIsoUtcMillis(*state.cursor));
  if (state.range) {
    out.key("range").beginObject().member("from", formatIsoUtcMillis(state.range->first));
    out.member("to", formatIsoUtcMillis(state.range->second)).endObject();
  }
  out.endObject();
  // An index can be set and still lie past the end of the metric list, so the size is tested as
  // well. writeSelectedSeries relies on this test.
  if (!state.selected || *state.selected >= document.metrics().size()) {
    out.key("selectedSeries").null().member("reason", u"No series is selected (click a series' name)");
  } else {
    writeSelectedSeries(out, environment, workspace.metricService(), state, document);
  }
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace

// The arguments are checked before the workspace, so a malformed call is an error even when no
// window is running.
ToolOutcome getCurrentContext(std::string_view argumentsText, const InvestigationEnvironment& environment,
                              Workspace* workspace) {
  const auto arguments = checkArguments(argumentsText, {"maxTextBytes", "maxFields", "maxFieldBytes"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto limits = readContextLimits(*arguments, kContextDefaults, kContextMaxima);
  if (!limits) return makeToolError(ToolErrorCategory::InvalidArguments, limits.problem());
  // A note in the environment takes precedence over the general sentence, since it can say more
  // about why there is no workspace.
  if (!workspace)
    return noContext(environment,
                     environment.note.empty()
                         ? std::u16string_view(u"No Varnek window is running: there is no current context.")
                         : std::u16string_view(environment.note));
  const ViewState* view = workspace->activeView();
  if (!view) return noContext(environment, u"No tab is open in the Varnek window.");
  // The view holds just a document id, so its kind is learned from which of the three lookups
  // finds it.
  if (DocumentSession* session = workspace->findEntryById(view->documentId)) {
    // This must come before fileContext reads anything: the tab may by now follow another file at
    // the same name, and neither its path nor its text may be given if that file is refused. The
    // refusal is returned as an error, not as kind "none".
    if (std::optional<ToolError> refused = refuseFollowedFile(environment, *session))
      return toolErrorFromError(*refused);
    return fileContext(environment, *workspace, *view, *session, *limits);
  }
  if (const EventLogSession* document = workspace->findEntry(view->documentId))
    return eventContext(environment, *workspace, *view, *document, *limits);
  if (const MetricsDocument* document = workspace->documentById(view->documentId))
    return metricsContext(environment, *workspace, *view, *document);
  // Reached when a tab is open but its document is of none of the three kinds.
  return noContext(environment, u"The focused tab shows no investigation source.");
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kGetCurrentContextTool = "varnek_get_current_context";

// The one registration object is created on the first call and lives until the program ends. Its
// schema and description repeat kContextDefaults in words (16384, 64 and 2048), so they need to be
// kept in step with the constants.
const ToolRegistration& getCurrentContextTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetCurrentContextTool, "context", "Get the user's current evidence", kAreaContext,
          "Tells what the user is looking at in the tab in front: for a log file the caret and the whole "
          "logical "
          "record around it with its fields, time and evidenceRef; for an event log the selected event; for "
          "a "
          "Metrics View the selected series, cursor and range. When nothing can be told it answers "
          "contextKind "
          "none with a reason - ask the user to click into a log. The max arguments bound the text. "
          "Read-only.",
          R"({"type":"object","properties":{)"
          R"("maxTextBytes":{"type":"integer","minimum":0,"maximum":65536,"description":"Bytes of record text to return (default 16384; 0: no text)."},)"
          R"("maxFields":{"type":"integer","minimum":0,"maximum":256,"description":"Parsed fields to return (default 64)."},)"
          R"("maxFieldBytes":{"type":"integer","minimum":64,"maximum":8192,"description":"Bytes per field value (default 2048)."})"
          R"(},"additionalProperties":false})"),
      &toolHandler<&getCurrentContext>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
