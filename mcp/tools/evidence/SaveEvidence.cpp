// varnek_save_evidence: checks what an AI client asks to preserve, hands the capture to the evidence
// service and answers its state - saved (written and verified), still capturing at the deadline, or why
// nothing was preserved.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "ai/access/AiAccessRuleState.h"
#include "ai/access/AiPathRequest.h"
#include "ai/trace/TraceRecords.h"
#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/request/EvidencePackageRequest.h"
#include "incidents/model/AlertOccurrence.h"
#include "incidents/store/IncidentStore.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/EvidenceRef.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/eventlog/EventLogAccess.h"
#include "mcp/tools/evidence/EvidenceBlocks.h"
#include "mcp/tools/formats/FormatSamples.h"
#include "mcp/tools/records/FollowedSource.h"
#include "mcp/tools/records/SearchedRecord.h"
#include "mcp/tools/trace/TraceFacts.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Turns one JSON tool call into an EvidencePackageRequest, and the first check that fails ends the
// call with an error outcome. The order of parsing matters: searchId is read before results and
// evidenceRefs, and the whole-file argument after both, because the later blocks test what the
// earlier ones put into the request. The finished request goes through the evidence service in two
// steps, requestCapture and then admit, which yields a job number. PendingCapture holds that
// number and asks the service for the job's state until the capture leaves the capturing state or
// the wait runs out. The registration at the end ties the handler to its tool name, schema and
// permission key.
constexpr std::size_t kSaveMaxResults = 5'000;
constexpr std::size_t kSaveMaxRefs = 1'000;
// Compared with the size of UTF-16 text, so a character outside the basic plane, such as most
// emoji, counts as two.
constexpr std::size_t kSaveNoteChars = 2'000;

ToolOutcome badArgument(std::u16string message) {
  return makeToolError(ToolErrorCategory::InvalidArguments, std::move(message));
}

// Lets the helpers that report through a ToolError out-parameter end the call in one return
// statement.
ToolOutcome failureOutcome(ToolError failure) {
  return toolErrorFromError(failure);
}

// Holds only a job number and its own copy of the environment, not the capture itself. Each poll
// therefore reads fresh state from the service, and the object can outlive the call that created
// it.
class PendingCapture final : public PendingTool {
 public:
  PendingCapture(InvestigationEnvironment environment, std::uint64_t jobId, std::uint32_t waitMs)
      : PendingTool(waitMs), environment_(std::move(environment)), jobId_(jobId) {}

  // An empty optional means "ask again later", and a value ends the call. The deadline changes
  // only the capturing case: before it the call keeps waiting, after it the same status is written
  // out as a normal result, not as an error. The Workspace argument is not used.
  std::optional<ToolOutcome> poll(Workspace*, bool deadlinePassed) override {
    const std::optional<EvidenceJobStatus> status =
        environment_.evidenceService ? environment_.evidenceService->statusOf(jobId_) : std::nullopt;
    // Reached both when there is no evidence service and when the service has no status for this
    // job number. It must come before the state test, which dereferences the status.
    if (!status)
      return makeToolError(ToolErrorCategory::Unavailable,
                           u"The capture is no longer known - list the evidence (varnek_list_evidence).");
    if (status->state == EvidenceJobState::capturing && !deadlinePassed) return std::nullopt;
    JsonOut out;
    out.beginObject();
    writeCaptureStatus(out, *status);
    out.endObject();
    return setToolResult(std::move(out.text));
  }

  void cancel() override {}  // an abandoned call never stops a capture

 private:
  InvestigationEnvironment environment_;
  std::uint64_t jobId_;
};

// Strictly below: a path is not below itself, which is why callers pair this with samePath. The
// character after the prefix must be a slash, so "/var/log" contains "/var/log/app" but not
// "/var/log2/app", where that character is "2". Trailing slashes on the ancestor are dropped
// first; the comparison is case-sensitive.
bool isPathBelow(std::u16string_view ancestor, std::u16string_view path) {
  while (ancestor.size() > 1 && ancestor.back() == u'/') ancestor.remove_suffix(1);
  // The root needs its own case because it already ends in the separator. With the general rule
  // below, "/var" would be tested for a second slash at index 1, where it has "v", and nothing
  // ordinary would count as below "/".
  if (ancestor == u"/") return path.size() > 1 && path.front() == u'/';
  return path.size() > ancestor.size() && path.substr(0, ancestor.size()) == ancestor &&
         path[ancestor.size()] == u'/';
}

