#pragma once
// The scan of a search's disk sources: folders with their masks, the histories of rotating logs and
// archives. It turns them into roots, walks the folders breadth first, queues every file a root takes,
// and searches the queued files with a file scan each: plain files and compressed logs of one stream
// several at once on lanes (FolderScanBatch.cpp), merged in queue order, the rest one at a time. Compressed
// logs and archive entries are decoded where they lie, under one decompression budget for the whole search.
// What it decides about every file (searched, failed, skipped, excluded, not read) goes to the scope ledger;
// what it could not do also ends up in `message`.
//
// The queue always wins over the walk, so hits appear while a large tree is still being listed.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/files/FolderWalk.h"
#include "formats/probe/SourceProbe.h"
#include "search/filescan/FileScan.h"
#include "search/filescan/ScanLane.h"
#include "search/folderscan/FolderOpenOptions.h"
#include "search/folderscan/FolderRoot.h"
#include "search/folderscan/ProbeAhead.h"
#include "search/scan/FileAccessFilter.h"
#include "search/scan/Scan.h"
#include "series/history/LogHistory.h"
#include "sources/archive/ArchiveStreamSource.h"

namespace qv::scan {

// The decompression budget a search shares among its archives.
struct DecompressionBudget {
  std::uint64_t maxDecodedBytes = 1'099'511'627'776ull;  // 1 TiB
  std::uint32_t maxExpansionRatio = 1'000;
  std::uint64_t ratioFloorBytes = 268'435'456;  // 256 MiB
};

inline constexpr DecompressionBudget folderLimits{};

class FolderScan final : public Scan {
 public:
  static constexpr int kIterationsPerStep = 64;
  static constexpr std::uint64_t kMaxQueued = 10'000;
  static constexpr std::size_t kMaxMissing = 10'000;
  static constexpr std::size_t kMaxProblems = 8;
  static constexpr std::uint64_t kStepReadBytes = 4'194'304;
  static constexpr std::uint64_t kHeadBytes = 131'072;
  // How far a compressed stream's helper decodes beyond what the file scan asked for.
  static constexpr std::uint64_t kDecodeAheadBytes = 4'194'304;
  static constexpr std::uint32_t kMaxListedEntries = 1'000;
  static constexpr std::uint64_t kWaitMs = 50;
  static constexpr std::uint64_t kMaxHistoryGenerations = LogHistory::kMaxGenerations;
  // Plain files opened and probed ahead of the scan, and the helpers that do it.
  static constexpr std::size_t kProbeAheadDepth = 24;
  static constexpr std::size_t kProbeAheadThreads = 3;
  // Plain files and compressed logs of one stream are searched by lanes, several files at once, and
  // merged in queue order. A lane opens, probes and searches a plain file; a compressed log is decoded on
  // a helper of its own while its lane searches it, and plain files take the threads the decoders leave.
  // At most kBatchFiles files wait to be merged: of them at most kBatchOpenFiles plain files with their
  // descriptors open, kStreamsAheadPerLane compressed logs per lane, and searched plain files, closed,
  // holding at most kBatchHits hits. So a slow compressed log at the front does not stop the lanes from
  // searching the small files behind it, nor do the small files before the compressed logs keep their
  // decoders waiting for the merge: decoding, two streams at a time, is the longest chain of the batch.
  // A plain file of kAloneBytes or more is searched on its own when its turn comes, its slices in
  // parallel.
  static constexpr std::size_t kBatchFiles = 4'096;
  static constexpr std::size_t kBatchOpenFiles = 256;
  static constexpr std::uint64_t kBatchHits = 100'000;
  static constexpr std::uint64_t kAloneBytes = 8'388'608;
  static constexpr std::size_t kStreamsAheadPerLane = 2;
  // How long the job's thread waits for the next file to merge before it hands its step back, and the
  // searched files at the batch's front that wake it when the lanes are still at the files behind them.
  static constexpr std::uint64_t kLaneWaitMs = 20;
  static constexpr std::size_t kMergeRunFiles = 16;

