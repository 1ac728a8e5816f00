/*
 * Keeps three records by path: open documents, files waiting to open and refused paths. Lookups by
 * session or watch walk the documents one by one. The class tears sessions down but stops no
 * watches: add and stopWaiting hand the watch back to the caller, while clear just drops the
 * numbers.
 */
#include "app/monitoring/BackgroundDocuments.h"

#include <atomic>

namespace qv::app {

BackgroundDocuments::~BackgroundDocuments() {
  clear();
}

std::optional<std::uint64_t> BackgroundDocuments::add(const std::u16string& path,
                                                      BackgroundDocument document) {
  std::optional<std::uint64_t> oldWatch;
  // take comes first because emplace does not replace an existing entry. A watch shared by both
  // documents is not given back: with 7 in each, the caller would otherwise stop the one the new
  // document needs.
  if (auto old = take(path)) {
    if (old->watch != document.watch) oldWatch = old->watch;
    if (old->session) old->session->teardown();
  }
  documents_.emplace(path, std::move(document));
  return oldWatch;
}

std::optional<BackgroundDocument> BackgroundDocuments::take(const std::u16string& path) {
  const auto found = documents_.find(path);
  if (found == documents_.end()) return std::nullopt;
  BackgroundDocument document = std::move(found->second);
  documents_.erase(found);
  return document;
}

DocumentSession* BackgroundDocuments::session(std::uint32_t sessionId) const {
  for (const auto& [path, document] : documents_)
    if (document.session && document.session->id() == sessionId) return document.session.get();
  return nullptr;
}

DocumentSession* BackgroundDocuments::sessionOfWatch(std::uint64_t watch) const {
  for (const auto& [path, document] : documents_)
    if (document.watch == watch) return document.session.get();
  return nullptr;
}

BackgroundDocument* BackgroundDocuments::documentOf(const DocumentSession& session) {
  for (auto& [path, document] : documents_)
    if (document.session.get() == &session) return &document;
  return nullptr;
}

std::vector<std::u16string> BackgroundDocuments::documentPaths() const {
  std::vector<std::u16string> paths;
  for (const auto& [path, document] : documents_) paths.push_back(path);
  return paths;
}

// A result of 0 means the path waited without a probe watch yet; none means it was not waiting.
std::optional<std::uint64_t> BackgroundDocuments::stopWaiting(const std::u16string& path) {
  const auto found = waiting_.find(path);
  if (found == waiting_.end()) return std::nullopt;
  const std::uint64_t watch = found->second;
  waiting_.erase(found);
  return watch;
}

std::optional<std::u16string> BackgroundDocuments::waitingPathOfWatch(std::uint64_t watch) const {
  // Several paths may wait with key 0, so 0 names none of them.
  for (const auto& [path, key] : waiting_)
    if (key == watch && watch != 0) return path;
  return std::nullopt;
}

// The sessions stay in place; the flag only asks each job to end, and nothing here waits for it.
void BackgroundDocuments::stopJobs() {
  for (auto& [path, document] : documents_)
    if (document.session && document.session->job())
      document.session->job()->stop->store(true, std::memory_order_release);
}

void BackgroundDocuments::clear() {
  // Teardown runs before the map destroys the sessions.
  for (auto& [path, document] : documents_)
    if (document.session) document.session->teardown();
  documents_.clear();
  waiting_.clear();
  refused_.clear();
}

}  // namespace qv::app
