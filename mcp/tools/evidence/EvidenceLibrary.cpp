// varnek_list_evidence, varnek_verify_evidence and varnek_delete_evidence: the Evidence Library as AI
// clients see it - packages, running and failed captures, a verdict - never evidence content.

#include <memory>
#include <mutex>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/store/EvidenceStore.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/evidence/EvidenceBlocks.h"

namespace qv::mcp::detail {

namespace {

// Answers the three library tools from the evidence store and the capture service, and refuses
// when either is absent. Each handler checks its arguments first, then the store, and builds its
// answer as one JSON object. Listing and the deletion request finish within the call. Verification
// hashes a whole archive, so it becomes a task that shares a VerifyState with a pending answer,
// and polling that answer turns the finished state into a verdict. A deletion is only recorded
// here and left for the user to confirm. The registrations at the end tie each handler to its tool
// name and JSON schema.
constexpr std::size_t kEvidenceListBytes = 245'760;
constexpr std::size_t kFailuresListed = 20;
// Limit in bytes, not characters, for one free text in an answer, such as a note or a failure
// reason.
constexpr std::size_t kEvidenceTextBytes = 500;
constexpr std::size_t kProblemsListed = 50;
// How long one call waits for the verdict, not how long the verification may take: the task runs
// on after this time.
constexpr std::uint32_t kVerifyMs = 5'000;

// Shortens a free text to kEvidenceTextBytes. protectedPrefix also reports whether it had to cut,
// but the answers do not pass that on, so the flag is dropped.
std::u16string cut(std::u16string_view text) {
  bool shortened = false;
  return protectedPrefix(text, kEvidenceTextBytes, shortened);
}

// Echoes the id whole, which keeps the message short because the callers pass ids that
// parsePackageId has already accepted.
std::u16string notInCatalogue(std::u16string_view id) {
  return u"There is no evidence package " + std::u16string(id) + u" (varnek_list_evidence).";
}

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a verdict is added. The return after it covers a value outside the enum and reports INCOMPLETE,
// so an unknown verdict can't read as VALID.
std::string_view verdictName(EvidenceVerdict verdict) {
  switch (verdict) {
    case EvidenceVerdict::valid:
      return "VALID";
    case EvidenceVerdict::modified:
      return "MODIFIED";
    case EvidenceVerdict::incomplete:
      return "INCOMPLETE";
    case EvidenceVerdict::unsupported:
      return "UNSUPPORTED";
  }
  return "INCOMPLETE";
}

// Writes one failed capture as a whole object. Times, search and requester are left out when unset
// (0 or empty), so a client reads a missing member as not known. "preserved" is false in each of
// these objects: a failed capture leaves no package behind.
void writeFailure(JsonOut& out, const EvidenceFailureRecord& failure) {
  out.beginObject().member("packageId", failure.id).member("state", failure.state);
  out.member("failureCode", failure.code).member("reason", cut(failure.reason));
  if (failure.started > 0) out.member("startedAt", formatIsoUtcMillis(failure.started));
  if (failure.ended > 0) out.member("endedAt", formatIsoUtcMillis(failure.ended));
  out.numberMember("jobId", failure.job).numberMember("hits", failure.hits);
  if (failure.search != 0) out.numberMember("searchId", failure.search);
  if (!failure.by.empty()) out.member("requestedBy", failure.by);
  out.boolMember("preserved", false).endObject();
}

// Meeting point of the verifying task and the waiting call. Both hold it through a shared_ptr, so
// the task can still store its result after the call has answered Busy and its PendingVerify is
// gone. Read and write the fields only under the mutex.
struct VerifyState {
  std::mutex mutex;
  bool done = false;
  // Empty while the task runs, and also when it finished without a verification, so "done" has to
  // be tested first.
  std::optional<EvidenceVerification> result;
};

// The waiting half of verifyEvidence: it does no checking itself and only looks at the shared
// state each time it is polled.
class PendingVerify final : public PendingTool {
 public:
  PendingVerify(std::shared_ptr<VerifyState> state, std::u16string id, std::u16string expected)
      : PendingTool(kVerifyMs),
        state_(std::move(state)),
        id_(std::move(id)),
        expected_(std::move(expected)) {}

