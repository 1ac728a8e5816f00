#pragma once
// One capture, from its admission to a committed, verified package or to a recorded failure. A phase
// machine: each slice does one bounded step on a worker thread and says whether it wants another. The
// package is written into the store's work file and reaches packages/ only once it reads back VALID;
// a capture that ends otherwise deletes its work file and leaves one failure line in the store.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/redaction/RedactionSet.h"
#include "core/ids/Sha256.h"
#include "eventlog/channel/IEventChannel.h"
#include "evidence/capture/CaptureWindow.h"
#include "evidence/capture/EvidenceCaptureRequest.h"
#include "evidence/capture/EvidenceJobStatus.h"
#include "evidence/wholefile/WholeFileMember.h"
#include "formats/probe/SourceProbe.h"

namespace qv {

class ArchiveEntrySource;
class EvidenceStore;
class PackageFileSink;
class RecordFileReader;
class FileSource;
class MemberPipe;
class ZipWriter;

struct EvidenceCaptureEnvironment {
  std::shared_ptr<EvidenceStore> store;
  std::uint64_t fullFileReadRate = kDefaultWholeFileReadRate;  // bytes per second; 0 is unpaced
  EventChannelFactory eventChannels;                           // empty: event logs cannot be read here
  EvidenceMetricHistory metricHistory;                         // empty: metrics are not available here
  // How a file that no tab holds is detected again: the user's custom formats and folder rules when set.
  ProbeOptions probeOptions;
  // Streamed members are compressed on a helper thread while the next records are read (when the
  // process may use more than one core); false writes everything on the capture's own thread. The
  // package's bytes are the same either way.
  bool helperThread = true;
};

// An archive entry opened where it lies, once the archive is the one searched and its first byte is
// decoded; or that the archive readers are busy, or why it cannot be read.
struct ArchiveEntryStart {
  std::unique_ptr<ArchiveEntrySource> entry;
  bool busy = false;
  std::u16string problem;
};
ArchiveEntryStart startArchiveEntry(const CompressedMemberRef& member);
// An archive entry opened again for a capture: its reader, or that the archive readers are busy, or why
// it cannot be read.
struct ArchiveEntryOpening {
  std::unique_ptr<RecordFileReader> reader;
  bool busy = false;
  std::u16string problem;
};
// Opens the entry of `source` where it lies, checking the archive is the one searched; a source without a
// format gets the one its content shows.
ArchiveEntryOpening openArchiveEntry(EvidenceCaptureSource& source);
// The storage, archive format, entry name and offsets note of an archive entry's manifest source.
void describeArchiveMember(const CompressedMemberRef& member, ManifestSource& listed);

class EvidenceCaptureJob {
 public:
  static constexpr std::int64_t kSourceWaitMs = 50;
  static constexpr std::uint32_t kRecordTextLimit = 16'384;
  static constexpr std::uint32_t kMaxSourceRetries = 100;
  static constexpr std::size_t kMaxWindowEvents = 5'000;
  static constexpr std::uint64_t kMaxSetSamples = 20'000;
  enum class Reopen : std::uint8_t { ready = 0, retryLater = 1, unavailable = 2 };

  EvidenceCaptureJob(std::uint64_t jobId, EvidenceCaptureRequest request,
                     EvidenceCaptureEnvironment environment);
  ~EvidenceCaptureJob();
  EvidenceCaptureJob(const EvidenceCaptureJob&) = delete;
  EvidenceCaptureJob& operator=(const EvidenceCaptureJob&) = delete;

  bool isFinished() const;
  std::int64_t nextDelayMs() const;
  EvidenceJobStatus status() const;
  const std::shared_ptr<std::atomic<bool>>& cancelFlag() const { return cancel_; }

  // One step; true when the job wants another slice (after nextDelayMs()).
  bool runSlice();
  // Ends the capture without a package; a set cancel flag makes it cancelled whatever the reason.
  bool fail(std::u16string reason, EvidenceFailureKind kind);
  // The largest size the package can reach, once its sources are planned.
  std::uint64_t estimatePackageSize() const;

 private:
  struct PlanEntry {
    std::size_t source = 0;    // in the request
    std::uint32_t number = 0;  // the manifest source's, 1-based
    bool content = true;
    bool opened = false;  // found on disk once during this capture
    // A file found on disk: the format id its first opening detected; the second must detect the same.
    std::u16string firstFormatId;
    std::uint32_t retries = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // [start, end) of the source
  };
  enum Phase : std::uint8_t {
    plan = 0,
    create = 1,
    sources = 2,
    events = 3,
    metrics = 4,
    scope = 5,
    finishing = 6,
    done = 7
  };

