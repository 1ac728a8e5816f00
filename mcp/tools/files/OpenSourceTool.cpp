// varnek_open_source: opens, as a tab the user sees, a file the AI access rules allow, or an event log.

#include "ai/access/AiPathRequest.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/history/EventSourceNames.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/probe/SourceProbe.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/SourceCapabilities.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/files/DiskToolChecks.h"
#include "mcp/tools/files/OpenEventLog.h"
#include "sources/file/FileSource.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::u16string_view kOpenedNote =
    u"Opened as a tab in Varnek (the user sees it). Its records: varnek_get_record / "
    u"varnek_get_records_around / "
    u"varnek_search.";

// Has the same leading members as the answer for a new tab, but no format or note; "alreadyOpen"
// tells the two apart.
ToolOutcome alreadyOpenAnswer(const InvestigationEnvironment& environment, std::uint32_t document,
                              std::u16string_view path, std::u16string_view rootId) {
  JsonOut out;
  out.beginObject().member("sourceId", sourceIdOf(environment, document)).member("path", path);
  out.member("rootId", rootId).boolMember("alreadyOpen", true).endObject();
  return setToolResult(std::move(out.text));
}

// The binary test a tab would make; a file whose probe fails still opens.
std::optional<ToolOutcome> refuseUnreadableOrBinary(const std::u16string& path, Workspace& workspace) {
  // Opened for the probe alone. A file that cannot be opened is refused here with the system's
  // reason, before a tab is asked for.
  auto source = FileSource::open(path);
  if (!source)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"The file cannot be opened: " + errorText(source.error()));
  // Takes the workspace's own probe options, so the verdict agrees with the one the window would
  // reach for the same file.
  const ProbeOptions options = probeOptionsOfWorkspace(workspace);
  auto probe = probeSource(**source, path, options);
  // Both parts are needed: only a probe that succeeded and said binary refuses the file. A failed
  // probe falls through to the empty result, which means "go on".
  if (probe && probe->isBinary) {
    return makeToolError(
        ToolErrorCategory::Unsupported,
        u"This looks like a binary file, not a log - Varnek does not open it for AI clients.");
  }
  return std::nullopt;
}

}  // namespace