  // Returns nothing while the task runs and time is left, which keeps the call waiting. Once the
  // deadline has passed it answers Busy instead, and the task goes on without it. A finished
  // result wins over the deadline, because "done" is tested first: a verdict that arrives just
  // before the last poll is still delivered.
  std::optional<ToolOutcome> poll(Workspace*, bool deadlinePassed) override {
    std::lock_guard lock(state_->mutex);
    if (!state_->done) {
      if (!deadlinePassed) return std::nullopt;
      return makeToolError(ToolErrorCategory::Busy,
                           u"Verifying a large package takes longer - ask again in a moment.");
    }
    // The package was in the catalogue when the call started, but the store returned no
    // verification for it, so the answer is the same as for an unknown id.
    if (!state_->result) return makeToolError(ToolErrorCategory::NotFound, notInCatalogue(id_));
    const EvidenceVerification& result = *state_->result;
    JsonOut out;
    out.beginObject().member("packageId", id_).textMember("verdict", verdictName(result.verdict));
    // Both hashes are returned so a client can compare them: the one from the verification and the
    // one the catalogue held when the call began.
    out.member("archiveSha256", result.archiveSha256).member("expectedArchiveSha256", expected_);
    out.boolMember("archiveHashChecked", result.archiveHashChecked);
    out.numberMember("artifactsChecked", result.artifactsChecked).key("problems").beginArray();
    for (std::size_t i = 0; i < result.problems.size() && i < kProblemsListed; ++i)
      out.string(result.problems[i]);
    out.endArray();
    // Without a manifest in the result, the schema version, source count and completeness are left
    // out rather than filled with defaults.
    if (result.manifest) writeManifestBlocks(out, *result.manifest);
    out.textMember(
        "meaning",
        "VALID: the archive is the one saved and every file matches its manifest hash; MODIFIED: "
        "something changed; INCOMPLETE: something is missing; UNSUPPORTED: written by a newer Varnek "
        "(left as it is). Hashes show the package is unchanged - not who made it.");
    out.endObject();
    return setToolResult(std::move(out.text));
  }

  void cancel() override {}  // the verification runs to its end

