/*
 * Opens archive members as tabs and reads excerpts of them as background jobs. The window-side
 * methods create a job, enter it in the Jobs list and post a slice to the executor. The slice
 * works on the shared job alone, sets its done flag last and posts a message; OnArchiveMemberRead
 * then collects finished jobs and reports them through the host. Opens of one batch are finished
 * in the order asked for, and a new excerpt cancels the earlier ones. The job lists and the batch
 * failures are touched only by the window-side methods, never by the slices.
 */
#include "sources/archive/ArchiveMemberJobs.h"

#include <algorithm>
#include <iterator>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/paths/PathText.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"
#include "sources/archive/ArchiveMemberRef.h"

namespace qv {

namespace {

// Gives "logs.zip :: api/api.log" for an entry and the bare file name for a compressed log. It is
// for display only; documents and jobs are matched by displayPath instead.
std::u16string displayNameOf(const CompressedMemberRef& member) {
  std::u16string name(fileNamePart(member.archivePath));
  if (!member.entry.empty()) name += u" :: " + member.entry;
  return name;
}

void postIfAlive(IArchiveJobHost& host, const std::shared_ptr<std::atomic<bool>>& alive) {
  // The flag is read before the host is used, so a null or cleared flag drops the message and
  // leaves the host untouched.
  if (alive && alive->load()) host.postArchiveMemberRead();
}

}  // namespace

// A null executor is allowed: opens then answer through the request's failed callback, and
// excerpts do nothing. The alive flag is shared because slices hold their own copy of it and may
// outlast this object.
ArchiveMemberJobs::ArchiveMemberJobs(IArchiveJobHost& host, TaskExecutor* executor,
                                     std::shared_ptr<std::atomic<bool>> alive)
    : host_(host), executor_(executor), alive_(std::move(alive)) {}

// True means the path was taken up, not that a tab exists: an open goes on in the background and
// may still fail. False leaves the path to the caller, as for a name with no archive suffix or an
// archive the Explorer cannot list.
bool ArchiveMemberJobs::openArchivePath(std::u16string_view path, const MemberOpenRequest& request) {
  auto split = splitMemberPath(path);
  const std::u16string archive = split ? split->first : std::u16string(path);
  std::u16string member = split ? std::move(split->second) : std::u16string();
  std::u16string absolute = absolutePath(archive);
  ArchiveKind kind = archiveKindOfName(fileNamePart(absolute));
  if (kind == ArchiveKind::None) return false;
  if (isContainerKind(kind) && member.empty()) {
    if (!host_.browseArchive(absolute)) return false;
    host_.setStatus(
        u"Listing " + std::u16string(fileNamePart(absolute)) + u" in the Explorer - open an entry to read it",
        false);
    return true;
  }
  // A single stream has no entries, so a member named inside a file such as "app.log.gz" is
  // refused here.
  if (isCompressedStreamKind(kind) && !member.empty()) return false;
  CompressedMemberRef reference;
  // The identity is left unset here; finishOpenJob fills it from the source once that has been
  // prepared.
  reference.archivePath = std::move(absolute);
  reference.kind = kind;
  reference.entry = std::move(member);
  openArchiveMember(reference, request);
  return true;
}

void ArchiveMemberJobs::openArchiveMember(const CompressedMemberRef& member,
                                          const MemberOpenRequest& request) {
  if (closing_) return;
  if (executor_ == nullptr) {
    if (request.failed) request.failed(u"it could not be opened");
    return;
  }
  std::u16string displayName = displayNameOf(member);
  std::u16string displayPath = member.displayPath();
  // An open document wins over a new job: the host shows it and applies the request, and nothing
  // enters the Jobs list.
  if (host_.showOpenDocument(displayPath, request)) return;
  for (const auto& job : openJobs_) {
    // A job already cancelled but not yet collected does not count, so the same member can be
    // opened again right after a cancel.
    if (!job->cancelFlag->load() && equalsIgnoreCase(job->member.displayPath(), displayPath)) {
      host_.setStatus(displayName + u" is being opened (Jobs shows it)", false);
      // A caller that waits for an answer gets one: this request makes no tab of its own.
      if (request.failed) request.failed(u"it is being opened already");
      return;
    }
  }
  // The job is shared by openJobs_ and the posted slice, so it lives until both have let go of it.
  auto job = std::make_shared<MemberOpenJob>();
  job->source = makeArchiveEntrySource(member);
  job->member = member;
  job->displayName = displayName;
  job->request = request;
  job->startTime = steadyNowNs();

  ArchiveJobEntry entry;
  entry.title = u"Open an archive entry as a tab";
  entry.detail = u"Open " + displayName;
  entry.subject = member;
  // The source's block is shared, so the cancel reaches a decoding in progress at its next step.
  auto shared = job->source->shared();
  // The cancel captures only the flag and the source's shared block. It may run before jobId is
  // assigned or after the job is gone, so it must not reach into the job.
  job->jobId = host_.addJob(entry, [flag = job->cancelFlag, shared] {
    flag->store(true);
    shared->closed.store(true);
  });
  // The job must be listed, since OnArchiveMemberRead looks for finished jobs only in this list.
  // Appending also keeps the order that batches rely on.
  openJobs_.push_back(job);
  host_.refreshJobs();
  host_.setStatus(format(u"Opening {} - reading it where it lies (Jobs can cancel it)...", displayName),
                  false);
  // The closure takes copies of the pointers and of the alive flag rather than this, so a slice
  // never reads a member of this object.
  executor_->post([job, executor = executor_, host = &host_,
                   alive = alive_] { return openSlice(job, *executor, *host, alive); },
                  "archive entry open");
}

bool ArchiveMemberJobs::openSlice(const std::shared_ptr<MemberOpenJob>& job, TaskExecutor& executor,
                                  IArchiveJobHost& host, const std::shared_ptr<std::atomic<bool>>& alive) {
  // A job cancelled while it was queued or waiting for a retry ends here without preparing its
  // source.
  if (job->cancelFlag->load()) {
    job->result = makeError(ErrorKind::Cancelled, "archive entry open");
  } else {
    job->result = job->source->prepare(&job->failure);
    // The flag is tested again because a cancel may have come during prepare; such a job goes on
    // to done instead of being queued once more.
    if (!job->result && job->result.error().kind == ErrorKind::ShareBusy && !job->cancelFlag->load()) {
      // Every tab reader is in use: wait for one without holding the executor.
      executor.postAfter([job, &executor, &host, alive] { return openSlice(job, executor, host, alive); },
                         kOpenRetryMs, "archive entry open");
      // The job is not done yet: the delayed slice carries it on, and no message is posted for
      // this round.
      return false;
    }
  }
  // The flag is stored after result and failure are written. The window thread reads them only
  // once it has seen done, so storing it earlier would let it read them half written.
  job->done.store(true);
  postIfAlive(host, alive);
  return false;
}

void ArchiveMemberJobs::readMemberExcerpt(MemberExcerptRequest request, std::u16string displayName,
                                          bool copyMode, std::u16string copyWhat) {
  if (executor_ == nullptr || closing_) return;
  // Earlier excerpts are only flagged. They stay in excerptJobs_ until their own slices end, and
  // OnArchiveMemberRead then closes their entries in the Jobs list.
  for (const auto& earlier : excerptJobs_) earlier->cancelFlag->store(true);
  // Copied before the request is moved into the job below, because the Jobs entry needs the member
  // as well.
  CompressedMemberRef subject = request.member;
  auto job =
      std::make_shared<MemberExcerptJob>(std::move(request), std::make_shared<std::atomic<bool>>(false));
  job->displayName = std::move(displayName);
  job->copyMode = copyMode;
  job->copyWhat = std::move(copyWhat);

  ArchiveJobEntry entry;
  entry.title = copyMode ? u"Copy from a compressed log" : u"Open a result in a compressed log";
  // The name is read from the job, since the parameter was moved into it above.
  entry.detail = (copyMode ? u"Copy from " : u"Read up to a result in ") + job->displayName;
  entry.subject = std::move(subject);
  job->jobId = host_.addJob(entry, [flag = job->cancelFlag] { flag->store(true); });
  excerptJobs_.push_back(job);
  host_.refreshJobs();
  host_.setStatus(
      format(u"Reading {} up to the result (decompressing - Jobs can cancel it)...", job->displayName),
      false);
  executor_->post([job, executor = executor_, host = &host_,
                   alive = alive_] { return memberSlice(job, *executor, *host, alive); },
                  "member excerpt");
}

bool ArchiveMemberJobs::memberSlice(const std::shared_ptr<MemberExcerptJob>& job, TaskExecutor& executor,
                                    IArchiveJobHost& host, const std::shared_ptr<std::atomic<bool>>& alive) {
  // A true step means work is left. With a delay of 0 the slice returns true to go on at once;
  // with 200 it posts itself again for 200 ms later and returns false, which frees the executor
  // meanwhile.
  if (job->state.step()) {
    std::uint32_t delay = job->state.retryDelayMs();
    if (delay < 1) return true;
    executor.postAfter([job, &executor, &host, alive] { return memberSlice(job, executor, host, alive); },
                       delay, "member excerpt");
    return false;
  }
  job->done.store(true);
  postIfAlive(host, alive);
  return false;
}

void ArchiveMemberJobs::finishOpenJob(MemberOpenJob& job) {
  // A cancel wins even over a source that was prepared successfully: no tab is made, and the
  // source goes away with the job. It is not recorded as a failure either; only the request's
  // failed callback hears of it.
  bool cancelled = job.cancelFlag->load() || (!job.result && job.result.error().kind == ErrorKind::Cancelled);
  if (cancelled) {
    host_.finishJob(job.jobId, ArchiveJobState::Cancelled, u"cancelled");
    if (job.request.failed) job.request.failed(u"its opening was cancelled");
    return;
  }
  if (!job.result) {
    // The archive failure is preferred because its sentence is more exact than the error kind;
    // other errors fall back to the text for the error itself.
    std::u16string text = job.failure != ArchiveFailure::None ? archiveErrorText(job.failure)
                                                              : excerptErrorText(job.result.error());
    host_.finishJob(job.jobId, ArchiveJobState::Failed, text);
    reportFailure(job, text);
    if (job.request.failed) job.request.failed(text);
    return;
  }
  std::u16string displayPath = job.member.displayPath();
  host_.setJobResultTarget(job.jobId, displayPath, job.displayName);
  // Counted from the request, so time spent queued, waiting for a free reader or held back by its
  // batch is included.
  std::int64_t elapsedMs = (steadyNowNs() - job.startTime) / kNanosPerMilli;
  host_.finishJob(job.jobId, ArchiveJobState::Completed,
                  format(u"opened in {} ms - read where it lies", elapsedMs));
  CompressedMemberRef member = job.member;
  // The identity must be taken before the source is moved into the document on the next line.
  if (auto seen = job.source->identity()) member.identity = *seen;
  auto opened = host_.openVirtualDocument(std::move(job.source), member, job.request);
  // A request that takes the new tab over says itself what became of it.
  if (opened && job.request.opened) return;
  if (opened) {
    host_.setStatus(format(u"Opened {} - read-only, read where it lies in the archive (its end is indexed in "
                           u"the background)",
                           job.displayName),
                    false);
  } else {
    reportFailure(job, errorText(opened.error()));
    if (job.request.failed) job.request.failed(errorText(opened.error()));
  }
}

void ArchiveMemberJobs::reportFailure(const MemberOpenJob& job, const std::u16string& reason) {
  host_.recordOpenFailure(job.member.displayPath(), reason);
  if (job.request.batch == 0) {
    host_.setStatus(format(u"Cannot open {}: {}", job.displayName, reason), true);
    return;
  }
  // The first failure of a batch creates its list. With a.gz and then b.gz failing, the first
  // message names a.gz and its reason, and the second replaces it with a count of 2 and both
  // names.
  std::vector<std::u16string>& names = batchFailures_[job.request.batch];
  names.push_back(job.displayName);
  if (names.size() == 1) {
    host_.setStatus(format(u"Cannot open {}: {}", job.displayName, reason), true);
    return;
  }
  // The count and where the reasons are come first: the names may not fit the strip.
  std::u16string list;
  for (const std::u16string& name : names) list += (list.empty() ? u"" : u", ") + name;
  host_.setStatus(
      format(u"Cannot open {} files - each reason is in the Problems list: {}", names.size(), list), true);
}

void ArchiveMemberJobs::finishExcerptJob(MemberExcerptJob& job, bool showOutcome) {
  const auto& outcome = job.state.outcome();
  if (outcome) {
    host_.finishJob(job.jobId, ArchiveJobState::Completed,
                    format(u"{} decompressed", formatByteSize(outcome->decodedTotal)));
  } else if (outcome.error().kind == ErrorKind::Cancelled) {
    host_.finishJob(job.jobId, ArchiveJobState::Cancelled, excerptErrorText(outcome.error()));
  } else {
    host_.finishJob(job.jobId, ArchiveJobState::Failed, excerptErrorText(outcome.error()));
  }
  // The Jobs entry is closed in every case; an outcome that is not to be shown leaves the status
  // line, the clipboard and the text window alone.
  if (!showOutcome) return;
  if (!outcome) {
    host_.setStatus(format(u"Cannot read {}: {}", job.displayName, excerptErrorText(outcome.error())), true);
  } else if (job.copyMode) {
    host_.copyText(outcome->text, job.copyWhat);
  } else {
    host_.setStatus(
        format(u"{}: read {} to the result", job.displayName, formatByteSize(outcome->decodedTotal)), false);
    host_.showReadOnlyText(format(u"{} - decompressed bytes {}..{} (read-only)", job.displayName,
                                  outcome->byteStart, outcome->byteEnd),
                           outcome->text, outcome->selectionStart, outcome->selectionEnd);
  }
}

// Scans both lists by their done flags instead of being told which job ended, so one message can
// collect several jobs, and a message that finds none finished only refreshes the list.
void ArchiveMemberJobs::OnArchiveMemberRead() {
  bool handledOpen = false;
  // A batch whose earlier open is still running holds back its later ones, which stay listed until then.
  std::vector<std::uint64_t> waiting;
  for (auto it = openJobs_.begin(); it != openJobs_.end();) {
    const std::uint64_t batch = (*it)->request.batch;
    const bool held = batch != 0 && std::find(waiting.begin(), waiting.end(), batch) != waiting.end();
    // If A, B and C share a batch and only A is still running, A puts the batch into waiting, and
    // B and C are held although they are done. Once A is done, one pass finishes all three in
    // order.
    if (!(*it)->done.load() || held) {
      if (batch != 0 && !held) waiting.push_back(batch);
      ++it;
      continue;
    }
    finishOpenJob(**it);
    handledOpen = true;
    it = openJobs_.erase(it);
  }
  // A command's failures are counted together only while some of its opens are still to come.
  std::erase_if(batchFailures_, [&](const auto& entry) {
    return std::none_of(openJobs_.begin(), openJobs_.end(),
                        [&](const auto& job) { return job->request.batch == entry.first; });
  });
  if (handledOpen) host_.refreshJobs();

  std::shared_ptr<MemberExcerptJob> lastFinished;
  for (auto it = excerptJobs_.begin(); it != excerptJobs_.end();) {
    if (!(*it)->done.load()) {
      ++it;
      continue;
    }
    lastFinished = *it;
    // Only the newest job's outcome is shown: older ones were cancelled by it.
    bool newest = std::next(it) == excerptJobs_.end() && !lastFinished->cancelFlag->load();
    // Whether the job is the last in the list is worked out before this, as erasing changes the
    // list. lastFinished keeps the job alive for the calls that follow.
    it = excerptJobs_.erase(it);
    // An excerpt can end as cancelled although it is the newest; that closes its Jobs entry but
    // raises no error on the status line.
    bool cancelledOutcome =
        !lastFinished->state.outcome() && lastFinished->state.outcome().error().kind == ErrorKind::Cancelled;
    finishExcerptJob(*lastFinished, newest && !cancelledOutcome);
  }
  host_.refreshJobs();
}

}  // namespace qv
