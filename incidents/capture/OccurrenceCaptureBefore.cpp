// The lines of a file item before the trigger: the file opened, read back from the trigger to the
// start of the window, and kept as the part before.

#include "incidents/capture/OccurrenceItemCapture.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "formats/probe/SourceProbe.h"
#include "incidents/store/IncidentStore.h"

namespace qv {
namespace {

// Finds and keeps the records of a file item that lie before the trigger. openItemFile picks the
// file and the position where reading after the trigger begins, then readBeforeTrigger walks back
// record by record until the count and the time window are both satisfied or a limit stops it. If
// the file shrank or was rewritten meanwhile, the walk goes on in a copy, and a dated series can
// continue in its previous file. Kept lines are charged to the shared budget_ as they are taken
// and wait in beforeLines until persistBeforeParts writes them, so that call comes last.
bool hasAfterPart(const CaptureItem& request) {
  return request.afterMs > 0 || (request.kind == CaptureKind::file && request.recordsAfter > 0);
}

}  // namespace

// The span's text is copied, so the record outlives the reader's next read. A negative rel counts
// back from the trigger, and gen tells which file of a series the record came from.
KeptRecord OccurrenceCapture::keptRecordOf(const RecordSpan& span, RecordFileReader& reader, std::int32_t rel,
                                           std::uint32_t gen) {
  KeptRecord record;
  record.rel = rel;
  record.start = span.start;
  // A span that reports zero lines still counts as one, and a count beyond 32 bits is held at the
  // largest value instead of wrapping.
  record.lines = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(span.lineCount, 1, UINT32_MAX));
  record.text = span.text;
  // Cut covers two cases: the text was shortened, or the span is one piece of a record that was
  // split.
  record.cut = span.textTruncated || span.status == RecordSpanStatus::split;
  record.time = reader.timeOf(span.text);
  record.gen = gen;
  return record;
}

// Returns -1 before the window, 0 inside, 1 at or after its end, and 2 when the record has no time
// that can be compared. The window is half open: with from 100 and to 200, a time of 100 gives 0
// and a time of 200 gives 1.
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
        // If the conversion fails, the UTC value is used unchanged, so a window still exists to
        // compare with.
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

// Tells whether the file still holds the trigger record at triggerBegin_. With no kept trigger
// text there is nothing to compare, and the answer is true.
bool OccurrenceCapture::triggerStillRead(RecordFileReader& reader) {
  const KeptRecord& trigger = occurrence_.trigger.record;
  if (trigger.text.empty()) return true;
  auto span = reader.recordAt(triggerBegin_);
  // A read that fails says nothing of the content (a truncation is told by the reads themselves).
  if (!span) return true;
  // A prefix is enough because the kept text may be a shortened form of what the reader returns
  // now. The start must match too, or the offset falls inside some other record.
  return span->start == triggerBegin_ && span->text.starts_with(trigger.text);
}

// Two bounds apply: the item's own limit and the budget_ shared by the items of the incident. A
// cost that reaches either bound exactly still fits. Nothing is charged here; the caller subtracts
// the cost after it accepts the line.
bool OccurrenceCapture::fits(const ItemCapture&, std::uint64_t limit, std::uint64_t held,
                             std::uint64_t cost) const {
  return held + cost <= limit && cost <= budget_;
}

// Leaves the item either with a reader and a position, or done with a reason. A resumed capture
// reports through problems, a fresh one through unavailableReason, which persistBeforeParts checks
// before it moves an item on to capturing.
void OccurrenceCapture::openItemFile(ItemCapture& item) {
  OccurrenceItem& evidence = occurrence_.items[item.index];
  const std::u16string& requested = item.request.path;
  // An empty path stands for the alert's own file. Otherwise the requested text has to equal the
  // capture's path exactly, as no normalizing happens before this comparison.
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
    // The path alone proves nothing after a restart, since rotation can put a new file under the
    // same name. The stored resume offset has meaning only in the file it was taken from, so the
    // identity must match before it is used.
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
    // Generation 0 marks lines taken from the previous file of a series, so the item's own file
    // starts at 1 or above.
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
    // The item gets its own reader, limited to the same data end as triggerReader_, so both see
    // the same extent of the file. A failed open is turned into a failed identity, which lets one
    // check cover both cases.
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
    // Reading after the trigger starts where the trigger record ends. The walk back starts from
    // triggerBegin_ instead, so the trigger itself is in neither part.
    item.position = triggerEnd_;
    evidence.resume = triggerEnd_;
    return;
  }
  std::error_code absoluteError;
  const std::filesystem::path absolute = std::filesystem::absolute(utf16ToUtf8(requested), absoluteError);
  // If no absolute path can be formed, the path is used as it was requested.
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
  // In a file other than the trigger's there is no trigger offset, so the end of the data at
  // opening divides before from after. The same offset is stored as the place to resume from.
  item.position = item.reader->dataEnd();
  evidence.resume = item.position;
}