 private:
  std::shared_ptr<VerifyState> state_;
  std::u16string id_;
  // The catalogue's archive hash, copied when the call began.
  std::u16string expected_;
};

}  // namespace

// One refusal for a missing store or a missing capture service, shared with varnek_get_evidence so
// that the tools word it alike.
ToolOutcome evidenceStoreUnavailable() {
  return makeToolError(
      ToolErrorCategory::Unavailable,
      u"The Evidence Store is not available here (a linked window, safe mode, or another Varnek "
      u"uses this data folder).");
}

// Accepts only a JSON string in the package id format. A missing argument, another JSON kind and a
// malformed id all get the same refusal, which says where valid ids come from. Callers report it
// as InvalidArguments, before any store lookup.
Checked<std::u16string> parsePackageId(const Arguments& arguments) {
  const JsonNode* node = arguments.find("packageId");
  if (node && node->kind == JsonKind::String && isEvidencePackageId(node->text)) return node->text;
  return Refusal{
      u"\"packageId\" is an evidence package id (\"ev-\" + 16 hex digits, from varnek_save_evidence or "
      u"varnek_list_evidence)."};
}

// The object is written even when neither bound is positive, so the result can be an empty
// "timeRange" but not a missing one.
void writeTimeRange(JsonOut& out, std::int64_t from, std::int64_t to) {
  out.key("timeRange").beginObject();
  if (from > 0) out.member("from", formatIsoUtcMillis(from));
  if (to > 0) out.member("to", formatIsoUtcMillis(to));
  out.endObject();
}

void writeEvidenceEntry(JsonOut& out, const EvidenceEntry& entry) {
  out.beginObject().member("packageId", entry.id).member("createdAt", formatIsoUtcMillis(entry.created));
  if (!entry.note.empty()) out.member("note", cut(entry.note));
  out.key("sources").beginArray();
  for (const std::u16string& source : entry.sources) out.string(source);
  out.endArray().numberMember("sourceCount", entry.nSources).numberMember("evidenceSources", entry.nEvidence);
  // A scope of 0 means no scope counts were kept for this entry. The three members are then left
  // out together, so that zeros aren't mistaken for a search that found nothing.
  if (entry.scope != 0) {
    out.numberMember("scopeSources", entry.scope).numberMember("scopeFailedSources", entry.scopeFailed);
    out.numberMember("scopeSourcesWithMatches", entry.scopeMatched);
  }
  // An empty text means the package doesn't state its completeness, which is reported as such and
  // not as complete or incomplete.
  out.member("completeness", entry.complete.empty() ? u"notRecorded" : std::u16string_view(entry.complete));
  writeTimeRange(out, entry.from, entry.to);
  out.numberMember("sizeBytes", entry.bytes).numberMember("hits", entry.hits);
  out.boolMember("redacted", entry.redacted).numberMember("replacements", entry.replacements);
  out.member("requestedBy", entry.by).member("reason", entry.reason);
  if (!entry.incident.empty()) out.member("linkedIncident", entry.incident);
  out.member("archiveSha256", entry.sha256);
  // The remaining flags are written only when true, so a client must read their absence as false.
  if (entry.shareable) out.boolMember("shareable", true).member("derivedFrom", entry.derived);
  if (entry.archiveMissing) out.boolMember("archiveMissing", true);
  if (!entry.delReq.empty()) out.boolMember("deletionRequested", true);
  out.endObject();
}

// Builds the answer in three parts: captures still running, recent failures, then one page of
// packages. The first two are not paged, so they come with each page.
ToolOutcome listEvidence(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"offset", "limit"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto offset = arguments->integer("offset", 0, 0, 1'000'000);
  if (!offset) return makeToolError(ToolErrorCategory::InvalidArguments, offset.problem());
  const auto limit = arguments->integer("limit", 20, 1, 100);
  if (!limit) return makeToolError(ToolErrorCategory::InvalidArguments, limit.problem());
  const EvidenceStore* store = environment.evidenceStore.get();
  if (!store || !environment.evidenceService) return evidenceStoreUnavailable();

  JsonOut out;
  out.beginObject().key("capturing").beginArray();
  // The service also reports jobs in other states; only those still capturing belong here.
  for (const EvidenceJobStatus& status : environment.evidenceService->statuses()) {
    if (status.state != EvidenceJobState::capturing) continue;
    out.beginObject();
    writeCaptureStatus(out, status);
    out.endObject();
  }
  out.endArray().key("failed").beginArray();
  const std::vector<EvidenceFailureRecord> failures = store->failures();
  for (std::size_t i = 0; i < failures.size() && i < kFailuresListed; ++i) writeFailure(out, failures[i]);
  // The full number of failures, which can be larger than the list above, as that stops at
  // kFailuresListed.
  out.endArray().numberMember("failedTotal", failures.size());
  const EvidenceStore::Listing listing =
      store->list(static_cast<std::size_t>(*offset), static_cast<std::size_t>(*limit));
  out.key("packages").beginArray();
  std::uint64_t returned = 0;
  for (const EvidenceEntry& entry : listing.entries) {
    // The size is tested before an entry is written, and it counts everything in the answer so
    // far, failures included. An answer can therefore pass the limit by one entry, but an entry is
    // never cut in half.
    if (out.text.size() > kEvidenceListBytes) break;
    writeEvidenceEntry(out, entry);
    ++returned;
  }
  // Counts what was written, not what was asked for, so a page cut short by size loses nothing.
  // With offset 40, limit 20 and 75 packages, a full page gives nextOffset 60; if the size limit
  // stops it after 12 entries, it gives 52, and hasMore is true in both cases.
  const std::uint64_t next = static_cast<std::uint64_t>(*offset) + returned;
  out.endArray()
      .numberMember("offset", static_cast<std::uint64_t>(*offset))
      .numberMember("returned", returned);
  out.numberMember("total", listing.total)
      .numberMember("nextOffset", next)
      .boolMember("hasMore", next < listing.total);
  out.numberMember("storeBytes", store->storeBytes())
      .numberMember("storeLimitBytes", store->config().maxStoreBytes);
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Starts the verification and returns a pending answer. Bad arguments, a missing store and an
// unknown id are refused at once, without starting a task.
ToolStart verifyEvidence(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"packageId"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto packageId = parsePackageId(*arguments);
  if (!packageId) return makeToolError(ToolErrorCategory::InvalidArguments, packageId.problem());
  const std::u16string& id = *packageId;
  // Shared ownership, not a plain pointer: the task below may outlive this call and still needs
  // the store.
  const std::shared_ptr<EvidenceStore> store = environment.evidenceStore;
  if (!store || !environment.evidenceService) return evidenceStoreUnavailable();
  const std::optional<EvidenceEntry> entry = store->find(id);
  if (!entry) return makeToolError(ToolErrorCategory::NotFound, notInCatalogue(id));
  auto state = std::make_shared<VerifyState>();
  auto task = [state, store, id] {
    // Runs before the lock is taken. Holding the mutex during the hashing would block poll() and
    // with it the deadline.
    std::optional<EvidenceVerification> result = store->verify(id);
    std::lock_guard lock(state->mutex);
    state->result = std::move(result);
    state->done = true;
  };
  if (environment.executor) {
    environment.executor->post(
        [task = std::move(task)] {
          task();
          return false;
        },
        "verify evidence");
  } else {
    // With no executor the work runs here, so the state is already done when the pending answer is
    // first polled.
    task();
  }
  // Moving the state is fine at this point because the task holds its own copy of the shared_ptr.
  return ToolStart(std::make_unique<PendingVerify>(std::move(state), id, entry->sha256));
}

// Records a request and deletes nothing. The answer says so twice, with "deletionRequested" true
// and "deleted" false, so a client doesn't report the package as gone.
ToolOutcome deleteEvidence(std::string_view text, const InvestigationEnvironment& environment) {
  const auto arguments = checkArguments(text, {"packageId", "reason"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const auto packageId = parsePackageId(*arguments);
  if (!packageId) return makeToolError(ToolErrorCategory::InvalidArguments, packageId.problem());
  const std::u16string& id = *packageId;
  EvidenceStore* store = environment.evidenceStore.get();
  if (!store || !environment.evidenceService) return evidenceStoreUnavailable();
  // Tested before the lookup, so a client without the permission gets the same answer whether or
  // not the package exists.
  if (!environment.allowEvidenceSave)
    return permissionError(
        "mcp.allowEvidenceSave",
        u"Managing evidence packages is turned off for AI clients (Settings > AI Access > Allow "
        u"AI to save evidence and pin searches) - ask the user to delete it in the Evidence "
        u"Library.");
  if (!store->find(id)) return makeToolError(ToolErrorCategory::NotFound, notInCatalogue(id));
  if (!store->requestDeletion(id, u"aiClient", preciseNow()))
    return makeToolError(ToolErrorCategory::Internal, u"The request could not be recorded.");
  // Called only after the store has recorded the request, so whoever is notified can find it
  // there. The callback is optional.
  if (environment.evidenceDeletionRequested) environment.evidenceDeletionRequested(id);
  JsonOut out;
  out.beginObject()
      .member("packageId", id)
      .boolMember("deletionRequested", true)
      .boolMember("deleted", false);
  out.textMember("note",
                 "The user confirms or rejects the deletion in Varnek (Evidence Library). The package stays "
                 "until then.");
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListEvidenceTool = "varnek_list_evidence";
constexpr std::string_view kVerifyEvidenceTool = "varnek_verify_evidence";
constexpr std::string_view kDeleteEvidenceTool = "varnek_delete_evidence";

// The registration is a function-local static: built on first use, once even with several threads,
// and valid until the program ends, so the reference may be kept. The limit's bounds in the schema
// repeat those in listEvidence; change them together.
const ToolRegistration& listEvidenceTool() {
  static const ToolRegistration registration{
      toolRow(
          kListEvidenceTool, "evidence_list", "List saved evidence", kAreaEvidence,
          "Lists the evidence packages in the Evidence Library, newest first, with package id, title, time, "
          "size, who saved it and its verification state, from offset, at most limit (default 20). "
          "Read-only.",
          R"({"type":"object","properties":{)"
          R"("offset":{"type":"integer","minimum":0},)"
          R"("limit":{"type":"integer","minimum":1,"maximum":100})"
          R"(},"additionalProperties":false})"),
      &toolHandler<&listEvidence>, ToolTraceFamily::EvidenceRead, &areaActivityText};
  return registration;
}

// The schema's single property matches the name list verifyEvidence gives to checkArguments. An
// argument added to one has to be added to the other.
const ToolRegistration& verifyEvidenceTool() {
  static const ToolRegistration registration{
      toolRow(
          kVerifyEvidenceTool, "evidence_verify", "Verify an evidence package", kAreaEvidence,
          "Verifies an evidence package: recomputes the SHA-256 of every artifact and compares them with its "
          "manifest; answers intact, changed or missing per artifact and for the whole package. "
          "Read-only.",
          R"({"type":"object","properties":{)"
          R"("packageId":{"type":"string"})"
          R"(},"required":["packageId"],"additionalProperties":false})"),
      &toolHandler<&verifyEvidence>, ToolTraceFamily::EvidenceRead, &areaActivityText};
  return registration;
}

// Wrapped in writingTool with the setting that deleteEvidence itself tests,
// "mcp.allowEvidenceSave"; the two must name the same one.
const ToolRegistration& deleteEvidenceTool() {
  static const ToolRegistration registration{
      writingTool(
          toolRow(
              kDeleteEvidenceTool, "evidence_delete", "Ask to delete an evidence package", kAreaEvidence,
              "Asks the user to delete an evidence package (packageId, with a reason): Varnek shows the "
              "request "
              "and the user confirms or rejects it in the Evidence Library; nothing is deleted by this call. "
              "Needs Allow AI to save evidence and pin searches. Ask the user first.",
              R"({"type":"object","properties":{)"
              R"("packageId":{"type":"string"},)"
              R"("reason":{"type":"string","maxLength":500})"
              R"(},"required":["packageId"],"additionalProperties":false})"),
          "mcp.allowEvidenceSave"),
      &toolHandler<&deleteEvidence>, ToolTraceFamily::EvidenceRead, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
