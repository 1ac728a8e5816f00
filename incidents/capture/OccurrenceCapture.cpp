#include "incidents/capture/OccurrenceCapture.h"

#include "core/text/CaseText.h"
#include "incidents/capture/OccurrenceItemCapture.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/text/CaseText.h"
#include "core/text/SizeText.h"
#include "core/text/Utf.h"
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

std::u16string capturePlural(std::uint64_t count) {
  return count == 1 ? std::u16string() : std::u16string(u"s");
}

std::u16string localTimeOfDay(std::int64_t now) {
  return formatLocalTime(now, false, true);
}

// "5 min" for whole minutes, else the seconds rounded up.
std::u16string waitText(std::int64_t ms) {
  if (ms % 60'000 == 0) return format(u"{} min", ms / 60'000);
  return format(u"{} s", (ms + 999) / 1'000);
}

bool hasAfterPart(const CaptureItem& request) {
  return request.afterMs > 0 || (request.kind == CaptureKind::file && request.recordsAfter > 0);
}

// Whether a read failed because the file shrank under the reader (a copy-and-truncate, mostly).
bool shrankUnder(const Error& error, RecordFileReader& reader) {
  if (error.kind != ErrorKind::FileChanged || reader.readsKeptBytes()) return false;
  const Result<std::uint64_t> size = reader.fileSize();
  return size && *size < reader.dataEnd();
}

std::u16string captureFileNameOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

IncidentState captureStateOfItems(const AlertOccurrence& occurrence) {
  const auto any = [&](std::initializer_list<ItemState> states) {
    return std::any_of(occurrence.items.begin(), occurrence.items.end(), [&](const OccurrenceItem& item) {
      return std::find(states.begin(), states.end(), item.state) != states.end();
    });
  };
  if (any({ItemState::pending, ItemState::capturing})) return IncidentState::capturing;
  // A trace with gaps does not prove the firing: such an incident is never Complete.
  const bool traceIncomplete = occurrence.trace && !occurrence.trace->complete;
  if (occurrence.trigger.metric || !occurrence.trigger.record.text.empty() || occurrence.trigger.withheld)
    return traceIncomplete || any({ItemState::partial, ItemState::unavailable, ItemState::failed})
               ? IncidentState::partial
               : IncidentState::complete;
  if (!occurrence.items.empty() && !any({ItemState::complete, ItemState::partial}))
    return IncidentState::failed;
  return IncidentState::partial;
}

OccurrenceCapture::OccurrenceCapture(AlertOccurrence occurrence, std::optional<CaptureFile> captureFile,
                                     CaptureEnvironment environment, bool resumed)
    : id_(occurrence.id),
      occurrence_(std::move(occurrence)),
      resumed_(resumed),
      captureFile_(std::move(captureFile)),
      environment_(std::move(environment)),
      stop_(std::make_shared<std::atomic<bool>>(false)) {}

OccurrenceCapture::~OccurrenceCapture() = default;

void OccurrenceCapture::setExplanation(PredicateNode tree, std::uint32_t sourceMask) {
  std::lock_guard lock(sliceMutex_);
  conditionTree_ = std::move(tree);
  sourceMask_ = sourceMask;
}

void OccurrenceCapture::setTriggerOnly(std::u16string reason) {
  std::lock_guard lock(sliceMutex_);
  triggerOnly_ = true;
  triggerOnlyReason_ = std::move(reason);
}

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
    if (!finished_ || (pendingMatches_ == 0 && pendingNotes_.empty())) return;
  }
  mergeMatches();
  if (!environment_.store) return;
  // A joined firing's match count: a failure leaves the incident as it was last written.
  if (Status written = environment_.store->writeManifest(occurrence_); !written)
    logToOutput(LogCategory::Alerts, u"An incident could not be updated: " + errorText(written.error()),
                occurrence_.alertName);
}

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
    if (noteFailure)
      addOccurrenceDiagnostic(u"the manifest could not be written: " + errorText(written.error()), now);
  }
}

void OccurrenceCapture::addOccurrenceDiagnostic(std::u16string text, std::int64_t time) {
  if (occurrence_.diagnostics.size() >= kMaxDiagnostics) {
    if (!moreDiagnosticsNoted_) occurrence_.diagnostics.push_back(u"(more diagnostics were not kept)");
    moreDiagnosticsNoted_ = true;
    return;
  }
  occurrence_.diagnostics.push_back(diagnosticLine(text, time));
}

