#pragma once
// One open document: a file, or an entry of an archive. It owns the byte source and the readers over
// it, knows the document's encoding, format, size and line endings, and drives the background jobs that
// index its lines and count the caret's column on very long lines. Its record times are read by the
// TimeLookups it owns, and its file is followed while it grows, shrinks, vanishes or is replaced by the
// DocumentFollower it owns.
//
// A session is created, changed and destroyed on the thread that owns it (the window thread). Each job
// reads through its own duplicate of the source and shares with the session only the job object (under
// its own mutex), the time index and the atomic live state.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "core/files/FileIdentity.h"
#include "documents/caret/CaretPosition.h"
#include "documents/caret/ColumnCache.h"
#include "documents/caret/ColumnJob.h"
#include "documents/caretline/WholeLine.h"
#include "documents/index/DocumentAlertEvaluator.h"
#include "documents/index/DocumentJob.h"
#include "documents/index/LineIndexState.h"
#include "documents/layout/LineColumns.h"
#include "documents/layout/RowLayoutCache.h"
#include "documents/live/DocumentFollower.h"
#include "documents/live/HeldGeneration.h"
#include "documents/live/IFollowedDocument.h"
#include "documents/live/LiveStatus.h"
#include "documents/live/RateMeter.h"
#include "documents/live/RotationAlertKeep.h"
#include "documents/records/RecordSpan.h"
#include "documents/rows/LongLineView.h"
#include "documents/rows/RowFrame.h"
#include "documents/series/SeriesChoice.h"
#include "documents/session/DocumentFormatChoice.h"
#include "documents/session/DocumentLiveState.h"
#include "documents/session/DocumentOptions.h"
#include "documents/timeindex/TimeLookups.h"
#include "documents/timeindex/TimeSummary.h"
#include "formats/colouring/MarkupLineColouring.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/FileSource.h"
#include "sources/gate/AsyncReadGate.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"
#include "sources/status/SourceStatus.h"
#include "sources/text/TextEncoding.h"

namespace qv {

class TaskExecutor;
struct FormatContext;

struct FileTimes {
  std::optional<std::int64_t> creation;  // 100-ns ticks, UTC
  std::optional<std::int64_t> lastWrite;
};

// The readers the rows of a long line are built with: a line scanner, the layouts of its long lines and
// a segment to decode into.
struct LongLineReaders {
  LineScanner& scanner;
  RowLayoutCache& layouts;
  RowSegment& segment;
};

// A file a document was opened on: its identity, where it really lay, and whether the document's path
// was a symbolic link then.
struct OpenedFile {
  FileIdentity identity;
  std::u16string realPath;
  bool throughLink = false;
};

// Final: its follower reaches it through IFollowedDocument, and nothing else derives from it.
class DocumentSession final : private IFollowedDocument {
 public:
  using Job = DocumentJob;
  using ColumnJob = qv::ColumnJob;
  using ChangeCallback = std::function<void(std::uint32_t documentId)>;

  static constexpr std::uint64_t kMaxScannerLine = 67'108'864;
  // Above this much data the tail index starts at the last line and line numbers need the head index.
  static constexpr std::uint64_t kTailFromStartLimit = 67'108'864;
  static constexpr std::uint64_t kArchiveDecodeLimit = 67'108'864;
  // A document that has not grown for longer than this drops its job's cached blocks.
  static constexpr std::int64_t kIdleTrimTicks = 29'999'999;
  // An almost empty file that was read as plain text gets its format chosen again once this much is there.
  static constexpr std::uint64_t kRedetectAfterBytes = 4'096;
  // A gated read that has not moved for this long (100-ns ticks) is stalled.
  static constexpr std::int64_t kReadStallTicks = 30'000'000;

  // A closed session; reads nothing.
  DocumentSession(std::uint32_t id, std::u16string path, DocumentOptions options);
  ~DocumentSession();
  DocumentSession(const DocumentSession&) = delete;
  DocumentSession& operator=(const DocumentSession&) = delete;

