#pragma once
// Collects the evidence of one incident in slices: reads the trigger record again from the alert's
// file, keeps the records, events or samples around it for every item of the alert's capture policy, writes
// the occurrence at fixed points so that a capture cut short by a restart resumes, and decides the
// states. A step runs on an executor thread holding the slice mutex; the window thread only adds the
// matches of joined firings.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "incidents/capture/CaptureEnvironment.h"
#include "incidents/capture/CaptureFile.h"
#include "incidents/capture/RecordFileReader.h"
#include "incidents/model/AlertOccurrence.h"
#include "search/definition/PredicateNode.h"

namespace qv {

class OccurrenceCapture {
 public:
  static constexpr std::uint64_t kCaptureBudget = 8'388'608;
  static constexpr std::uint64_t kItemLimit = 2'097'152;
  static constexpr std::uint64_t kBeforeLimitWithAfter = 1'048'576;
  static constexpr std::uint64_t kMaxRecordsBack = 200'000;
  static constexpr std::uint32_t kMaxGenerations = 8;
  static constexpr std::int64_t kMinAfterWaitMs = 300'000;
  static constexpr std::size_t kMaxDiagnostics = 50;
  // Events per query: fewer when the item reads both sides of the trigger.
  static constexpr std::size_t kEventsOneSide = 2'000;
  static constexpr std::size_t kEventsEachSide = 1'000;

  struct StepResult {
    bool finished = false;
    std::int64_t nextDue = 0;
  };

  OccurrenceCapture(AlertOccurrence occurrence, std::optional<CaptureFile> captureFile,
                    CaptureEnvironment environment, bool resumed);
  ~OccurrenceCapture();
  OccurrenceCapture(const OccurrenceCapture&) = delete;
  OccurrenceCapture& operator=(const OccurrenceCapture&) = delete;

  StepResult step(std::int64_t now);
  // The alert's condition tree with its ids and the sources it applies to in the trigger's file: the
  // trigger line is decided again with it to explain the firing.
  void setExplanation(PredicateNode tree, std::uint32_t sourceMask);
  // Keeps the trigger only, with the reason on every item.
  void setTriggerOnly(std::u16string reason);
  // Returns whether the capture had already finished (then an update is due).
  bool addMatch(std::uint64_t count, std::int64_t triggerTime);
  // A note a joined firing brings (a record the alert could not test), kept with the next write; returns
  // as addMatch does.
  bool addNote(std::u16string text, std::int64_t time);
  // After the finish: merges pending matches and writes the occurrence.
  void writeUpdate();
  bool isFinished() const;
  const std::shared_ptr<std::atomic<bool>>& stopFlag() const { return stop_; }
  const std::u16string& id() const { return id_; }
  const std::u16string& alertName() const { return occurrence_.alertName; }
  // A copy under the slice mutex, for tests and the job list.
  AlertOccurrence snapshot() const;

 private:
  struct ItemCapture;

  void start(std::int64_t now);
  void openCapturedFile();
  // A reader of the file the trigger is in: the one a rotation left, when it did, else the file at its path.
  Result<std::unique_ptr<RecordFileReader>> openCaptureReader() const;
  Result<std::unique_ptr<FileSource>> openFile(std::u16string_view path) const;
  struct CopyReader {
    std::u16string path;
    std::unique_ptr<RecordFileReader> reader;
  };
  // The copy a copy-and-truncate made of the trigger's file `path` before emptying it under `truncated`:
  // another file, known by holding the trigger record where the file held it.
  // Whether the reader still finds the trigger's record where it was read: false once the file was
  // rewritten in place.
  bool triggerStillRead(RecordFileReader& reader);
  std::optional<CopyReader> findTruncatedCopy(const std::u16string& path, const RecordFileReader& truncated);
  void noteReadFromCopy(const ItemCapture& item, const std::u16string& copy);
  // Decides every condition of the trace again on the trigger line that holds the match.
  void explainTriggerLine(RecordFileReader& reader, std::uint64_t recordBegin);
  void openItemFile(ItemCapture& item);
  void readBeforeTrigger(ItemCapture& item);
  void persistBeforeParts(std::int64_t now);
  void advanceItem(ItemCapture& item, std::int64_t now);
  bool checkItemFile(ItemCapture& item, std::int64_t now);
  void readAfterTrigger(ItemCapture& item, bool final);
  // A metrics item: its samples before the trigger, then after its window has passed.
  void readMetricsBefore(ItemCapture& item);
  void advanceMetrics(ItemCapture& item, std::int64_t now);
  void captureMetrics(ItemCapture& item, std::int64_t from, std::int64_t to, std::uint64_t limit,
                      bool before);
  // An event-log item: the events before the trigger at once, those after it once its window has passed.
  void readEventsBefore(ItemCapture& item);
  void advanceEvents(ItemCapture& item, std::int64_t now);
  void captureEvents(ItemCapture& item, bool before, std::int64_t from, std::int64_t to, std::uint64_t limit);
  bool changeGeneration(ItemCapture& item, const std::u16string& reason, const std::u16string& path,
                        const FileIdentity& identity, std::int64_t now);
  void finish(std::int64_t now);
  std::int64_t nextDue(std::int64_t now) const;
  void mergeMatches();
  void writeOccurrence(std::int64_t now, bool noteFailure);
  void addOccurrenceDiagnostic(std::u16string text, std::int64_t time);
  // The place of a record time against [from, to): -1 before, 0 inside, 1 after, 2 no time.
  int placeInWindow(const RecordTime& time, std::int64_t from, std::int64_t to) const;
  KeptRecord keptRecordOf(const RecordSpan& span, RecordFileReader& reader, std::int32_t rel,
                          std::uint32_t gen);
  bool fits(const ItemCapture& item, std::uint64_t limit, std::uint64_t held, std::uint64_t cost) const;

  std::u16string id_;
  mutable std::mutex sliceMutex_;
  mutable std::mutex counterMutex_;
  std::uint64_t pendingMatches_ = 0;
  std::vector<std::pair<std::u16string, std::int64_t>> pendingNotes_;
  std::int64_t latestMatch_ = 0;
  bool finished_ = false;
  AlertOccurrence occurrence_;
  bool started_ = false;
  bool resumed_ = false;
  bool triggerOnly_ = false;
  std::u16string triggerOnlyReason_;
  std::optional<CaptureFile> captureFile_;
  CaptureEnvironment environment_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::unique_ptr<RecordFileReader> triggerReader_;
  std::uint64_t triggerBegin_ = 0;
  std::uint64_t triggerEnd_ = 0;
  bool triggerMayGrow_ = false;
  bool triggerUpdated_ = false;
  std::vector<std::unique_ptr<ItemCapture>> items_;
  std::size_t nextBeforeItem_ = 0;
  std::uint64_t budget_ = kCaptureBudget;
  bool moreDiagnosticsNoted_ = false;
  std::optional<PredicateNode> conditionTree_;
  std::uint32_t sourceMask_ = 0;
};

// The state of an incident from its items and its trigger.
IncidentState captureStateOfItems(const AlertOccurrence& occurrence);

}  // namespace qv
