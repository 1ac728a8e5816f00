#pragma once
// One numbered search of the window: the request as it was made, its state and status text, the hits
// it stores, its totals and the ledger of what its scope covered. Shared by the service, its job and
// its readers; `mutex` guards the fields from `hits` to `finished`.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "search/folderscan/FolderOpenOptions.h"
#include "search/launch/SearchRequest.h"
#include "search/ledger/ScopeLedger.h"
#include "search/scan/ScanContext.h"
#include "search/scan/ScanCounters.h"
#include "search/scan/Storage.h"
#include "search/scan/Stored.h"
#include "search/sequence/SequenceRow.h"

namespace qv {

class SessionAnalysis;

enum class SessionState : std::uint8_t {
  notRun = 0,
  running = 1,
  completed = 2,
  cancelled = 3,
  failed = 4,
  incomplete = 5,
};

struct SessionTotals {
  std::uint64_t sources = 0;  // scans the launcher created
  std::uint64_t sourcesDone = 0;
  std::uint64_t sourcesIncomplete = 0;
  std::uint64_t scopeBytes = 0;  // bytes of the open files the search reads
  // Of those, the bytes read by the steps of a sequence that a time window bounds: each step reads its
  // files again, so this is what the bytes outside the windows are part of.
  std::uint64_t windowedBytes = 0;
  scan::ScanCounters counters;  // summed over every step
  bool decompressionStopped = false;
  scan::SequenceCounters sequence;
};

struct SearchSession {
  std::uint64_t id = 0;  // 0 only before the service adds it
  std::uint64_t parent = 0;
  SearchRequest request;
  // The workspace's defaults for opening a file when the search started (encoding, format choices, line
  // limit): files read outside a tab (folder scans, rereads of stored hits) are read as their tab would.
  scan::FolderOpenOptions openOptions;
  std::u16string regexDialect;
  std::shared_ptr<Storage> storage = std::make_shared<Storage>();
  std::shared_ptr<ScopeLedger> ledger = std::make_shared<ScopeLedger>();
  std::uint64_t maxStored = 0;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::u16string label;
  std::u16string resultsFile;
  std::u16string caption;
  bool folderSearch = false;
  bool diskScope = false;
  bool sequenceSearch = false;
  std::uint32_t sequenceSteps = 0;
  bool ranAgain = false;
  std::uint64_t ranAgainFrom = 0;
  std::shared_ptr<SessionAnalysis> analysis;
  bool pinned = false;
  SearchRequest::Requester pinnedBy = SearchRequest::Requester::user;
  std::u16string pinnedFile;
  bool pinnedWriteStarted = false;

  mutable std::mutex mutex;
  std::vector<scan::Stored> hits;
  std::vector<SequenceRow> sequences;
  SessionTotals totals;
  SessionState state = SessionState::notRun;
  std::u16string statusText;
  bool truncated = false;
  bool changed = false;
  std::int64_t started = 0;  // UTC ticks
  std::int64_t finished = 0;

  std::uint64_t jobId = 0;
  bool jobFinished = false;
  // Its end is in the window's queue of finished searches (or needs no telling: opened results).
  bool endNoticed = false;

  // Adds a step's counters and flags, stores its hits while fewer than `maxStored` are stored (else
  // marks the session truncated) and marks it changed, under the mutex; then empties the step's part
  // of the context.
  void mergeStep(scan::ScanContext& context);
  // Under the mutex: the session takes its end state, status text and end time, and is changed.
  void end(SessionState newState, std::u16string text, std::int64_t now);
  bool isRunning() const;
  bool askedByAiClient() const { return request.requester == SearchRequest::Requester::aiClient; }
};

// The status text of a session that never ran in this program's run.
inline constexpr std::u16string_view kNotRunStatus = u"Not run in this session - Run Again runs it";

}  // namespace qv