// Splits on "channel": with it the call goes to the event-log road, without it "path" is checked,
// granted, matched against open tabs, probed and then opened. The order matters, because the file
// is not opened for probing until the rules have granted it.
ToolStart openSource(std::string_view text, const InvestigationEnvironment& environment,
                     Workspace* workspace) {
  const auto arguments =
      checkArguments(text, {"path", "channel", "since", "lastEvents", "levels", "providers", "eventIds"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  // Presence alone picks the road; whether "channel" is a string is checked in openEventLogSource.
  if (arguments->find("channel")) {
    if (arguments->find("path"))
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"Give \"path\" (a file) or \"channel\" (an event log) - one of them.");
    // Checked here because the event-log road dereferences workspace when it looks for a saved log
    // that is already open.
    if (!workspace) return makeToolError(ToolErrorCategory::Unavailable, u"No Varnek window is running.");
    return openEventLogSource(*arguments, environment, workspace);
  }
  // These arguments mean nothing for a text file. Refusing them, rather than ignoring them, keeps
  // a client from believing that a filter was applied.
  for (const std::string_view name : {"since", "lastEvents", "levels", "providers", "eventIds"}) {
    if (arguments->find(name)) {
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"since\", \"lastEvents\", \"levels\", \"providers\" and \"eventIds\" go with "
                           u"\"channel\".");
    }
  }
  // Only the "path" road is checked here, since the event-log road has returned by now and makes
  // its own access checks.
  if (auto refused = requireExtendedInvestigation(environment, workspace)) return std::move(*refused);
  const JsonNode* pathNode = arguments->find("path");
  // The length is counted in UTF-16 units, not characters or bytes: 1,024 units pass and 1,025 are
  // refused.
  if (!pathNode || pathNode->kind != JsonKind::String || pathNode->text.empty() ||
      pathNode->text.size() > 1'024)
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"\"path\" is a file the AI access rules allow (varnek_discover_files).");

  // The answer is either a refusal or a grant. The grant below is a reference into decision, so
  // decision must stay alive and unchanged to the end of the function.
  auto decision = checkAiPathRequest(ruleStatesOf(environment), pathNode->text);
  if (const auto* refusal = std::get_if<AiPathRefusal>(&decision))
    return toolErrorFromError(accessError(refusal->outside, refusal->message, {}));
  const AiPathGrant& grant = std::get<AiPathGrant>(decision);
  // A rule can allow a whole folder, so a granted path is not yet known to be a file; the steps
  // below need one.
  if (grant.isFolder)
    return makeToolError(ToolErrorCategory::InvalidArguments,
                         u"This is a folder - varnek_discover_files lists its files.");
  // A saved event log opens as an event-log tab, not as a text file.
  if (isSavedEventLogPath(grant.path))
    return openSavedEventLog(environment, *workspace, grant.path, grant.ruleId);
  // Comes before the probe, so a file the user already has open is answered without being read
  // again, even if the probe would have called it binary.
  if (auto open = openDocumentOfPath(workspace, grant.path))
    return alreadyOpenAnswer(environment, *open, grant.path, grant.ruleId);
  if (auto refused = refuseUnreadableOrBinary(grant.path, *workspace)) return std::move(*refused);
  // An empty hook means this environment offers no way to open files, which is reported apart from
  // an attempt that failed.
  if (!environment.openFile)
    return makeToolError(ToolErrorCategory::Unavailable, u"Varnek cannot open sources for AI clients here.");
  // An empty result means that no tab was opened; a value is the document number from which the
  // sourceId is made.
  const std::optional<std::uint32_t> document = environment.openFile(grant.path);
  if (!document) return makeToolError(ToolErrorCategory::Unavailable, u"Varnek could not open the file.");

  JsonOut out;
  out.beginObject().member("sourceId", sourceIdOf(environment, *document)).member("path", grant.path);
  out.member("rootId", grant.ruleId).boolMember("alreadyOpen", false);
  // The session may not be found under the new number. The answer then lacks formatId and
  // formatName but still succeeds, because the tab is open.
  if (const DocumentSession* session = workspace->findEntryById(*document)) {
    out.member("formatId", formatIdText(session->formatReference()));
    out.member("formatName", formatNameOf(*session, workspace->customFormats().get()));
  }
  out.member("note", kOpenedNote).endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kOpenSourceTool = "varnek_open_source";

// The registration is a function-local static: built on the first call, then shared by later ones,
// so the reference can be kept.
const ToolRegistration& openSourceTool() {
  // The schema has no "required" list because a call needs either "path" or "channel"; openSource
  // enforces that choice itself. The property names must stay in step with its checkArguments
  // list, and the limits of lastEvents with those in historyArgument.
  static const ToolRegistration registration{
      toolRow(
          kOpenSourceTool, "open_source", "Open a log the AI access rules allow", kAreaSources,
          "Opens a log file (path) or an event log (channel, with since, lastEvents, levels, providers and "
          "eventIds) that the user's AI access rules allow, in a tab of the Varnek window, and answers its "
          "sourceId. A path outside the rules is refused (outside_investigation_access). Reads; changes no "
          "file.",
          R"({"type":"object","properties":{)"
          R"("path":{"type":"string"},)"
          R"("channel":{"type":"string","description":"\"Journal\" (the system journal, by an Event Log rule), or )"
          R"(the absolute path of a saved .evtx or .journal file (by the file rules)."},)"
          R"("since":{"type":"string"},)"
          R"("lastEvents":{"type":"integer","minimum":1,"maximum":100000},)"
          R"("levels":{"type":"array","items":{"type":"string","enum":["critical","error","warning","information","verbose"]}},)"
          R"("providers":{"type":"array","items":{"type":"string"},"maxItems":32},)"
          R"("eventIds":{"anyOf":[{"type":"string"},{"type":"array","items":{"type":"integer"}}]})"
          R"(},"additionalProperties":false})"),
      &openSource, ToolTraceFamily::Files, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
