/*
 * Carries one incident's capture through repeated calls of step: the first sets up the items, the
 * next ones each read one item's part before the trigger, and the rest advance the unfinished
 * items until finish settles the states and writes the manifest. sliceMutex_ guards the occurrence
 * and the items; counterMutex_ guards finished_ and the matches and notes that joined firings
 * leave. Code that needs both takes sliceMutex_ first. addMatch and addNote take only
 * counterMutex_, so they do not wait for a step that is reading files, and mergeMatches later
 * moves what they left into the occurrence.
 */
#include "incidents/capture/OccurrenceCapture.h"

#include "core/text/find/CaseText.h"
#include "incidents/capture/OccurrenceItemCapture.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeText.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/probe/SourceProbe.h"
#include "incidents/model/OccurrenceJson.h"
#include "incidents/model/OccurrenceNames.h"
#include "incidents/store/IncidentStore.h"

namespace qv {
namespace {

constexpr std::u16string_view kPreviewReason =
    u"log text is not kept for alerts (the alert history keeps the match only or no text - alerts.preview)";

}  // namespace

std::u16string capturePlural(std::uint64_t count) {
  return count == 1 ? std::u16string() : std::u16string(u"s");
}

std::u16string localTimeOfDay(std::int64_t now) {
  return formatLocalTime(now, false, true);
}

// Tells a truncation from other read failures: with a data end of 5000, a file now 1200 long has
// shrunk, one of 6000 has not. A size that cannot be read counts as not shrunk.
bool shrankUnder(const Error& error, RecordFileReader& reader) {
  if (error.kind != ErrorKind::FileChanged || reader.readsKeptBytes()) return false;
  const Result<std::uint64_t> size = reader.fileSize();
  return size && *size < reader.dataEnd();
}

// "/var/log/app.log" gives "app.log"; a path without a slash is returned whole.
std::u16string captureFileNameOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The order of the checks decides: open items come first, then whether the trigger is known. With
// a known trigger and a trace without gaps, no items at all give complete, while one failed item
// among complete ones gives partial. Without it the best result is partial, and items of which
// none is complete or partial give failed.
IncidentState captureStateOfItems(const AlertOccurrence& occurrence) {
  const auto any = [&](std::initializer_list<ItemState> states) {
    return std::any_of(occurrence.items.begin(), occurrence.items.end(), [&](const OccurrenceItem& item) {
      return std::find(states.begin(), states.end(), item.state) != states.end();
    });
  };
  if (any({ItemState::pending, ItemState::capturing})) return IncidentState::capturing;
  // A trace with gaps does not prove the firing: such an incident is never Complete.
  const bool traceIncomplete = occurrence.trace && !occurrence.trace->complete;
  // Withheld text counts as a known trigger, as does a metric trigger, which has no record to
  // read.
  if (occurrence.trigger.metric || !occurrence.trigger.record.text.empty() || occurrence.trigger.withheld)
    return traceIncomplete || any({ItemState::partial, ItemState::unavailable, ItemState::failed})
               ? IncidentState::partial
               : IncidentState::complete;
  if (!occurrence.items.empty() && !any({ItemState::complete, ItemState::partial}))
    return IncidentState::failed;
  return IncidentState::partial;
}

// id_ is declared before occurrence_, so it is copied before the move empties the argument. This
// copy does not change, which lets id() be read without a lock.
OccurrenceCapture::OccurrenceCapture(AlertOccurrence occurrence, std::optional<CaptureFile> captureFile,
                                     CaptureEnvironment environment, bool resumed)
    : id_(occurrence.id),
      occurrence_(std::move(occurrence)),
      resumed_(resumed),
      captureFile_(std::move(captureFile)),
      environment_(std::move(environment)),
      stop_(std::make_shared<std::atomic<bool>>(false)) {}

// Defaulted here and not in the header, where ItemCapture is only declared and the unique_ptrs in
// items_ could not delete it.
OccurrenceCapture::~OccurrenceCapture() = default;

void OccurrenceCapture::setExplanation(PredicateNode tree, std::uint32_t sourceMask) {
  std::lock_guard lock(sliceMutex_);
  conditionTree_ = std::move(tree);
  sourceMask_ = sourceMask;
}

// Has to be called before the first step: start gives the reason to the items while it sets them
// up.
void OccurrenceCapture::setTriggerOnly(std::u16string reason) {
  std::lock_guard lock(sliceMutex_);
  triggerOnly_ = true;
  triggerOnlyReason_ = std::move(reason);
}

// finished_ is read under the same lock that finish sets it under, so no match is lost between
// them: on false, finish or a write before it still merges the match; on true, the caller has to
// call writeUpdate.
bool OccurrenceCapture::addMatch(std::uint64_t count, std::int64_t triggerTime) {
  std::lock_guard lock(counterMutex_);
  pendingMatches_ += count;
  latestMatch_ = std::max(latestMatch_, triggerTime);
  return finished_;
}

bool OccurrenceCapture::addNote(std::u16string text, std::int64_t time) {
  std::lock_guard lock(counterMutex_);
  pendingNotes_.emplace_back(std::move(text), time);
  return finished_;
}

bool OccurrenceCapture::isFinished() const {
  std::lock_guard lock(counterMutex_);
  return finished_;
}

AlertOccurrence OccurrenceCapture::snapshot() const {
  std::lock_guard lock(sliceMutex_);
  return occurrence_;
}

void OccurrenceCapture::writeUpdate() {
  std::lock_guard lock(sliceMutex_);
  {
    std::lock_guard counters(counterMutex_);
    // Before the finish there is nothing to do, as finish merges what is pending itself. The inner
    // block gives counterMutex_ back because mergeMatches locks it again, and a std::mutex must
    // not be locked twice by one thread.
    if (!finished_ || (pendingMatches_ == 0 && pendingNotes_.empty())) return;
  }
  mergeMatches();
  if (!environment_.store) return;
  // A joined firing's match count: a failure leaves the incident as it was last written.
  if (Status written = environment_.store->writeManifest(occurrence_); !written)
    logToOutput(LogCategory::Alerts, u"An incident could not be updated: " + errorText(written.error()),
                occurrence_.alertName);
}

// The caller holds sliceMutex_, since this changes occurrence_. Taking the notes out and setting
// the count to zero under the lock keeps a match or note from being merged twice.
void OccurrenceCapture::mergeMatches() {
  std::vector<std::pair<std::u16string, std::int64_t>> notes;
  {
    std::lock_guard lock(counterMutex_);
    notes = std::exchange(pendingNotes_, {});
    if (pendingMatches_ != 0) {
      occurrence_.matchCount += pendingMatches_;
      occurrence_.lastMatch = std::max(occurrence_.lastMatch, latestMatch_);
      pendingMatches_ = 0;
    }
  }
  for (auto& [text, time] : notes) addOccurrenceDiagnostic(std::move(text), time);
}

void OccurrenceCapture::writeOccurrence(std::int64_t now, bool noteFailure) {
  mergeMatches();
  if (!environment_.store) return;
  if (Status written = environment_.store->writeManifest(occurrence_); !written) {
    logToOutput(LogCategory::Alerts, u"An incident could not be written: " + errorText(written.error()),
                occurrence_.alertName);
    // This diagnostic comes too late for the manifest that failed; it is stored with the next one
    // that can be written.
    if (noteFailure)
      addOccurrenceDiagnostic(u"the manifest could not be written: " + errorText(written.error()), now);
  }
}

void OccurrenceCapture::addOccurrenceDiagnostic(std::u16string text, std::int64_t time) {
  // The first 50 lines are kept, the next call adds the closing remark instead of its text, and
  // later calls add nothing.
  if (occurrence_.diagnostics.size() >= kMaxDiagnostics) {
    if (!moreDiagnosticsNoted_) occurrence_.diagnostics.push_back(u"(more diagnostics were not kept)");
    moreDiagnosticsNoted_ = true;
    return;
  }
  occurrence_.diagnostics.push_back(diagnosticLine(text, time));
}

OccurrenceCapture::StepResult OccurrenceCapture::step(std::int64_t now) {
  std::lock_guard lock(sliceMutex_);
  // A stop reports the step as finished without calling finish, so the manifest stays as last
  // written and a resumed capture can go on from it.
  if (stop_->load() || isFinished()) return {true, now};
  if (!started_) {
    started_ = true;
    start(now);
    return {false, now};
  }
  if (nextBeforeItem_ < items_.size()) {
    // One item per step, so that the stop flag is looked at between two reads. The parts read are
    // persisted once, after the last item.
    readBeforeTrigger(*items_[nextBeforeItem_++]);
    if (nextBeforeItem_ < items_.size()) return {false, now};
    persistBeforeParts(now);
    return {false, nextDue(now)};
  }
  bool allDone = true;
  for (const auto& item : items_) {
    if (stop_->load()) return {true, now};
    if (!item->done) advanceItem(*item, now);
    if (!item->done) allDone = false;
  }
  if (allDone) {
    finish(now);
    return {true, now};
  }
  return {false, nextDue(now)};
}

// The earliest moment an unfinished item needs a step. With a poll interval of 1000 ms, a file
// item whose deadline is 5 min away is due in 1 s, and one whose deadline is 400 ms away in 400
// ms. Past deadlines, or no unfinished item, give now.
std::int64_t OccurrenceCapture::nextDue(std::int64_t now) const {
  std::optional<std::int64_t> due;
  const std::int64_t poll =
      now + static_cast<std::int64_t>(environment_.pollIntervalMs) * kTicksPerMillisecond;
  for (const auto& item : items_) {
    if (item->done) continue;
    // Event-log and metrics items have nothing to look at before their window has passed.
    const std::int64_t at = item->request.kind == CaptureKind::file
                                ? std::min(std::max(item->deadline, now), poll)
                                : item->deadline;
    due = due ? std::min(*due, at) : at;
  }
  return std::max(due.value_or(now), now);
}

void OccurrenceCapture::start(std::int64_t now) {
  if (resumed_) {
    addOccurrenceDiagnostic(u"capture resumed after Varnek restarted", now);
  } else {
    occurrence_.state = IncidentState::capturing;
    addOccurrenceDiagnostic(format(u"capture started: {} evidence item{}", occurrence_.items.size(),
                                   capturePlural(occurrence_.items.size())),
                            now);
    openCapturedFile();
    // A record trigger whose line was not decided again leaves the conditions undecided.
    if (occurrence_.trace && !occurrence_.trigger.metric &&
        (occurrence_.trace->conditions.empty() || occurrence_.trace->conditions.front().evaluated == 0))
      occurrence_.trace->addGap(
          occurrence_.trigger.readProblem.empty()
              ? std::u16string(u"the trigger line was not decided again - which conditions held is not known")
              : u"the trigger record could not be read (" + occurrence_.trigger.readProblem +
                    u") - which conditions held is not known");
  }
  // Evidence the items already hold counts against the budget: one item of 2'097'152 bytes leaves
  // 6'291'456 of 8'388'608. The min keeps the unsigned budget from wrapping below zero.
  for (const OccurrenceItem& item : occurrence_.items) budget_ -= std::min(budget_, item.bytes);
  const std::int64_t trigger = occurrence_.triggered;
  for (std::size_t i = 0; i < occurrence_.items.size(); ++i) {
    OccurrenceItem& evidence = occurrence_.items[i];
    // Items settled before a restart keep their result and get no ItemCapture. items_ can
    // therefore be shorter than occurrence_.items, and item->index leads back to the right entry.
    if (evidence.state != ItemState::pending && evidence.state != ItemState::capturing) continue;
    auto item = std::make_unique<ItemCapture>();
    item->index = i;
    item->request = evidence.request;
    item->bytes = evidence.bytes;
    item->records = evidence.records;
    const CaptureItem& request = item->request;
    // A windowEnd of 0 stands for no time window after the trigger; the code that reads the
    // records afterwards relies on it.
    item->windowEnd = request.afterMs > 0 ? trigger + request.afterMs * kTicksPerMillisecond : 0;
    std::int64_t waitMs = request.afterMs;
    if (request.kind == CaptureKind::file && request.recordsAfter > 0)
      waitMs = std::max(waitMs, kMinAfterWaitMs);
    // A file item that wants records after the trigger waits at least 5 min for them: with afterMs
    // 60'000 and recordsAfter 10 the deadline is 300 s after the trigger, with recordsAfter 0 it
    // is 60 s.
    item->deadline = trigger + waitMs * kTicksPerMillisecond;
    if (request.beforeMs != 0 || request.afterMs != 0) {
      evidence.from = trigger - request.beforeMs * kTicksPerMillisecond;
      evidence.to = trigger + request.afterMs * kTicksPerMillisecond;
    }
    // The first reason that applies wins. An item given one is done from the start, and finish
    // turns the reason into the state unavailable.
    if (!resumed_ && triggerOnly_) {
      item->unavailableReason = triggerOnlyReason_;
      item->done = true;
    } else if (environment_.previewMode != 0 && request.kind != CaptureKind::metrics) {
      // Metric samples hold no log text, so the preview setting does not keep them out.
      item->unavailableReason = kPreviewReason;
      item->done = true;
    } else if (resumed_ && evidence.state == ItemState::pending && request.kind != CaptureKind::eventLog) {
      // The event log still holds what happened meanwhile; files and metric history may not.
      item->unavailableReason = u"Varnek stopped before this evidence was captured";
      item->done = true;
    } else if (request.kind == CaptureKind::metrics || request.kind == CaptureKind::eventLog) {
      // What follows the trigger is read once its window has passed, 2 s later.
      item->samples = evidence.samples;
      item->events = evidence.events;
      item->resumedCapturing = resumed_ && evidence.state == ItemState::capturing;
      // With afterMs 30'000 the item is due 32 s after the trigger. Without a window the deadline
      // stays at the trigger's time, so it is due at once.
      if (item->windowEnd != 0) item->deadline = item->windowEnd + 2 * kTicksPerSecond;
    } else if (resumed_) {
      item->resumedCapturing = true;
    }
    items_.push_back(std::move(item));
  }
  // A new capture is written before its evidence is read, so that a restart from here on finds an
  // incident to resume.
  if (!resumed_) writeOccurrence(now, false);
}

void OccurrenceCapture::finish(std::int64_t now) {
  if (triggerReader_ && triggerMayGrow_) {
    // The trigger record may have been the last one in the file and still growing when it was
    // read. The data end is moved to the present size, and the longer text is taken only if the
    // record still starts at the same place and now ends later.
    if (auto size = triggerReader_->fileSize()) triggerReader_->setDataEnd(*size);
    auto span = triggerReader_->recordAt(triggerBegin_);
    if (span && span->start == triggerBegin_ && span->end > triggerEnd_) {
      KeptRecord& record = occurrence_.trigger.record;
      record.text = span->text;
      record.lines = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(span->lineCount, 1, UINT32_MAX));
      record.cut = span->textTruncated || span->status == RecordSpanStatus::split;
      triggerEnd_ = span->end;
      triggerUpdated_ = true;
    }
  }
  std::vector<std::u16string> preFiles;
  for (const auto& item : items_) {
    OccurrenceItem& evidence = occurrence_.items[item->index];
    // The part before the trigger was stored under a name of its own; here it is joined with the
    // lines after the trigger into one payload.
    const bool hasPre = evidence.payload.ends_with(u".pre.jsonl");
    if (!item->afterLines.empty() || hasPre) {
      std::vector<std::string> lines;
      if (hasPre && environment_.store) {
        if (auto pre = environment_.store->readPayload(occurrence_.id, evidence.payload); pre) {
          std::string bytes = std::move(*pre);
          while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
          // Splits at line feeds: "a\nb" gives "a" and "b", the last line ending at the end of the
          // bytes.
          std::size_t begin = 0;
          while (begin < bytes.size()) {
            std::size_t end = bytes.find('\n', begin);
            if (end == std::string::npos) end = bytes.size();
            lines.push_back(bytes.substr(begin, end - begin));
            begin = end + 1;
          }
          // The stored part still holds the trigger as it was read first. Its last line is
          // replaced if it is marked as the trigger, and the size follows: 900 bytes with a line
          // of 120 replaced by one of 150 become 930.
          if (item->sameFileAsTrigger && triggerUpdated_ && !lines.empty()) {
            const auto last = parsePayloadLine(lines.back());
            const KeptRecord* kept = last ? std::get_if<KeptRecord>(&last->content) : nullptr;
            if (kept != nullptr && kept->trigger) {
              std::string replaced = recordLineJsonWithinLimit(occurrence_.trigger.record);
              item->bytes =
                  item->bytes - std::min<std::uint64_t>(item->bytes, lines.back().size()) + replaced.size();
              lines.back() = std::move(replaced);
            }
          }
        } else {
          item->problems.push_back(u"the part before the trigger could not be read back");
        }
        preFiles.push_back(evidence.payload);
      }
      for (std::string& line : item->afterLines) lines.push_back(std::move(line));
      item->afterLines.clear();
      // The name is set again only once the write succeeded, so the manifest does not name a
      // joined payload that was not written.
      evidence.payload.clear();
      if (!lines.empty() && environment_.store) {
        const std::u16string name = format(u"item-{}.jsonl", evidence.index);
        if (Status written = environment_.store->writePayload(occurrence_.id, name, lines); written)
          evidence.payload = name;
        else
          item->error = u"the evidence could not be written: " + errorText(written.error());
      }
    }
    evidence.records = item->records;
    evidence.samples = item->samples;
    evidence.events = item->events;
    evidence.bytes = item->bytes;
    if (item->request.kind == CaptureKind::file && item->reader)
      evidence.source.generation = item->generation;
    // An error outweighs a reason for being unavailable, and both outweigh problems, which leave
    // the item partial with their texts joined by semicolons.
    if (!item->error.empty()) {
      evidence.state = ItemState::failed;
      evidence.reason = item->error;
    } else if (!item->unavailableReason.empty()) {
      evidence.state = ItemState::unavailable;
      evidence.reason = item->unavailableReason;
    } else if (item->problems.empty()) {
      evidence.state = ItemState::complete;
      evidence.reason.clear();
    } else {
      evidence.state = ItemState::partial;
      std::u16string reason;
      for (const std::u16string& problem : item->problems) reason += (reason.empty() ? u"" : u"; ") + problem;
      evidence.reason = std::move(reason);
    }
    if (evidence.state != ItemState::complete)
      addOccurrenceDiagnostic(format(u"item {} ({}): {} - {}", evidence.index,
                                     evidence.source.name.empty() ? evidence.label : evidence.source.name,
                                     evidenceItemStateName(evidence.state), evidence.reason),
                              now);
  }
  // Counts the occurrence's items and not items_, so that evidence settled before a restart is
  // included.
  std::uint64_t total = 0;
  std::size_t complete = 0;
  for (const OccurrenceItem& evidence : occurrence_.items) {
    total += evidence.bytes;
    if (evidence.state == ItemState::complete) ++complete;
  }
  occurrence_.totalBytes = total;
  occurrence_.state = captureStateOfItems(occurrence_);
  occurrence_.completed = now;
  addOccurrenceDiagnostic(
      format(u"capture finished: {} ({} of {} items complete, {})", incidentStateName(occurrence_.state),
             complete, occurrence_.items.size(), formatByteSize(total)),
      now);
  // Takes in the matches that arrived while the evidence was read, so that the manifest written
  // next holds them.
  mergeMatches();
  bool written = true;
  if (environment_.store) {
    if (Status saved = environment_.store->writeManifest(occurrence_); saved) {
      // The separate parts are deleted only after a manifest that no longer names them is stored.
      // If that write fails, the earlier manifest still finds them.
      for (const std::u16string& name : preFiles) environment_.store->deletePayload(occurrence_.id, name);
    } else {
      written = false;
      logToOutput(LogCategory::Alerts, u"An incident could not be written: " + errorText(saved.error()),
                  occurrence_.alertName);
    }
  }
  bool again = false;
  {
    std::lock_guard lock(counterMutex_);
    finished_ = true;
    // Matches that came after the merge above were told that the capture had not finished, so
    // nobody else will ask for an update; they are written here. No second try is made when the
    // manifest has just failed.
    again = pendingMatches_ > 0 || !pendingNotes_.empty();
  }
  if (again && written) writeOccurrence(now, false);
  appLog(
      LogCategory::Alerts,
      format(u"Incident {}: {} - {} of {} evidence items complete, {}", occurrence_.id,
             incidentStateName(occurrence_.state), complete, occurrence_.items.size(), formatByteSize(total)),
      occurrence_.alertName);
  // Lets go of the files and kept bytes, as this object can live on to take the matches of joined
  // firings.
  items_.clear();
  triggerReader_.reset();
  captureFile_.reset();
  if (environment_.store) environment_.store->prune(now);
}

}  // namespace qv
