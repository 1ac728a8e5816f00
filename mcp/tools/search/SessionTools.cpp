/*
 * Serves the AI-client tools that cancel a running search and that pin or unpin one, with an
 * optional capture of its evidence. Both look the session up by number, check who owns the search
 * or its pin, and act through the workspace's search service. Their reply is the ordinary search
 * answer with extra members spliced in before its closing brace. A pin takes effect first, then
 * the capture is started, and a pending tool waits a short while for the pinned snapshot to be
 * written before the same answer is given.
 */
#include <fmt/format.h>

#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/EvidenceRef.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "mcp/tools/blocks/SearchNumbers.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/search/AnalysisAnswer.h"
#include "mcp/tools/search/SearchAnswer.h"
#include "mcp/tools/search/SearchTools.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Bounds only how long the client waits for the snapshot. The write itself is not stopped when
// this time is over.
constexpr std::uint32_t kPinWaitMs = 3'000;

// Carries the outcome of the evidence capture from pinSearch to the answer, if need be through
// PendingPin. When asked is false the answer has no "preservation" member at all.
struct Preservation {
  bool asked = false;
  // 0 means that no capture was started; the answer then gives problem as the reason in place of a
  // package id.
  std::uint64_t job = 0;
  std::u16string packageId;
  std::u16string problem;
};

// Returns the capture's job id, or 0 with the reason in preservation.problem. The search is pinned
// by the time this runs, and a refusal here leaves that pin in place: the client learns of it
// inside a successful answer.
std::uint64_t startPinEvidenceCapture(const InvestigationEnvironment& environment, std::uint64_t number,
                                      std::uint32_t contextRecords, Preservation& preservation) {
  if (!environment.captureEvidence) {
    preservation.problem = u"The Evidence Store is not available here.";
    return 0;
  }
  // pinSearch tests the same setting before it pins. Testing it here as well keeps this function
  // from saving evidence whatever its caller has checked.
  if (!environment.allowEvidenceSave) {
    preservation.problem =
        u"Saving evidence is turned off for AI clients (Settings > AI Access > Allow AI to save evidence and "
        u"pin searches).";
    return 0;
  }
  EvidenceAsk ask;
  ask.searchNumber = number;
  // One number serves both sides: contextRecords 20 asks for 20 records before and 20 after.
  ask.recordsBefore = contextRecords;
  ask.recordsAfter = contextRecords;
  ask.reason = u"preserved when the search was pinned";
  // Anything other than http is recorded as stdio.
  ask.via = environment.transport == u"http" ? u"mcp-http" : u"mcp-stdio";
  // Traced before the capture is asked for, so the trace holds the request even when the capture
  // cannot start.
  if (environment.traceEvidence) environment.traceEvidence(ask);
  EvidenceStart started = environment.captureEvidence(ask);
  preservation.problem = std::move(started.problem);
  preservation.packageId = std::move(started.packageId);
  return started.jobId;
}

// Used by the immediate and the delayed reply alike, so a client sees the same members whether or
// not it had to wait.
void writePinAnswer(ToolOutcome& outcome, const InvestigationEnvironment& environment, Workspace& workspace,
                    std::uint64_t number, const Preservation& preservation) {
  writeSearchAnswer(outcome, environment, workspace, number, PagingOptions{});
  // Members can be added only to a JSON object that ends in its brace. An error or any other
  // answer is passed on untouched.
  if (outcome.isError() || outcome.answer.empty() || outcome.answer.back() != '}') return;
  JsonOut out;
  // The members continue an object that already has some, so the first one needs a comma in front:
  // {"searchId":7} becomes {"searchId":7,"pinnedSearches":2 and so on.
  out.needComma = true;
  out.numberMember("pinnedSearches", workspace.searchService().pinnedCount())
      .numberMember("pinLimit", kPinLimit);
  if (preservation.asked) {
    out.key("preservation").beginObject();
    if (preservation.job != 0) {
      out.textMember("state", "capturing")
          .numberMember("jobId", preservation.job)
          .member("packageId", preservation.packageId);
      out.textMember("note",
                     "the package is saved in the background - varnek_get_evidence(packageId, waitMs) "
                     "shows when it is done");
    } else {
      out.textMember("state", "notStarted").member("reason", preservation.problem);
    }
    out.endObject();
  }
  // Takes the closing brace off, adds the new members and puts the brace back, which keeps the
  // whole a single object.
  outcome.answer.pop_back();
  outcome.answer += out.text;
  outcome.answer += '}';
}

