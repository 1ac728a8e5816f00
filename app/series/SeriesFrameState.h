#pragma once
// What the window keeps to follow logs through rotation: the dated-series tracker and one binding per
// followed series, the rotation history last received for each document, the previous files waiting
// to be closed once read, and the rotation menu's remembered tab and paths. Window thread only, except
// the result queue, which the "rotation history" tasks fill under its mutex.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "documents/series/SeriesChoice.h"
#include "series/history/LogHistory.h"
#include "series/tracker/FileSeriesTracker.h"
#include "series/tracker/SeriesLineage.h"

namespace qv {
class DocumentSession;
}  // namespace qv

namespace qv::app {

struct SeriesBinding {
  std::uint32_t documentKey = 0;  // the open document that is the series' LIVE file
  bool monitorOnly = false;       // followed for alerts or background monitoring, without a tab
  std::uint64_t folderWatchId = 0;
  std::set<std::uint32_t> views;          // views taken over when the next file was open in a tab already
  std::vector<std::uint32_t> olderViews;  // views of older files of the series, adopted
  std::u16string patternText;
  std::uint32_t seriesView = 0;  // the series tab
  std::uint64_t scansSeen = 0;
};

struct RotationResult {
  std::uint32_t documentId = 0;
  std::u16string path;
  LogHistory::Kind kind = LogHistory::Kind::None;
  std::u16string seriesText;
  std::vector<std::u16string> previousPaths;  // newest first
  std::vector<std::u16string> placeLabels;
  std::uint64_t generationCount = 0;
  std::uint64_t request = 0;  // the request's number: results of older requests may show a rotation half done
};

struct RotationResultQueue {
  std::mutex mutex;
  std::vector<RotationResult> results;
};

// A view of an older file of a series, closed by the rotation tick once its file is read.
struct OlderViewToClose {
  std::uint32_t viewId = 0;
  std::int64_t queuedAt = 0;  // 100-ns ticks
};

struct PreviousFileToClose {
  std::uint32_t documentId = 0;
  std::int64_t queuedAt = 0;  // 100-ns ticks
};

// A background document of a series followed without a tab, left behind by a switch: read on until
// its last lines are in, then closed.
struct BackgroundPreviousFile {
  std::u16string path;
  std::uint32_t sessionId = 0;
  std::int64_t queuedAt = 0;  // 100-ns ticks
};

// Whether a previous file can be closed: it is gone or unavailable, or it has been quiet for 3 seconds
// since it was queued and since it last grew.
bool isReadToEnd(std::int64_t now, const DocumentSession* session, std::int64_t queuedAt);

// The document's choice as the tracker takes it: the pattern read from its text.
inline FileSeriesTracker::Choice trackerChoiceOf(const SeriesChoice& choice) {
  FileSeriesTracker::Choice converted;
  converted.mode = choice.mode;
  if (choice.chosenPattern) converted.chosenPattern = parseNamePattern(*choice.chosenPattern);
  converted.historyDepth = choice.historyDepth;
  return converted;
}

struct SeriesFrameState {
  std::unique_ptr<FileSeriesTracker> tracker;
  std::map<std::uint32_t, SeriesBinding> bindings;          // series id
  std::map<std::uint32_t, std::uint32_t> seriesOfDocument;  // document id -> series id
  std::map<std::uint64_t, std::uint32_t> seriesOfWatch;     // folder watch -> series id
  std::vector<PreviousFileToClose> previousFilesToClose;
  std::set<std::uint32_t> olderFileViews;      // views marked as showing an older file of a series
  std::set<std::uint32_t> pendingSeriesViews;  // older-file views no series has adopted yet
  std::vector<OlderViewToClose> viewsToCloseWhenRead;
  std::set<std::uint32_t> previousFileDocuments;  // opened as previous files: never a series of their own
  std::shared_ptr<SeriesLineage> lineage = std::make_shared<SeriesLineage>();
  std::shared_ptr<RotationResultQueue> rotationResults = std::make_shared<RotationResultQueue>();
  std::map<std::uint32_t, RotationResult> histories;  // document id
  // Replaced by a same-name file and not yet announced: document id -> the first history request that
  // may announce it.
  std::map<std::uint32_t, std::uint64_t> sameNameRotations;
  std::uint64_t historyRequests = 0;
  std::map<std::uint32_t, std::uint64_t> replacementsSeen;  // document id -> its replacements counted
  std::int64_t lastHistoryRefresh = 0;
  std::uint32_t menuView = 0;
  std::vector<std::u16string> menuPaths;
  std::vector<NamePattern> menuReadings;  // the patterns the last follow-mode menu offered
  // Series followed without a tab: those registered for a monitored file that does not exist yet, by
  // its path; the files the watchers moved on from, to the file they read now; and the previous files
  // of those series still being read.
  std::map<std::u16string, std::uint32_t> seriesOfWaitingPath;
  std::map<std::u16string, std::u16string> movedMonitorPaths;
  std::vector<BackgroundPreviousFile> backgroundPreviousFiles;
};

}  // namespace qv::app
