// The find and count jobs of the views: started, bounded, cancelled with their view and stopped with
// the workspace.

#include <algorithm>

#include "workspace/model/Workspace.h"

namespace qv {
namespace {

constexpr std::u16string_view kSearching = u"Searching\u2026";
constexpr std::u16string_view kCancelled = u"Search cancelled";
constexpr std::u16string_view kUnreadable = u"Cannot read the file for searching";
constexpr std::u16string_view kNoFinder = u"Find is not available in this build";
constexpr std::u16string_view kNoMatches = u"No matches";

void failFind(ViewState& view, std::u16string_view message) {
  view.findState = FindState::Failed;
  view.findStatus = std::u16string(message);
  view.findProgress = 0;
}

}  // namespace

void Workspace::startSearch(std::uint32_t viewId, const FindSettings& query, SearchDirection direction,
                            std::uint64_t start) {
  cancelSearch(viewId);
  ViewState* view = findView(viewId);
  DocumentSession* session = view ? findEntryById(view->documentId) : nullptr;
  if (state_ != State::Running || !session) return;
  if (!finder_) return failFind(*view, kNoFinder);
  FindStart started = finder_->startFind(*session, query, direction, start);
  if (started.unreadable) return failFind(*view, kUnreadable);
  auto job = std::make_shared<SearchJob>();
  job->viewId = viewId;
  job->searchId = nextSearchId_++;
  job->notify = onViewJobProgress_;
  view->findQuery = query;
  view->findDirection = static_cast<std::uint8_t>(direction);
  view->searchId = job->searchId;
  if (!started.scan) return failFind(*view, started.refusal);
  job->scan = std::move(started.scan);
  view->findState = FindState::Searching;
  view->findStatus = std::u16string(kSearching);
  view->findProgress = 0;
  findJobs_[viewId] = job;
  postViewJob(secondExecutor_, std::move(job));
}

void Workspace::startMatchCount(std::uint32_t viewId) {
  ViewState* view = findView(viewId);
  DocumentSession* session = view ? findEntryById(view->documentId) : nullptr;
  if (state_ != State::Running || !session || view->findQuery.text.empty() || !finder_) return;
  // Unfinished counts give way to the new one; finished ones stay readable.
  for (auto it = countJobs_.begin(); it != countJobs_.end();) {
    bool finished = false;
    {
      std::lock_guard lock(it->second->mutex);
      finished = it->second->finished;
    }
    if (finished && it->first != viewId) {
      ++it;
      continue;
    }
    it->second->cancel->store(true, std::memory_order_release);
    it = countJobs_.erase(it);
  }
  std::erase_if(countOrder_, [&](std::uint32_t id) { return !countJobs_.contains(id); });

  FindStart started = finder_->startCount(*session, view->findQuery);
  if (!started.scan) return;
  auto job = std::make_shared<CountJob>();
  job->viewId = viewId;
  job->notify = onViewJobProgress_;
  job->scan = std::move(started.scan);
  countJobs_[viewId] = job;
  countOrder_.push_back(viewId);
  while (countOrder_.size() > kMaxCountJobs) {
    countJobs_.erase(countOrder_.front());
    countOrder_.erase(countOrder_.begin());
  }
  postViewJob(secondExecutor_, std::move(job));
}

void Workspace::cancelSearch(std::uint32_t viewId) {
  const auto it = findJobs_.find(viewId);
  if (it == findJobs_.end()) return;
  it->second->cancel->store(true, std::memory_order_release);
  findJobs_.erase(it);
  ViewState* view = findView(viewId);
  if (view && view->findState == FindState::Searching) {
    view->findState = FindState::Cancelled;
    view->findStatus = std::u16string(kCancelled);
  }
}

void Workspace::cancelMatchCount(std::uint32_t viewId) {
  const auto it = countJobs_.find(viewId);
  if (it == countJobs_.end()) return;
  it->second->cancel->store(true, std::memory_order_release);
  countJobs_.erase(it);
  std::erase(countOrder_, viewId);
}

bool Workspace::finishFind(std::uint32_t viewId, std::uint64_t searchId) {
  const auto it = findJobs_.find(viewId);
  ViewState* view = findView(viewId);
  if (it == findJobs_.end() || !view) return false;
  SearchJob& job = *it->second;
  if (searchId != 0 && job.searchId != searchId) return false;
  std::lock_guard lock(job.mutex);
  view->findProgress = job.progress;
  if (!job.finished) return true;
  if (job.match) {
    view->findState = FindState::Found;
    view->findStatus.clear();
    view->anchor = job.match->start;
    view->caret = job.match->start + job.match->length;
  } else if (!job.failure.empty()) {
    failFind(*view, job.failure);
  } else {
    view->findState = FindState::NoMatches;
    view->findStatus = std::u16string(kNoMatches);
  }
  return true;
}

std::shared_ptr<Workspace::SearchJob> Workspace::findJob(std::uint32_t viewId) const {
  const auto it = findJobs_.find(viewId);
  return it == findJobs_.end() ? nullptr : it->second;
}

std::shared_ptr<Workspace::CountJob> Workspace::countJob(std::uint32_t viewId) const {
  const auto it = countJobs_.find(viewId);
  return it == countJobs_.end() ? nullptr : it->second;
}

}  // namespace qv
