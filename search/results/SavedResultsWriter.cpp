// The save step: the header, then up to 1,000 hits per slice written in one write to the temporary
// file, which is flushed and put in place of the target at the end.

#include <fcntl.h>

#include <atomic>
#include <cerrno>

#include "core/base/Format.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/system/FileCalls.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "search/describe/DescriptionTexts.h"
#include "search/results/SavedResultsLines.h"
#include "search/results/SavedResultsTask.h"

namespace qv {
namespace {

// Counts result lines only; the sequence lines between them come on top. 2,500 rows are written in
// slices of 1,000, 1,000 and 500.
constexpr std::uint64_t kSavedRowsPerSlice = 1'000;
constexpr int kSavedTempNameAttempts = 16;
// Shared by all saves in the process, so that two saves to one target, or two attempts of one
// save, take different numbers for their temporary names.
std::atomic<std::uint64_t> gSavedTempCounter{0};

void appendSavedLine(std::string& output, std::u16string_view line) {
  appendUtf8(output, line);
  output += '\n';
}

// Copies one stored hit into its file record and looks up its texts in the storage, since the pool
// ids mean nothing outside this session. A hit without a time is written with ticks 0.
SavedResult savedResultOf(const scan::Stored& hit, const Storage& storage, bool grouped) {
  SavedResult result;
  result.s = static_cast<std::uint32_t>(hit.source);
  result.b = hit.begin;
  result.e = hit.end;
  result.l = hit.lineStart;
  result.r = hit.recordStart;
  result.id = hit.eventId;
  result.seq = hit.eventSeq;
  result.f = hit.eventField;
  result.fb = hit.eventMatchBegin;
  result.fe = hit.eventMatchEnd;
  result.m = hit.exact;
  result.tk = hit.time.kind;
  result.tv = hit.time.kind == TimeKind::none ? 0 : hit.time.ticks;
  result.p = storage.text(hit.textId);
  result.x = storage.extraText(hit.extraTextId);
  // Without sequence rows the header promises plain records, and the reader refuses a member
  // number there, so the group is left at its "no sequence" value.
  if (grouped && hit.group >= 0) {
    result.g = static_cast<std::uint32_t>(hit.group);
    result.k = hit.step;
  }
  return result;
}

}  // namespace

bool writeSavedResults(SavedResultsTask& task) {
  if (!task.headerWritten) {
    // A name of our own, created exclusively: a failed save then deletes only what it wrote, never a
    // file another save or the user keeps beside the target.
    std::u16string temporary;
    Result<UniqueHandle> created = Error{};
    for (int attempt = 0; attempt < kSavedTempNameAttempts; ++attempt) {
      temporary = atomicTempName(task.path, gSavedTempCounter.fetch_add(1));
      created = createTempFileRetrying(temporary);
      // Only a name already taken is worth another attempt; any other error, such as a missing
      // folder, ends the loop at once and is reported.
      if (created || created.error().code != EEXIST) break;
    }
    if (!created) {
      return task.finish(false, false,
                         format(u"Could not create {}: {}", temporary, errorText(created.error())));
    }
    // Recorded only after the creation succeeded, because finish() and the destructor delete
    // whatever file is named here.
    task.temporaryPath = std::move(temporary);
    task.file = std::move(*created);
    // Only gathered in `output` here; it goes to disk in the same write as the first rows.
    appendSavedLine(task.output, writeSavedResultsHeader(task.header));
    task.headerWritten = true;
  }

  const std::uint64_t rowCount = task.rows.size();
  const bool grouped = !task.sequenceRows.empty();
  std::uint64_t next = task.nextRow.load();
  if (!task.storage) task.storage = std::make_shared<Storage>();
  {
    // Storage reads take its mutex one call at a time, so searches and views may use it between lines.
    const Storage& storage = *task.storage;
    for (std::uint64_t written = 0; next < rowCount && written < kSavedRowsPerSlice; ++written) {
      // A sequence line has to come directly before its first member, as the reader checks that
      // order. With 2 steps, the sequences start at rows 0, 2 and 4, and each start is met as
      // `next` reaches it.
      if (task.nextSequence < task.sequenceRows.size() &&
          task.sequenceRows[task.nextSequence].firstMember == next) {
        const SequenceRow& row = task.sequenceRows[task.nextSequence];
        SavedSequence sequence;
        sequence.q = static_cast<std::uint32_t>(task.nextSequence);
        sequence.t0 = row.start;
        sequence.t1 = row.end;
        if (row.keyText >= 0) sequence.c = storage.keys(row.keyText);
        appendSavedLine(task.output, writeSavedSequence(sequence));
        ++task.nextSequence;
      }
      SavedResult result = savedResultOf(task.rows[next], storage, grouped);
      // Works on the copies in `result`, so the texts in the shared storage stay as they are for
      // the session.
      if (task.redactor) {
        redactText(*task.redactor, result.p);
        redactText(*task.redactor, result.x);
      }
      appendSavedLine(task.output, writeSavedResultLine(result));
      ++next;
    }
  }
  task.nextRow.store(next);

  if (!task.output.empty()) {
    if (auto wrote = sys::writeAll(task.file.get(), task.output, "saved results"); !wrote) {
      return task.finish(false, false,
                         format(u"Could not write {}: {}", task.temporaryPath, errorText(wrote.error())));
    }
    // Cleared after each write, so the next slice does not write the same lines again; the sum of
    // the sizes becomes the file size in the closing message.
    task.bytes += task.output.size();
    task.output.clear();
  }
  // A save without rows counts as complete, which also avoids dividing by zero; it goes straight
  // on and puts a file with just the header in place.
  task.progress.store(rowCount == 0 ? 1.0 : static_cast<double>(next) / static_cast<double>(rowCount));
  if (next < rowCount) return true;

  // The order matters: flush, close, then replace. The target takes on the new content only once
  // that is on disk, and a failure at any of these steps leaves `committed` unset, so finish()
  // deletes the temporary file.
  if (auto synced = sys::syncFile(task.file.get(), "saved results"); !synced) {
    return task.finish(false, false,
                       format(u"Could not write {}: {}", task.temporaryPath, errorText(synced.error())));
  }
  task.file.reset();
  if (auto moved =
          replaceFileRetrying(task.temporaryPath, task.path, kMoveReplaceExisting | kMoveWriteThrough);
      !moved) {
    return task.finish(false, false, format(u"Could not save {}: {}", task.path, errorText(moved.error())));
  }
  // Set before the message is built. If building it throws, the exception handler sees the flag
  // and still reports a successful save.
  task.committed = true;
  const std::u16string counted = grouped ? countText(task.sequenceRows.size(), u"sequence", u"sequences")
                                         : countText(rowCount, u"result", u"results");
  return task.finish(true, false,
                     format(u"Saved {} to {} ({})", counted, task.path, formatByteSize(task.bytes)));
}

}  // namespace qv
