/*
 * Decides how well a pinned search's results are kept and writes that as the "protection" object.
 * The evidence packages belonging to the search are gathered first, then the capture jobs are
 * read, and the sources are checked only when neither gives a state. That order matters: a running
 * capture outranks an existing package, and a package outranks a failed capture. Both evidence
 * stores may be absent from the environment, in which case the sources alone decide.
 */
#include "mcp/tools/search/SearchProtection.h"

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/store/EvidenceStore.h"
#include "mcp/json/JsonOut.h"
#include "search/service/SearchService.h"
#include "sources/descriptor/SourceStillMatches.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Only the newest packages of the catalogue are looked at: a search's own package is a recent one.
constexpr std::size_t kCatalogueEntriesRead = 500;

// Matches packages by search number and then by time, because the number alone may belong to an
// earlier run. Without a store the list is empty, which the caller reads as "nothing preserved".
std::vector<std::u16string> packagesOf(const InvestigationEnvironment& environment,
                                       const SessionSummary& summary) {
  std::vector<std::u16string> ids;
  if (!environment.evidenceStore) return ids;
  for (const EvidenceEntry& entry : environment.evidenceStore->list(0, kCatalogueEntriesRead).entries) {
    if (entry.search != summary.id) continue;
    // Search numbers start again with each run of the window: an older package is another search's.
    if (summary.started != 0 && entry.created < summary.started) continue;
    ids.push_back(entry.id);
  }
  return ids;
}

// A specific failure kind wins over the job state; without one, a cancelled job gives "cancelled"
// and anything else "capture_failed".
std::string_view failureCodeOf(const EvidenceJobStatus& status) {
  if (status.failureKind != EvidenceFailureKind::none) return evidenceFailureCode(status.failureKind);
  return status.state == EvidenceJobState::cancelled ? "cancelled" : "capture_failed";
}

// Result sources that no longer hold what was searched: changed or closed tabs whose file no longer
// matches, and closed files that changed or went.
std::uint64_t sourcesGone(const SearchService& service, Workspace& workspace, std::uint64_t number) {
  std::uint64_t gone = 0;
  // The count of records is not asked for: indexes run upwards until the service returns none.
  for (std::int32_t index = 0;; ++index) {
    const std::optional<qv::SourceRecord> record = service.sourceRecord(number, index);
    if (!record) break;
    // Event records are never counted as gone, as there is no file to compare.
    if (record->event) continue;
    if (record->documentId != 0) {
      const DocumentSession* document =
          workspace.findEntryById(static_cast<std::uint32_t>(record->documentId));
      // An open tab at the searched generation settles the matter without touching the disk. A
      // closed or changed tab falls through to the file check, so it counts as gone only if the
      // file differs too.
      if (document != nullptr && document->isOpen() && document->generation() == record->contentGeneration)
        continue;
    }
    // An archive member has no file of its own, so its archive's path is checked instead.
    const std::u16string& path = record->isArchiveMember() ? record->archivePath : record->path;
    if (!sourceStillMatches(path, record->identity, record->size)) ++gone;
  }
  return gone;
}

}  // namespace

void writeSearchProtection(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                           const SessionSummary& summary) {
  const std::vector<std::u16string> packages = packagesOf(environment, summary);
  // An empty state means "not decided yet"; each later step runs only while it is still empty.
  std::string_view state;
  std::u16string reason;
  std::optional<EvidenceJobStatus> failed;
  if (environment.evidenceService) {
    for (const EvidenceJobStatus& capture : environment.evidenceService->statuses()) {
      if (capture.searchId != summary.id) continue;
      if (capture.state == EvidenceJobState::capturing) {
        state = "preservationPending";
        break;
      }
      // A capture that ended badly counts only when no package exists; with one, the loop moves on
      // and the state becomes "preserved".
      const bool ended =
          capture.state == EvidenceJobState::failed || capture.state == EvidenceJobState::cancelled;
      if (ended && packages.empty()) {
        state = "preservationFailed";
        reason = capture.message;
        failed = capture;
        break;
      }
    }
  }
  if (state.empty() && !packages.empty()) state = "preserved";
  if (state.empty()) {
    // Reached last because it may compare every source file with the disk.
    const std::uint64_t gone = sourcesGone(workspace.searchService(), workspace, summary.id);
    if (gone == 0) {
      state = "sourceStillAvailable";
    } else {
      state = "sourceDisappeared";
      reason = utf8ToUtf16(
          fmt::format("{} source{} changed or gone since the search - what they held was not preserved", gone,
                      gone == 1 ? "" : "s"));
    }
  }

  out.key("protection").beginObject().textMember("state", state);
  // Follows the state rather than the package list: while a new capture runs this is false, even
  // if "packages" below is not empty.
  out.boolMember("evidencePreserved", state == "preserved");
  if (!reason.empty()) out.member("reason", reason);
  if (failed) {
    out.key("failedCapture").beginObject().member("packageId", failed->packageId);
    out.numberMember("jobId", failed->jobId).textMember("failureCode", failureCodeOf(*failed)).endObject();
  }
  out.key("packages").beginArray();
  for (const std::u16string& id : packages) out.string(id);
  out.endArray();
  out.textMember("note",
                 "a pin keeps the search and its references; only an evidence package keeps the bytes "
                 "(varnek_save_evidence) - evidencePreserved is true only when a verified package exists");
  out.endObject();
}

}  // namespace qv::mcp::detail
