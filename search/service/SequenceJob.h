#pragma once
// The work of one sequence search: in time slices on the task executor it scans the sources of step 1,
// then those of each later step only near the items the step before kept, hands every step's items to
// the assembler, and publishes the sequences it assembles into the session, each member with a short
// preview read again from its source. It ends the session with a final state and a reason.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "documents/session/DocumentLiveState.h"
#include "documents/timeindex/SparseTimeIndex.h"
#include "eventlog/rows/EventRowsShared.h"
#include "formats/profile/FormatContext.h"
#include "search/eventscan/EventScan.h"
#include "search/folderscan/FolderRoot.h"
#include "search/predicates/CompiledPredicate.h"
#include "search/predicates/TimeWindow.h"
#include "search/scan/FileAccessFilter.h"
#include "search/scan/Scan.h"
#include "search/scan/ScanContext.h"
#include "search/sequence/CompiledCorrelation.h"
#include "search/sequence/SequenceAssembler.h"
#include "search/sequence/SequenceRow.h"
#include "search/sequence/StepCollector.h"
#include "search/sequence/TimeWindowSet.h"
#include "search/service/SearchService.h"
#include "sources/file/FileSource.h"
#include "sources/lines/BlockReader.h"
#include "sources/lines/LineScanner.h"
#include "sources/text/TextEncoding.h"

namespace qv {

class RecordReopener;

class SearchService::SequenceJob : public std::enable_shared_from_this<SequenceJob> {
 public:
  static constexpr const char* kTaskName = "sequence search";
  static constexpr std::int64_t kNotifyIntervalNs = 200'000'000;
  static constexpr std::int64_t kReaderRetryMs = 50;
  static constexpr std::size_t kBatchMembers = 512;
  static constexpr std::size_t kMaxReaders = 8;
  static constexpr std::uint64_t kPreviewBlockBytes = 262'144;
  static constexpr std::uint64_t kPreviewBlocks = 4;
  static constexpr std::size_t kPreviewClip = 240;

  // An open file document, as a file scan of any step needs it.
  struct FileSource {
    std::unique_ptr<qv::FileSource> source;  // duplicated for every step's scan and for previews
    TextEncoding encoding;
    std::uint64_t dataEnd = 0;
    std::uint64_t lineLimit = 0;
    std::shared_ptr<const FormatContext> format;
    SharedDocumentLiveState live;
    std::uint64_t formatGeneration = 0;
    SharedSparseTimeIndex timeIndex;
    TimeKey timeKey{};
    std::int32_t ledgerIndex = -1;
    std::uint32_t mask = 0;
    std::u16string name;
  };
  // An open event-log tab.
  struct EventSource {
    std::shared_ptr<EventRowsShared> state;
    std::uint64_t generation = 0;
    scan::EventScan::MessageRequest request;
    std::uint64_t rowsLeftByPausedView = 0;
    std::int32_t ledgerIndex = -1;
    std::uint32_t mask = 0;
    std::u16string name;
  };

  SequenceJob(std::shared_ptr<Session> session, TaskExecutor* executor, std::function<void()> notifier,
              LocalToUtc toUtc, UtcToLocal toLocal, std::vector<SequenceAssembler::StepWindow> windows);
  ~SequenceJob();

  // One slice, on an executor thread: true when the executor should run it again at once.
  bool slice();
  // Posts the first slice; the task holds the job.
  void schedule();

  // Set by the launcher before the first slice.
  std::vector<std::shared_ptr<const CompiledPredicate>> predicates;  // one per step
  std::vector<std::uint32_t> stepMasks;                              // one per step
  std::vector<FileSource> files;
  std::vector<EventSource> events;
  std::vector<FolderRoot> folderRoots;
  std::unordered_set<std::u16string> listedPaths;
  std::unordered_set<std::u16string> doNotQueue;
  bool skipReparsePoints = false;
  std::shared_ptr<const FileAccessFilter> accessFilter;
  std::shared_ptr<const SearchHitGuard> hitGuard;
  FolderLimits folderLimits;
  std::shared_ptr<CompiledCorrelation> correlation = std::make_shared<CompiledCorrelation>();
  std::uint64_t limit = kSequenceStepLimit;  // candidates per step; 0 counts as 1

 private:
  struct PendingPreview {
    std::size_t row = 0;  // index in the batch's members
    StepCandidate member;
    bool done = false;
  };
  struct PreviewReader {
    std::unique_ptr<ByteSource> source;
    std::unique_ptr<BlockReader> cache;
    std::unique_ptr<LineScanner> scanner;
    bool tried = false;
    bool archiveEntry = false;
  };

  bool runSlice();
  void endAfterException(std::u16string_view what);
  bool scanSlice();
  bool assembleSlice();
  void rereadStep();
  bool addStepMatches();
  bool previewText(const PendingPreview& pending, scan::Stored& member);
  LineScanner* lineScannerFor(std::int32_t source);
  void closeReader(std::int32_t source);
  void finish();
  void complete(SessionState state, std::u16string reason);
  void notifyProgress(bool forced);
  void flushCounters();
  void postAgain(std::int64_t delayMs);
  void noteEndedEarly(std::u16string note);
  std::u16string tooExpensiveText() const;
  bool takeFound();
  void addToBatch(const FoundSequence& sequence);
  void handOverBatch();
  bool eventPreview(const StepCandidate& member, scan::Stored& row);
  bool linePreview(const StepCandidate& member, scan::Stored& row);

  std::shared_ptr<Session> session_;
  TaskExecutor* executor_ = nullptr;
  std::function<void()> notifier_;
  LocalToUtc toUtc_;
  UtcToLocal toLocal_;

  bool assembling_ = false;
  std::size_t step_ = 0;
  bool stepBuilt_ = false;
  std::vector<std::unique_ptr<scan::Scan>> scans_;
  std::vector<std::uint64_t> scanWeights_;  // the sources each scan stands for
  std::size_t current_ = 0;
  scan::ScanContext context_;
  std::shared_ptr<StepCollector> collector_ = std::make_shared<StepCollector>();
  std::shared_ptr<const TimeWindowSet> windows_;
  std::uint64_t keptSoFar_ = 0;
  std::vector<std::u16string> notes_;
  std::u16string earlyNote_;
  std::uint64_t scanTooLarge_ = 0;  // records of the current scan whose fields could not be read
  bool totalNoted_ = false;
  SequenceAssembler assembler_;
  bool assemblyOver_ = false;
  bool leftOut_ = false;

  std::vector<FoundSequence> kept_;
  std::size_t published_ = 0;
  std::uint64_t found_ = 0;
  std::vector<SequenceRow> batchRows_;
  std::vector<scan::Stored> batchMembers_;
  std::vector<PendingPreview> pending_;
  std::size_t pendingDone_ = 0;
  bool batchSorted_ = false;

  std::vector<PreviewReader> readers_;  // by source index
  std::deque<std::int32_t> readerOrder_;
  std::int32_t archiveReader_ = -1;
  bool readerPending_ = false;
  std::uint64_t previewUnreadable_ = 0;
  std::shared_ptr<RecordReopener> reopener_;

  std::int64_t lastNotify_ = 0;  // steady nanoseconds
  bool ended_ = false;
};

inline constexpr std::u16string_view kSequenceCancelledText =
    u"Cancelled - the sequences found before are kept";
inline constexpr std::u16string_view kNoPreviewText = u"(the source changed since the search - no preview)";

}  // namespace qv