  struct QueuedPath {
    // How the scan reads it, told by its name once: the queue's front and the files behind it are looked
    // at again on every step and every file taken.
    enum class Reading : std::uint8_t { plainFile, compressedLog, archive };
    QueuedPath() = default;
    QueuedPath(std::u16string path, std::uint32_t mask);
    std::u16string path;
    std::uint32_t mask = 0;
    Reading reading = Reading::plainFile;
  };
  struct Problem {
    std::u16string text;
    std::uint64_t count = 0;
  };
  struct Provenance {
    std::u16string series;
    std::u16string rotationKey;
    std::uint32_t generation = 0;  // 1 = oldest
    bool current = false;
  };

  explicit FolderScan(std::vector<FolderRoot> roots = {}, DecompressionBudget budget = folderLimits);
  ~FolderScan() override;

  // Filled by the launch before the first step.
  bool skipReparsePoints = false;
  std::shared_ptr<const FileAccessFilter> accessFilter;
  std::unordered_set<std::u16string> listedPaths;  // paths already listed or known
  std::unordered_set<std::u16string> doNotQueue;   // history and archive paths never to queue
  FolderOpenOptions openOptions;
  unsigned searchThreads = 0;  // threads that search plain files at once; 0: as many as the process may use

  ScanOutcome step(ScanContext& context) override;
  void noteUnreached(ScopeLedger& ledger, std::u16string_view reason) override;

  // The bit of every root that takes `path`.
  std::uint32_t sourcesOf(std::u16string_view path) const;
  bool mayRead(std::u16string_view path) const;

  const std::vector<FolderRoot>& roots() const { return roots_; }
  std::uint64_t queuedCount() const { return queuedCount_; }
  std::size_t queueLength() const { return queue_.size(); }
  bool tooMany() const { return tooMany_; }
  bool budgetSpent() const { return budgetSpent_; }
  std::uint64_t decodedTotal() const { return decodedTotal_; }
  std::uint64_t compressedTotal() const { return compressedTotal_; }
  const std::vector<Problem>& problems() const { return problems_; }
  void noteProblem(std::u16string_view text);

 private:
  // What the current file scan reads, for the end of the file.
  struct CurrentFile {
    std::unique_ptr<FileScan> scan;
    std::u16string path;
    std::u16string displayName;
    std::int32_t sourceIndex = -1;
    bool streamed = false;
  };

  // A file handed to the lanes, and what its lane found in it.
  struct BatchFile;

  std::optional<ScanOutcome> stepFileScan(ScanContext& context, std::uint64_t bytesAtStart);
  // FolderScanBatch.cpp. Whether the lanes search files (decided at the first file, when they start);
  // whether the queue's front goes to them and whether they may take it now; its admission; the merge
  // of the oldest file in queue order, which does all a one-thread scan does for it when it takes it,
  // searches and ends it; the wait for that file.
  bool batching(const ScanContext& context);
  bool goesToLanes(const QueuedPath& queued) const;
  bool batchHasRoom();
  bool batchHasRoomLocked() const;
  bool batchFrontSearched();
  void admitToBatch(ScanContext& context);
  std::optional<ScanOutcome> mergeBatchFile(ScanContext& context, std::uint64_t bytesAtStart);
  std::optional<ScanOutcome> mergeStreamFile(ScanContext& context, BatchFile& file,
                                             std::uint64_t bytesAtStart);
  std::optional<ScanOutcome> waitForBatchFront(const ScanContext& context);
  // The lanes' threads: each takes the oldest file it may, searches it and hands it back.
  void laneLoop(ScanLane& lane);
  // Under lanesMutex_: whether the searched files at the front are worth waking the job's thread for.
  bool mergeDue() const;
  BatchFile* nextLaneFile();
  void searchPlainFile(BatchFile& file, ScanLane& lane);
  void searchStreamFile(BatchFile& file, ScanLane& lane);
  void stopLanes();
  // The batch's files not merged yet end in the ledger as not read.
  void noteBatchUnreached(ScopeLedger& ledger, std::u16string_view text);
  // A plain file opened and probed: a source in the table and a target started in the ledger, or none
  // when it is noted as failed or skipped.
  struct TakenFile {
    std::int32_t index = -1;
    std::uint32_t mask = 0;
    std::u16string displayName;
  };
  // A source its lane closed gives `closedIdentity` in place of its own.
  std::optional<TakenFile> takeProbedFile(ScanContext& context, const QueuedPath& queued,
                                          ProbeAhead::Probed& probed,
                                          const FileIdentity* closedIdentity = nullptr);
  void startPlainScan(ProbeAhead::Probed& probed, std::u16string path, TakenFile taken);
  void endFile(ScanContext& context, ScanOutcome outcome);
  // The ledger's and the problem list's end of a file, whose scan's message starts with its name.
  void noteFileEnd(ScanContext& context, std::int32_t sourceIndex, ScanOutcome outcome,
                   std::u16string_view message, std::u16string_view displayName);
  void endWalk(ScanContext& context);
  void takeNextRoot(ScanContext& context);
  ScanOutcome endOfScan();
  void listOne(ScanContext& context);
  bool takeListedFile(ScanContext& context, const std::u16string& path, const FileEntry& entry);