  // Takes the source, reads what the document needs to be shown and starts the background job (none
  // without an executor). On failure the session stays unopened and the caller tears it down.
  Status open(std::unique_ptr<FileSource> source, TaskExecutor* executor, ChangeCallback onChanged);
  // Creates and opens a session over an archive entry; refuses any other source, or options without
  // an archive member.
  static Result<std::unique_ptr<DocumentSession>> openVirtual(std::uint32_t id,
                                                              std::unique_ptr<FileSource> source,
                                                              DocumentOptions options, TaskExecutor* executor,
                                                              ChangeCallback onChanged);
  // Stops everything the session started and frees what it owns; safe to call twice.
  void teardown();

  // Source and readers.
  void bindSource();
  ByteSource& readSource() override;
  // Another source over the document's bytes, for a job that reads on a worker and owns it.
  Result<std::unique_ptr<FileSource>> duplicateSource();
  void cacheFileTimes();
  FileTimes fileTimes();
  std::u16string fileName() const;
  std::uint64_t memoryUse() const;

  // Format and encoding. `selection`: bits 0-15 the format kind, 16-23 the explicit flag, 24-31 the extra
  // byte.
  void setFormat(std::uint32_t selection);
  void useCustomFormat(std::u16string profileKey);
  // View As: the built-in `kind`, chosen by hand for this session.
  void setViewAsFormat(FormatKind kind);
  // Auto: the View As choice and a format the open request named are dropped; the format is chosen
  // automatically again.
  void setAutomaticFormat();
  // The format chosen by hand (sessionFormatChoice); none when it is chosen automatically.
  std::optional<FormatReference> viewAsChoice() const { return sessionFormatChoice(options_); }
  void onCustomFormatsChanged(std::shared_ptr<CustomFormatStore> store);
  // After the folder configuration changed; true when the format is now another one.
  bool reapplyFormat();
  // After one of the configuration files the format was chosen with changed: the format is chosen
  // again, and the files' new stamps are kept for the next check. False (nothing done) for a session
  // that is not open or reads no configuration files; else whether the format is now another one.
  bool reapplyFolderConfig();
  // The setting format.customPattern changed: a document read as the pattern format reads with the new
  // pattern from now on. True when its format context was made again.
  bool setCustomPattern(std::u16string pattern);
  void setEncoding(std::uint8_t encoding);
  // Reads the sample again and chooses encoding, format, format context and line endings.
  void detectFormat();
  void redetect() { detectFormat(); }
  std::uint32_t formatSelection() const;
  const FormatReference& formatReference() const { return detected_.format; }
  // "builtin:" and the key, or "custom:" and the profile id.
  std::u16string formatIdText() const;

  // Line index.
  void restartIndex(std::uint64_t alertPosition, bool newSource);
  void kickJob();
  std::optional<std::uint64_t> lineNumberAt(std::uint64_t position);
  std::uint64_t liveAlertStart();
  void requestFullIndex();
  // Live alert scanning for this document, or none to stop it. Alerts set on a document that had none
  // begin at the live alert start: they never look at data that was there before.
  void setLiveAlerts(Job::AlertSlice slice, Job::AlertCommit commit = {});
  // The same through the document's live alert evaluator: every slice first prepares it for the
  // present moment. None stops live alerts.
  void setLiveAlerts(std::shared_ptr<DocumentAlertEvaluator> evaluator);
  // Gets the evaluator ready for `utcNow`, given to it as local time (as UTC when that conversion
  // fails): time conditions on the last so many seconds count back from then. Runs on the job's worker,
  // so it touches no session state.
  static void prepareEvaluator(DocumentAlertEvaluator& evaluator, std::int64_t utcNow);
  std::uint64_t alertStartPosition() const { return alertStartPosition_; }
  std::int64_t alertStartTime() const { return alertStartTime_; }
  LineIndexState lineIndexState() const;
  // After a change notification: clears the gate's and the job's flags; true when anything changed.
  bool takeChanges();
  void idleTrim(std::int64_t now);
  // Marks a gated read that has not moved for kReadStallTicks at `now` as stalled, once until the worker
  // ends it, and kicks the job; true when it was marked now.
  bool checkReadStall(std::int64_t now);
  bool readStalled() const;
  // When the gate last saw a read move (100-ns ticks); none without a gate.
  std::optional<std::int64_t> lastReadActivity() const;

