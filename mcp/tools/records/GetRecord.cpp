// varnek_get_record: one logical record of an open file, or one event of an event-log tab.

#include "ai/trace/TraceRecords.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/ContextLimitArguments.h"
#include "mcp/tools/records/FollowedSource.h"
#include "mcp/tools/records/RecordAnchors.h"
#include "mcp/tools/records/RecordTools.h"
#include "mcp/tools/records/SearchedRecord.h"
#include "mcp/tools/trace/TraceFacts.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// The three values are text bytes, field count and bytes per field value, the order that matches
// maxTextBytes, maxFields and maxFieldBytes in the schema below. That schema and its descriptions
// repeat these defaults and maxima by hand, so a change to either row needs the same change there.
constexpr ContextLimits kRecordDefaults{16'384, 64, 2'048};
constexpr ContextLimits kRecordMaxima{65'536, 256, 8'192};

constexpr std::u16string_view kTwoWays =
    u"Give either \"evidenceRef\" (from the current context, a search result or another record) or "
    u"\"sourceId\" with one of \"line\", \"byteOffset\" (files) or \"recordId\" (events).";

}  // namespace

// Arguments and limits are judged before the window is looked for, so a malformed call is told
// what is wrong with it even when no window runs. After that both ways of naming a record only
// have to produce a RecordAnchor, and writeRecordAnswer does the rest for files and events alike.
ToolStart getRecord(std::string_view argumentsText, const InvestigationEnvironment& environment,
                    Workspace* workspace) {
  const auto arguments =
      checkArguments(argumentsText, {"evidenceRef", "sourceId", "line", "byteOffset", "recordId",
                                     "maxTextBytes", "maxFields", "maxFieldBytes"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto limits = readContextLimits(*arguments, kRecordDefaults, kRecordMaxima);
  if (!limits) return makeToolError(ToolErrorCategory::InvalidArguments, limits.problem());
  if (!workspace) return noWindowForRecords();

  const bool byReference = arguments->find("evidenceRef") != nullptr;
  const bool bySource = arguments->find("sourceId") != nullptr;
  // Only presence is counted here. Whether the one position given has a usable value, and fits the
  // kind of source, is decided later in anchorFromSourceId.
  const int positions = (arguments->find("line") ? 1 : 0) + (arguments->find("byteOffset") ? 1 : 0) +
                        (arguments->find("recordId") ? 1 : 0);
  // Equal flags mean that neither or both of evidenceRef and sourceId were given. A sourceId with
  // line and byteOffset counts 2 positions and is refused, and so is an evidenceRef with a line (1
  // position), because a reference already carries its own place.
  if (byReference == bySource || (bySource && positions != 1) || (byReference && positions != 0))
    return makeToolError(ToolErrorCategory::InvalidArguments, std::u16string(kTwoWays));

  ToolError failure;
  std::optional<RecordAnchor> anchor;
  if (byReference) {
    const std::optional<EvidenceLocator> locator =
        parseReadableEvidenceRef(arguments->find("evidenceRef"), environment, *workspace, failure);
    if (!locator) return toolErrorFromError(failure);
    // This has to come before anchorFromEvidenceRef, which looks the locator's document up among
    // the open tabs; a searched file is answered straight from its locator instead. No neighbour
    // counts are passed, unlike the same call in getRecordsAround.
    if (locator->isSearchedFile())
      return searchedRecordAnswer(environment, *workspace, *locator, {}, *limits);
    anchor = anchorFromEvidenceRef(*locator, *workspace, failure);
  } else {
    anchor = anchorFromSourceId(*arguments, environment, *workspace, failure);
  }
  // Both branches leave their reason in failure, so one check covers a stale reference, an unknown
  // source and a bad position.
  if (!anchor) return toolErrorFromError(failure);
  return writeRecordAnswer(environment, *workspace, *anchor, *limits);
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kGetRecordTool = "varnek_get_record";

std::u16string getRecordActivity(std::u16string_view, const TraceEvent&, const std::optional<JsonNode>&) {
  return u"Read a whole record";
}

// The registration is a function-local static: it is built on the first call, and the reference
// handed out stays valid from then on.
const ToolRegistration& getRecordTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetRecordTool, "record", "Get one logical record", kAreaRecord,
          "Reads one whole logical record (a multi-line entry counts as one) of an open source: by "
          "evidenceRef "
          "(from a search result or the current context), or by sourceId with line, byteOffset or recordId. "
          "Answers the record's text, time, fields and a fresh evidenceRef; stale_source when the log "
          "rotated "
          "or was truncated since the reference was made. The max arguments bound the answer. Read-only.",
          R"({"type":"object","properties":{)"
          R"("evidenceRef":{"type":"object","description":"A reference from a search result, the current context or another record."},)"
          R"("sourceId":{"type":"string","description":"An open source (varnek_list_sources)."},)"
          R"("line":{"type":"integer","minimum":1,"description":"Line number, from 1."},)"
          R"("byteOffset":{"type":"integer","minimum":0,"description":"Byte offset inside the file."},)"
          R"("recordId":{"type":"integer","minimum":0,"description":"Event record id of an event log."},)"
          R"("maxTextBytes":{"type":"integer","minimum":0,"maximum":65536,"description":"Bytes of record text (default 16384)."},)"
          R"("maxFields":{"type":"integer","minimum":0,"maximum":256,"description":"Parsed fields to return (default 64)."},)"
          R"("maxFieldBytes":{"type":"integer","minimum":64,"maximum":8192,"description":"Bytes per field value (default 2048)."})"
          R"(},"additionalProperties":false})"),
      &getRecord, ToolTraceFamily::Record, &getRecordActivity};
  return registration;
}

}  // namespace qv::mcp::detail
