// The find and count jobs of the views: started, bounded, cancelled with their view and stopped with
// the workspace; their outcome becomes the view's find state.

#include <algorithm>

#include "workspace/model/Workspace.h"

namespace qv {
namespace {

constexpr std::u16string_view kSearching = u"Searching\u2026";
constexpr std::u16string_view kCancelled = u"Search cancelled";
constexpr std::u16string_view kUnreadable = u"Cannot read the file for searching";
constexpr std::u16string_view kNoFinder = u"Find is not available in this build";
constexpr std::u16string_view kNoMatches = u"No matches";
constexpr std::u16string_view kMatchFound = u"Match found";
constexpr std::u16string_view kWrappedForward = u"Passed the end of the file, continued from the beginning";
constexpr std::u16string_view kWrappedBackward = u"Passed the beginning of the file, continued from the end";
constexpr std::u16string_view kFileChanged = u"The file changed during the search";
constexpr std::u16string_view kFormatChanged = u"The format changed during the search - search again";
constexpr std::u16string_view kFindFailed = u"Search failed";

void setFindOutcome(ViewState& view, FindState state, std::u16string_view status) {
  view.findState = state;
  view.findStatus = std::u16string(status);
}

// Only the outcome and the progress are written; the view's last match and its selection stay as
// they were before the failed search.
void failFind(ViewState& view, std::u16string_view message) {
  setFindOutcome(view, FindState::Failed, message);
  view.findProgress = 0;
}

// While the selection is still the latest match, a find goes on from it rather than from `start`.
std::uint64_t findStartOf(const ViewState& view, SearchDirection direction, std::uint64_t start) {
  // A selection made the other way round, with the caret at the match's start, does not count as
  // the match. For a match from 100 to 105 with the anchor at 100 and the caret at 105, a forward
  // find starts at 105 and so does not hit the same match again; a backward one starts at 100.
  const std::optional<FindMatch>& match = view.findMatch;
  if (!match || view.anchor != match->start || view.caret != match->end()) return start;
  return direction == SearchDirection::next ? match->end() : match->start;
}

}  // namespace

// Starts a view's find in three stages: the old job is ended, the finder prepares a scan, and the
// scan is posted as a job. Results come back through finishFind, which compares what is recorded
// here with the document as it is then.
void Workspace::startSearch(std::uint32_t viewId, const FindSettings& query, SearchDirection direction,
                            std::uint64_t start) {
  // This comes before the checks, so a view has at most one find job, and a running find ends as
  // cancelled even when the new one cannot start.
  cancelSearch(viewId);
  ViewState* view = findView(viewId);
  DocumentSession* session = view ? findEntryById(view->documentId) : nullptr;
  if (state_ != State::Running || !session) return;
  if (!finder_) return failFind(*view, kNoFinder);
  FindStart started = finder_->startFind(*session, query, direction, findStartOf(*view, direction, start));
  if (started.unreadable) return failFind(*view, kUnreadable);
  auto job = std::make_shared<SearchJob>();
  job->viewId = viewId;
  job->searchId = nextSearchId_++;
  job->notify = onViewJobProgress_;
  // The generation and format revision of the start are kept with the job, because offsets found
  // in other content or under another format must not become a selection.
  job->liveState = session->liveState();
  job->generation = session->generation();
  job->formatRevision = session->formatRevision();
  // From here on the view holds the new query, so a refusal below still leaves it there; the two
  // earlier failures keep the previous query.
  view->findQuery = query;
  view->findDirection = static_cast<std::uint8_t>(direction);
  view->findWrapped = false;
  view->findProgress = 0;
  view->findWaiting = false;
  view->searchId = job->searchId;
  if (!started.scan) return failFind(*view, started.refusal.empty() ? kFindFailed : started.refusal);
  job->scan = std::move(started.scan);
  setFindOutcome(*view, FindState::Searching, kSearching);
  // The map gets its share before the pointer is moved away, and before the worker can report, so
  // finishFind can look the job up however early the first report comes.
  findJobs_[viewId] = job;
  postViewJob(secondExecutor_, std::move(job));
}

// Counts the matches of the query the view last searched for, so it needs a find to have stored
// one. A count that cannot start is silent: the find state is not touched.
void Workspace::startMatchCount(std::uint32_t viewId) {
  ViewState* view = findView(viewId);
  DocumentSession* session = view ? findEntryById(view->documentId) : nullptr;
  if (state_ != State::Running || !session || view->findQuery.text.empty() || !finder_) return;
  // Only one count runs at a time: unfinished counts give way, finished ones of other views stay.
  for (auto it = countJobs_.begin(); it != countJobs_.end();) {
    bool finished = false;
    {
      // The flag is read under the job's lock because a worker may be setting it; the cancel flag
      // below is atomic and needs no lock.
      std::lock_guard lock(it->second->mutex);
      finished = it->second->finished;
    }
    // The view's own count goes even when finished, since a new one is about to replace it.
    if (finished && it->first != viewId) {
      ++it;
      continue;
    }
    it->second->cancel->store(true, std::memory_order_release);
    // Erasing drops only the map's share; a worker that still holds the job can go on using it
    // until it sees the cancel flag.
    it = countJobs_.erase(it);
  }
  // This also takes out the view's own id, whose job was erased above, so the push_back below
  // cannot enter it twice.
  std::erase_if(countOrder_, [&](std::uint32_t id) { return !countJobs_.contains(id); });

  FindStart started = finder_->startCount(*session, view->findQuery);
  if (!started.scan) return;
  auto job = std::make_shared<CountJob>();
  job->viewId = viewId;
  job->notify = onViewJobProgress_;
  job->liveState = session->liveState();
  job->generation = session->generation();
  job->formatRevision = session->formatRevision();
  job->query = view->findQuery;
  job->countedSize = session->size();
  job->scan = std::move(started.scan);
  countJobs_[viewId] = job;
  countOrder_.push_back(viewId);
  // The count started longest ago goes first. The others left here are all finished, so dropping
  // them needs no cancel.
  while (countOrder_.size() > kMaxCountJobs) {
    countJobs_.erase(countOrder_.front());
    countOrder_.erase(countOrder_.begin());
  }
  postViewJob(secondExecutor_, std::move(job));
}

// Does nothing for a view without a find job, so callers need not ask first. The flag is set
// before the map lets go of the job, because afterwards it could not be reached from here.
void Workspace::cancelSearch(std::uint32_t viewId) {
  const auto it = findJobs_.find(viewId);
  if (it == findJobs_.end()) return;
  it->second->cancel->store(true, std::memory_order_release);
  findJobs_.erase(it);
  ViewState* view = findView(viewId);
  if (view && view->findState == FindState::Searching)
    setFindOutcome(*view, FindState::Cancelled, kCancelled);
}

// Drops a finished count as well as a running one, after which matchCountOf reports the empty
// state.
void Workspace::cancelMatchCount(std::uint32_t viewId) {
  const auto it = countJobs_.find(viewId);
  if (it == countJobs_.end()) return;
  it->second->cancel->store(true, std::memory_order_release);
  countJobs_.erase(it);
  std::erase(countOrder_, viewId);
}

// Brings a job's state into its view: true when the view was updated, be it with progress or with
// the outcome. A searchId of 0 accepts whichever job the view has; another value must match, so a
// late report of a replaced search changes nothing.
bool Workspace::finishFind(std::uint32_t viewId, std::uint64_t searchId) {
  const auto it = findJobs_.find(viewId);
  ViewState* view = findView(viewId);
  if (it == findJobs_.end() || !view) return false;
  // This own share keeps the job alive once it is erased from the map below.
  const std::shared_ptr<SearchJob> job = it->second;
  if (searchId != 0 && job->searchId != searchId) return false;
  {
    std::lock_guard lock(job->mutex);
    view->findProgress = job->progress;
    view->findWaiting = !job->finished && job->waitingForReader;
    if (!job->finished) return true;
  }
  findJobs_.erase(it);
  const DocumentSession* session = findEntryById(view->documentId);
  // The order of the cases matters: changed content or format outranks a match, whose offsets may
  // no longer fit, and a match outranks a cancel that came while the job was ending.
  if (!session || session->generation() != job->generation) {
    setFindOutcome(*view, FindState::Cancelled, kFileChanged);
  } else if (session->formatRevision() != job->formatRevision) {
    setFindOutcome(*view, FindState::Cancelled, kFormatChanged);
  } else if (job->match) {
    finishFoundMatch(*view, *session, *job);
  } else if (job->cancelled) {
    setFindOutcome(*view, FindState::Cancelled, kCancelled);
  } else if (!job->failure.empty()) {
    setFindOutcome(*view, FindState::Failed, job->failure);
  } else {
    setFindOutcome(*view, FindState::NoMatches, kNoMatches);
  }
  return true;
}

// The job has ended and no worker writes it any more, so its fields are read without the lock.
void Workspace::finishFoundMatch(ViewState& view, const DocumentSession& session, const SearchJob& job) {
  const bool backward = view.findDirection != static_cast<std::uint8_t>(SearchDirection::next);
  setFindOutcome(view, FindState::Found,
                 !job.wrapped ? kMatchFound : (backward ? kWrappedBackward : kWrappedForward));
  view.findWrapped = job.wrapped;
  view.findMatch = job.match;
  // Anchor at the start and caret at the end is the shape findStartOf looks for, so the next find
  // goes on from this match.
  view.anchor = job.match->start;
  view.caret = job.match->end();
  // Stepping from match to match keeps a count that still fits instead of counting again each
  // time.
  if (!countCovers(view.viewId, session, job.match->start)) startMatchCount(view.viewId);
}

// Whether the view's count is of its query and of the document as it is, and reaches `position`.
bool Workspace::countCovers(std::uint32_t viewId, const DocumentSession& session,
                            std::uint64_t position) const {
  // A count still running covers too, as `finished` is not asked. If 1000 bytes were counted and
  // the file has grown since, a match at 999 is covered and one at 1000 is not, which starts a new
  // count.
  const std::shared_ptr<CountJob> count = countJob(viewId);
  const ViewState* view = findView(viewId);
  return count && view && count->query == view->findQuery && count->generation == session.generation() &&
         count->formatRevision == session.formatRevision() && count->countedSize > position;
}

Workspace::MatchCountState Workspace::matchCountOf(std::uint32_t viewId) const {
  const std::shared_ptr<CountJob> count = countJob(viewId);
  const ViewState* view = findView(viewId);
  const DocumentSession* session = view ? findEntryById(view->documentId) : nullptr;
  if (!count || !session || session->formatRevision() != count->formatRevision) return {};
  // One lock spans all the fields, so the total, the progress and the flags belong to the same
  // moment.
  std::lock_guard lock(count->mutex);
  return {!count->finished, count->finished,   count->total,   count->progress,
          count->indexable, count->incomplete, count->failure, !count->finished && count->waitingForReader};
}

// The match's number counted from 1, or nothing when no match is known to start there. With
// positions 10, 40 and 90, position 40 gives 2, while 50 lands on 90 and gives nothing. The binary
// search needs the positions in ascending order.
std::optional<std::uint64_t> Workspace::matchIndexOf(std::uint32_t viewId, std::uint64_t position) const {
  const std::shared_ptr<CountJob> count = countJob(viewId);
  if (!count) return std::nullopt;
  std::lock_guard lock(count->mutex);
  const auto at = std::lower_bound(count->positions.begin(), count->positions.end(), position);
  if (at == count->positions.end() || *at != position) return std::nullopt;
  return static_cast<std::uint64_t>(at - count->positions.begin()) + 1;
}

// Null when the view has no find job. The returned share stays valid after the map has dropped the
// job.
std::shared_ptr<Workspace::SearchJob> Workspace::findJob(std::uint32_t viewId) const {
  const auto it = findJobs_.find(viewId);
  return it == findJobs_.end() ? nullptr : it->second;
}

std::shared_ptr<Workspace::CountJob> Workspace::countJob(std::uint32_t viewId) const {
  const auto it = countJobs_.find(viewId);
  return it == countJobs_.end() ? nullptr : it->second;
}

}  // namespace qv