OccurrenceCapture::StepResult OccurrenceCapture::step(std::int64_t now) {
  std::lock_guard lock(sliceMutex_);
  if (stop_->load() || isFinished()) return {true, now};
  if (!started_) {
    started_ = true;
    start(now);
    return {false, now};
  }
  if (nextBeforeItem_ < items_.size()) {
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
  for (const OccurrenceItem& item : occurrence_.items) budget_ -= std::min(budget_, item.bytes);
  const std::int64_t trigger = occurrence_.triggered;
  for (std::size_t i = 0; i < occurrence_.items.size(); ++i) {
    OccurrenceItem& evidence = occurrence_.items[i];
    if (evidence.state != ItemState::pending && evidence.state != ItemState::capturing) continue;
    auto item = std::make_unique<ItemCapture>();
    item->index = i;
    item->request = evidence.request;
    item->bytes = evidence.bytes;
    item->records = evidence.records;
    const CaptureItem& request = item->request;
    item->windowEnd = request.afterMs > 0 ? trigger + request.afterMs * kTicksPerMillisecond : 0;
    std::int64_t waitMs = request.afterMs;
    if (request.kind == CaptureKind::file && request.recordsAfter > 0)
      waitMs = std::max(waitMs, kMinAfterWaitMs);
    item->deadline = trigger + waitMs * kTicksPerMillisecond;
    if (request.beforeMs != 0 || request.afterMs != 0) {
      evidence.from = trigger - request.beforeMs * kTicksPerMillisecond;
      evidence.to = trigger + request.afterMs * kTicksPerMillisecond;
    }
    if (!resumed_ && triggerOnly_) {
      item->unavailableReason = triggerOnlyReason_;
      item->done = true;
    } else if (environment_.previewMode != 0 && request.kind != CaptureKind::metrics) {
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
      if (item->windowEnd != 0) item->deadline = item->windowEnd + 2 * kTicksPerSecond;
    } else if (resumed_) {
      item->resumedCapturing = true;
    }
    items_.push_back(std::move(item));
  }
  if (!resumed_) writeOccurrence(now, false);
}

void OccurrenceCapture::openCapturedFile() {
  OccurrenceTrigger& trigger = occurrence_.trigger;
  // A metric trigger keeps its samples from the firing; there is no record to read.
  if (trigger.metric) return;
  if (!captureFile_) {
    if (trigger.readProblem.empty()) trigger.readProblem = u"the file was not available when the alert fired";
    return;
  }
  auto reader = openCaptureReader();
  if (!reader) {
    trigger.readProblem = u"the file could not be read: " + errorText(reader.error());
    return;
  }
  // The snapshot names a file; a file put in its place since is not the one that matched.
  auto identity = (*reader)->identity();
  if (identity && *identity != captureFile_->identity) {
    trigger.readProblem = u"the file was replaced before the record could be read";
    return;
  }
  auto size = (*reader)->fileSize();
  if (!size) {
    trigger.readProblem = u"the file could not be read: " + errorText(size.error());
    return;
  }
  if (*size < trigger.matchEnd) {
    // A copy-and-truncate took the bytes: the document kept those its alert read.
    if (captureFile_->fallback && !captureFile_->held) {
      captureFile_->held = std::exchange(captureFile_->fallback, std::nullopt);
      return openCapturedFile();
    }
    trigger.readProblem = u"the file was truncated before the record was read";
    return;
  }
  (*reader)->setDataEnd(*size);
  auto span = (*reader)->recordAt(trigger.matchBegin);
  if (!span && shrankUnder(span.error(), **reader)) {
    // Emptied while the record was read: as when that happened before.
    if (captureFile_->fallback && !captureFile_->held) {
      captureFile_->held = std::exchange(captureFile_->fallback, std::nullopt);
      return openCapturedFile();
    }
    trigger.readProblem = u"the file was truncated before the record was read";
    return;
  }
  if (!span) {
    trigger.readProblem = u"the record could not be read: " + errorText(span.error());
    return;
  }
  explainTriggerLine(**reader, span->start);
  KeptRecord record = keptRecordOf(*span, **reader, 0, 1);
  record.trigger = true;
  if (auto range = (*reader)->matchInRecord(span->start, trigger.matchBegin, trigger.matchEnd);
      range && *range)
    record.match.push_back(**range);
  if (environment_.previewMode != 0) {
    std::u16string kept;
    if (environment_.previewMode == 1 && !record.match.empty())
      kept = record.text.substr(record.match.front().begin,
                                record.match.front().end - record.match.front().begin);
    record.text = std::move(kept);
    record.match.clear();
    if (!record.text.empty()) record.match.push_back({0, static_cast<std::uint32_t>(record.text.size())});
    record.lines = 1;
    record.cut = false;
    trigger.record = std::move(record);
    trigger.withheld = true;
    return;
  }
  trigger.record = std::move(record);
  triggerBegin_ = span->start;
  triggerEnd_ = span->end;
  triggerMayGrow_ = span->status == RecordSpanStatus::open;
  triggerReader_ = std::move(*reader);
}

Result<std::unique_ptr<RecordFileReader>> OccurrenceCapture::openCaptureReader() const {
  const CaptureFile& file = *captureFile_;
  if (file.held && file.held->file) {
    auto duplicate = file.held->file->duplicate();
    if (!duplicate) return duplicate.error();
    auto size = (*duplicate)->size();
    if (!size) return size.error();
    return std::make_unique<RecordFileReader>(std::move(*duplicate), file.encoding, file.format, *size);
  }
  if (file.held && file.held->kept)
    return std::make_unique<RecordFileReader>(file.held->kept, file.identity, file.encoding, file.format,
                                              file.held->keptStart, file.held->keptEnd);
  auto source = openFile(file.path);
  if (file.descriptor) {
    // The log rotated after the alert read it: its line is in the file the document still had open.
    auto identity = source ? (*source)->identity() : Result<FileIdentity>(source.error());
    if (!identity || *identity != file.identity) source = file.descriptor->duplicate();
  }
  if (!source) return source.error();
  auto size = (*source)->size();
  if (!size) return size.error();
  return std::make_unique<RecordFileReader>(std::move(*source), file.encoding, file.format, *size);
}

void OccurrenceCapture::noteReadFromCopy(const ItemCapture& item, const std::u16string& copy) {
  occurrence_.items[item.index].notes.push_back(
      u"the file was emptied while it was read (copy and truncate): the rest was read from " +
      captureFileNameOf(copy));
}

Result<std::unique_ptr<FileSource>> OccurrenceCapture::openFile(std::u16string_view path) const {
  if (!environment_.openFile) return makeError(ErrorKind::InvalidArgument, "capture: no file opener");
  return environment_.openFile(path);
}

std::optional<OccurrenceCapture::CopyReader> OccurrenceCapture::findTruncatedCopy(
    const std::u16string& path, const RecordFileReader& truncated) {
  const KeptRecord& trigger = occurrence_.trigger.record;
  if (!captureFile_ || trigger.text.empty()) return std::nullopt;
  // The rotation's copy: the previous file the window saw the log go on from, or its first numbered one.
  std::vector<std::u16string> candidates;
  if (environment_.previousFileOfSeries)
    if (std::optional<std::u16string> previous = environment_.previousFileOfSeries(path))
      candidates.push_back(*previous);
  candidates.push_back(path + u".1");
  for (const std::u16string& candidate : candidates) {
    auto source = openFile(candidate);
    if (!source) continue;
    auto identity = (*source)->identity();
    auto size = (*source)->size();
    if (!identity || *identity == captureFile_->identity || !size || *size < triggerEnd_) continue;
    auto reader = std::make_unique<RecordFileReader>(std::move(*source), truncated.encoding(),
                                                     truncated.format(), *size);
    auto span = reader->recordAt(triggerBegin_);
    if (span && span->start == triggerBegin_ && span->text.starts_with(trigger.text))
      return CopyReader{candidate, std::move(reader)};
  }
  return std::nullopt;
}

KeptRecord OccurrenceCapture::keptRecordOf(const RecordSpan& span, RecordFileReader& reader, std::int32_t rel,
                                           std::uint32_t gen) {
  KeptRecord record;
  record.rel = rel;
  record.start = span.start;
  record.lines = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(span.lineCount, 1, UINT32_MAX));
  record.text = span.text;
  record.cut = span.textTruncated || span.status == RecordSpanStatus::split;
  record.time = reader.timeOf(span.text);
  record.gen = gen;
  return record;
}

