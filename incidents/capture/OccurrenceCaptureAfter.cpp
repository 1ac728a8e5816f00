// The lines of a file item after the trigger: the file checked for a rotation or a rewrite, and read
// as it grows until the window or the count is reached.

#include "incidents/capture/OccurrenceItemCapture.h"

#include <algorithm>
#include <utility>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/numbers/SizeText.h"
#include "incidents/store/IncidentStore.h"

namespace qv {
namespace {

// "5 min" for whole minutes, else the seconds rounded up.
std::u16string waitText(std::int64_t ms) {
  // 300'000 gives "5 min" and 90'500 gives "91 s".
  if (ms % 60'000 == 0) return format(u"{} min", ms / 60'000);
  return format(u"{} s", (ms + 999) / 1'000);
}

}  // namespace

// Starts a new generation with a line of its own among the records, so that a reader of the
// payload sees where the file changed. An item already at generation 8 is refused, and the false
// return ends it.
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
  // No limit is checked for this line, so the min keeps the unsigned budget from wrapping.
  budget_ -= std::min(budget_, text.size() + 1);
  item.afterLines.push_back(std::move(text));
  return true;
}

// Returns false when the item cannot go on. True covers an unchanged file, and also one whose
// change cannot be judged now, which the next step looks at again.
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
  // Growth is read before a rotation is looked for: only a file whose size equals the data end
  // gets to the comparison with the file at the path.
  if (*size > reader.dataEnd() && !rewritten) {
    reader.setDataEnd(*size);
    return true;
  }
  if (*size < reader.dataEnd() || rewritten) {
    // A copy-and-truncate: what the file held past the records read is in the rotation's copy.
    if (item.sameFileAsTrigger && !item.readsCopy)
      if (std::optional<CopyReader> copy = findTruncatedCopy(item.path, reader)) {
        noteReadFromCopy(item, copy->path);
        // item.position stays valid, since the copy holds the trigger record at the same offset.
        // The local reference reader now points to a destroyed object, so nothing may use it after
        // this.
        item.reader = std::move(copy->reader);
        item.readsCopy = true;
        return true;
      }
    auto identity = reader.identity();
    if (!changeGeneration(item, u"the file was truncated - its new content follows", item.path,
                          identity ? *identity : FileIdentity{}, now))
      return false;
    reader.startOver(*size);
    // Offsets into the old content mean nothing in the new one, so reading begins at its first
    // data byte.
    item.position = reader.dataStart();
    return true;
  }
  auto current = openFile(item.path);
  // During a rotation there may be no file at the path for a moment; the old one is kept until a
  // later step can open the new one.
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
  // The rest of the old file may have completed the item; then no generation line is added for a
  // file that will not be read.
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

// Keeps records from item.position on until the data end, the limit, or both the count and the
// window are reached. With recordsAfter 5 and a 10 s window, 8 records inside the window are all
// kept; if only 2 are inside, reading goes on to 5. With final set, a last record that is still
// open is taken as it is.
void OccurrenceCapture::readAfterTrigger(ItemCapture& item, bool final) {
  RecordFileReader& reader = *item.reader;
  while (true) {
    if (item.position >= reader.dataEnd() || item.done || stop_->load()) return;
    // While the trigger record may still grow, its end is not known, and its further lines would
    // be taken for a record of their own.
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
      // Begins again because reader refers to the object just replaced. readsCopy rules out a
      // second search, so this goes only one call deep.
      return readAfterTrigger(item, final);
    }
    if (!span) {
      item.problems.push_back(u"reading the records after the trigger failed: " + errorText(span.error()));
      item.done = true;
      return;
    }
    // The last record may get more lines; the position stays before it, so a later step reads it
    // whole.
    if (span->status == RecordSpanStatus::open && !final) return;
    KeptRecord record =
        keptRecordOf(*span, reader, static_cast<std::int32_t>(item.afterCount + 1), item.generation);
    bool keptForTime = false;
    if (windowOpen) {
      // Only a record timed at or after windowEnd closes the window; one without a time counts as
      // inside. Once closed, the window stays closed even if an earlier time follows.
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
    // A record that does not end beyond the position would be read again and again in this loop.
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
  // With recordsAfter 5 and a window of 1 min, the item is final after 1 min if 5 records have
  // arrived, else at its deadline of 5 min.
  const bool final =
      now >= item.deadline || (item.windowEnd != 0 && now >= item.windowEnd && item.afterCount >= asked);
  // Comes before the reading, as it moves the data end to the file's present size; without it new
  // records would stay out of reach.
  if (!checkItemFile(item, now)) {
    item.done = true;
    return;
  }
  if (item.sameFileAsTrigger && triggerMayGrow_ && item.generation == 1) {
    auto span = item.reader->recordAt(triggerBegin_);
    // The trigger is settled once its record is closed, or as it stands when the item is final.
    if (span && span->start == triggerBegin_ && (span->status != RecordSpanStatus::open || final)) {
      triggerMayGrow_ = false;
      if (span->end > triggerEnd_) {
        KeptRecord& record = occurrence_.trigger.record;
        record.text = span->text;
        record.lines = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(span->lineCount, 1, UINT32_MAX));
        record.cut = span->textTruncated || span->status == RecordSpanStatus::split;
        triggerEnd_ = span->end;
        // Moves past the lines the trigger gained, so that they are not kept again as a record
        // after it.
        item.position = std::max(item.position, span->end);
        triggerUpdated_ = true;
      }
    }
  }
  readAfterTrigger(item, final);
  const bool countDone = item.afterCount >= asked;
  // The window ends by the clock too, for a file in which no later record arrives.
  const bool timeDone = item.windowEnd == 0 || item.windowPassed || now >= item.windowEnd;
  if (countDone && timeDone) {
    item.done = true;
    return;
  }
  if (!final && !item.done) return;
  // A limit or a read error has already given its own problem, so a missing count is noted only
  // without one.
  if (item.afterCount < asked && !item.limited && !item.done) {
    std::int64_t waitMs = item.request.afterMs;
    if (asked > 0) waitMs = std::max(waitMs, kMinAfterWaitMs);
    item.problems.push_back(format(u"{} of {} records after the trigger arrived within {}", item.afterCount,
                                   asked, waitText(waitMs)));
  }
  item.done = true;
}

}  // namespace qv