// Ignores trailing slashes on either side, so "/srv/out/" equals "/srv/out". Stopping at one
// character keeps "/" from shrinking to empty text.
bool samePath(std::u16string_view a, std::u16string_view b) {
  while (a.size() > 1 && a.back() == u'/') a.remove_suffix(1);
  while (b.size() > 1 && b.back() == u'/') b.remove_suffix(1);
  return a == b;
}

// The empty-path test matters: isPathBelow with an empty ancestor is true for any path that starts
// with a slash, so an unresolved rule would match the whole disk, as an Allow or as an exclusion.
bool isPathRule(const AiAccessRuleState& state) {
  return state.rule.enabled && !state.rule.eventLog && !state.resolvedPath.empty();
}

// Copies what the investigation trace gives a package this call saves into the request.
void addTraceMembers(const InvestigationEnvironment& environment, EvidencePackageRequest& request) {
  // The trace hook is optional. Without it, or when it leaves investigationId empty, the request
  // stays as it was and carries no investigation.
  if (!environment.traceEvidence) return;
  EvidenceAsk ask;
  // The hook receives who asks and how, so createdBy must be filled in before this function runs.
  // It answers by writing into the same EvidenceAsk.
  ask.requestedBy = request.createdBy.requestedBy;
  ask.via = request.createdBy.via;
  environment.traceEvidence(ask);
  if (ask.investigationId.empty()) return;
  request.createdBy.client = ask.client;
  request.investigation = true;
  request.investigationId = ask.investigationId;
  // The client name is used twice: as the creator of the package and as the origin of the
  // investigation.
  request.investigationOrigin = ask.client;
  request.accessPolicy = ask.accessPolicy;
  request.activity = ask.activity;
}

}  // namespace

// True when an enabled Allow of kind Folder covers the folder itself. A recursive Allow of
// "/srv/out" also covers "/srv/out/a", while a non-recursive one covers just "/srv/out".
// Exclusions are skipped here, so a true answer is not enough on its own: checkEvidenceDestination
// also asks touchesExclusion.
bool isWholeFolderAllowed(const std::vector<AiAccessRuleState>& states, std::u16string_view folder) {
  for (const AiAccessRuleState& state : states) {
    const AiAccessRule& rule = state.rule;
    if (!isPathRule(state) || rule.deny || rule.kind != AiAccessRule::Kind::Folder) continue;
    if (samePath(state.resolvedPath, folder) || (rule.recursive && isPathBelow(state.resolvedPath, folder)))
      return true;
  }
  return false;
}

// Looks in both directions. For the folder "/srv/out", an exclusion of "/srv" above it counts, and
// so does one of "/srv/out/private" inside it, because a copy needs the folder as a whole. The
// rule's kind and recursive flag are not consulted, so an enabled path exclusion that meets the
// folder at all is enough.
bool touchesExclusion(const std::vector<AiAccessRuleState>& states, std::u16string_view folder) {
  for (const AiAccessRuleState& state : states) {
    if (!isPathRule(state) || !state.rule.deny) continue;
    if (samePath(state.resolvedPath, folder) || isPathBelow(state.resolvedPath, folder) ||
        isPathBelow(folder, state.resolvedPath))
      return true;
  }
  return false;
}