  void prepareSources();
  // Hits the search gave no time are placed by their record's time, read once.
  void readMissingHitTimes();
  // Opens the source again and checks it is still the file that was searched; a source found again
  // under another name is followed there. A source that no tab held is read as detection says, and the
  // same way at its second opening.
  Reopen reopenSource(PlanEntry& entry, std::unique_ptr<RecordFileReader>& reader);
  struct FoundFile {
    std::unique_ptr<FileSource> file;
    std::u16string path;
  };
  // `atPath` (the file opened at the recorded path, or null) when it has the recorded identity or none
  // was recorded; else the first file of the path's folder of at least `minSize` bytes that has it.
  // Nothing when the file is gone.
  std::optional<FoundFile> findFileAgain(const std::u16string& path, const FileIdentity& identity,
                                         std::uint64_t minSize, std::unique_ptr<FileSource> atPath) const;
  Reopen markUnavailable(PlanEntry& entry, std::u16string text);
  Reopen reopenArchiveEntry(PlanEntry& entry, std::unique_ptr<RecordFileReader>& reader);
  bool planSource(PlanEntry& entry);
  bool captureHitContext(PlanEntry& entry, RecordFileReader& reader);
  void captureTimeWindow(PlanEntry& entry, RecordFileReader& reader);
  bool writeRecords(PlanEntry& entry, RecordFileReader& reader);
  bool writeEvents(std::size_t index);
  bool writeMetrics(std::size_t index);
  bool writeScopeInventory();
  bool waitIfRetrying();
  bool createPackage();
  bool writeOriginalText(PlanEntry& entry);
  bool writeWholeFile();
  bool finishPackage();
  // The AI investigation's activity as two members, when the package names one; false when it failed.
  bool embedAiActivity();
  void finish(EvidenceJobState state);
  void setPhase(std::u16string text);
  void addReadBytes(std::uint64_t bytes);
  void discardWork();
  // A streamed member: begun, written piece by piece with its SHA-256 through the package-size guard,
  // and ended into its artifact record, which gets the member's path, size and hash. False when the job
  // has failed.
  bool beginMember(const std::string& path);
  bool writeHashed(std::string_view bytes);
  bool endMember(ManifestArtifact artifact);
  // Fails the job as the member's writing failed.
  bool failMember();
  // The redactor of one member; nothing when the rules cannot be used, and then the job has failed.
  std::optional<RedactionSet> memberRedactor(std::u16string_view formatId, std::u16string_view path);
  // Ends a redacted member and adds its replacements and rule tallies to the package's.
  bool endRedactedMember(std::u16string role, std::uint32_t source, std::uint64_t replacements,
                         const RedactionSet& redactor);
  bool failWrite(const Error& error);
  std::uint64_t packageLimit() const;
  bool cancelled() const { return cancel_->load(); }

  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  const std::uint64_t jobId_;
  EvidenceCaptureRequest request_;
  EvidenceCaptureEnvironment environment_;
  Phase phase_ = plan;
  std::size_t cursor_ = 0;
  std::vector<PlanEntry> plan_;
  std::u16string workFile_;
  std::unique_ptr<PackageFileSink> sink_;
  std::unique_ptr<ZipWriter> writer_;
  std::unique_ptr<FileSource> wholeFile_;
  std::unique_ptr<WholeFileMember> wholeMember_;
  std::uint64_t plannedBytes_ = 0;
  std::string memberPath_;
  std::unique_ptr<MemberPipe> member_;
  std::uint64_t memberBytes_ = 0;
  CaptureWindow window_;  // of correlated sources; unbounded when the hits have no time
  bool correlated_ = false;
  bool retry_ = false;  // the current source asked to be tried again after kSourceWaitMs
  static constexpr std::size_t kMaxCutTexts = 20;
  std::vector<std::u16string> cutTexts_;  // the limitations of sources whose context was cut, the first 20
  std::size_t moreCutSources_ = 0;
  std::uint64_t manifestBytes_ = 0;  // manifest.json's size once written

  mutable std::mutex mutex_;
  EvidenceJobStatus status_;
  bool finished_ = false;
  std::int64_t delayMs_ = 0;
};

// Redacts a multi-line text line by line, keeping carriage returns; the number of replacements.
std::size_t redactTextBlock(std::u16string& text, RedactionSet& redactor);
// One "smp" line of metrics.jsonl without its "\n": the metric's position in its set and the sample.
std::string metricSampleLine(std::uint32_t metric, const MetricSample& sample);
// The redactor's counts per rule, as the manifest lists them.
std::vector<RedactionTally> redactionTalliesOf(const RedactionSet& redactor);

}  // namespace qv