// True only while a pinned search is being saved and is not saved yet. An unknown search, a
// finished write and one that is no longer under way all give false, so none of them keeps a
// client waiting.
bool snapshotWritePending(const SearchService& service, std::uint64_t number) {
  const auto summary = service.summaryText(number);
  return summary && summary->pinned && !summary->pinnedSaved && summary->pinnedSaving;
}

// Holds back the answer to a pin until the snapshot is written, the time is up or the wait is
// cancelled. It changes nothing itself, as the pin is already set.
class PendingPin final : public PendingTool {
 public:
  PendingPin(InvestigationEnvironment environment, std::uint64_t number, Preservation preservation)
      : PendingTool(kPinWaitMs),
        environment_(std::move(environment)),
        number_(number),
        preservation_(std::move(preservation)) {}

  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override {
    // The window can close between two polls, which is why the workspace comes in with each poll
    // and is not stored.
    if (!workspace) return noWindowForSearch();
    if (snapshotWritePending(workspace->searchService(), number_) && !deadlinePassed && !stopWaiting_)
      return std::nullopt;
    // Reached at the deadline too, and it is no error then: the pin holds, and the answer simply
    // tells the state of that moment.
    ToolOutcome outcome;
    writePinAnswer(outcome, environment_, *workspace, number_, preservation_);
    return outcome;
  }
  // The snapshot's write belongs to the search service and goes on: only the wait for it ends.
  void cancel() override { stopWaiting_ = true; }

 private:
  // A copy, because this object outlives the call whose environment reference it was made from.
  InvestigationEnvironment environment_;
  std::uint64_t number_;
  Preservation preservation_;
  bool stopWaiting_ = false;
};

}  // namespace

// Asks for the stop and answers without waiting for it. A search that is not running is no error:
// its state is returned and nothing is cancelled.
ToolStart cancelSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                       Workspace* workspace) {
  const auto args = checkArguments(arguments, {"searchId"});
  if (!args) return makeToolError(ToolErrorCategory::InvalidArguments, args.problem());
  const auto number = searchIdArgument(*args);
  if (!number) return makeToolError(ToolErrorCategory::InvalidArguments, number.problem());
  if (!workspace) return noWindowForSearch();
  SearchService& service = workspace->searchService();
  const auto session = service.findSession(*number);
  ToolOutcome outcome;
  if (!session) {
    // This second lookup is made for its error, which becomes the answer.
    outcome = toolErrorFromError(searchByNumber(*workspace, *number));
    return outcome;
  }
  // Tested before anything is written or stopped, so a refused call leaves the user's search as it
  // was.
  if (!session->askedByAiClient()) {
    return makeToolError(
        ToolErrorCategory::NotAllowed,
        u"This search is the user's: only searches an AI client started can be cancelled here.");
  }
  // Remembered before the answer is written, so that the stop and the "cancelRequested" mark rest
  // on one reading of the state.
  const bool stopping = session->isRunning();
  // The answer tells the state before the stop takes effect.
  writeSearchAnswer(outcome, environment, *workspace, *number, PagingOptions{});
  if (stopping) {
    service.cancelSearch(*number);
    // The stop has been requested whatever the answer looks like; only the mark depends on having
    // a JSON object to extend.
    if (!outcome.isError() && !outcome.answer.empty() && outcome.answer.back() == '}') {
      outcome.answer.pop_back();
      outcome.answer += ",\"cancelRequested\":true}";
    }
  }
  return outcome;
}