namespace {

// The folder a copy of the package goes to, checked as the destination rules say; else the refusal.
std::variant<std::u16string, ToolOutcome> checkEvidenceDestination(
    const InvestigationEnvironment& environment, const JsonNode& destination) {
  // The object must have exactly one member, so an additional key is refused along with a missing
  // folder instead of being ignored.
  const JsonNode* folder = destination.kind == JsonKind::Object && destination.children.size() == 1
                               ? JsonNode::find(&destination, u"folder")
                               : nullptr;
  if (!folder || folder->kind != JsonKind::String || folder->text.empty())
    return badArgument(
        u"\"destination\": {\"folder\": \"<a folder the AI access rules allow as a whole>\"} - the package "
        u"is "
        u"kept in the Evidence Store and copied there.");
  if (!environment.extendedAvailable)
    return makeToolError(
        ToolErrorCategory::ScopeNotAllowed,
        u"A copy outside the Evidence Store goes only into a folder the user's AI access rules "
        u"allow as a whole (not in safe mode).");
  // One snapshot of the rule states serves the path check and both folder checks below, so they
  // all judge by the same rules.
  const std::vector<AiAccessRuleState> states = aiAccessRuleState(environment.accessRules);
  auto decision = checkAiPathRequest(states, folder->text);
  if (const auto* refusal = std::get_if<AiPathRefusal>(&decision))
    return toolErrorFromError(
        accessError(refusal->outside, refusal->message, u" (varnek_list_investigation_roots)"));
  // From here the granted path is used rather than the client's text, so the checks and the
  // returned value concern the same path.
  const AiPathGrant& grant = std::get<AiPathGrant>(decision);
  if (!grant.isFolder)
    return makeToolError(ToolErrorCategory::ScopeNotAllowed, u"The destination is a file, not a folder.");
  // A grant alone does not suffice, since it may rest on a rule that allows just some files in the
  // folder. Both conditions are needed: the Allow must cover the folder, and no exclusion may lie
  // on, above or inside it.
  if (!isWholeFolderAllowed(states, grant.path) || touchesExclusion(states, grant.path))
    return makeToolError(
        ToolErrorCategory::OutsideInvestigationAccess,
        u"A copy is written only into a whole folder the user allowed AI clients (an Allow of "
        u"the folder, not of some files in it).");
  // Asks about a made-up child, as in "/srv/out/x", because the copy is written inside the folder.
  // When no check is installed, this step is skipped.
  if (environment.forensicOutputCheck && !environment.forensicOutputCheck(grant.path + u"/x"))
    return forensicPolicyError(toUtf8(environment.persistenceMode), true,
                               u"In Forensic Mode a copy is written only below the output root the operator "
                               u"approved - this folder is not below it. The package itself is kept in the "
                               u"session's Evidence Store.");
  return grant.path;
}

}  // namespace