int OccurrenceCapture::placeInWindow(const RecordTime& time, std::int64_t from, std::int64_t to) const {
  std::int64_t at = 0;
  std::int64_t start = from;
  std::int64_t end = to;
  switch (time.kind) {
    case TimeKind::instant:
      at = time.ticks;
      break;
    case TimeKind::local: {
      // The window is moved to the clock the records were written in.
      const auto toLocal = [this](std::int64_t utc) {
        const auto local = environment_.toLocalTime ? environment_.toLocalTime(utc) : fileTimeToLocal(utc);
        return local.value_or(utc);
      };
      at = time.ticks;
      start = toLocal(from);
      end = toLocal(to);
      break;
    }
    default:
      return 2;
  }
  if (at < start) return -1;
  if (at >= end) return 1;
  return 0;
}

bool OccurrenceCapture::fits(const ItemCapture&, std::uint64_t limit, std::uint64_t held,
                             std::uint64_t cost) const {
  return held + cost <= limit && cost <= budget_;
}

void OccurrenceCapture::openItemFile(ItemCapture& item) {
  OccurrenceItem& evidence = occurrence_.items[item.index];
  const std::u16string& requested = item.request.path;
  item.sameFileAsTrigger = requested.empty() || (captureFile_ && requested == captureFile_->path);
  if (resumed_) {
    item.path = evidence.source.path;
    if (item.path.empty()) {
      item.problems.push_back(
          u"Varnek restarted and the file cannot be opened now: the path is not recorded");
      item.done = true;
      return;
    }
    auto source = openFile(item.path);
    if (!source) {
      item.problems.push_back(u"Varnek restarted and the file cannot be opened now: " +
                              errorText(source.error()));
      item.done = true;
      return;
    }
    auto identity = (*source)->identity();
    if (!identity || *identity != evidence.source.identity) {
      item.problems.push_back(
          u"Varnek restarted and the path names another file now (rotated): what followed the trigger is not "
          u"available");
      item.done = true;
      return;
    }
    auto probe = probeSource(**source, item.path, ProbeOptions{});
    if (!probe || probe->isBinary || !probe->context) {
      item.problems.push_back(u"Varnek restarted and the file could not be read again");
      item.done = true;
      return;
    }
    item.reader =
        std::make_unique<RecordFileReader>(std::move(*source), probe->encoding, probe->context, probe->size);
    item.generation = std::max<std::uint32_t>(evidence.source.generation, 1);
    item.position = evidence.resume;
    return;
  }
  if (item.sameFileAsTrigger) {
    if (!captureFile_) {
      item.unavailableReason = occurrence_.trigger.metric
                                   ? u"a metric alert has no file of its own - name the file"
                                   : u"the alert's file was not available";
      item.done = true;
      return;
    }
    if (!triggerReader_) {
      item.unavailableReason = u"the trigger record could not be read: " + occurrence_.trigger.readProblem;
      item.done = true;
      return;
    }
    auto reader = openCaptureReader();
    auto identity = reader ? (*reader)->identity() : Result<FileIdentity>(reader.error());
    if (!identity || *identity != captureFile_->identity) {
      item.unavailableReason = u"the alert's file was not available";
      item.done = true;
      return;
    }
    (*reader)->setDataEnd(triggerReader_->dataEnd());
    item.reader = std::move(*reader);
    item.path = captureFile_->path;
    evidence.source = occurrence_.trigger.source;
    item.position = triggerEnd_;
    evidence.resume = triggerEnd_;
    return;
  }
  std::error_code absoluteError;
  const std::filesystem::path absolute = std::filesystem::absolute(utf16ToUtf8(requested), absoluteError);
  item.path = absoluteError ? requested : utf8ToUtf16(absolute.lexically_normal().string());
  auto source = openFile(item.path);
  if (!source) {
    item.unavailableReason = (source.error().kind == ErrorKind::NotFound ? u"the file does not exist: "
                                                                         : u"the file cannot be opened: ") +
                             errorText(source.error());
    item.done = true;
    return;
  }
  auto probe = probeSource(**source, item.path, ProbeOptions{});
  if (!probe) {
    item.unavailableReason = u"the file cannot be read: " + errorText(probe.error());
    item.done = true;
    return;
  }
  if (probe->isBinary || !probe->context) {
    item.unavailableReason = u"the file is not text";
    item.done = true;
    return;
  }
  auto identity = (*source)->identity();
  evidence.source =
      SourceReference{captureFileNameOf(item.path),          item.path,
                      identity ? *identity : FileIdentity{}, 1,
                      formatIdText(probe->format.format),    encodingDisplayName(probe->encoding)};
  item.reader =
      std::make_unique<RecordFileReader>(std::move(*source), probe->encoding, probe->context, probe->size);
  item.position = item.reader->dataEnd();
  evidence.resume = item.position;
}