  // Live following: what one look at the document's path changes. An observation that is absent is one
  // that was not made (archive entries).
  ObserveResult refresh(const std::optional<PathObservation>& observation) {
    return follow_.refresh(observation);
  }
  DocumentFollower& follow() { return follow_; }
  const DocumentFollower& follow() const { return follow_; }
  void reportLiveEvent(std::uint8_t code) { setSourceStatus(static_cast<LiveEvent>(code)); }
  void setSourceStatus(LiveEvent status) override;
  // A file a recent rotation left to the live alerts, by the generation it was; none when it is not held.
  std::optional<HeldGeneration> heldGeneration(std::uint64_t generation) const;
  // A copy of the bytes kept for the live alerts of the current file, when they hold `offset`: what an
  // incident falls back on should a copy-and-truncate take the file's bytes before it reads them.
  std::optional<HeldGeneration> keptBytesHolding(std::uint64_t offset) const;

  // Record times: the time index, the time job and Go To Time.
  TimeSpan timeSpan(bool startIfNeeded) { return timeLookups_.timeSpan(startIfNeeded); }
  TimeLookups& timeLookups() { return timeLookups_; }
  const TimeLookups& timeLookups() const { return timeLookups_; }

  // Caret and columns. The column of a caret deep inside a cut line may be unknown (0) until the column
  // job started here has walked back to the line start.
  // `shown`: the layouts of the view showing the caret, over this session's data (see qv::caretPosition).
  Result<CaretPosition> caretPosition(std::uint64_t caret, const RowLayoutCache* shown = nullptr);
  void startColumnJob(std::uint64_t pieceStart);
  Result<std::uint64_t> positionAtColumn(std::uint64_t lineStart, std::uint32_t column);
  Result<ByteRange> wordAt(std::uint64_t position);
  // Appends the rows of a line longer than the view decodes whole, from its row layout: with word wrap the
  // rows from `rowIndex` on while the frame has room, decoding only the columns they show; without, one
  // row with a window of the line around the horizontal scroll position. Caret and target columns and
  // the highlights come from `view`. Nothing of the line is decoded beyond what the rows show once its
  // layout exists.
  Status buildLongLineRows(const LongLineView& view, std::uint32_t rowIndex, const LineExtent& line,
                           RowFrame& rows);
  // The same through a view's own readers.
  static Status buildLongLineRows(const LongLineReaders& readers, const LongLineView& view,
                                  std::uint32_t rowIndex, const LineExtent& line, RowFrame& rows);
  // The XML or HTML colouring state at a line start, walked from at most 200 lines or 256 KiB before it
  // (or from the last answer, when that lies between).
  Result<MarkupState> markupStateAt(std::uint64_t lineStart);

  // Records and lines, through the session's scanner, format and scratch buffer (not re-entrant).
  Result<RecordSpan> recordAt(std::uint64_t position, std::uint64_t textBudget);
  Result<RecordStep> adjacentRecordStart(std::uint64_t position, bool forward);
  // Complete lines from `offset` to the data end, as far as the line index can tell.
  std::optional<std::uint64_t> linesAfter(std::uint64_t offset);
  // The start of line `line` (from 1); none while the line index has not reached it.
  Result<std::optional<std::uint64_t>> offsetOfLine(std::uint64_t line);
  // The whole physical line holding the caret; `hint` is an earlier answer for the same line, or none.
  Status readWholeLine(std::uint64_t caret, const WholeLineLimits& limits, WholeLine& result,
                       const WholeLineHint* hint);

  // The data rate of the status strip: fed with (now, size, complete lines), emptied by every index
  // restart.
  RateMeter& rateMeter() { return rateMeter_; }