  void enqueue(ScanContext& context, const std::u16string& path, std::uint32_t mask);
  void openArchiveRoot(ScanContext& context, const FolderRoot& root);
  void queueHistory(ScanContext& context, FolderRoot& root);

  // Takes the front of the queue; true when it asked to wait.
  bool admitFile(ScanContext& context);
  // Asks the helpers to probe the plain files at the front of the queue.
  void probeAheadOfQueue();
  ProbeAhead::Probed openAndProbe(const std::u16string& path);
  std::uint32_t maskOfFormat(std::uint32_t mask, std::u16string_view formatId) const;
  // Records a file that cannot be searched as failed, with the problem list.
  void failPath(ScanContext& context, const QueuedPath& queued, std::u16string_view text);
  std::int32_t registerSource(ScanContext& context, SourceRecord record, const std::u16string& key);
  void beginTarget(ScanContext& context, std::int32_t index, const std::u16string& path);
  // Registers a taken file's source under its queued path and starts its target in the ledger.
  TakenFile registerTaken(ScanContext& context, SourceRecord record, const std::u16string& path);

  // FolderScanArchives.cpp. Gives none when the path is neither compressed nor an archive (entry),
  // else whether it asked to wait.
  std::optional<bool> expandArchive(ScanContext& context, QueuedPath queued);
  bool listContainer(ScanContext& context, const QueuedPath& queued, const std::u16string& archive);
  // With `requeue` a busy reader pool puts the path back at the queue's front; either way it asks to wait.
  bool openStream(ScanContext& context, const QueuedPath& queued, const std::u16string& archive,
                  const std::u16string& entry, std::unique_ptr<ArchiveStreamSource> ahead,
                  bool requeue = true);
  void readStream(ScanContext& context, const QueuedPath& queued, const std::u16string& archive,
                  const std::u16string& entry, std::unique_ptr<ArchiveStreamSource> stream);
  // A stream's head probed: as takeProbedFile.
  std::optional<TakenFile> takeProbedStream(ScanContext& context, const QueuedPath& queued,
                                            const std::u16string& archive, const std::u16string& entry,
                                            const SourceProbe& probe, std::uint64_t head,
                                            const FileIdentity& identity, ArchiveKind kind);
  // Keeps a stream whose next queued path is a later entry of the same streamed archive; closes it
  // otherwise.
  void keepOrClose(std::unique_ptr<ArchiveStreamSource> stream);
  // Opens the next queued compressed log so that its helper decodes while the scan reads the files
  // before it. The scan still takes it in queue order and decides everything about it then; a failed
  // open is left for that moment.
  void openStreamAhead(ScanContext& context);
  // The stream opened ahead for `path`, if any; a stream opened ahead for another path is closed, so
  // that it never holds the reader place this path needs.
  std::unique_ptr<ArchiveStreamSource> takeStreamAhead(const std::u16string& path);
  bool entryWanted(std::u16string_view entryName, std::uint32_t mask) const;
  // Neither a compressed log nor an archive (entry): a file the scan opens as it lies.
  static bool readsAsPlainFile(std::u16string_view path);
  bool otherCopySearched(std::u16string_view path) const;
  bool plainCopyPresent(std::u16string_view path) const;
  bool wouldSearch(const std::u16string& path) const;
  void chargeArchiveBudget(ScanContext& context, const ArchiveStreamSource& stream, bool entryFinished);
  void chargeDecoded(ScanContext& context, std::uint64_t decodedDelta, std::uint64_t compressedDelta,
                     ArchiveKind kind, bool entryFinished);
  ArchiveCancelFlag cancelFlagOf(const ScanContext& context) const;

