// varnek_get_records_around: the records before and after the user's record, an evidenceRef, or a
// position or time in an open source.

#include "ai/trace/TraceRecords.h"
#include "documents/session/DocumentSession.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/ContextLimitArguments.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/records/FollowedSource.h"
#include "mcp/tools/records/RecordTools.h"
#include "mcp/tools/records/SearchedRecord.h"
#include "mcp/tools/records/TimeAround.h"
#include "mcp/tools/trace/TraceFacts.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// These limits apply to each record, not to the whole answer, so they are far smaller than those
// of varnek_get_record: with up to 50 records on either side, even 512 bytes of text each add up.
// The schema below repeats the numbers and must be kept in step.
constexpr ContextLimits kAroundDefaults{512, 8, 256};
constexpr ContextLimits kAroundMaxima{8'192, 64, 2'048};
// One hour. This and the count limit appear again as "maximum" in the schema, which has to change
// with them.
constexpr std::int64_t kMaxWindowSeconds = 3'600;
constexpr std::int64_t kMaxAroundCount = 50;

constexpr std::u16string_view kAnchorChoices =
    u"Anchor the records with one of: \"anchor\": \"current\" (the default - the record the user is on), "
    u"\"evidenceRef\", or \"sourceId\" with one of \"line\", \"byteOffset\", \"recordId\" or \"time\".";

// Reads the part of the call that does not depend on the anchor: counts, seconds and limits. The
// first value out of range ends the reading with its problem text in error, so a Request that
// comes back is complete and within bounds.
std::optional<Request> readRequest(const Arguments& arguments, std::u16string& error) {
  // What counts is that a seconds argument is present, not its value: "afterSeconds": 0 alone
  // already makes this a window request.
  const bool window = arguments.find("beforeSeconds") || arguments.find("afterSeconds");
  const auto beforeSeconds = arguments.integer("beforeSeconds", 0, 0, kMaxWindowSeconds);
  if (!beforeSeconds) {
    error = beforeSeconds.problem();
    return std::nullopt;
  }
  const auto afterSeconds = arguments.integer("afterSeconds", 0, 0, kMaxWindowSeconds);
  if (!afterSeconds) {
    error = afterSeconds.problem();
    return std::nullopt;
  }
  // Within a time window the counts turn from the amount wanted into a cap, so the default rises
  // from 5 to the maximum. With only "beforeSeconds": 30 given, before and after both become 50,
  // and the window reaches 30 seconds back and 0 forward, because afterSeconds defaults to 0.
  const std::int64_t countDefault = window ? kMaxAroundCount : 5;
  const auto before = arguments.integer("before", countDefault, 0, kMaxAroundCount);
  if (!before) {
    error = before.problem();
    return std::nullopt;
  }
  const auto after = arguments.integer("after", countDefault, 0, kMaxAroundCount);
  if (!after) {
    error = after.problem();
    return std::nullopt;
  }
  const auto limits = readContextLimits(arguments, kAroundDefaults, kAroundMaxima);
  if (!limits) {
    error = limits.problem();
    return std::nullopt;
  }
  Request request;
  // Both counts were held to 0 to 50 above, so narrowing them to 32 bits loses nothing.
  request.before = static_cast<std::uint32_t>(*before);
  request.after = static_cast<std::uint32_t>(*after);
  request.limits = *limits;
  // Without a seconds argument the window members stay as Request sets them up, so that a plain
  // count request is not mistaken for a window of zero length.
  if (window) {
    request.windowBefore = *beforeSeconds * kTicksPerSecond;
    request.windowAfter = *afterSeconds * kTicksPerSecond;
  }
  return request;
}

// Decides whether the anchor arguments fit together, before any of them is used. The branches of
// getRecordsAround and the unchecked pointers in aroundTime rely on it having passed.
bool anchorChoiceValid(const Arguments& arguments) {
  const JsonNode* anchor = arguments.find("anchor");
  const bool byReference = arguments.find("evidenceRef") != nullptr;
  const bool bySource = arguments.find("sourceId") != nullptr;
  // None of the three is allowed and means the record the user is on; two or more would leave it
  // open which one wins.
  if ((anchor ? 1 : 0) + (byReference ? 1 : 0) + (bySource ? 1 : 0) > 1) return false;
  if (anchor && (anchor->kind != JsonKind::String || anchor->text != u"current")) return false;
  const int positions = (arguments.find("line") ? 1 : 0) + (arguments.find("byteOffset") ? 1 : 0) +
                        (arguments.find("recordId") ? 1 : 0) + (arguments.find("time") ? 1 : 0);
  // A sourceId needs exactly one position, and every other anchor needs none. So "time" without a
  // sourceId is refused (1 position where 0 are expected), and so is a sourceId on its own (0
  // where 1 is expected).
  return bySource ? positions == 1 : positions == 0;
}