void OccurrenceCapture::readBeforeTrigger(ItemCapture& item) {
  if (item.done) return;
  if (item.request.kind == CaptureKind::metrics) return readMetricsBefore(item);
  if (item.request.kind == CaptureKind::eventLog) return readEventsBefore(item);
  openItemFile(item);
  if (item.done || item.resumedCapturing) return;
  OccurrenceItem& evidence = occurrence_.items[item.index];
  const CaptureItem& request = item.request;
  const std::uint64_t limit = hasAfterPart(request) ? kBeforeLimitWithAfter : kItemLimit;
  const bool timed = request.beforeMs > 0;
  const std::int64_t trigger = occurrence_.triggered;
  const std::int64_t windowStart = trigger - request.beforeMs * kTicksPerMillisecond;
  const std::int64_t windowEnd = trigger + request.afterMs * kTicksPerMillisecond + 1;
  bool timeOpen = timed;
  bool seenTimed = false;
  bool limited = false;
  std::uint64_t untimedRun = 0;
  std::uint64_t readCount = 0;
  std::uint64_t partBytes = 0;
  std::vector<std::string> lines;  // nearest first
  // Where a read back found the file emptied under it.
  std::optional<std::uint64_t> truncatedAt;
  // Reads back from `position` in one file; true when its start was reached.
  const auto readBack = [&](RecordFileReader& reader, std::uint64_t position, std::uint32_t generation) {
    while (lines.size() < request.recordsBefore || timeOpen) {
      if (stop_->load()) return false;
      if (readCount >= kMaxRecordsBack) {
        item.problems.push_back(format(u"stopped after {} records before the trigger", u"200,000"));
        limited = true;
        return false;
      }
      if (position <= reader.dataStart()) return true;
      // The record ending where the last one starts: a record the limits cut is kept piece by piece, each
      // piece once, with none of its lines skipped or kept twice.
      auto span = reader.recordBefore(position);
      if (!span && shrankUnder(span.error(), reader)) {
        truncatedAt = position;
        return false;
      }
      if (!span) {
        item.problems.push_back(u"reading the records before the trigger failed: " + errorText(span.error()));
        return false;
      }
      if (span->start >= position) return true;
      ++readCount;
      position = span->start;
      bool keptForTime = false;
      KeptRecord record =
          keptRecordOf(*span, reader, -static_cast<std::int32_t>(lines.size() + 1), generation);
      if (timeOpen) {
        const int place = placeInWindow(record.time, windowStart, windowEnd);
        if (place == -1) {
          timeOpen = false;
        } else if (place == 2) {
          keptForTime = true;
          if (++untimedRun >= 1'000 && !seenTimed) timeOpen = false;
        } else {
          seenTimed = true;
          untimedRun = 0;
          keptForTime = true;
        }
      }
      if (lines.size() >= request.recordsBefore && !keptForTime) return false;
      std::string line = recordLineJsonWithinLimit(record);
      const std::uint64_t cost = line.size() + 1;
      if (!fits(item, limit, item.bytes + partBytes, cost)) {
        item.problems.push_back(
            format(u"the {} records nearest the trigger were kept before it (evidence is limited to {})",
                   lines.size(), formatByteSize(limit)));
        limited = true;
        return false;
      }
      partBytes += cost;
      budget_ -= cost;
      lines.push_back(std::move(line));
    }
    return false;
  };
  bool reachedStart = readBack(*item.reader, item.sameFileAsTrigger ? triggerBegin_ : item.position, 1);
  if (truncatedAt) {
    // What was read before the file was emptied is sound; the rest is in the rotation's copy, if any.
    const std::uint64_t at = *std::exchange(truncatedAt, std::nullopt);
    std::optional<CopyReader> copy =
        item.sameFileAsTrigger ? findTruncatedCopy(item.path, *item.reader) : std::nullopt;
    if (copy) {
      noteReadFromCopy(item, copy->path);
      reachedStart = readBack(*copy->reader, at, 1);
      item.reader = std::move(copy->reader);
      item.readsCopy = true;
    }
    if (!copy || truncatedAt)
      item.problems.push_back(
          u"the file was truncated while the records before the trigger were read: only those read before "
          u"are kept");
  }
  // A dated series goes on in its previous file, which the window saw it switch from.
  std::string previousFileLine;
  std::size_t fromPreviousFile = 0;
  if (reachedStart && item.sameFileAsTrigger && !limited &&
      (lines.size() < request.recordsBefore || timeOpen) && environment_.previousFileOfSeries &&
      !stop_->load()) {
    const std::optional<std::u16string> previousPath = environment_.previousFileOfSeries(item.path);
    std::unique_ptr<RecordFileReader> previousReader;
    FileIdentity previousIdentity;
    if (previousPath) {
      if (auto opened = openFile(*previousPath)) {
        if (auto identity = (*opened)->identity()) previousIdentity = *identity;
        if (auto size = (*opened)->size())
          previousReader = std::make_unique<RecordFileReader>(std::move(*opened), item.reader->encoding(),
                                                              item.reader->format(), *size);
      }
    }
    if (previousReader) {
      const std::size_t before = lines.size();
      readBack(*previousReader, previousReader->dataEnd(), 0);
      fromPreviousFile = lines.size() - before;
      if (fromPreviousFile > 0) {
        const std::u16string text =
            u"before the trigger: the previous file of the series, " + captureFileNameOf(*previousPath);
        evidence.notes.push_back(format(u"generation 0: {} ({} record{})", text, fromPreviousFile,
                                        capturePlural(fromPreviousFile)));
        previousFileLine = generationLineJson(GenerationLine{0, text, *previousPath, previousIdentity});
        const std::uint64_t cost = previousFileLine.size() + 1;
        partBytes += cost;
        budget_ -= std::min(budget_, cost);
      }
    }
  }
  if (timed && !seenTimed && !lines.empty()) {
    item.problems.push_back(u"the records have no date and time here - the time window could not be placed");
  } else if (reachedStart && !limited && fromPreviousFile == 0 && lines.size() < request.recordsBefore) {
    evidence.notes.push_back(
        format(u"the file starts {} record{} before the trigger", lines.size(), capturePlural(lines.size())));
  }
  item.records += static_cast<std::uint32_t>(lines.size());
  if (!previousFileLine.empty()) item.beforeLines.push_back(std::move(previousFileLine));
  item.beforeLines.insert(item.beforeLines.end(), std::make_move_iterator(lines.rbegin()),
                          std::make_move_iterator(lines.rend()));
  if (item.sameFileAsTrigger && !occurrence_.trigger.record.text.empty()) {
    std::string line = recordLineJsonWithinLimit(occurrence_.trigger.record);
    const std::uint64_t cost = line.size() + 1;
    if (fits(item, kItemLimit, item.bytes + partBytes, cost)) {
      partBytes += cost;
      budget_ -= cost;
      item.beforeLines.push_back(std::move(line));
      ++item.records;
    }
  }
  item.bytes += partBytes;
  if (!hasAfterPart(request)) item.done = true;
}

void OccurrenceCapture::persistBeforeParts(std::int64_t now) {
  for (const auto& item : items_) {
    OccurrenceItem& evidence = occurrence_.items[item->index];
    if (item->unavailableReason.empty() && item->error.empty() && evidence.state == ItemState::pending)
      evidence.state = ItemState::capturing;
    if (!item->beforeLines.empty() && environment_.store) {
      const std::u16string name = format(u"item-{}.pre.jsonl", evidence.index);
      if (Status written = environment_.store->writePayload(occurrence_.id, name, item->beforeLines); written)
        evidence.payload = name;
      else
        item->error = u"the evidence could not be written: " + errorText(written.error());
    }
    item->beforeLines.clear();
    evidence.samples = item->samples;
    evidence.events = item->events;
    evidence.records = item->records;
    evidence.bytes = item->bytes;
  }
  writeOccurrence(now, true);
}

bool OccurrenceCapture::changeGeneration(ItemCapture& item, const std::u16string& reason,
                                         const std::u16string& path, const FileIdentity& identity,
                                         std::int64_t now) {
  if (item.generation >= kMaxGenerations) {
    item.problems.push_back(u"the file changed too often during the capture");
    return false;
  }
  ++item.generation;
  occurrence_.items[item.index].notes.push_back(
      format(u"generation {} from {}: {}", item.generation, localTimeOfDay(now), reason));
  std::string text = generationLineJson(GenerationLine{item.generation, reason, path, identity});
  item.bytes += text.size() + 1;
  budget_ -= std::min(budget_, text.size() + 1);
  item.afterLines.push_back(std::move(text));
  return true;
}

bool OccurrenceCapture::checkItemFile(ItemCapture& item, std::int64_t now) {
  RecordFileReader& reader = *item.reader;
  auto size = reader.fileSize();
  if (!size) {
    item.problems.push_back(
        format(u"the file could not be read after {}: {}", localTimeOfDay(now), errorText(size.error())));
    return false;
  }
  // Larger, but no longer holding the bytes read last: written again from its start, as after a
  // truncation (the window tells a rewrite from growth the same way).
  const bool rewritten = *size > reader.dataEnd() && !reader.endStillHeld();
  if (*size > reader.dataEnd() && !rewritten) {
    reader.setDataEnd(*size);
    return true;
  }
  if (*size < reader.dataEnd() || rewritten) {
    // A copy-and-truncate: what the file held past the records read is in the rotation's copy.
    if (item.sameFileAsTrigger && !item.readsCopy)
      if (std::optional<CopyReader> copy = findTruncatedCopy(item.path, reader)) {
        noteReadFromCopy(item, copy->path);
        item.reader = std::move(copy->reader);
        item.readsCopy = true;
        return true;
      }
    auto identity = reader.identity();
    if (!changeGeneration(item, u"the file was truncated - its new content follows", item.path,
                          identity ? *identity : FileIdentity{}, now))
      return false;
    reader.startOver(*size);
    item.position = reader.dataStart();
    return true;
  }
  auto current = openFile(item.path);
  if (!current) return true;
  auto currentIdentity = (*current)->identity();
  auto readerIdentity = reader.identity();
  if (!currentIdentity || !readerIdentity) return true;
  std::u16string reason = u"rotated - a new file at the path";
  std::u16string nextPath = item.path;
  if (reader.readsKeptBytes() || item.readsCopy) {
    // The kept bytes or the copy end where a copy-and-truncate took them: the file's new content follows.
    reason = u"the file was truncated - its new content follows";
  } else if (*currentIdentity == *readerIdentity) {
    // Same file: a dated series may have gone on in a newer file, which the window followed.
    const std::optional<std::u16string> next =
        environment_.currentFileOfSeries ? environment_.currentFileOfSeries(item.path) : std::nullopt;
    if (!next || equalsIgnoreCase(*next, item.path)) return true;
    current = openFile(*next);
    if (!current) return true;
    currentIdentity = (*current)->identity();
    reason = u"the series continued in " + captureFileNameOf(*next);
    nextPath = *next;
  }
  // What the old file still holds comes first.
  readAfterTrigger(item, true);
  const bool windowOpen = item.windowEnd != 0 && !item.windowPassed;
  if (item.done || (item.afterCount >= item.request.recordsAfter && !windowOpen)) return true;
  if (!changeGeneration(item, reason, nextPath, currentIdentity ? *currentIdentity : FileIdentity{}, now))
    return false;
  auto newSize = (*current)->size();
  if (!newSize) return false;
  const TextEncoding encoding = reader.encoding();
  std::shared_ptr<const FormatContext> format = reader.format();
  item.reader =
      std::make_unique<RecordFileReader>(std::move(*current), encoding, std::move(format), *newSize);
  item.readsCopy = false;
  item.path = std::move(nextPath);
  item.position = item.reader->dataStart();
  return true;
}

void OccurrenceCapture::readAfterTrigger(ItemCapture& item, bool final) {
  RecordFileReader& reader = *item.reader;
  while (true) {
    if (item.position >= reader.dataEnd() || item.done || stop_->load()) return;
    if (item.sameFileAsTrigger && triggerMayGrow_ && item.generation == 1) return;
    const bool windowOpen = item.windowEnd != 0 && !item.windowPassed;
    if (item.afterCount >= item.request.recordsAfter && !windowOpen) return;
    // On from the last record's end: framing back from there would find a cut record's start again.
    auto span = reader.recordFrom(item.position);
    if (!span && shrankUnder(span.error(), reader)) {
      std::optional<CopyReader> copy =
          item.sameFileAsTrigger && !item.readsCopy ? findTruncatedCopy(item.path, reader) : std::nullopt;
      if (!copy) {
        // The next look at the file goes on with its new content.
        item.problems.push_back(
            u"the file was truncated while the records after the trigger were read: those it held after "
            u"them are not kept");
        return;
      }
      noteReadFromCopy(item, copy->path);
      item.reader = std::move(copy->reader);
      item.readsCopy = true;
      return readAfterTrigger(item, final);
    }
    if (!span) {
      item.problems.push_back(u"reading the records after the trigger failed: " + errorText(span.error()));
      item.done = true;
      return;
    }
    if (span->status == RecordSpanStatus::open && !final) return;
    KeptRecord record =
        keptRecordOf(*span, reader, static_cast<std::int32_t>(item.afterCount + 1), item.generation);
    bool keptForTime = false;
    if (windowOpen) {
      if (placeInWindow(record.time, INT64_MIN, item.windowEnd) == 1)
        item.windowPassed = true;
      else
        keptForTime = true;
    }
    if (item.afterCount >= item.request.recordsAfter && !keptForTime) return;
    std::string line = recordLineJsonWithinLimit(record);
    const std::uint64_t cost = line.size() + 1;
    if (!fits(item, kItemLimit, item.bytes, cost)) {
      item.problems.push_back(format(u"{} records were kept after the trigger (evidence is limited to {})",
                                     item.afterCount, formatByteSize(kItemLimit)));
      item.limited = true;
      item.done = true;
      return;
    }
    item.afterLines.push_back(std::move(line));
    item.bytes += cost;
    budget_ -= cost;
    ++item.afterCount;
    ++item.records;
    if (span->end <= item.position) return;
    item.position = span->end;
  }
}

void OccurrenceCapture::advanceItem(ItemCapture& item, std::int64_t now) {
  if (item.request.kind == CaptureKind::metrics) return advanceMetrics(item, now);
  if (item.request.kind == CaptureKind::eventLog) return advanceEvents(item, now);
  if (!item.reader) {
    item.done = true;
    return;
  }
  const std::uint32_t asked = item.request.recordsAfter;
  const bool final =
      now >= item.deadline || (item.windowEnd != 0 && now >= item.windowEnd && item.afterCount >= asked);
  if (!checkItemFile(item, now)) {
    item.done = true;
    return;
  }
  if (item.sameFileAsTrigger && triggerMayGrow_ && item.generation == 1) {
    auto span = item.reader->recordAt(triggerBegin_);
    if (span && span->start == triggerBegin_ && (span->status != RecordSpanStatus::open || final)) {
      triggerMayGrow_ = false;
      if (span->end > triggerEnd_) {
        KeptRecord& record = occurrence_.trigger.record;
        record.text = span->text;
        record.lines = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(span->lineCount, 1, UINT32_MAX));
        record.cut = span->textTruncated || span->status == RecordSpanStatus::split;
        triggerEnd_ = span->end;
        item.position = std::max(item.position, span->end);
        triggerUpdated_ = true;
      }
    }
  }
  readAfterTrigger(item, final);
  const bool countDone = item.afterCount >= asked;
  const bool timeDone = item.windowEnd == 0 || item.windowPassed || now >= item.windowEnd;
  if (countDone && timeDone) {
    item.done = true;
    return;
  }
  if (!final && !item.done) return;
  if (item.afterCount < asked && !item.limited && !item.done) {
    std::int64_t waitMs = item.request.afterMs;
    if (asked > 0) waitMs = std::max(waitMs, kMinAfterWaitMs);
    item.problems.push_back(format(u"{} of {} records after the trigger arrived within {}", item.afterCount,
                                   asked, waitText(waitMs)));
  }
  item.done = true;
}