ToolStart saveEvidence(std::string_view text, const InvestigationEnvironment& environment,
                       Workspace* workspace) {
  // These names must match the properties of the schema in saveEvidenceTool. A name added in one
  // place only is either refused here or never announced to clients.
  const auto arguments = checkArguments(
      text, {"searchId", "results", "evidenceRefs", "contextRecordsBefore", "contextRecordsAfter",
             "contextTimeBeforeMs", "contextTimeAfterMs", "correlatedSourceIds", "correlatedChannels",
             "correlatedMetricSets", "includeParsedRecords", "note", "linkIncidentId", "destination",
             "waitMs", "fullFileSourceId"});
  if (!arguments) return badArgument(arguments.problem());
  // The numbers after the name are the default, the minimum and the maximum. Leaving out all
  // context arguments therefore asks for no extra records and no extra time.
  const auto recordsBefore = arguments->integer("contextRecordsBefore", 0, 0, 1'000);
  if (!recordsBefore) return badArgument(recordsBefore.problem());
  const auto recordsAfter = arguments->integer("contextRecordsAfter", 0, 0, 1'000);
  if (!recordsAfter) return badArgument(recordsAfter.problem());
  // 21,600,000 ms is six hours, allowed separately before and after.
  const auto timeBefore = arguments->integer("contextTimeBeforeMs", 0, 0, 21'600'000);
  if (!timeBefore) return badArgument(timeBefore.problem());
  const auto timeAfter = arguments->integer("contextTimeAfterMs", 0, 0, 21'600'000);
  if (!timeAfter) return badArgument(timeAfter.problem());
  const auto parsedRecords = arguments->boolean("includeParsedRecords", true);
  if (!parsedRecords) return badArgument(parsedRecords.problem());
  // Waits 3 seconds by default and 5 at most; 0 asks for no waiting. The wait bounds the answer,
  // not the capture, which goes on after the deadline.
  const auto waitMs = arguments->integer("waitMs", 3'000, 0, 5'000);
  if (!waitMs) return badArgument(waitMs.problem());
  const auto channels = textListArgument(*arguments, "correlatedChannels", 16);
  if (!channels) return badArgument(channels.problem());
  const auto metricSets = textListArgument(*arguments, "correlatedMetricSets", 8);
  if (!metricSets) return badArgument(metricSets.problem());
  const auto sourceIds = textListArgument(*arguments, "correlatedSourceIds", 16);
  if (!sourceIds) return badArgument(sourceIds.problem());

  // Must precede the parsing of references and sources, which dereferences the workspace.
  // Malformed simple arguments have already been reported by now, even with no window running.
  if (!workspace)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"No Varnek window is running: evidence is saved and read by the window.");
  // Tested before the permission setting, so that in a memory-only session the client hears the
  // real obstacle and does not send the user to a setting that would not help.
  if (environment.runtimeMode == u"forensic" && !environment.outputRootAllowed)
    return forensicPolicyError(
        toUtf8(environment.persistenceMode), false,
        u"An evidence package is a file, and this Forensic Mode session is memory only: "
        u"Varnek saves nothing on this computer. Keep the facts in your answer, or ask "
        u"the operator to start Varnek with an output root.");
  if (!environment.evidenceService) return evidenceStoreUnavailable();
  if (!environment.allowEvidenceSave)
    return permissionError(
        "mcp.allowEvidenceSave",
        u"Saving evidence is turned off for AI clients (Settings > AI Access > Allow AI to "
        u"save evidence and pin searches) - ask the user to turn it on.");

  EvidencePackageRequest request;
  // The casts cannot lose anything, since both values were limited to 0 through 1,000 above.
  request.recordsBefore = static_cast<std::uint32_t>(*recordsBefore);
  request.recordsAfter = static_cast<std::uint32_t>(*recordsAfter);
  request.timeBeforeMs = *timeBefore;
  request.timeAfterMs = *timeAfter;
  request.parsedRecords = *parsedRecords;
  request.createdBy.requestedBy = u"aiClient";
  // Any transport other than "http" is recorded as stdio.
  request.createdBy.via = environment.transport == u"http" ? u"mcp-http" : u"mcp-stdio";

  if (const JsonNode* search = arguments->find("searchId")) {
    const auto number = parseDigits(search);
    // Zero is refused because a searchId of 0 in the request stands for "no search" in the checks
    // that follow.
    if (!number || *number < 1)
      return badArgument(u"\"searchId\" is a search's number (varnek_search, varnek_get_search).");
    request.searchId = static_cast<std::uint64_t>(*number);
  }
  if (const JsonNode* results = arguments->find("results")) {
    // Indexes mean nothing without their search, so searchId must be given explicitly. A search
    // named only by an evidenceRef does not count, because the references are parsed later.
    if (results->kind != JsonKind::Array || results->children.size() > kSaveMaxResults ||
        request.searchId == 0)
      return badArgument(utf8ToUtf16(fmt::format(
          "\"results\": with a searchId, a list of at most {} result indexes (varnek_get_search_results "
          "\"index\")",
          kSaveMaxResults)));
    for (const JsonNode& item : results->children) {
      const auto index = parseDigits(&item);
      if (!index) return badArgument(u"\"results\": result indexes are whole numbers");
      request.resultIndexes.push_back(static_cast<std::uint64_t>(*index));
    }
  }
  if (const JsonNode* refs = arguments->find("evidenceRefs")) {
    if (refs->kind != JsonKind::Array || refs->children.size() > kSaveMaxRefs)
      return badArgument(utf8ToUtf16(
          fmt::format("\"evidenceRefs\": a list of at most {} evidenceRef objects", kSaveMaxRefs)));
    for (const JsonNode& item : refs->children) {
      ToolError failure;
      const std::optional<EvidenceLocator> locator =
          parseReadableEvidenceRef(&item, environment, *workspace, failure);
      // One unreadable reference refuses the whole call; nothing is saved from the others.
      if (!locator) return failureOutcome(std::move(failure));
      // A reference takes one of two forms. One to an open source is copied into references by
      // document, generation and position. One to a searched file is turned into a result index of
      // its search, and joins those given in "results".
      if (!locator->isSearchedFile()) {
        EvidenceReference reference;
        reference.sourceNumber = locator->documentId;
        reference.generation = locator->generation;
        reference.isEvent = locator->kind == EvidenceLocator::Kind::event;
        reference.recordStart = locator->recordStart;
        reference.lineStart = locator->lineStart;
        reference.eventRow = locator->recordId;
        request.references.push_back(reference);
        continue;
      }
      // A request holds one search number. The first such reference sets it when the argument is
      // absent: after a reference to search 4, one to search 7 is refused.
      if (request.searchId != 0 && request.searchId != locator->searchId)
        return badArgument(
            u"evidenceRefs naming a search (searchId) belong to one search - the same as \"searchId\" when "
            u"both "
            u"are given.");
      request.searchId = locator->searchId;
      // The reference gives a position in a source, while the request wants an index, so the
      // stored results are searched for the same source, record start and line.
      const auto index = findSearchedResultIndex(*workspace, locator->searchId, locator->sourceIndex,
                                                 locator->recordStart, locator->lineStart);
      if (!index)
        return makeToolError(ToolErrorCategory::NotFound,
                             u"That record is not among the search's stored results any more - "
                             u"search again.");
      request.resultIndexes.push_back(*index);
    }
  }
  if (const JsonNode* whole = arguments->find("fullFileSourceId")) {
    // Comes after the references because it needs their outcome: a reference to a searched file
    // has set searchId by now, and the other kind has filled references. Either one excludes a
    // whole-file save.
    if (whole->kind != JsonKind::String || request.searchId != 0 || !request.references.empty())
      return badArgument(
          u"\"fullFileSourceId\": an open file's sourceId, on its own (no searchId or evidenceRefs).");
    ToolError failure;
    const auto document = findReadableSource(environment, *workspace, whole->text, failure);
    if (!document) return failureOutcome(std::move(failure));
    if (!workspace->findEntryById(*document))
      return makeToolError(ToolErrorCategory::Unsupported,
                           u"A whole file is saved from an open file - not an event log or a Metrics View.");
    request.wholeFile = true;
    request.wholeFileSource = *document;
  }
  // Correlated sources, channels and metric sets do not count as a subject; they only accompany
  // one. A call with nothing but "correlatedChannels" ends here.
  if (request.searchId == 0 && request.references.empty() && !request.wholeFile)
    return badArgument(
        u"Name what to preserve: \"searchId\" (its results - all, or \"results\") and / or \"evidenceRefs\" "
        u"- or "
        u"a whole open file: \"fullFileSourceId\".");
  for (const std::u16string& sourceId : *sourceIds) {
    ToolError failure;
    const auto document = findReadableSource(environment, *workspace, sourceId, failure);
    if (!document) return failureOutcome(std::move(failure));
    // Accepts more than the whole-file case above, which uses findEntryById alone: here a document
    // found by either lookup will do.
    if (!workspace->findEntryById(*document) && !workspace->findEntry(*document))
      return makeToolError(ToolErrorCategory::Unsupported,
                           u"A Metrics View is not a correlated source - name its Metric Set in "
                           u"\"correlatedMetricSets\".");
    request.correlatedSources.push_back(*document);
  }
  // Each channel must look like a name before its access is checked. A slash inside the name
  // passes, as in "Microsoft-Windows-PowerShell/Operational", but a leading one does not.
  // "app.EVTX" is caught whatever its case. The length test comes first because subtracting 5 from
  // a shorter size would wrap around and make substr throw.
  for (const std::u16string& channel : *channels) {
    // A path in any form: a separator of either system, a drive or scheme colon, a step up, a saved log.
    const bool pathLike =
        channel.find_first_of(u"\\:") != std::u16string::npos || channel.starts_with(u'/') ||
        channel.find(u"..") != std::u16string::npos ||
        (channel.size() >= 5 &&
         equalsIgnoreCase(std::u16string_view(channel).substr(channel.size() - 5), u".evtx"));
    if (pathLike)
      return makeToolError(
          ToolErrorCategory::ScopeNotAllowed,
          u"\"correlatedChannels\" names event-log channels (\"Journal\": the systemd journal) - a "
          u"saved .evtx is correlated by its sourceId when it is open.");
    ToolError failure;
    // Access is decided per channel, and the first refusal ends the call, so the request holds
    // only channels that passed.
    if (!checkEventLogAccess(environment, workspace, channel, failure))
      return failureOutcome(std::move(failure));
    request.eventLogs.push_back(channel);
  }
  request.metricSets = *metricSets;
  if (const JsonNode* note = arguments->find("note")) {
    if (note->kind != JsonKind::String || note->text.size() > kSaveNoteChars)
      return badArgument(u"\"note\": text (at most 2,000 characters)");
    request.note = note->text;
  }
  if (const JsonNode* incident = arguments->find("linkIncidentId")) {
    // The form of the id is checked before the store is asked, so a malformed id is an invalid
    // argument and a well-formed but unknown one is not found.
    if (incident->kind != JsonKind::String || !isOccurrenceId(incident->text))
      return badArgument(u"\"linkIncidentId\": an incident's occurrenceId (varnek_list_alert_occurrences)");
    if (!environment.incidentStore || !environment.incidentStore->find(incident->text))
      return makeToolError(ToolErrorCategory::NotFound,
                           u"There is no such incident (varnek_list_alert_occurrences).");
    request.linkedIncident = incident->text;
  }
  if (const JsonNode* destination = arguments->find("destination")) {
    // The result holds either the folder or the refusal. Checking the destination before the
    // capture is requested means that a bad folder stops the call before any job exists.
    auto checked = checkEvidenceDestination(environment, *destination);
    if (auto* refused = std::get_if<ToolOutcome>(&checked)) return std::move(*refused);
    request.copyFolder = std::move(std::get<std::u16string>(checked));
  }
  // Runs after the other arguments have passed, so a call refused above never reaches the trace
  // hook, and before the request is moved away below.
  addTraceMembers(environment, request);

  // The request is moved into the service and must not be read afterwards. This step can still
  // refuse; no job is admitted until the next one.
  Checked<EvidenceCaptureRequest> capture =
      environment.evidenceService->requestCapture(std::move(request), *workspace);
  if (!capture) {
    const std::u16string& refusal = capture.problem();
    // The category is chosen from the wording of the refusal: text containing "no search #" or
    // "There is no" becomes NotFound, anything else InvalidArguments. Rewording those messages in
    // the service changes the category clients see.
    const bool missing = refusal.find(u"no search #") != std::u16string::npos ||
                         refusal.find(u"There is no") != std::u16string::npos;
    return makeToolError(missing ? ToolErrorCategory::NotFound : ToolErrorCategory::InvalidArguments,
                         refusal);
  }
  const auto jobId = environment.evidenceService->admit(std::move(*capture));
  // A refusal at this step is reported as Busy, unlike one from requestCapture, which concerns
  // what was asked for.
  if (!jobId) return makeToolError(ToolErrorCategory::Busy, jobId.problem());
  // Called only once a job has been admitted, so refused calls do not trigger it.
  if (environment.evidenceAdmitted) environment.evidenceAdmitted();
  return ToolStart(
      std::make_unique<PendingCapture>(environment, *jobId, static_cast<std::uint32_t>(*waitMs)));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kSaveEvidenceTool = "varnek_save_evidence";

// The activity text is the same for every call; the arguments and the trace event are not used.
std::u16string saveEvidenceActivity(std::u16string_view, const TraceEvent&, const std::optional<JsonNode>&) {
  return u"Saved evidence";
}

// The registration is built on the first call and then shared by reference for the life of the
// program. The schema repeats limits that saveEvidence enforces itself: 5,000 results, 1,000
// references, 16 sources and channels, 8 metric sets, 2,000 note characters and 5,000 ms. Change
// both together. The schema is one string joined from pieces, so each property but the last must
// keep its trailing comma.
const ToolRegistration& saveEvidenceTool() {
  static const ToolRegistration registration{
      writingTool(
          toolRow(
              kSaveEvidenceTool, "evidence_save", "Save evidence before the logs rotate", kAreaEvidence,
              "Saves an evidence package - search results or evidenceRefs with context records, correlated "
              "sources, event logs and metrics, and a note - with SHA-256 hashes, before the logs rotate; "
              "the "
              "user's redaction rules apply. Needs Allow AI to save evidence and pin searches; otherwise "
              "not_allowed. Ask the user first.",
              R"({"type":"object","properties":{)"
              R"("searchId":{"type":"integer","minimum":1},)"
              R"("results":{"type":"array","items":{"type":"integer","minimum":0},"maxItems":5000},)"
              R"("evidenceRefs":{"type":"array","items":{"type":"object"},"maxItems":1000},)"
              R"("contextRecordsBefore":{"type":"integer","minimum":0,"maximum":1000},)"
              R"("contextRecordsAfter":{"type":"integer","minimum":0,"maximum":1000},)"
              R"("contextTimeBeforeMs":{"type":"integer","minimum":0,"maximum":21600000},)"
              R"("contextTimeAfterMs":{"type":"integer","minimum":0,"maximum":21600000},)"
              R"("correlatedSourceIds":{"type":"array","items":{"type":"string"},"maxItems":16},)"
              R"("correlatedChannels":{"type":"array","items":{"type":"string"},"maxItems":16},)"
              R"("correlatedMetricSets":{"type":"array","items":{"type":"string"},"maxItems":8},)"
              R"("includeParsedRecords":{"type":"boolean"},)"
              R"("note":{"type":"string","maxLength":2000},)"
              R"("linkIncidentId":{"type":"string"},)"
              R"("destination":{"type":"object"},)"
              R"("waitMs":{"type":"integer","minimum":0,"maximum":5000},)"
              R"("fullFileSourceId":{"type":"string"})"
              R"(},"additionalProperties":false,"examples":[{"searchId":1,"contextRecordsBefore":5,"contextRecordsAfter":5,"note":"Timeouts before the crash"}]})"),
          "mcp.allowEvidenceSave", true),
      &saveEvidence, ToolTraceFamily::EvidenceSave, &saveEvidenceActivity};
  return registration;
}

}  // namespace qv::mcp::detail