// Answers a sourceId with a time. Both arguments must be present, which anchorChoiceValid and the
// caller's test for "time" ensure; only their types and contents are checked here. A time names no
// single record up front, so this path makes no RecordAnchor and hands a TimeTarget to the file or
// event search.
ToolStart aroundTime(const Arguments& arguments, const InvestigationEnvironment& environment,
                     Workspace& workspace, const Request& request, bool indexTimes) {
  const JsonNode* sourceId = arguments.find("sourceId");
  if (sourceId->kind != JsonKind::String)
    return makeToolError(ToolErrorCategory::InvalidArguments, u"\"sourceId\" must be a string.");
  ToolError failure;
  // The source is resolved before the time is parsed, so a call with both wrong hears about the
  // source first.
  const std::optional<std::uint32_t> documentId =
      findReadableSource(environment, workspace, sourceId->text, failure);
  if (!documentId) return toolErrorFromError(failure);
  const JsonNode* time = arguments.find("time");
  std::optional<ParsedDateTime> parsed;
  // A time that is not a string leaves parsed empty and ends in the same message as text that is
  // no date, which shows the accepted forms.
  if (time->kind == JsonKind::String) parsed = parseDateTimeText(time->text);
  std::optional<TimeTarget> target;
  // A time that carries a zone is an instant, and one without is compared as local wall clock.
  // "2026-10-06T02:49:10Z" becomes an instant, "2026-10-06T04:49:10" a local time. A parsed time
  // can still yield no target, so the check that follows covers both steps.
  if (parsed)
    target = makeTimeTarget(RecordTime{parsed->utc ? TimeKind::instant : TimeKind::local, parsed->ticks});
  if (!target)
    return makeToolError(
        ToolErrorCategory::InvalidArguments,
        u"\"time\" is a date and time such as \"2026-10-06T04:49:10\" (the wall clock, as most logs "
        u"write it) or \"2026-10-06T02:49:10Z\" / \"+02:00\" (an instant).");
  // findEntryById finds file tabs and findEntry finds event tabs, so an id that neither knows is
  // left as a Metrics View. Only the file search is given indexTimes.
  if (workspace.findEntryById(*documentId))
    return fileAroundTime(environment, workspace, *documentId, *target, request, indexTimes);
  if (workspace.findEntry(*documentId))
    return eventAroundTime(environment, workspace, *documentId, *target, request);
  return makeToolError(ToolErrorCategory::Unsupported, u"A Metrics View has samples, not records.");
}

}  // namespace