// The steps build on each other: arguments, window, permission, the session, whose pin it is, the
// pin, the capture, and last the wait. No refusal before setPinned leaves a change behind.
ToolStart pinSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace) {
  const auto args = checkArguments(arguments, {"searchId", "pinned", "preserveEvidence", "contextRecords"});
  if (!args) return makeToolError(ToolErrorCategory::InvalidArguments, args.problem());
  const auto number = searchIdArgument(*args);
  if (!number) return makeToolError(ToolErrorCategory::InvalidArguments, number.problem());
  const auto pinned = args->boolean("pinned", true);
  if (!pinned) return makeToolError(ToolErrorCategory::InvalidArguments, pinned.problem());
  const auto preserve = args->boolean("preserveEvidence", false);
  if (!preserve) return makeToolError(ToolErrorCategory::InvalidArguments, preserve.problem());
  // Checked even when no evidence is asked for, so a value above 1000 is refused in either case.
  const auto contextRecords = args->integer("contextRecords", 20, 0, 1'000);
  if (!contextRecords) return makeToolError(ToolErrorCategory::InvalidArguments, contextRecords.problem());
  if (!workspace) return noWindowForSearch();
  // Covers unpinning as well as pinning, and comes before the lookup, so without the permission
  // the client is not told whether the search exists.
  if (!environment.allowEvidenceSave) {
    return permissionError(
        "mcp.allowEvidenceSave",
        u"Pinning searches and saving evidence are turned off for AI clients (Settings > AI "
        u"Access > Allow AI to save evidence and pin searches) - ask the user to turn it on.");
  }
  SearchService& service = workspace->searchService();
  const auto session = service.findSession(*number);
  ToolOutcome outcome;
  if (!session) {
    outcome = toolErrorFromError(searchByNumber(*workspace, *number));
    return outcome;
  }
  // Only the removal of the user's own pin is stopped here. Pinning such a search again goes on to
  // the service.
  if (!*pinned && session->pinned && session->pinnedBy == SearchRequest::Requester::user) {
    return makeToolError(
        ToolErrorCategory::NotAllowed,
        u"The user pinned this search: only the user unpins it (in Varnek's Search Results).");
  }
  // The service has the last word, whatever the lookup above found. The requester passed along
  // tells it that an AI client asked.
  if (const auto pinning = service.setPinned(*number, *pinned, SearchRequest::Requester::aiClient);
      !pinning) {
    const std::u16string& refusal = pinning.problem();
    // The category is read from the wording: a refusal containing "There is no" becomes NotFound
    // and any other Busy. Rewording the service's messages can therefore change the category a
    // client receives.
    const bool gone = refusal.find(u"There is no") != std::u16string::npos;
    return makeToolError(gone ? ToolErrorCategory::NotFound : ToolErrorCategory::Busy, refusal);
  }
  Preservation preservation;
  // Started only after the pin succeeded, so a refused pin captures nothing. When unpinning,
  // preserveEvidence is ignored.
  if (*pinned && *preserve) {
    preservation.asked = true;
    preservation.job = startPinEvidenceCapture(environment, *number,
                                               static_cast<std::uint32_t>(*contextRecords), preservation);
  }
  // Waits only if the write is under way at this moment. Unpinning, or a snapshot that is already
  // saved, is answered at once below.
  if (*pinned && snapshotWritePending(service, *number))
    return ToolStart(std::make_unique<PendingPin>(environment, *number, std::move(preservation)));
  writePinAnswer(outcome, environment, *workspace, *number, preservation);
  return outcome;
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kCancelSearchTool = "varnek_cancel_search";
constexpr std::string_view kPinSearchTool = "varnek_pin_search";

// Registered as a plain row, without the writingTool wrapper and its setting that pinning needs.
const ToolRegistration& cancelSearchTool() {
  static const ToolRegistration registration{
      toolRow(kCancelSearchTool, "search_cancel", "Cancel an AI client's search", kAreaSearchResults,
              "Stops a running search an AI client started - the same as Cancel in Varnek's Jobs; the "
              "results found "
              "so far stay, the state says cancelled. The user's own searches cannot be cancelled here.",
              R"({"type":"object","properties":{)"
              R"("searchId":{"type":"integer","minimum":1,"description":"The search to stop."})"
              R"(},"required":["searchId"],"additionalProperties":false})"),
      &cancelSearch, ToolTraceFamily::SearchCancel, &areaActivityText};
  return registration;
}

// The setting named for writingTool is the one pinSearch reports when it refuses, so the two
// strings have to stay the same.
const ToolRegistration& pinSearchTool() {
  static const ToolRegistration registration{
      writingTool(
          toolRow(
              kPinSearchTool, "search_pin", "Pin or unpin a search", kAreaSearchResults,
              "Pins a search an AI client started so that Varnek keeps its results (pinned false unpins), "
              "and "
              "with preserveEvidence keeps the matched records and contextRecords around them before the "
              "logs "
              "rotate. Needs Allow AI to save evidence and pin searches; otherwise not_allowed. Ask the user "
              "first.",
              R"({"type":"object","properties":{)"
              R"("searchId":{"type":"integer","minimum":1},)"
              R"("pinned":{"type":"boolean","description":"Pin (default true) or unpin."},)"
              R"("preserveEvidence":{"type":"boolean"},)"
              R"("contextRecords":{"type":"integer","minimum":0,"maximum":1000})"
              R"(},"required":["searchId"],"additionalProperties":false})"),
          "mcp.allowEvidenceSave", true),
      &pinSearch, ToolTraceFamily::SearchPin, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