// Collects lines nearest first and turns them round at the end. Metrics and event-log items go to
// their own readers; the rest of the method deals with files.
void OccurrenceCapture::readBeforeTrigger(ItemCapture& item) {
  if (item.done) return;
  if (item.request.kind == CaptureKind::metrics) return readMetricsBefore(item);
  if (item.request.kind == CaptureKind::eventLog) return readEventsBefore(item);
  openItemFile(item);
  // A resumed item still needed its file opened, for the reader and position, but its part before
  // the trigger is not read a second time.
  if (item.done || item.resumedCapturing) return;
  OccurrenceItem& evidence = occurrence_.items[item.index];
  const CaptureItem& request = item.request;
  const std::uint64_t limit = hasAfterPart(request) ? kBeforeLimitWithAfter : kItemLimit;
  const bool timed = request.beforeMs > 0;
  const std::int64_t trigger = occurrence_.triggered;
  const std::int64_t windowStart = trigger - request.beforeMs * kTicksPerMillisecond;
  // The extra tick makes the end inclusive, because placeInWindow treats its upper bound as
  // exclusive. With afterMs at 0, a record stamped at exactly the trigger's time is still inside.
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
    // Goes on while either demand is unmet: the number of records asked for, or a time window
    // whose start has not been passed. The captured state is shared by all calls, so a call on a
    // copy or a previous file continues the same counts.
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
      // The position is the start of the last record read, so the copy can be read on from the
      // same offset. If records at 900 and 850 were kept and the next read finds the file shrunk,
      // truncatedAt becomes 850.
      if (!span && shrankUnder(span.error(), reader)) {
        truncatedAt = position;
        return false;
      }
      if (!span) {
        item.problems.push_back(u"reading the records before the trigger failed: " + errorText(span.error()));
        return false;
      }
      // A record that does not start earlier means no progress; without this exit the loop would
      // read the same place again.
      if (span->start >= position) return true;
      ++readCount;
      position = span->start;
      bool keptForTime = false;
      // The nearest record gets -1, the next -2, and so on. The number comes from the lines kept
      // so far, so it runs on without a gap into a copy or a previous file.
      KeptRecord record =
          keptRecordOf(*span, reader, -static_cast<std::int32_t>(lines.size() + 1), generation);
      if (timeOpen) {
        const int place = placeInWindow(record.time, windowStart, windowEnd);
        // A record older than the window ends the time demand, yet it may still be kept for the
        // count. With recordsBefore at 5 and three lines kept, this record becomes the fourth and
        // one more follows.
        if (place == -1) {
          timeOpen = false;
        } else if (place == 2) {
          // Undated records are kept while the window is open, since they may belong to a dated
          // one further back. After 1,000 in a row with no dated record seen, the window is given
          // up; once one was seen, undated runs no longer close it.
          keptForTime = true;
          if (++untimedRun >= 1'000 && !seenTimed) timeOpen = false;
        } else {
          // A record later than the window's end lands here as well and is kept, because older
          // records inside the window can still follow.
          seenTimed = true;
          untimedRun = 0;
          keptForTime = true;
        }
      }
      if (lines.size() >= request.recordsBefore && !keptForTime) return false;
      std::string line = recordLineJsonWithinLimit(record);
      const std::uint64_t cost = line.size() + 1;
      // item.bytes is not raised until the whole part is finished, so partBytes must be added to
      // see what the item holds now. budget_ is lowered line by line.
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
  // The check comes after the walk, so a rewrite that happened during it is noticed too. Lines
  // already taken are then dropped and their cost returned to budget_.
  if (item.sameFileAsTrigger && !truncatedAt && !lines.empty() && !triggerStillRead(*item.reader)) {
    // Rewritten in place (the same file, new content) before its records were read back: those lines
    // are the new content, not the records before the trigger.
    budget_ += partBytes;
    partBytes = 0;
    lines.clear();
    readCount = 0;
    limited = false;
    std::optional<CopyReader> copy = findTruncatedCopy(item.path, *item.reader);
    if (copy) {
      noteReadFromCopy(item, copy->path);
      reachedStart = readBack(*copy->reader, triggerBegin_, 1);
      item.reader = std::move(copy->reader);
      item.readsCopy = true;
    } else {
      reachedStart = false;
      item.problems.push_back(
          u"the file was rewritten before the records before the trigger were read: they are not kept");
    }
  }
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
    // truncatedAt was cleared before the copy was read, so a value here means the copy shrank as
    // well.
    if (!copy || truncatedAt)
      item.problems.push_back(
          u"the file was truncated while the records before the trigger were read: only those read before "
          u"are kept");
  }
  // A dated series goes on in its previous file, which the window saw it switch from.
  std::string previousFileLine;
  std::size_t fromPreviousFile = 0;
  // The previous file is joined only when the walk truly reached the start of this one and
  // something is still wanted. After a limit, a stop or a read failure, lines from it would leave
  // a gap.
  if (reachedStart && item.sameFileAsTrigger && !limited &&
      (lines.size() < request.recordsBefore || timeOpen) && environment_.previousFileOfSeries &&
      !stop_->load()) {
    const std::optional<std::u16string> previousPath = environment_.previousFileOfSeries(item.path);
    std::unique_ptr<RecordFileReader> previousReader;
    FileIdentity previousIdentity;
    if (previousPath) {
      if (auto opened = openFile(*previousPath)) {
        if (auto identity = (*opened)->identity()) previousIdentity = *identity;
        // The previous file is read with the encoding and format of the current one; it is not
        // probed.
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
        // This line is added without asking fits, so the charge is held to what is left; an
        // unsigned budget would otherwise wrap to a huge value.
        budget_ -= std::min(budget_, cost);
      }
    }
  }
  if (timed && !seenTimed && !lines.empty()) {
    // The note about the file's start is for a count that fell short: with 50 records asked for
    // and 12 found, it says the file starts 12 records before the trigger.
    item.problems.push_back(u"the records have no date and time here - the time window could not be placed");
  } else if (reachedStart && !limited && fromPreviousFile == 0 && lines.size() < request.recordsBefore) {
    evidence.notes.push_back(
        format(u"the file starts {} record{} before the trigger", lines.size(), capturePlural(lines.size())));
  }
  item.records += static_cast<std::uint32_t>(lines.size());
  // The generation line goes ahead of the records it introduces. It is counted in the bytes but
  // not in the records.
  if (!previousFileLine.empty()) item.beforeLines.push_back(std::move(previousFileLine));
  item.beforeLines.insert(item.beforeLines.end(), std::make_move_iterator(lines.rbegin()),
                          std::make_move_iterator(lines.rend()));
  if (item.sameFileAsTrigger && !occurrence_.trigger.record.text.empty()) {
    std::string line = recordLineJsonWithinLimit(occurrence_.trigger.record);
    const std::uint64_t cost = line.size() + 1;
    // The trigger record is measured against the full item limit, not the smaller share the walk
    // may have had, and is left out if it does not fit.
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

// Writes each item's collected lines to its own payload, then the occurrence itself. The order
// matters: the occurrence is stored after the payload names and totals it refers to are known.
void OccurrenceCapture::persistBeforeParts(std::int64_t now) {
  for (const auto& item : items_) {
    OccurrenceItem& evidence = occurrence_.items[item->index];
    if (item->unavailableReason.empty() && item->error.empty() && evidence.state == ItemState::pending)
      evidence.state = ItemState::capturing;
    if (!item->beforeLines.empty() && environment_.store) {
      // A payload name is recorded only once its write succeeded. On failure the item carries an
      // error instead, and its lines are released either way.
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

}  // namespace qv