  // State the views and the window read.
  std::uint32_t id() const { return id_; }
  const std::u16string& path() const override { return path_; }
  const DocumentOptions& options() const { return options_; }
  // The document's choice of dated rotation; every member is replaced, so a record without a pattern
  // or a history depth clears the session's. Window thread only, like the rest of the session.
  void setRotationInfo(SeriesChoice rotation) { rotationInfo_ = std::move(rotation); }
  const SeriesChoice& rotationInfo() const { return rotationInfo_; }
  bool isOpen() const override { return opened_; }
  bool sequential() const override { return sequential_; }
  // An archive entry or compressed log whose decoder has ended (at its end or at a stop) and whose
  // size the window has taken in; always true for a file read in place.
  bool decodedWhole() const;
  // The data ends where it is for good: an archive entry or compressed log decoded whole.
  bool dataFinal() const { return options().archiveMember && decodedWhole(); }
  bool gated() const override { return gated_; }
  const FileIdentity& identity() const override { return identity_; }
  // The file the document was opened on, before any rotation or replacement it followed.
  const OpenedFile& openedFile() const { return openedFile_; }
  // A document the window opened to follow a dated series on: the user chose the series' first file,
  // not this one, so this one counts as a file the series followed to from `first`.
  void continueSeriesOf(OpenedFile first) { openedFile_ = std::move(first); }
  // Where the file the document reads now really lies, through its open handle; empty when it has no
  // name left or cannot be asked (an archive entry).
  std::u16string currentRealPath() const;
  // The file on disk that holds the document: the archive file of an archive entry or a compressed log
  // (whose path names the entry, "logs.zip::api/app.log"), else the document's path. Folders and
  // fingerprints are taken from it.
  const std::u16string& filePathOnDisk() const {
    return options_.archiveMember ? options_.archiveMember->archivePath : path_;
  }
  std::uint64_t size() const override { return size_; }
  std::uint64_t generation() const { return generation_; }
  std::uint64_t formatRevision() const { return formatRevision_; }
  const TextEncoding& encoding() const { return encoding_; }
  const std::u16string& lineEndings() const { return lineEndings_; }
  const DetectedFormat& detected() const { return detected_; }
  const std::shared_ptr<const FormatContext>& format() const { return format_; }
  bool viewAsOverridesConfiguration() const { return viewAsOverridesConfiguration_; }
  const SharedDocumentLiveState& liveState() const { return liveState_; }
  LiveStatus liveStatus() const { return follow_.liveStatus(); }
  // Why an archive entry's reading stopped for good; None while it reads on. What was read before the
  // stop is the document's whole content.
  ArchiveFailure readStopped() const { return source_ ? source_->readStopped() : ArchiveFailure::None; }
  LiveEvent lastEvent() const { return status_.status(); }
  std::int64_t lastEventTime() const { return status_.time(); }
  std::int64_t openedAt() const { return openedAt_; }
  std::int64_t lastGrowthAt() const { return lastGrowthAt_; }
  bool idleTrimmed() const { return idleTrimmed_; }
  LineScanner& scanner() { return *scanner_; }
  BlockCache& blockReader() { return *blocks_; }
  const std::shared_ptr<Job>& job() const { return job_; }
  TaskExecutor* executor() const { return executor_; }
  const std::shared_ptr<ColumnJob>& columnJob() const { return columnJob_; }
  const ColumnCache& columnCache() const { return columnCache_; }
  RowLayoutCache& rowLayouts() { return rowLayouts_; }

 private:
  // What its follower rewires of the source and readers this class owns (DocumentSessionFollowing.cpp).
  bool hasReadGate() const override { return readGate_ != nullptr; }
  FileSource& followedSource() override { return *source_; }
  bool followsOriginal() const override { return options_.followOriginal; }
  void setFollowsOriginal(bool follow) override { options_.followOriginal = follow; }
  std::uint64_t growTo(std::uint64_t newSize, std::int64_t now) override;
  void handGrowthToJob(std::uint64_t dataEnd) override;
  void truncateTo(std::uint64_t newSize) override;
  void adoptReopenedSource(std::unique_ptr<FileSource> source) override;
  void adoptReplacement(std::unique_ptr<FileSource> source, const FileIdentity& identity,
                        std::uint64_t size) override;
  void restartAfterFollowedChange(bool newSource) override;
  bool recheckFallbackFormat() override;
  void updateReadGate(bool offline) override;

