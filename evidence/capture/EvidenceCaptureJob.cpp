/*
 * Runs a capture as a chain of phases, one step per runSlice call: plan the sources, check the
 * quota and create the package, write sources, events, metrics and scope, then finish. A true
 * result asks for another slice after nextDelayMs; each failure goes through fail, which returns
 * false. Members are streamed one at a time through beginMember, writeHashed and endMember into a
 * work file, which discardWork deletes unless it was committed. The status is shared with callers
 * of status() under mutex_, and finish seals it and empties the request.
 */
#include "evidence/capture/EvidenceCaptureJob.h"

#include <fcntl.h>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/system/UsableCores.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "evidence/capture/EvidenceQuota.h"
#include "evidence/capture/MemberPipe.h"
#include "evidence/store/EvidenceStore.h"
#include "evidence/zip/PackageFileSink.h"
#include "evidence/zip/ZipWriter.h"
#include "sources/file/FileSource.h"

namespace qv {

namespace {

// Rough sizes for the quota check before anything is written; the limit that holds while writing
// is packageLimit.
constexpr std::uint64_t kBaseEstimate = 65'536;
constexpr std::uint64_t kRangeOverhead = 4'096;
constexpr std::uint64_t kWholeFileOverhead = 1'048'576;
constexpr std::uint64_t kEventEstimate = 1'024;  // a JSON line of an event with a typical message
constexpr std::uint64_t kSampleEstimate = 96;

std::u16string plural(std::uint64_t count) {
  return count == 1 ? std::u16string() : std::u16string(u"s");
}

}  // namespace

// The status takes its own copies of names, ids and counts, because finish empties the request
// while the status stays readable.
EvidenceCaptureJob::EvidenceCaptureJob(std::uint64_t jobId, EvidenceCaptureRequest request,
                                       EvidenceCaptureEnvironment environment)
    : jobId_(jobId), request_(std::move(request)), environment_(std::move(environment)) {
  const EvidenceManifest& m = request_.manifest;
  status_.jobId = jobId;
  status_.packageId = m.packageId;
  status_.searchId = m.search.searchId;
  status_.requestedBy = m.createdBy.requestedBy;
  status_.via = m.createdBy.via;
  status_.client = m.createdBy.client;
  status_.note = m.note.substr(0, kStatusNoteChars);
  status_.reason = m.reason;
  status_.linkedIncident = m.linkedIncident;
  if (request_.wholeFile && !request_.sources.empty()) status_.wholeFileName = request_.sources.front().name;
  // The entries of the search's scope the package keeps (its inventory's lines).
  if (m.scope.present) status_.scopeEntries = request_.scope.size();
  for (const EvidenceCaptureSource& source : request_.sources) status_.hits += source.hits.size();
  for (const EvidenceEventSource& log : request_.eventSources) status_.hits += log.hits.size();
  status_.scopeEntries = request_.scope.size();
  status_.started = preciseNow();
}

// A job dropped midway leaves no partial package behind; after a commit or a failure the work
// file's path is already empty and nothing is deleted.
EvidenceCaptureJob::~EvidenceCaptureJob() {
  discardWork();
}

bool EvidenceCaptureJob::isFinished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

std::int64_t EvidenceCaptureJob::nextDelayMs() const {
  std::lock_guard lock(mutex_);
  return delayMs_;
}

EvidenceJobStatus EvidenceCaptureJob::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

void EvidenceCaptureJob::setPhase(std::u16string text) {
  std::lock_guard lock(mutex_);
  status_.phase = std::move(text);
}

// Progress stops at 0.95 however much is read: 990 of 1,000 planned bytes show as 0.95, not 0.99.
// Only finishPackage sets 1.0, after the commit. With no planned bytes the progress is left as it
// is.
void EvidenceCaptureJob::addReadBytes(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  status_.bytesRead += bytes;
  // While a member's helper writes, the sink is its own.
  status_.packageBytes = member_ ? member_->packageBytes() : sink_ ? sink_->size() : status_.packageBytes;
  if (plannedBytes_ != 0)
    status_.progress =
        std::min(0.95, static_cast<double>(status_.bytesRead) / static_cast<double>(plannedBytes_));
}

bool EvidenceCaptureJob::runSlice() {
  if (isFinished()) return false;
  if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
  {
    std::lock_guard lock(mutex_);
    delayMs_ = 0;
  }
  switch (phase_) {
    case plan:
      // The cursor alone can't tell the first slice, since a retry of the first source also leaves
      // it at 0.
      if (plan_.empty() && cursor_ == 0 && request_.manifest.sources.empty()) prepareSources();
      if (cursor_ < plan_.size()) {
        if (!planSource(plan_[cursor_])) return false;
        // A source to be retried keeps the cursor, so the next slice takes it again. This must be
        // tested before waitIfRetrying clears the flag.
        if (!retry_) ++cursor_;
        return waitIfRetrying();
      }
      phase_ = create;
      cursor_ = 0;
      return true;
    case create: {
      const std::uint64_t estimate = estimatePackageSize();
      {
        std::lock_guard lock(mutex_);
        status_.estimatedBytes = estimate;
      }
      // The estimate needs the planned ranges, so it follows the plan phase; asking before
      // createPackage means that a refusal leaves no partial file.
      const EvidenceQuotaAnswer quota = checkQuota(*environment_.store, estimate, request_.wholeFile);
      if (!quota.allowed) return fail(u"Not saved: " + quota.refusal, EvidenceFailureKind::quotaExceeded);
      if (!quota.warning.empty()) {
        std::lock_guard lock(mutex_);
        status_.warnings.push_back(quota.warning);
      }
      if (!createPackage()) return false;
      phase_ = sources;
      return true;
    }
    case sources:
      if (request_.wholeFile) return writeWholeFile();
      if (cursor_ < plan_.size()) {
        if (!writeOriginalText(plan_[cursor_])) return false;
        if (!retry_) ++cursor_;
        // The lock is confined to this branch, because waitIfRetrying below may take the same
        // mutex. The time is set once, by the first source that leaves an artifact.
        std::lock_guard lock(mutex_);
        if (status_.firstData == 0 && !request_.manifest.artifacts.empty()) status_.firstData = preciseNow();
      } else {
        phase_ = events;
        cursor_ = 0;
      }
      return waitIfRetrying();
    case events:
      if (cursor_ < request_.eventSources.size()) {
        if (!writeEvents(cursor_)) return false;
        ++cursor_;
        return true;
      }
      phase_ = metrics;
      cursor_ = 0;
      return true;
    case metrics:
      if (cursor_ < request_.metricSets.size()) {
        if (!writeMetrics(cursor_)) return false;
        ++cursor_;
        return true;
      }
      phase_ = request_.manifest.scope.present ? scope : finishing;
      cursor_ = 0;
      return true;
    case scope:
      phase_ = finishing;
      return writeScopeInventory();
    case finishing:
      // The phase moves on before the work is done, so the package is never finished twice.
      phase_ = done;
      return finishPackage();
    case done:
      break;
  }
  return false;
}

bool EvidenceCaptureJob::writeScopeInventory() {
  EvidenceManifest& m = request_.manifest;
  setPhase(u"writing the scope inventory");
  if (!beginMember(m.scope.artifact)) return false;
  // The counts are added up afresh from the lines written, so that the manifest's numbers match
  // the inventory member; without the reset, earlier values would be counted in.
  m.scope.counts = {};
  for (ScopeInventoryLine& line : request_.scope) {
    if (cancelled()) return fail({}, EvidenceFailureKind::cancelled);
    addToScopeCounts(m.scope.counts, line);
    if (!writeHashed(writeScopeInventoryLine(line) + "\n")) return false;
  }
  ManifestArtifact artifact;
  artifact.role = u"scope";
  artifact.redacted = false;
  return endMember(std::move(artifact));
}

// Turns a retry request into a delay and clears it, so that each wait needs a new request. It
// returns true in either case: a source that has to wait does not end the job.
bool EvidenceCaptureJob::waitIfRetrying() {
  if (!retry_) return true;
  retry_ = false;
  std::lock_guard lock(mutex_);
  delayMs_ = kSourceWaitMs;
  return true;
}

// Leaves no credit for compression. A range of 10,000 bytes with parsed records is put at 65,536 +
// 4,096 + 4 × 10,000 = 109,632 bytes. Event logs and metric sets are counted at their maximum
// number of entries, as their real number is not known yet.
std::uint64_t EvidenceCaptureJob::estimatePackageSize() const {
  if (request_.wholeFile) {
    if (request_.sources.empty()) return kWholeFileOverhead;
    const std::uint64_t length = request_.sources.front().lengthAtCapture;
    return kWholeFileOverhead + length + length / 100;
  }
  std::uint64_t estimate = kBaseEstimate;
  const std::uint64_t factor = request_.manifest.context.parsedRecords ? 4 : 1;
  for (const PlanEntry& entry : plan_)
    for (const auto& [start, end] : entry.ranges) estimate += kRangeOverhead + factor * (end - start);
  return estimate + request_.eventSources.size() * kMaxWindowEvents * kEventEstimate +
         request_.metricSets.size() * kMaxSetSamples * kSampleEstimate;
}

std::uint64_t EvidenceCaptureJob::packageLimit() const {
  if (!environment_.store) return 0;
  const EvidenceStoreConfig& config = environment_.store->config();
  return request_.wholeFile ? config.maxFullFileBytes : config.maxPackageBytes;
}

bool EvidenceCaptureJob::createPackage() {
  auto partial = environment_.store->createPartial(request_.manifest.packageId);
  if (!partial)
    return fail(u"The package could not be created in the Evidence Store: " + errorText(partial.error()),
                EvidenceFailureKind::packageWriteFailed);
  // Set before the file is opened, so that fail can delete the partial file if opening goes wrong.
  workFile_ = *partial;
  // Mode 0600 lets only the owning user read and write the package while it is being built.
  auto file = createFileChecked(workFile_, O_WRONLY | O_TRUNC, 0600);
  if (!file)
    return fail(u"The package could not be written: " + errorText(file.error()),
                EvidenceFailureKind::packageWriteFailed);
  sink_ = std::make_unique<PackageFileSink>(std::move(*file));
  const std::int64_t created = request_.manifest.created;
  // The writer keeps working on this sink, so the sink must outlive it. If the local time can't be
  // worked out, the creation time is used unconverted.
  writer_ = std::make_unique<ZipWriter>(*sink_, fileTimeToLocal(created).value_or(created));
  return true;
}

// Opens a member; writeHashed calls and one endMember must follow before the next begins, as there
// is just one set of member fields.
bool EvidenceCaptureJob::beginMember(const std::string& path) {
  if (const Status begun = writer_->beginEntry(path); !begun) return failWrite(begun.error());
  memberPath_ = path;
  // The helper thread is used only if the environment allows it and more than one core is usable.
  member_ = std::make_unique<MemberPipe>(*writer_, *sink_, packageLimit(),
                                         environment_.helperThread && sys::usableCores() > 1);
  memberBytes_ = 0;
  return true;
}

bool EvidenceCaptureJob::writeHashed(std::string_view bytes) {
  // Counts the bytes before packing, so the manifest gives the member's unpacked size.
  memberBytes_ += bytes.size();
  return member_->add(bytes) || failMember();
}

// Tells a package over its limit apart from a failed write. The failure is copied out first,
// because fail destroys the member.
bool EvidenceCaptureJob::failMember() {
  const std::optional<MemberPipe::Failure> failure = member_->failure();
  if (failure && failure->limitExceeded) {
    const std::uint64_t limit = packageLimit();
    return fail(
        format(u"The package grew beyond its limit of {} (Settings > Alerts & Incidents) - nothing was "
               u"saved",
               formatByteSize(limit)),
        EvidenceFailureKind::limitExceeded);
  }
  return failWrite(failure ? failure->error : makeError(ErrorKind::Internal, "evidence member"));
}

// The order is fixed: drain lets the remaining bytes through, the digest is taken while the pipe
// exists, and the pipe is gone before the writer ends the entry. Path, size and hash are filled in
// here; the caller sets only the role and the like.
bool EvidenceCaptureJob::endMember(ManifestArtifact artifact) {
  if (!member_->drain()) return failMember();
  auto digest = member_->digest();
  member_.reset();
  if (auto ended = writer_->endEntry(); !ended) return failWrite(ended.error());
  if (!digest) return failWrite(digest.error());
  artifact.path = memberPath_;
  artifact.bytes = memberBytes_;
  artifact.sha256 = digestHex(*digest);
  if (artifact.storedEncoding.empty()) artifact.storedEncoding = u"UTF-8";
  request_.manifest.artifacts.push_back(std::move(artifact));
  return true;
}

bool EvidenceCaptureJob::failWrite(const Error& error) {
  return fail(u"The package could not be written: " + errorText(error),
              EvidenceFailureKind::packageWriteFailed);
}

// Tears down from the user to the used: the member writes through the writer, and the writer into
// the sink. The file is deleted last, when nothing holds it for writing. Calling it again does no
// harm, because the path is cleared.
void EvidenceCaptureJob::discardWork() {
  member_.reset();  // its helper writes no more
  writer_.reset();
  sink_.reset();
  wholeMember_.reset();
  wholeFile_.reset();
  if (!workFile_.empty() && environment_.store) (void)deleteFileChecked(workFile_);
  workFile_.clear();
}

// Only the first failure counts; later calls on a finished job change nothing. A cancel outranks
// the given reason, so a write error that comes up while the job is being cancelled is reported as
// cancelled. It returns false so that callers can return its result directly.
bool EvidenceCaptureJob::fail(std::u16string reason, EvidenceFailureKind kind) {
  if (isFinished()) return false;
  discardWork();
  EvidenceJobStatus copy;
  {
    std::lock_guard lock(mutex_);
    const bool stopped = cancelled();
    status_.state = stopped ? EvidenceJobState::cancelled : EvidenceJobState::failed;
    status_.message = stopped ? std::u16string(kCaptureCancelledMessage) : std::move(reason);
    status_.failureKind = stopped ? EvidenceFailureKind::cancelled : kind;
    status_.ended = preciseNow();
    // The store gets a copy, so the mutex isn't held while the failure is recorded.
    copy = status_;
  }
  if (environment_.store) environment_.store->recordFailure(failureRecordOf(copy));
  finish(copy.state);
  return false;
}

// Takes mutex_ itself, so no caller may hold it. The summary is built before the request is
// emptied, as m refers into it. Times are in ticks of 10,000 to the millisecond: a difference of
// 25,000,000 is shown as 2500 ms.
void EvidenceCaptureJob::finish(EvidenceJobState state) {
  std::lock_guard lock(mutex_);
  status_.state = state;
  if (status_.ended == 0) status_.ended = preciseNow();
  const EvidenceManifest& m = request_.manifest;
  const std::u16string outcome = state == EvidenceJobState::saved
                                     ? std::u16string(u"saved, verified VALID")
                                     : format(u"{} ({})", evidenceJobStateName(state),
                                              utf8ToUtf16(evidenceFailureCode(status_.failureKind)));
  status_.summary = format(
      u"job {} package {} search {} - {} hit{}, {} source{}, scope {} entr{}, context {} / {} records, {} / "
      u"{} "
      u"ms, {} artifact{}, manifest {} bytes, package {} bytes, first data after {} ms, {} ms, {}",
      jobId_, status_.packageId, status_.searchId, status_.hits, plural(status_.hits), m.sources.size(),
      plural(m.sources.size()), status_.scopeEntries, status_.scopeEntries == 1 ? u"y" : u"ies",
      m.context.recordsBefore, m.context.recordsAfter, m.context.timeBeforeMs, m.context.timeAfterMs,
      m.artifacts.size(), plural(m.artifacts.size()), manifestBytes_, status_.packageBytes,
      status_.firstData == 0 ? 0 : (status_.firstData - status_.started) / 10'000,
      (status_.ended - status_.started) / 10'000, outcome);
  // Set under the same lock as the summary, so whoever sees the job finished also sees its final
  // status.
  finished_ = true;
  request_ = EvidenceCaptureRequest{};
  plan_.clear();
}

}  // namespace qv
