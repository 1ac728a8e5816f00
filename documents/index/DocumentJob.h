#pragma once
// The background job of one document: it keeps the sparse line indexes of the document's tail and,
// when wanted, of its head, and asks an archive entry to extract more while the document is read. It
// never touches the session: it reads through its own duplicate of the source, and the window thread
// changes its fields only under `mutex`. Each step is one time slice on the task executor; at most one
// task per job exists (`scheduled`), and a kick during a step gives exactly one more step (`kicked`).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/files/FileIdentity.h"
#include "documents/index/LineIndexState.h"
#include "sources/file/FileSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/SparseLineIndex.h"
#include "sources/text/TextEncoding.h"

namespace qv {

class TaskExecutor;
struct FormatContext;

class DocumentJob {
 public:
  using Notify = std::function<void(std::uint32_t documentId)>;
  // One slice of live alert scanning, wired by the live-alert component: it evaluates the complete
  // lines from `from` on (at most kAlertSliceBytes of them) through the job's own readers and answers
  // where it stopped, or none on a read error. It runs outside the job's mutex and tests `stop`.
  struct AlertSliceInput {
    BlockCache& blocks;
    const TextEncoding& encoding;
    const std::shared_ptr<const FormatContext>& format;
    std::uint64_t generation;
    std::uint64_t from;
    std::uint64_t dataEnd;
    const std::atomic<bool>& stop;
    std::uint64_t lineLimit;
    std::uint32_t documentId;
    const FileIdentity& identity;
  };
  using AlertSlice = std::function<std::optional<std::uint64_t>(const AlertSliceInput&)>;
  // Called under `mutex` after every slice: `kept` is false when a restart or a new alert start made
  // the slice meaningless, and its matches must go. Answers whether matches were kept for the engine.
  using AlertCommit = std::function<bool(bool kept)>;
  static constexpr std::uint64_t kAlertSliceBytes = 1'048'576;

  // The lines a rotation left behind that live alerts have not evaluated yet: a file renamed away, read
  // on through its own handle to its end, or the bytes a truncation took, kept from when they were seen.
  // They are evaluated before the new file, under the generation, format and identity they had.
  struct LeftFile {
    std::unique_ptr<FileSource> file;  // renamed away: its end is measured when its turn comes
    std::shared_ptr<ByteSource> kept;  // truncated: the bytes up to `end`
    std::uint64_t end = 0;
    std::uint64_t generation = 0;
    TextEncoding encoding;
    std::shared_ptr<const FormatContext> format;
    FileIdentity identity;
    std::uint64_t from = 0;
  };

  static constexpr std::uint64_t kBlockSize = 262'144;
  static constexpr std::uint64_t kBlocksKept = 8;
  static constexpr std::uint64_t kStride = 65'536;
  static constexpr std::uint64_t kLargeHeadStride = 1'048'576;
  // Files of this size or more get the coarser head stride.
  static constexpr std::uint64_t kLargeHeadFrom = 1'073'741'824;
  static constexpr std::chrono::milliseconds kNotifyInterval{250};
  static constexpr std::uint64_t kArchiveSliceBytes = 8'388'608;
  // How soon a step that found every reader of compressed tabs in use comes again.
  static constexpr std::int64_t kReaderRetryMs = 100;

  DocumentJob(std::uint32_t documentId, Notify notify);

  // One time slice on a worker; true when it wants to run again at once.
  bool step();
  // Asks for a step (window thread); nothing without an executor.
  static void kick(const std::shared_ptr<DocumentJob>& job, TaskExecutor* executor);

  // The window's side: everything below `mutex` is read and written only under it.
  std::mutex mutex;
  std::uint64_t generation = 1;
  // A source handed over by the session, taken by the next step; `sourceHandedOver` also marks a
  // hand-over of none (the duplicate failed), which leaves the job without a source until the next one.
  std::unique_ptr<FileSource> pendingSource;
  bool sourceHandedOver = false;
  TextEncoding encoding;
  std::shared_ptr<const FormatContext> format;
  std::uint64_t dataEnd = 0;
  std::uint64_t lineLimit = 16'384;
  std::uint64_t tailStart = 0;
  bool headWanted = false;
  FileIdentity identity;
  std::uint32_t documentId = 0;
  // Live alerts have been evaluated before this offset; none are evaluated without `alertSlice`.
  std::uint64_t alertPosition = 0;
  AlertSlice alertSlice;
  AlertCommit alertCommit;
  std::int64_t alertScanTime = 0;
  std::deque<LeftFile> leftFiles;
  // Raised whenever the left files lose their meaning (live alerts stopped or replaced): a left file
  // being evaluated meanwhile keeps no matches.
  std::uint64_t leftFilesEpoch = 0;
  SparseLineIndex head{kStride};
  SparseLineIndex tail{kStride};
  bool changed = false;
  Notify notify;

  std::atomic<bool> scheduled{false};
  std::atomic<bool> kicked{false};
  std::atomic<bool> trimRequested{false};
  std::atomic<bool> notifyPending{false};
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);

  // Under `mutex`.
  LineIndexState indexState() const;

 private:
  struct Snapshot {
    std::uint64_t generation = 0;
    TextEncoding encoding;
    std::uint64_t dataEnd = 0;
    std::uint64_t tailStart = 0;
    bool headWanted = false;
    LineScanState head;
    LineScanState tail;
    std::uint64_t headStride = kStride;
    std::uint64_t alertPosition = 0;
    AlertSlice alertSlice;
    AlertCommit alertCommit;
    std::shared_ptr<const FormatContext> format;
    std::uint64_t lineLimit = 0;
    std::uint32_t documentId = 0;
    FileIdentity identity;
  };

  static void post(const std::shared_ptr<DocumentJob>& job, TaskExecutor* executor, std::int64_t delayMs);
  bool prepareReaders();
  Snapshot snapshot();
  // Extends one index towards `limit`; true when the commit moved it.
  bool extend(SparseLineIndex DocumentJob::*index, const LineScanState& from, std::uint64_t stride,
              const Snapshot& snap, std::uint64_t limit);
  struct AlertProgress {
    bool advanced = false;
    bool matchesKept = false;
  };
  AlertProgress scanAlerts(const Snapshot& snap);
  // One slice of the oldest left file; its progress, and whether left files remain.
  AlertProgress scanLeftFile(const Snapshot& snap, bool& remaining);
  bool moreToDo(const Snapshot& snap, bool alertProgress);
  void finishIdle(const Snapshot& snap);
  void sendNotify(bool forced);
  void publishCounters(const Snapshot& snap, std::uint64_t micros, std::uint64_t bytesRead);

  // The worker's own: only the running step touches these.
  std::unique_ptr<FileSource> source_;
  std::unique_ptr<BlockCache> blocks_;
  std::uint64_t readerGeneration_ = 0;
  std::chrono::steady_clock::time_point lastNotifyAt_{};
  // The last step was refused a reader of a compressed tab; it is read again shortly.
  bool waitingForReader_ = false;
  bool stopTold_ = false;  // the source's stop (decoding ended for good) was told once
  // The left file being evaluated, taken from `leftFiles`, with its readers and its epoch.
  std::optional<LeftFile> leftFile_;
  std::unique_ptr<BlockCache> leftBlocks_;
  std::uint64_t leftEpoch_ = 0;
};

}  // namespace qv
