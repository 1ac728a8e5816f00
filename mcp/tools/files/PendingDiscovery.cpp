/*
 * Answers a file discovery from what its worker job has gathered so far. A poll takes the job's
 * mutex and, if the walk is neither done nor past its deadline, returns nothing so that it is
 * asked again. At the deadline it asks the job to cancel and still answers with the files found,
 * marked incomplete.
 */
#include "mcp/tools/files/PendingDiscovery.h"

#include "core/time/TimeText.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/files/DiskToolChecks.h"
#include "mcp/tools/files/OpenSourceIds.h"

namespace qv::mcp::detail {

namespace {

// A soft limit: the size is compared before each file is added, so the answer can pass it by one
// entry and the closing counts.
constexpr std::size_t kFileListBytes = 245'760;

}  // namespace

PendingDiscovery::PendingDiscovery(InvestigationEnvironment environment, std::shared_ptr<DiscoveryJob> job,
                                   std::u16string rootId, std::u16string root)
    : PendingTool(kDeadlineMs),
      environment_(std::move(environment)),
      job_(std::move(job)),
      rootId_(std::move(rootId)),
      root_(std::move(root)) {}

std::optional<ToolOutcome> PendingDiscovery::poll(Workspace* workspace, bool deadlinePassed) {
  std::lock_guard lock(job_->mutex);
  if (!job_->done) {
    if (!deadlinePassed) return std::nullopt;
    // Only sets a flag. The mutex stays locked through writeAnswer, so the worker cannot change
    // the results while they are written.
    job_->cancelRequested.exchange(true);
  }
  return setToolResult(writeAnswer(workspace, !job_->done));
}

// The caller must hold the job's mutex, because the files and probes are read here without
// locking.
std::string PendingDiscovery::writeAnswer(const Workspace* workspace, bool notDone) const {
  const InvestigationDiscovery& discovery = job_->discovery;
  JsonOut out;
  out.beginObject().member("rootId", rootId_).member("root", root_).key("files").beginArray();
  std::size_t written = 0;
  for (const DiscoveredFile& file : discovery.files()) {
    if (out.text.size() > kFileListBytes) break;
    out.beginObject().member("path", file.path).member("relativePath", file.relativePath);
    out.numberMember("sizeBytes", file.sizeBytes);
    if (file.modified != 0) out.member("modified", formatIsoUtcMillis(file.modified));
    // Probes are matched to files by position, so written is both the count and the index. With
    // 100 probes, the 101st file (index 100) gets no format members.
    if (written < job_->probes.size()) {
      const DiscoveryJob::Probe& probe = job_->probes[written];
      if (probe.unreadable) {
        out.boolMember("unreadable", true);
      } else {
        out.member("formatId", probe.formatId).member("formatName", probe.formatName);
        if (probe.binary) out.boolMember("binary", true);
      }
    }
    if (auto sourceId = sourceIdOfOpenPath(environment_, workspace, file.path))
      out.member("sourceId", *sourceId);
    out.endObject();
    ++written;
  }
  out.endArray();
  // True if the walk cut its list or the size limit cut this answer: 900 of 1,200 files written
  // gives truncated.
  const bool truncated = discovery.truncated() || written < discovery.files().size();
  const bool incomplete =
      notDone || discovery.stopReason() == u"maxDirectories" || discovery.stopReason() == u"cancelled";
  out.numberMember("returnedCount", written).numberMember("matched", discovery.matched());
  out.numberMember("probed", job_->probes.size())
      .numberMember("directoriesListed", discovery.directoriesListed());
  out.numberMember("skippedDirectories", discovery.skippedDirectories());
  out.numberMember("skippedLinks", discovery.skippedLinks());
  out.boolMember("truncated", truncated).boolMember("incomplete", incomplete);
  // One reason is given, in order of weight: the deadline, then the walk's own stop, then the size
  // of the answer.
  if (notDone) {
    out.textMember("limitReason", "time");
  } else if (!discovery.stopReason().empty()) {
    out.member("limitReason", discovery.stopReason());
  } else if (truncated) {
    out.textMember("limitReason", "responseBudget");
  }
  out.endObject();
  return std::move(out.text);
}

}  // namespace qv::mcp::detail