  std::vector<FolderRoot> roots_;
  DecompressionBudget budget_;
  std::uint64_t nextRoot_ = 0;
  std::unique_ptr<FolderWalk> walk_;
  std::size_t walkRoot_ = 0;  // the root the walk lists
  std::deque<QueuedPath> queue_;
  std::unordered_set<std::u16string> queuedPaths_;
  std::uint64_t decodedTotal_ = 0;
  std::uint64_t compressedTotal_ = 0;
  std::uint64_t decodedMark_ = 0;
  std::uint64_t compressedMark_ = 0;
  bool budgetSpent_ = false;
  std::unique_ptr<ArchiveStreamSource> keptStream_;
  std::unique_ptr<ArchiveStreamSource> aheadStream_;
  std::u16string aheadPath_;
  CurrentFile current_;
  std::uint64_t queuedCount_ = 0;
  std::uint64_t unlistedFolders_ = 0;
  bool tooMany_ = false;
  bool historyTruncated_ = false;
  std::unordered_set<std::u16string> missing_;
  std::vector<Problem> problems_;
  std::vector<std::u16string> foldersNotFound_;
  std::map<std::u16string, Provenance> provenance_;
  std::unique_ptr<ProbeAhead> probeAhead_;
  std::optional<bool> probesAhead_;  // decided at the first file: whether another core can run the helpers
  std::unordered_set<std::u16string> probedAhead_;     // asked of the helpers and not taken yet
  std::optional<bool> batching_;                       // decided at the first file
  std::vector<std::unique_ptr<ScanLane>> batchLanes_;  // one per thread, each with its matcher
  std::vector<std::thread> laneThreads_;
  ArchiveCancelFlag laneCancel_;
  // Shared with the lanes, under lanesMutex_: the files admitted and not merged yet, in queue order
  // (each owned here; a lane holds one while its state says running), and what the lanes may take.
  std::mutex lanesMutex_;
  std::condition_variable laneWake_;   // a file to take, or the end
  std::condition_variable mergeWake_;  // a file searched
  std::deque<std::unique_ptr<BatchFile>> batch_;
  std::size_t streamsRunning_ = 0;
  std::size_t streamsWaiting_ = 0;   // admitted compressed logs no lane has taken yet
  std::size_t streamsAhead_ = 0;     // compressed logs a lane started and the job has not merged
  std::size_t lanes_ = 0;            // the lanes' threads
  std::size_t maxStreamsAhead_ = 0;  // kStreamsAheadPerLane per lane
  bool holdStreams_ = false;         // the batch's front waits for a reader place: no lane opens a stream
  bool lanesQuit_ = false;
  std::atomic<bool> lanesStop_{false};       // read by lanes between steps of a search
  std::atomic<bool> streamsRefused_{false};  // the budget is spent: no lane decodes on
  // Under lanesMutex_: the plain files of the batch whose descriptors are open (or about to be) and those
  // a lane is at, and the hits the closed ones hold.
  std::size_t batchOpenFiles_ = 0;
  std::size_t plainRunning_ = 0;
  std::uint64_t batchHits_ = 0;
};

}  // namespace qv::scan
