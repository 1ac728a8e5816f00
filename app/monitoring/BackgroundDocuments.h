#pragma once
// The files the window keeps open without a tab: their document sessions with the watch that keeps
// each live, and the files that could not be opened yet and wait for the watch to see them.
// Window thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "documents/session/DocumentSession.h"

namespace qv::app {

struct BackgroundDocument {
  std::unique_ptr<DocumentSession> session;
  std::uint64_t watch = 0;
  std::u16string watchedPath;  // where the watch looks: the path, or where a renamed original went
  std::optional<std::u16string> seriesTag;
};

class BackgroundDocuments {
 public:
  // Session ids of background documents lie far above those the workspace gives its tabs, so that a
  // change message names one or the other.
  static constexpr std::uint32_t kFirstSessionId = 0x4000'0000;

  BackgroundDocuments() = default;
  ~BackgroundDocuments();
  BackgroundDocuments(const BackgroundDocuments&) = delete;
  BackgroundDocuments& operator=(const BackgroundDocuments&) = delete;

  // Only grows.
  std::uint32_t takeSessionId() { return nextSessionId_++; }
  static bool isBackgroundId(std::uint32_t sessionId) { return sessionId >= kFirstSessionId; }

  // Documents by path. `add` replaces (and tears down) a document of the same path; the replaced
  // one's watch is given back when it differs from the new one's, for the caller to stop.
  std::optional<std::uint64_t> add(const std::u16string& path, BackgroundDocument document);
  // Takes the document out; the caller tears it down.
  std::optional<BackgroundDocument> take(const std::u16string& path);
  DocumentSession* session(std::uint32_t sessionId) const;
  DocumentSession* sessionOfWatch(std::uint64_t watch) const;
  BackgroundDocument* documentOf(const DocumentSession& session);
  const std::map<std::u16string, BackgroundDocument>& documents() const { return documents_; }
  std::vector<std::u16string> documentPaths() const;
  bool hasDocument(const std::u16string& path) const { return documents_.count(path) != 0; }

  // Files waiting to be opened, each with its probe watch (0 while its share is being asked).
  void wait(const std::u16string& path, std::uint64_t watch) { waiting_[path] = watch; }
  std::optional<std::uint64_t> stopWaiting(const std::u16string& path);
  const std::map<std::u16string, std::uint64_t>& waiting() const { return waiting_; }
  std::optional<std::u16string> waitingPathOfWatch(std::uint64_t watch) const;

  // Paths refused for what they are (a FIFO, a device, a folder): not watched, reported once.
  std::set<std::u16string>& refused() { return refused_; }

  // Stops every document's background job without tearing it down (the executors are shutting down).
  void stopJobs();
  // Tears every document down and forgets everything.
  void clear();

 private:
  std::uint32_t nextSessionId_ = kFirstSessionId;
  std::map<std::u16string, BackgroundDocument> documents_;
  std::map<std::u16string, std::uint64_t> waiting_;
  std::set<std::u16string> refused_;
};

}  // namespace qv::app