void OccurrenceCapture::finish(std::int64_t now) {
  if (triggerReader_ && triggerMayGrow_) {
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
    const bool hasPre = evidence.payload.ends_with(u".pre.jsonl");
    if (!item->afterLines.empty() || hasPre) {
      std::vector<std::string> lines;
      if (hasPre && environment_.store) {
        if (auto pre = environment_.store->readPayload(occurrence_.id, evidence.payload); pre) {
          std::string bytes = std::move(*pre);
          while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
          std::size_t begin = 0;
          while (begin < bytes.size()) {
            std::size_t end = bytes.find('\n', begin);
            if (end == std::string::npos) end = bytes.size();
            lines.push_back(bytes.substr(begin, end - begin));
            begin = end + 1;
          }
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
  mergeMatches();
  bool written = true;
  if (environment_.store) {
    if (Status saved = environment_.store->writeManifest(occurrence_); saved) {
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
    again = pendingMatches_ > 0 || !pendingNotes_.empty();
  }
  if (again && written) writeOccurrence(now, false);
  appLog(
      LogCategory::Alerts,
      format(u"Incident {}: {} - {} of {} evidence items complete, {}", occurrence_.id,
             incidentStateName(occurrence_.state), complete, occurrence_.items.size(), formatByteSize(total)),
      occurrence_.alertName);
  items_.clear();
  triggerReader_.reset();
  captureFile_.reset();
  if (environment_.store) environment_.store->prune(now);
}

}  // namespace qv