  std::uint64_t scannerLineLength() const;
  void makeReaders();
  void installDetection();
  void raiseGeneration();
  void raiseFormatRevision();
  void giveFormatToJob();
  std::uint64_t tailStartFor(std::uint64_t start, std::uint64_t end);
  void forgetMarkupState();
  // What the time lookups read the document with, as it is now.
  TimedDocument timedDocument() const;
  bool takeColumnJobResult();
  void stopBackgroundJobs();
  // Rotation and live alerts: where the job's alerts stand in the current file (none without live
  // alerts, or while the job is on another generation); keeping the bytes not evaluated yet as the file
  // grows; and handing what a rotation leaves to the job (the renamed file, or the kept bytes).
  std::optional<std::uint64_t> unevaluatedAlertStart();
  void keepUnevaluatedBytes(std::uint64_t oldSize, std::uint64_t newSize);
  void leaveToAlerts(Job::LeftFile left);
  void leaveRenamedFileToAlerts() override;
  void leaveTruncatedBytesToAlerts();
  // This generation as a file a rotation left: what an incident of its alerts reads.
  HeldGeneration asHeld() const;

  // Identity.
  std::uint32_t id_;
  std::u16string path_;
  DocumentOptions options_;
  SeriesChoice rotationInfo_;

  // Source.
  std::unique_ptr<FileSource> source_;
  std::unique_ptr<AsyncReadGate> readGate_;
  bool opened_ = false;
  bool gated_ = false;
  bool sequential_ = false;
  FileIdentity identity_;
  OpenedFile openedFile_;
  std::optional<std::int64_t> creationTime_;
  std::optional<std::int64_t> lastWriteTime_;

  // Readers.
  std::unique_ptr<BlockCache> blocks_;
  std::unique_ptr<LineScanner> scanner_;

  // Format and text.
  std::shared_ptr<const FormatContext> format_;
  std::uint64_t formatRevision_ = 1;
  DetectedFormat detected_;
  bool viewAsOverridesConfiguration_ = false;
  bool fallbackRechecked_ = false;
  TextEncoding encoding_;
  std::u16string lineEndings_;
  SharedDocumentLiveState liveState_;

  // Size, growth and status.
  std::uint64_t generation_ = 1;
  std::uint64_t size_ = 0;
  SourceStatusRecord status_;
  std::int64_t openedAt_ = 0;
  std::int64_t lastGrowthAt_ = 0;
  bool idleTrimmed_ = false;
  // The file's live status, growth and tail as following sees them.
  DocumentFollower follow_;
  // The bytes the alerts have not evaluated, and the last few files rotations left to them.
  RotationAlertKeep rotationKeep_;

  // Jobs.
  std::shared_ptr<Job> job_;
  TaskExecutor* executor_ = nullptr;
  ChangeCallback onChanged_;
  bool fullIndexRequested_ = false;
  bool hasLiveAlerts_ = false;
  std::uint64_t alertStartPosition_ = 0;
  std::int64_t alertStartTime_ = 0;

  // Record times and Go To Time.
  TimeLookups timeLookups_;

  // Caret, columns and records.
  std::shared_ptr<ColumnJob> columnJob_;
  ColumnCache columnCache_;
  RowLayoutCache rowLayouts_;
  RowSegment rowSegment_;  // the log view's scratch for long-line rows
  std::vector<std::uint8_t> scratch_;
  RateMeter rateMeter_;
  struct MarkupCache {
    bool valid = false;
    std::uint64_t generation = 0;
    std::uint64_t position = 0;
    MarkupState state;
  } markupCache_;
};

// Opens the file at `path` and a session over it; on failure the session is torn down and the error given.
Result<std::unique_ptr<DocumentSession>> createDocumentSession(std::uint32_t id, std::u16string_view path,
                                                               DocumentOptions options,
                                                               TaskExecutor* executor,
                                                               DocumentSession::ChangeCallback onChanged);

}  // namespace qv
