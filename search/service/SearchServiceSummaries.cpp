// Summaries of search sessions: the one-line account of what a session found and what its scope
// covered, the copies of sessions that lists and AI clients read, and each session's entry in the
// window's job list.

#include <algorithm>
#include <string>
#include <string_view>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/TimeValue.h"
#include "jobs/joblist/JobList.h"
#include "search/describe/DescriptionTexts.h"
#include "search/service/SearchService.h"

namespace qv {
namespace {

using scan::Counter;

// A note joined to the summary line only when its count is not 0: "; 3 files could not be read".
void appendCountedNote(std::u16string& line, std::uint64_t count, std::u16string_view singular,
                       std::u16string_view plural, std::u16string_view tail) {
  if (count == 0) return;
  // The separator belongs to the note, so a note that is left out leaves no stray "; " behind. The
  // line must already hold its opening text.
  line += format(u"; {}{}", countText(count, singular, plural), tail);
}

void appendRegexLimitNote(std::u16string& line, const scan::ScanCounters& c) {
  appendCountedNote(line, c[Counter::linesOverRegexLimit], u"line", u"lines",
                    u" skipped: regex complexity limit");
}

// Records past the format's framing were never tested against a field condition.
void appendTooLargeNote(std::u16string& line, const scan::ScanCounters& c) {
  appendCountedNote(line, c[Counter::recordsTooLargeForFields], u"record", u"records",
                    u" too large to read as fields (the format's framing: 4 MiB by default) - not tested");
}

void appendOtherFormatNote(std::u16string& line, const scan::ScanCounters& c) {
  appendCountedNote(line, c[Counter::filesOtherFormat], u"file", u"files", u" of other formats skipped");
}

// The notes from unreadable files to the decompression limit, in the order both kinds of line share.
void appendArchiveNotes(std::u16string& line, const SessionTotals& totals) {
  const scan::ScanCounters& c = totals.counters;
  appendCountedNote(line, c[Counter::unreadableFiles], u"file", u"files", u" could not be read");
  // Only the archive count decides whether this note appears: an archive that yielded no entries
  // is still reported. Two counts go into one note, which is why appendCountedNote does not fit
  // here.
  if (const std::uint64_t archives = c[Counter::archives]; archives != 0) {
    line += format(u"; {} of {} searched", countText(c[Counter::archiveEntries], u"entry", u"entries"),
                   countText(archives, u"archive", u"archives"));
  }
  appendCountedNote(line, c[Counter::archivesOff], u"archive", u"archives",
                    u" not searched (archive contents are off for this folder)");
  appendCountedNote(line, c[Counter::compressedLogsOff], u"compressed log", u"compressed logs",
                    u" not searched (compressed logs are off for this folder)");
  if (totals.decompressionStopped)
    line += u"; archive reading stopped by the operation's decompression limit";
}

// `stored` is the size of the list the session's kind fills: hits for a plain search, sequences
// for a sequence search.
void appendTruncatedNote(std::u16string& line, bool truncated, std::uint64_t stored) {
  if (truncated) line += format(u"; showing the first {}", formatThousands(stored));
}

// Where a plain search looked: "in 2 of 3 sources", "in 120 files from 8 folders and 2 open sources".
std::u16string plainScopePhrase(const SearchSession& session, std::uint64_t sourceRecords) {
  const SessionTotals& totals = session.totals;
  // The order of the tests matters: a folder search is described by its files alone, whatever
  // scope its request names, and the scope is looked at last.
  if (session.folderSearch) return format(u"in {}", countText(sourceRecords, u"file", u"files"));
  if (session.diskScope) {
    std::u16string phrase =
        format(u"in {} from {}", countText(totals.counters[Counter::files], u"file", u"files"),
               countText(totals.counters[Counter::folders], u"folder", u"folders"));
    // One of the sources is not an open source here, so 3 sources give "and 2 open sources". The
    // guard also keeps the unsigned subtraction from wrapping when the count is 0.
    if (totals.sources >= 2)
      phrase += format(u" and {}", countText(totals.sources - 1, u"open source", u"open sources"));
    return phrase;
  }
  if (session.request.scope == SearchRequest::Scope::withinSession)
    return format(u"within #{}", session.parent);
  return format(u"in {} of {}", formatThousands(totals.sourcesDone),
                countText(totals.sources, u"source", u"sources"));
}

// The match count and the scope come first, then a note for each kind of skipped or unchecked
// item, then the archives and the storage limit. With 5 matches, 2 of 3 sources done and 1 binary
// file, the line reads "5 matches in 2 of 3 sources; 1 binary file skipped".
std::u16string plainSummaryLine(const SearchSession& session, std::uint64_t sourceRecords) {
  const SessionTotals& totals = session.totals;
  const scan::ScanCounters& c = totals.counters;
  std::u16string line = format(u"{} {}", countText(c[Counter::matches], u"match", u"matches"),
                               plainScopePhrase(session, sourceRecords));
  appendRegexLimitNote(line, c);
  appendTooLargeNote(line, c);
  appendCountedNote(line, c[Counter::undatedRecords], u"record", u"records",
                    u" without a comparable time (time of day only or none) - not in the range");
  appendCountedNote(line, c[Counter::eventsWithoutMessage], u"event", u"events",
                    u" searched without their message (not provided in time)");
  appendCountedNote(line, c[Counter::parentResultsUnchecked], u"result", u"results",
                    u" of the parent could not be checked again (source changed)");
  appendOtherFormatNote(line, c);
  appendCountedNote(line, c[Counter::binaryFiles], u"binary file", u"binary files", u" skipped");
  appendCountedNote(line, c[Counter::compressedCopies], u"compressed copy", u"compressed copies",
                    u" of plain files searched once, as the plain file");
  appendArchiveNotes(line, totals);
  // The count that opens the line is the match counter, which keeps rising after storage is full.
  // With 5,000 matches and 1,000 stored hits, the line opens with 5,000 and ends with "showing the
  // first 1,000".
  appendTruncatedNote(line, session.truncated, session.hits.size());
  return line;
}

std::u16string sequenceSummaryLine(const SearchSession& session, std::uint64_t sourceRecords) {
  const SessionTotals& totals = session.totals;
  const scan::ScanCounters& c = totals.counters;
  const std::u16string found = countText(c[Counter::matches], u"sequence", u"sequences");
  const std::u16string steps = formatThousands(session.sequenceSteps);
  std::u16string line;
  // A search within another session's results reads members of those results, not sources, so this
  // form names the members checked and leaves out the assembly figures.
  if (session.parent != 0) {
    line = format(u"{} of {} steps; {} checked", found, steps,
                  countText(c[Counter::recordsSearched], u"member", u"members"));
  } else {
    line = format(u"{} of {} steps in {}; {} first-step items, {} candidates, {} comparisons", found, steps,
                  countText(sourceRecords, u"source", u"sources"),
                  formatThousands(totals.sequence.firstStepItems),
                  formatThousands(totals.sequence.candidates), formatThousands(totals.sequence.comparisons));
  }
  // A step that reads a file again also skips its bytes again. If two windowed steps cover one 10
  // MB file and skip 15 MB between them, the total must be the 20 MB in `windowedBytes`; a total
  // of 10 MB would be less than the part. The scope's bytes are used only when no windowed bytes
  // were counted.
  if (const std::uint64_t outside = c[Counter::bytesOutsideWindow]; outside != 0) {
    // Measured against what the windowed steps read: the whole scope holds each file once per step.
    const std::uint64_t read = totals.windowedBytes != 0 ? totals.windowedBytes : totals.scopeBytes;
    line += format(u"; {} of {} not read (outside the time windows)", formatByteSize(outside),
                   formatByteSize(read));
  }
  appendCountedNote(line, totals.sequence.undatedItems, u"item", u"items",
                    u" satisfied a step but have no dated time (a time of day only, or none) - not placed");
  appendCountedNote(line, totals.sequence.keylessItems, u"item", u"items",
                    u" without a correlation value - cannot join");
  appendRegexLimitNote(line, c);
  appendTooLargeNote(line, c);
  appendOtherFormatNote(line, c);
  appendArchiveNotes(line, totals);
  // The count that opens the line is of sequences, so the stored number must be too. The hits of a
  // sequence session are a different number.
  appendTruncatedNote(line, session.truncated, session.sequences.size());
  return line;
}

// The summary line; the caller holds the session's mutex.
std::u16string sessionSummaryLine(const SearchSession& session, std::uint64_t sourceRecords) {
  // Results opened from a file say where they came from, whatever state they are in.
  if (!session.label.empty())
    return format(u"Saved results \u201c{}\u201d \u00b7 {}", session.label, session.caption);
  // Tested after the label, so results opened from a file keep their line even in this state.
  // Without a label there are no results to sum up, and the line is empty.
  if (session.state == SessionState::notRun) return {};
  return session.sequenceSearch ? sequenceSummaryLine(session, sourceRecords)
                                : plainSummaryLine(session, sourceRecords);
}

// The number is passed in, because a session's own id is 0 until the service adds it. The first
// test that holds names the search, so a sequence search inside session 3 is titled "Search #7
// within #3", not "Sequence search #7".
std::u16string searchJobTitle(const SearchSession& session, std::uint64_t id) {
  if (session.folderSearch) {
    return format(u"Search #{} in {}", id,
                  session.request.scope == SearchRequest::Scope::folderFiles ? u"folder contents"
                                                                             : u"folder file names");
  }
  if (session.parent != 0) return format(u"Search #{} within #{}", id, session.parent);
  if (session.sequenceSearch) return format(u"Sequence search #{}", id);
  return format(u"Search #{}", id);
}

// Picks the kind of scope from the most specific case to the most general. `sources` is passed in
// because it comes from the totals, which the session's mutex guards, and this function takes no
// lock.
JobScope searchJobScope(const SearchSession& session, std::uint64_t sources) {
  using Scope = SearchRequest::Scope;
  const SearchRequest& request = session.request;
  // The folder scopes count only when the request has no definition. With one, the request falls
  // through to the plain count of sources below, unless the session is itself a folder search or
  // has a parent.
  const bool folderRequest =
      !request.definition && (request.scope == Scope::folderFiles || request.scope == Scope::folderNames);
  JobScope scope;
  if (session.folderSearch || folderRequest) {
    scope.kind = JobScopeKind::Folder;
    scope.summary = request.recursive ? request.folder + u" (with subfolders)" : request.folder;
    scope.path = request.folder;
  } else if (session.parent != 0) {
    scope.kind = JobScopeKind::SearchResults;
    scope.summary = format(u"the results of #{}", session.parent);
  } else if (request.definition ||
             (request.scope != Scope::openSources && request.scope != Scope::oneSource)) {
    // A definition, or a scope that is neither the open sources nor a single one, has no one path
    // to show, so the entry carries just the number of sources.
    scope.kind = JobScopeKind::Sources;
    scope.summary = countText(sources, u"source", u"sources");
    scope.sources = sources;
  } else if (request.scope == Scope::oneSource) {
    scope.kind = JobScopeKind::Source;
    // The summary shows only the file's name, while the full path stays available in `path`.
    scope.summary = std::u16string(fileNameOfPath(request.source));
    scope.path = request.source;
    scope.sources = 1;
  } else {
    scope.kind = JobScopeKind::OpenSources;
    scope.summary = countText(sources, u"open source", u"open sources");
    scope.sources = sources;
  }
  return scope;
}

JobStatus jobStatusOfSession(SessionState state) {
  switch (state) {
    case SessionState::completed:
      return JobStatus::Completed;
    case SessionState::cancelled:
      return JobStatus::Cancelled;
    case SessionState::incomplete:
      return JobStatus::Incomplete;
    // Covers `failed` and the states that are not an end. finishSession returns before this call
    // while a session is running, so a running search is not reported as failed.
    default:
      return JobStatus::Failed;
  }
}

}  // namespace

// Copies a session in two parts: first the fields its mutex does not guard, then, under one lock,
// the state, totals and counts, so that these agree with each other and with the summary line. An
// unknown id gives no value.
std::optional<SearchService::SessionSummary> SearchService::summaryText(std::uint64_t id) const {
  const std::shared_ptr<Session> session = findSession(id);
  if (!session) return std::nullopt;
  // Each lock is taken and released on its own before the session's mutex.
  const std::uint64_t sourceRecords = session->storage->sourceCount();
  // Without a lease registry, no session counts as leased.
  const bool leased = leases_ && leases_->isLeased(id);

  SessionSummary summary;
  summary.id = session->id;
  summary.parent = session->parent;
  summary.request = session->request;
  summary.regexDialect = session->regexDialect;
  summary.label = session->label;
  summary.resultsFile = session->resultsFile;
  summary.pinned = session->pinned;
  summary.pinnedBy = session->pinnedBy;
  // A save that ended well counts as saved before the pump takes it in.
  const bool savedNotTakenIn = session->pinnedWriteStarted && pinnedSaveSucceeded(id);
  // Saved and saving are never both true. A write that has started but not yet succeeded, with no
  // file name set, gives saving; once it succeeds, or the file name is set, the session is saved
  // and no longer saving.
  summary.pinnedSaved = !session->pinnedFile.empty() || savedNotTakenIn;
  summary.pinnedSaving = session->pinnedWriteStarted && session->pinnedFile.empty() && !savedNotTakenIn;
  summary.leased = leased;
  summary.sequenceSearch = session->sequenceSearch;
  summary.sequenceSteps = session->sequenceSteps;
  summary.jobId = session->jobId;

  std::lock_guard lock(session->mutex);
  summary.state = session->state;
  summary.statusText = session->statusText;
  summary.totals = session->totals;
  // `stored` counts what the user sees as results. A sequence session with 4 sequences and 12 hits
  // gives 4 here and 12 in `hitsStored`; a plain session with 12 hits gives 12 and 0.
  summary.stored = session->sequenceSearch ? session->sequences.size() : session->hits.size();
  summary.hitsStored = session->sequenceSearch ? session->hits.size() : 0;
  summary.truncated = session->truncated;
  summary.started = session->started;
  summary.finished = session->finished;
  // Must stay inside the lock, since the line is built from the totals, the state and the sizes of
  // the stored lists. The source count was taken earlier and may lag slightly behind them.
  summary.summary = sessionSummaryLine(*session, sourceRecords);
  return summary;
}

std::vector<SearchService::SessionSummary> SearchService::listSessions() const {
  std::vector<SessionSummary> listed;
  listed.reserve(sessions_.size());
  for (const auto& session : sessions_) {
    // Each summary takes its session's mutex on its own, so a list made during a running search
    // can show two sessions at slightly different moments.
    if (auto summary = summaryText(session->id)) listed.push_back(std::move(*summary));
  }
  return listed;
}

// Fills in everything about the entry except its cancel action, which needs the shared pointer
// that addJobEntry holds.
JobSpec SearchService::jobEntryOf(const Session& session, std::uint64_t id,
                                  std::u16string generatedDescription) const {
  const SearchRequest& request = session.request;
  JobSpec entry;
  entry.type = JobType::Search;
  entry.title = searchJobTitle(session, id);
  entry.description = request.description;
  entry.generatedDescription = std::move(generatedDescription);
  // A search the user ran again is the user's, whoever asked for it first.
  if (request.requester == SearchRequest::Requester::aiClient && !session.ranAgain) {
    entry.origin.kind = JobRequester::AiClient;
  } else {
    entry.origin.kind = JobRequester::User;
    entry.origin.via = u"ui";
  }
  // An entry names one origin, and the first that applies wins: the parent session, then the
  // session this one was run again from, then the saved search. A saved search that is run again
  // therefore points to the earlier run.
  if (session.parent != 0) {
    entry.origin.object = {JobRefKind::Search, format(u"{}", session.parent), {}};
  } else if (session.ranAgain && session.ranAgainFrom != 0) {
    entry.origin.object = {JobRefKind::Search, format(u"{}", session.ranAgainFrom), {}};
  } else if (!request.savedSearchId.empty()) {
    // The saved search's name is looked up now and kept in the entry; with no lookup function set
    // it stays empty and only the id identifies it.
    entry.origin.object = {JobRefKind::SavedSearch, request.savedSearchId,
                           savedSearchLookup_ ? savedSearchLookup_(request.savedSearchId) : std::u16string()};
  }
  std::uint64_t sources = 0;
  {
    // The lock covers just the one guarded value this method needs. Everything else it reads lies
    // outside the fields the mutex guards.
    std::lock_guard lock(session.mutex);
    sources = session.totals.sources;
  }
  entry.scope = searchJobScope(session, sources);
  entry.result = {JobRefKind::Search, format(u"{}", id), {}};
  return entry;
}

void SearchService::addJobEntry(const std::shared_ptr<Session>& session,
                                std::u16string generatedDescription) {
  // Without a job list the session's `jobId` stays 0, and finishSession takes that as having no
  // entry to update.
  if (jobs_ == nullptr) return;
  JobSpec entry = jobEntryOf(*session, session->id, std::move(generatedDescription));
  // The job list may outlive the session: its cancel action must not keep the session alive.
  entry.cancel = [weak = std::weak_ptr<Session>(session)] {
    // Cancelling only raises the flag that the search itself reads, so the action returns at once
    // and the search ends later with its own state. When the session is gone, nothing happens.
    if (const std::shared_ptr<Session> alive = weak.lock()) alive->stop->store(true);
  };
  session->jobId = jobs_->add(std::move(entry), preciseNow());
}

// Serves both progress and the end: while the session runs, it only updates the entry's progress,
// and once the session has left that state, it closes the entry. `jobFinished` makes further calls
// do nothing, so an entry is closed once.
void SearchService::finishSession(Session& session) {
  if (jobs_ == nullptr || session.jobId == 0 || session.jobFinished) return;
  SessionState state = SessionState::notRun;
  SessionTotals totals;
  std::u16string statusText;
  {
    // Takes a copy of the guarded fields and releases the mutex, so the calls into the job list
    // below are made without holding it.
    std::lock_guard lock(session.mutex);
    state = session.state;
    totals = session.totals;
    statusText = session.statusText;
  }
  const std::uint64_t matches = totals.counters[Counter::matches];
  if (state == SessionState::running) {
    // The bytes of a folder are not known beforehand, so its share done is not either.
    double progress = -1.0;
    // The share is known only for open files whose size was counted; otherwise it stays at -1.
    // With 30 of 40 MB searched the progress is 0.75, and the cap holds it at 1.0 if more is read
    // than the scope was measured to hold.
    if (totals.scopeBytes != 0 && totals.sources != 0 && !session.folderSearch && !session.diskScope) {
      progress = std::min(1.0, static_cast<double>(totals.counters[Counter::bytesSearched]) /
                                   static_cast<double>(totals.scopeBytes));
    }
    jobs_->setProgress(session.jobId, progress,
                       session.sequenceSearch ? countText(matches, u"sequence", u"sequences")
                                              : countText(matches, u"match", u"matches"));
    return;
  }
  // Takes the larger of the two file counters, so 120 listed files and 80 in the other counter
  // give 120.
  const std::uint64_t filesFound =
      std::max(totals.counters[Counter::filesListed], totals.counters[Counter::files]);
  // A folder's number of files is known only after the scan, so the entry made at the start gets
  // it here. The scope is copied from the entry, with only the count changed, to keep its path and
  // summary.
  if (const qv::Job* job = jobs_->entryOf(session.jobId);
      job != nullptr && job->scope.kind == JobScopeKind::Folder && filesFound != 0) {
    JobScope scope = job->scope;
    scope.sources = filesFound;
    jobs_->setScope(session.jobId, std::move(scope));
  }
  std::u16string message = statusText;
  if (state == SessionState::completed) {
    // A completed search reports its count in place of its status text. The other end states keep
    // the status text, which holds the reason.
    message = session.sequenceSearch ? countText(matches, u"sequence", u"sequences")
                                     : countText(matches, u"result", u"results");
  }
  jobs_->finish(session.jobId, jobStatusOfSession(state), message, preciseNow());
  session.jobFinished = true;
}

}  // namespace qv
