#include "core/problems/ProblemList.h"

#include <algorithm>

#include "core/base/Format.h"

namespace qv {

std::u16string_view problemSourceName(std::uint8_t source) {
  switch (static_cast<ProblemSource>(source)) {
    case ProblemSource::File:
      return u"File";
    case ProblemSource::Monitoring:
      return u"Monitoring";
    case ProblemSource::Alerts:
      return u"Alerts";
    case ProblemSource::Search:
      return u"Search";
    case ProblemSource::Settings:
      return u"Settings";
    case ProblemSource::Export:
      return u"Export";
    case ProblemSource::Shell:
      return u"Shell Integration";
    default:
      return u"Application";
  }
}

std::u16string_view problemSeverityName(std::uint8_t severity) {
  return severity == kProblemError ? u"Error" : u"Warning";
}

std::u16string describeProblem(const Problem& problem) {
  if (problem.count < 2) return problem.description;
  return format(u"{} ({} times)", problem.description, problem.count);
}

std::uint64_t ProblemList::add(Problem problem, std::int64_t now) {
  if (isDismissed(problem.key)) return 0;
  ++changes_;
  const auto same = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Problem& entry) { return entry.key == problem.key; });
  if (same != entries_.end()) {
    // The entry keeps its place, id and first time; the rest is the latest report's.
    same->severity = problem.severity;
    same->source = problem.source;
    same->description = std::move(problem.description);
    same->file = std::move(problem.file);
    same->target = std::move(problem.target);
    same->lastSeen = now;
    ++same->count;
    return same->id;
  }
  problem.id = nextId_++;
  problem.firstSeen = now;
  problem.lastSeen = now;
  problem.count = 1;
  const std::uint64_t id = problem.id;
  entries_.push_back(std::move(problem));
  while (entries_.size() > capacity_) {
    entries_.erase(entries_.begin());
    ++dropped_;
  }
  return entries_.empty() ? 0 : id;
}

bool ProblemList::remove(std::u16string_view key) {
  bool changed = false;
  if (const auto found = dismissedKeys_.find(key); found != dismissedKeys_.end()) {
    dismissedKeys_.erase(found);
    changed = true;
  }
  const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Problem& problem) { return problem.key == key; });
  if (entry != entries_.end()) {
    entries_.erase(entry);
    changed = true;
  }
  if (changed) ++changes_;
  return changed;
}

std::size_t ProblemList::removeByPrefix(std::u16string_view prefix) {
  const auto startsWith = [&](std::u16string_view key) { return key.substr(0, prefix.size()) == prefix; };
  for (auto it = dismissedKeys_.lower_bound(prefix); it != dismissedKeys_.end() && startsWith(*it);)
    it = dismissedKeys_.erase(it);
  const auto kept = std::remove_if(entries_.begin(), entries_.end(),
                                   [&](const Problem& problem) { return startsWith(problem.key); });
  const auto removed = static_cast<std::size_t>(entries_.end() - kept);
  entries_.erase(kept, entries_.end());
  if (removed > 0) ++changes_;
  return removed;
}

bool ProblemList::dismiss(std::uint64_t id) {
  const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Problem& problem) { return problem.id == id; });
  if (entry == entries_.end()) return false;
  // A key that cannot be remembered any more comes back with its next report.
  if (dismissedKeys_.size() < capacity_) dismissedKeys_.insert(entry->key);
  entries_.erase(entry);
  ++changes_;
  return true;
}

const Problem* ProblemList::find(std::u16string_view key) const {
  const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Problem& problem) { return problem.key == key; });
  return entry == entries_.end() ? nullptr : &*entry;
}

std::size_t ProblemList::errorCount() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                [](const Problem& problem) { return problem.isError(); }));
}

std::vector<Problem> problemsInViewOrder(const std::vector<Problem>& entries) {
  std::vector<Problem> rows = entries;
  std::stable_sort(rows.begin(), rows.end(), [](const Problem& a, const Problem& b) {
    if (a.isError() != b.isError()) return a.isError();
    return a.lastSeen > b.lastSeen;
  });
  return rows;
}

bool ProblemList::isDismissed(std::u16string_view key) const {
  return dismissedKeys_.find(key) != dismissedKeys_.end();
}

}  // namespace qv