// Checks run from the cheapest to those that need a window: argument names, counts and limits,
// indexTimes, then the window, then the choice of anchor. Past that point each branch either
// answers at once (a time, a searched file) or yields a RecordAnchor for the common ending.
ToolStart getRecordsAround(std::string_view argumentsText, const InvestigationEnvironment& environment,
                           Workspace* workspace) {
  std::u16string error;
  const auto arguments =
      checkArguments(argumentsText, {"anchor", "evidenceRef", "sourceId", "line", "byteOffset", "recordId",
                                     "time", "before", "after", "beforeSeconds", "afterSeconds",
                                     "maxTextBytes", "maxFields", "maxFieldBytes", "indexTimes"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const std::optional<Request> request = readRequest(*arguments, error);
  if (!request) return makeToolError(ToolErrorCategory::InvalidArguments, std::move(error));
  const auto indexTimes = arguments->boolean("indexTimes", false);
  if (!indexTimes) return makeToolError(ToolErrorCategory::InvalidArguments, indexTimes.problem());
  if (!workspace) return noWindowForRecords();
  if (!anchorChoiceValid(*arguments))
    return makeToolError(ToolErrorCategory::InvalidArguments, std::u16string(kAnchorChoices));

  // A time has to be taken out before the other anchors, since it comes with a sourceId and would
  // otherwise reach anchorFromSourceId, which knows only line, byteOffset and recordId.
  if (arguments->find("time")) return aroundTime(*arguments, environment, *workspace, *request, *indexTimes);
  ToolError failure;
  std::optional<RecordAnchor> anchor;
  if (const JsonNode* reference = arguments->find("evidenceRef")) {
    const std::optional<EvidenceLocator> locator =
        parseReadableEvidenceRef(reference, environment, *workspace, failure);
    if (!locator) return toolErrorFromError(failure);
    // A reference into a file that is not open has no tab to anchor in, so it is answered here and
    // never gets to anchorFromEvidenceRef. It can be served by count only, and a request with a
    // window is told so rather than having its seconds dropped.
    if (locator->isSearchedFile()) {
      if (request->hasWindow())
        return makeToolError(
            ToolErrorCategory::InvalidArguments,
            u"For a record of a file that is not open, ask by count (\"before\" / \"after\") - seconds "
            u"windows need the file open (varnek_open_source).");
      return searchedRecordAnswer(environment, *workspace, *locator,
                                  AroundCounts{request->before, request->after}, request->limits);
    }
    anchor = anchorFromEvidenceRef(*locator, *workspace, failure);
  } else if (arguments->find("sourceId")) {
    anchor = anchorFromSourceId(*arguments, environment, *workspace, failure);
  } else {
    // Reached with "anchor": "current" and with no anchor at all, which is why that is the
    // default.
    anchor = currentAnchor(*workspace, failure);
  }
  if (!anchor) return toolErrorFromError(failure);
  // The anchor itself says which kind of tab it belongs to: an event anchor is placed by its
  // sequence, a file anchor by its byte position.
  if (anchor->isEvent) return eventsAround(environment, *workspace, *anchor, *request, {});
  return recordsAroundInFile(environment, *workspace, *anchor, *request, {});
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kGetRecordsAroundTool = "varnek_get_records_around";

std::u16string getRecordsAroundActivity(std::u16string_view, const TraceEvent&,
                                        const std::optional<JsonNode>&) {
  return u"Read the records around a record";
}

// Built once, on the first call, and shared from then on. The limits and defaults in the schema
// text are typed by hand and have to agree with the constants at the top and with the defaults in
// readRequest.
const ToolRegistration& getRecordsAroundTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetRecordsAroundTool, "around", "Get the records around evidence", kAreaRecord,
          "Reads the records before and after an anchor: the user's current record (anchor current), an "
          "evidenceRef, a position of a sourceId, or a time. before and after count records (at most 50 "
          "each), "
          "beforeSeconds and afterSeconds take a time window instead; indexTimes builds the time index when "
          "a "
          "time anchor needs one. Texts are cut to the max arguments. Read-only.",
          R"({"type":"object","properties":{)"
          R"("anchor":{"type":"string","enum":["current"],"description":"current: the record the user is looking at."},)"
          R"("evidenceRef":{"type":"object","description":"A reference from a search result or a record."},)"
          R"("sourceId":{"type":"string","description":"An open source."},)"
          R"("line":{"type":"integer","minimum":1},)"
          R"("byteOffset":{"type":"integer","minimum":0},)"
          R"("recordId":{"type":"integer","minimum":0},)"
          R"("time":{"type":"string","description":"A date and time such as 2026-11-12T10:00:00 (local) or with Z / an offset."},)"
          R"("before":{"type":"integer","minimum":0,"maximum":50,"description":"Records before the anchor (default 5; 50 with a seconds window)."},)"
          R"("after":{"type":"integer","minimum":0,"maximum":50,"description":"Records after the anchor (default 5; 50 with a seconds window)."},)"
          R"("beforeSeconds":{"type":"integer","minimum":0,"maximum":3600,"description":"Only records at most this many seconds before the anchor's time."},)"
          R"("afterSeconds":{"type":"integer","minimum":0,"maximum":3600,"description":"Only records at most this many seconds after the anchor's time."},)"
          R"("maxTextBytes":{"type":"integer","minimum":0,"maximum":8192,"description":"Bytes of text per record (default 512)."},)"
          R"("maxFields":{"type":"integer","minimum":0,"maximum":64,"description":"Parsed fields per record (default 8)."},)"
          R"("maxFieldBytes":{"type":"integer","minimum":64,"maximum":2048,"description":"Bytes per field value (default 256)."},)"
          R"("indexTimes":{"type":"boolean","description":"Build the time index when a time anchor needs it (default false)."})"
          R"(},"additionalProperties":false,"examples":[{"anchor":"current","before":3,"after":3}]})"),
      &getRecordsAround, ToolTraceFamily::Record, &getRecordsAroundActivity};
  return registration;
}

}  // namespace qv::mcp::detail
