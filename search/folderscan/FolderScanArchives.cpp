// Compressed logs, archives and their entries in a folder scan, and the search's decompression budget.

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "core/system/FileFacts.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/SizeText.h"
#include "search/folderscan/FolderScan.h"
#include "search/folderscan/FolderScanBatchFile.h"
#include "search/ledger/ScopeLedger.h"
#include "sources/archive/ArchiveEntryListing.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/archive/ArchiveReaderSlot.h"

namespace qv::scan {

namespace {

// expandArchive and mergeStreamFile both note this text, so a log refused before opening and one
// refused at its merge are reported alike.
constexpr std::u16string_view kBudgetSpentReason =
    u"the search's decompression budget was spent before it (a safety limit)";
constexpr std::u16string_view kListingCancelledReason =
    u"the search was cancelled while its entries were listed";
constexpr std::u16string_view kReadCancelledReason = u"the search was cancelled before it was read";
constexpr std::u16string_view kOtherCopyReason =
    u"another copy of the same generation was searched (plain, or an earlier compression)";
// Tried in turn by otherCopySearched. Their order does not matter there, because compressionRank
// and not the position in this list decides which copy gives way.
constexpr std::array<std::u16string_view, 6> kCopySuffixes = {u".gz", u".zst", u".zstd",
                                                              u".xz", u".bz2", u".lz4"};

// Containers read front to back in one pass, whose stream is worth keeping from one entry to the next.
bool isStreamedContainer(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::TarGz:
    case ArchiveKind::TarZst:
    case ArchiveKind::Tar:
    case ArchiveKind::Rar:
    case ArchiveKind::SevenZip:
    case ArchiveKind::TarXz:
    case ArchiveKind::TarBz2:
    case ArchiveKind::TarLz4:
      return true;
    // A stream of a kind not listed above is not handed on: keepOrClose lets it close, and the
    // next entry opens the archive again.
    default:
      return false;
  }
}

// The archive reader's own failure is preferred because it is the more specific;
// ArchiveFailure::None means the cause lies in the general error instead.
std::u16string failureText(ArchiveFailure failure, const Error& error) {
  return failure != ArchiveFailure::None ? archiveErrorText(failure) : errorText(error);
}

// Builds the form that splitMemberPath takes apart again, which is how expandArchive later
// recovers the archive and the entry from one queued string.
std::u16string memberPathOf(std::u16string_view archive, std::u16string_view entry) {
  std::u16string path(archive);
  path += kMemberSeparator;
  path += entry;
  return path;
}

}  // namespace

ArchiveCancelFlag FolderScan::cancelFlagOf(const ScanContext& context) const {
  // With no stop flag in the context the result is an empty flag, not one that points at null
  // through an owner.
  if (context.stopFlag == nullptr) return {};
  // Borrowed, not owned: the session's stop flag outlives its job and every stream the job holds.
  return ArchiveCancelFlag(std::shared_ptr<const void>(), context.stopFlag);
}

// For a member path the archive's name decides, not the entry's: an entry app.log inside
// logs.tar.gz does not read as a plain file, although app.log alone would.
bool FolderScan::readsAsPlainFile(std::u16string_view path) {
  const auto member = splitMemberPath(path);
  const std::u16string_view archive = member ? std::u16string_view(member->first) : path;
  return archiveKindOfName(fileNameOfPath(archive)) == ArchiveKind::None;
}

FolderScan::QueuedPath::QueuedPath(std::u16string queuedPath, std::uint32_t queuedMask)
    : path(std::move(queuedPath)), mask(queuedMask) {
  // This must test the member path: the parameter queuedPath has already been moved from. A plain
  // file leaves reading at its initial value.
  if (readsAsPlainFile(path)) return;
  // An entry of a container is read in its container's pass; a compressed log as one stream.
  reading = !splitMemberPath(path) && isCompressedStreamKind(archiveKindOfName(fileNameOfPath(path)))
                ? Reading::compressedLog
                : Reading::archive;
}

// Runs on the job's thread for one path taken from the queue. The result has three meanings:
// nullopt says the path is no archive and the caller must treat it as a plain file; true says that
// no reader place was free and the path has to be tried again; false says the path is dealt with,
// either noted, replaced by its entries, or opened as the current stream.
std::optional<bool> FolderScan::expandArchive(ScanContext& context, QueuedPath queued) {
  std::u16string archive = queued.path;
  std::u16string entry;
  if (auto member = splitMemberPath(queued.path)) {
    archive = std::move(member->first);
    entry = std::move(member->second);
  }
  const ArchiveKind kind = archiveKindOfName(fileNameOfPath(archive));
  if (kind == ArchiveKind::None) return std::nullopt;
  // Taken before any of the early returns below, so a stream opened ahead for another path is
  // closed here and one for this path closes if the path is refused. A plain file returned above
  // and leaves it alone.
  std::unique_ptr<ArchiveStreamSource> ahead = takeStreamAhead(queued.path);
  // The kept stream is of use only to another entry of the same archive. Dropping it now also
  // means openStream can advance whatever is still kept without comparing archives.
  if (keptStream_ && (entry.empty() || keptStream_->path() != archive)) keptStream_.reset();
  if (budgetSpent_) {
    ++context.counters[Counter::unreadableFiles];
    context.noteScope(queued.path, ScopeOutcome::notRead, kBudgetSpentReason, queued.mask);
    return false;
  }
  // A container without an entry is listed and its entries are queued; the same container with an
  // entry falls through to openStream, as does a compressed log.
  if (isContainerKind(kind) && entry.empty()) return listContainer(context, queued, archive);
  if (isCompressedStreamKind(kind) && otherCopySearched(queued.path)) {
    ++context.counters[Counter::compressedCopies];
    context.noteScope(queued.path, ScopeOutcome::skipped, kOtherCopyReason, queued.mask);
    return false;
  }
  return openStream(context, queued, archive, entry, std::move(ahead));
}

// Replaces a container in the queue with its wanted entries. It opens no entry itself: each one
// comes back through expandArchive as a member path. True means the readers were busy and the
// container is at the front again.
bool FolderScan::listContainer(ScanContext& context, const QueuedPath& queued,
                               const std::u16string& archive) {
  ArchiveFailure failure = ArchiveFailure::None;
  auto listing = listArchiveEntries(archive, u"", 0, kMaxListedEntries, ArchiveLimits{},
                                    cancelFlagOf(context), &failure);
  if (!listing) {
    // Nothing has been counted or noted yet, so trying again later does not count the archive
    // twice. The front position keeps the queue order.
    if (failure == ArchiveFailure::ReadersBusy) {
      queue_.push_front(queued);
      return true;
    }
    // A cancelled listing is not a fault of the archive, so it raises neither the unreadable count
    // nor a problem.
    if (failure == ArchiveFailure::Cancelled) {
      context.noteScope(queued.path, ScopeOutcome::notRead, kListingCancelledReason, queued.mask);
      return false;
    }
    const std::u16string text = failureText(failure, listing.error());
    ++context.counters[Counter::unreadableFiles];
    noteProblem(text);
    context.noteScope(queued.path, ScopeOutcome::failed, u"its entries could not be listed: " + text,
                      queued.mask);
    return false;
  }
  ++context.counters[Counter::archives];
  context.counters[Counter::archiveEntriesListed] += listing->entries.size();
  // The entries go to the front, in listing order, so a streamed archive is read once from its start.
  std::size_t inserted = 0;
  for (const ArchiveEntryInfo& info : listing->entries) {
    // Directories and entries outside the scope's masks are passed over without a note, and they
    // do not use up room in the queue.
    if (!info.isFile || !entryWanted(info.name, queued.mask)) continue;
    std::u16string path = memberPathOf(archive, info.name);
    // Encryption is reported per entry under its member path, and the loop goes on, so the
    // readable entries of the same archive are still queued.
    if (info.encrypted) {
      const std::u16string text = archiveErrorText(ArchiveFailure::Encrypted);
      ++context.counters[Counter::unreadableFiles];
      noteProblem(text);
      context.noteScope(path, ScopeOutcome::failed, text, queued.mask);
      continue;
    }
    // The check comes before the entry is counted, so queuedCount_ is not raised past kMaxQueued
    // here. The entries already inserted stay queued; the rest are left out and tooMany_ records
    // it.
    if (queuedCount_ >= kMaxQueued) {
      tooMany_ = true;
      break;
    }
    ++queuedCount_;
    ++context.counters[Counter::filesListed];
    // Copied into the set before the next line moves the string away; the other order would record
    // an empty or unspecified path.
    queuedPaths_.insert(path);
    // The growing offset keeps the listing order: with x queued and entries a and b, a goes to
    // position 0 and b to 1, giving a, b, x. Pushing each to the front would give b, a, x and make
    // a streamed archive start over.
    queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(inserted++), {std::move(path), queued.mask});
  }
  // The listing itself stopped early, which leaves entries out just as a full queue does, so it
  // sets the same flag.
  if (listing->truncated) tooMany_ = true;
  return false;
}

// Finds a stream for the path in order of cost: the one opened ahead, then the kept one moved
// forward to the entry, then a new one. It returns true only when the readers were busy. With
// requeue false the caller keeps hold of the path, as mergeStreamFile does, where the file stays
// at the front of the batch.
bool FolderScan::openStream(ScanContext& context, const QueuedPath& queued, const std::u16string& archive,
                            const std::u16string& entry, std::unique_ptr<ArchiveStreamSource> ahead,
                            bool requeue) {
  std::unique_ptr<ArchiveStreamSource> stream = std::move(ahead);
  if (!stream && keptStream_) {
    // Moved into a local so that a stream that cannot reach the entry closes at the end of this
    // block, before the archive is opened anew below.
    std::unique_ptr<ArchiveStreamSource> kept = std::move(keptStream_);
    if (kept->advanceToEntry(entry)) stream = std::move(kept);
  }
  if (!stream) {
    ArchiveReadOptions options;
    options.entry = entry;
    options.cancelFlag = cancelFlagOf(context);
    ArchiveFailure failure = ArchiveFailure::None;
    auto opened = ArchiveStreamSource::open(archive, std::move(options), &failure);
    if (!opened) {
      // Busy readers are a reason to wait, not a failure, so this is tested before anything is
      // noted against the path.
      if (failure == ArchiveFailure::ReadersBusy) {
        if (requeue) queue_.push_front(queued);
        return true;
      }
      if (failure == ArchiveFailure::Cancelled) {
        context.noteScope(queued.path, ScopeOutcome::notRead, kReadCancelledReason, queued.mask);
        return false;
      }
      failPath(context, queued, failureText(failure, opened.error()));
      return false;
    }
    stream = std::move(*opened);
  }
  readStream(context, queued, archive, entry, std::move(stream));
  return false;
}

// Probes the head of the decoded stream and, if the file is taken, makes it the current scan,
// which then owns the stream. If it is not taken, the bytes decoded for the probe are still
// charged and the stream is kept or closed.
void FolderScan::readStream(ScanContext& context, const QueuedPath& queued, const std::u16string& archive,
                            const std::u16string& entry, std::unique_ptr<ArchiveStreamSource> stream) {
  // A kept stream arrives with totals from earlier entries, so the charge is measured from here: a
  // mark of 50 MB and a later total of 80 MB charge 30 MB. Both marks must be set before
  // decodeAhead starts, because the helper moves the totals.
  decodedMark_ = stream->decodedTotal();
  compressedMark_ = stream->archiveBytesRead();
  // The decoding runs on a helper while the head is probed and the file scan reads.
  stream->decodeAhead(kDecodeAheadBytes);
  auto available = stream->decodeTo(kHeadBytes);
  if (!available) {
    chargeArchiveBudget(context, *stream, false);
    failPath(context, queued, failureText(stream->failure(), available.error()));
    return;
  }
  // Decoding may already have run past the head, so the probe is held to kHeadBytes; a shorter
  // stream gives its whole length.
  const std::uint64_t head = std::min(*available, kHeadBytes);
  const SourceProbe probe =
      probeSourceOfSize(*stream, head, logicalNameOf(archive, entry), openOptions.probe);
  std::optional<TakenFile> taken =
      takeProbedStream(context, queued, archive, entry, probe, head, stream->identity(), stream->kind());
  if (!taken) {
    // Charged before keepOrClose, which looks at budgetSpent_: if this probe used up the budget,
    // the stream must not be kept.
    chargeArchiveBudget(context, *stream, false);
    keepOrClose(std::move(stream));
    return;
  }
  current_.scan = FileScan::overStream(std::move(stream), probe.encoding, openOptions.lineLimit,
                                       probe.context, taken->index, taken->displayName);
  current_.scan->setSourceBits(taken->mask);
  // The display name can be moved only now, since the scan above was built from it.
  current_.path = queued.path;
  current_.displayName = std::move(taken->displayName);
  current_.sourceIndex = taken->index;
  current_.streamed = true;
}

// Decides from the probe whether a stream is searched, and registers it if so. Both readStream and
// mergeStreamFile come through here, which gives a log the same notes and the same record whether
// the job's thread or a lane read its head.
std::optional<FolderScan::TakenFile> FolderScan::takeProbedStream(
    ScanContext& context, const QueuedPath& queued, const std::u16string& archive,
    const std::u16string& entry, const SourceProbe& probe, std::uint64_t head, const FileIdentity& identity,
    ArchiveKind kind) {
  std::u16string formatId;
  // Zero stands for "not taken". Binary content leaves it at zero and a format outside the scope
  // sets it to zero, so one test below covers both.
  std::uint32_t mask = 0;
  if (probe.isBinary || !probe.context) {
    ++context.counters[Counter::binaryFiles];
    context.noteScope(queued.path, ScopeOutcome::skipped, u"binary content", queued.mask);
  } else {
    formatId = formatIdTextOf(*probe.context);
    mask = maskOfFormat(queued.mask, formatId);
    if (mask == 0) {
      ++context.counters[Counter::filesOtherFormat];
      context.noteScope(queued.path, ScopeOutcome::skipped,
                        format(u"its format ({}) is not one the scope asks for", formatId), queued.mask);
    }
  }
  if (mask == 0) return std::nullopt;
  const std::u16string archiveName(fileNameOfPath(archive));
  SourceRecord record;
  // An entry app.log in logs.tar.gz is shown as "logs.tar.gz :: app.log"; a compressed log has no
  // entry and shows its file name alone.
  record.displayName = entry.empty() ? archiveName : archiveName + u" :: " + entry;
  record.path = archive;
  record.identity = identity;
  record.containerIdentity = identity;
  record.formatId = formatId;
  record.sourcesMask = mask;
  // The full decoded length is not known before the stream has been read, so the record starts
  // with the length of the head. mergeStreamFile raises it with setSizeReached once a lane has
  // read further.
  record.size = head;
  record.archivePath = archive;
  record.entryName = entry;
  record.archiveKind = kind;
  return registerTaken(context, std::move(record), queued.path);
}

// Runs on a lane's thread and leaves its findings in the file and its part; charging, noting and
// registering wait for mergeStreamFile on the job's thread. The reached value tells the merge how
// far this got, and replay asks it to read the log again itself.
void FolderScan::searchStreamFile(BatchFile& file, ScanLane& lane) {
  // Its merge notes it as not read.
  if (streamsRefused_.load(std::memory_order_relaxed)) return;
  const std::u16string& path = file.queued.path;
  ArchiveReadOptions options;
  options.cancelFlag = laneCancel_;
  ArchiveFailure failure = ArchiveFailure::None;
  auto opened = ArchiveStreamSource::open(path, std::move(options), &failure);
  if (!opened) {
    // A lane does not wait for a reader place. The merge opens the log in its turn and does the
    // waiting there.
    if (failure == ArchiveFailure::ReadersBusy) {
      file.replay = true;
    } else {
      file.reached = BatchFile::Reached::openFailed;
      file.failure = failure;
      file.error = opened.error();
    }
    return;
  }
  std::unique_ptr<ArchiveStreamSource> stream = std::move(*opened);
  const std::uint64_t decodedMark = stream->decodedTotal();
  const std::uint64_t compressedMark = stream->archiveBytesRead();
  // Must be called while the stream is at hand, so it is used before the early returns and again
  // after the scan gives the stream back. The std::min keeps the unsigned difference at zero
  // should a total ever be below its mark.
  const auto taken = [&](const ArchiveStreamSource& read) {
    file.decoded = read.decodedTotal() - std::min(read.decodedTotal(), decodedMark);
    file.compressed = read.archiveBytesRead() - std::min(read.archiveBytesRead(), compressedMark);
  };
  // The decoding runs on a helper while the head is probed and the file scan reads, as on the job's thread.
  stream->decodeAhead(kDecodeAheadBytes);
  auto available = stream->decodeTo(kHeadBytes);
  if (!available) {
    file.reached = BatchFile::Reached::headFailed;
    file.failure = stream->failure();
    file.error = available.error();
    taken(*stream);
    return;
  }
  file.head = std::min(*available, kHeadBytes);
  file.probe = probeSourceOfSize(*stream, file.head, logicalNameOf(path, u""), openOptions.probe);
  file.identity = stream->identity();
  file.kind = stream->kind();
  file.reached = BatchFile::Reached::probed;
  if (file.probe.isBinary || !file.probe.context) {
    taken(*stream);
    return;
  }
  ScanLane& part = file.part;
  part.configure(lane.context);
  part.begin(file.slots);
  part.outcome = ScanOutcome::more;
  // Lends the lane's matcher to this file's part. The second swap stands after the try block, so
  // the lane gets it back even when the scan throws; without it the lane's next file would search
  // with the wrong matcher.
  std::swap(part.context.matcher, lane.context.matcher);
  try {
    // Its source gets its index when it is merged.
    std::unique_ptr<FileScan> scan =
        FileScan::overStream(std::move(stream), file.probe.encoding, openOptions.lineLimit,
                             file.probe.context, 0, std::u16string(fileNameOfPath(path)));
    scan->setSourceBits(file.queued.mask);
    ScanOutcome outcome = ScanOutcome::more;
    // A log can be long, so the flags are read between steps. streamsRefused_ is among them so
    // that a lane does not decode on after the merge of an earlier file has spent the budget.
    // Relaxed reads suffice, since no data is passed through these flags.
    do {
      outcome = scan->step(part.context);
    } while (outcome == ScanOutcome::more && !part.context.stopRequested() &&
             !lanesStop_.load(std::memory_order_relaxed) && !streamsRefused_.load(std::memory_order_relaxed));
    part.outcome = outcome;
    file.message = scan->message;
    // The scan owned the stream while it ran; it is taken back because the final totals are read
    // from it.
    stream = scan->releaseStream();
    taken(*stream);
  } catch (...) {
    // Counts as not ended, so the test below turns it into a replay.
    part.outcome = ScanOutcome::more;
  }
  std::swap(part.context.matcher, lane.context.matcher);
  // A failure ends the file as it would end it on the job's thread; the regular-expression tally is the
  // job's alone, and a stop leaves the file unread.
  const bool ended = part.outcome == ScanOutcome::done || part.outcome == ScanOutcome::failed;
  // A scan that is done but met one line over the regular-expression limit is still replayed, so
  // the job's own tally sees that line.
  if (ended && part.context.regexLimit.overLimit == 0 &&
      part.context.counters[Counter::linesOverRegexLimit] == 0) {
    file.reached = BatchFile::Reached::searched;
  } else {
    file.replay = true;
  }
}

// Brings one lane-read log into the results in queue order. wait means that the file must stay at
// the front, more that the step has read enough, and nullopt that the batch can go on: the file
// was merged or noted, or openStream made it the current scan.
std::optional<ScanOutcome> FolderScan::mergeStreamFile(ScanContext& context, BatchFile& file,
                                                       std::uint64_t bytesAtStart) {
  const QueuedPath& queued = file.queued;
  // What expandArchive decides for a compressed log before it opens it.
  keptStream_.reset();
  // A lane may have searched the log completely before an earlier merge spent the budget. Its hits
  // are dropped all the same, because a scan on one thread would not have opened it.
  if (budgetSpent_) {
    ++context.counters[Counter::unreadableFiles];
    context.noteScope(queued.path, ScopeOutcome::notRead, kBudgetSpentReason, queued.mask);
    return std::nullopt;
  }
  // Lanes do not check for other copies, so one may have searched this log in vain; the decision
  // here discards that work.
  if (otherCopySearched(queued.path)) {
    ++context.counters[Counter::compressedCopies];
    context.noteScope(queued.path, ScopeOutcome::skipped, kOtherCopyReason, queued.mask);
    return std::nullopt;
  }
  if (file.replay || file.reached == BatchFile::Reached::nothing) {
    if (openStream(context, queued, queued.path, u"", nullptr, false)) {
      // The lanes open no stream until this one has its place.
      std::lock_guard lock(lanesMutex_);
      // Set under the lock because nextLaneFile reads it under the same lock. It holds until this
      // file leaves the batch.
      holdStreams_ = true;
      resumeDelayMs = kWaitMs;
      return ScanOutcome::wait;
    }
    return std::nullopt;
  }
  switch (file.reached) {
    case BatchFile::Reached::openFailed:
      if (file.failure == ArchiveFailure::Cancelled) {
        context.noteScope(queued.path, ScopeOutcome::notRead, kReadCancelledReason, queued.mask);
      } else {
        failPath(context, queued, failureText(file.failure, file.error));
      }
      return std::nullopt;
    case BatchFile::Reached::headFailed:
      // Charged before the failure is noted, in the same order as readStream, so a budget problem
      // and the read failure come out in the same sequence.
      chargeDecoded(context, file.decoded, file.compressed, file.kind, false);
      failPath(context, queued, failureText(file.failure, file.error));
      return std::nullopt;
    default:
      break;
  }
  std::optional<TakenFile> taken =
      takeProbedStream(context, queued, queued.path, u"", file.probe, file.head, file.identity, file.kind);
  if (!taken) {
    chargeDecoded(context, file.decoded, file.compressed, file.kind, false);
    return std::nullopt;
  }
  // The lane searched with a source table of its own in which this file is source 0. mergeInto is
  // given the real index, and the size is read from slot 0 and written to that index.
  const ScanLane& part = file.part;
  part.mergeInto(context, taken->index);
  context.sourceTable->setSizeReached(taken->index, part.context.sourceTable->sizeReached(0));
  if (context.ledger) context.ledger->addMatches(taken->index, part.context.counters[Counter::matches]);
  noteFileEnd(context, taken->index, part.outcome, file.message, taken->displayName);
  // Charged after the hits are merged: a log that takes the search over its budget keeps its
  // matches, and the next one is refused.
  chargeDecoded(context, file.decoded, file.compressed, file.kind, true);
  ++context.counters[Counter::files];
  // Ends the step once enough has been searched in it. Had the count stood at 100 MB at the start
  // and at 130 MB now, 30 MB would be compared with kStepReadBytes.
  if (context.counters[Counter::bytesSearched] - bytesAtStart >= kStepReadBytes) return ScanOutcome::more;
  return std::nullopt;
}

// Takes the stream by value, so any path that does not move it into keptStream_ closes it on
// return.
void FolderScan::keepOrClose(std::unique_ptr<ArchiveStreamSource> stream) {
  if (budgetSpent_ || !stream || stream->failure() != ArchiveFailure::None ||
      !isStreamedContainer(stream->kind()) || queue_.empty()) {
    return;
  }
  // Looking at the front alone is enough, because listContainer queues entries together in listing
  // order; with anything else next, expandArchive would drop the stream anyway.
  const auto next = splitMemberPath(queue_.front().path);
  if (next && next->first == stream->path()) keptStream_ = std::move(stream);
}

void FolderScan::openStreamAhead(ScanContext& context) {
  // Opening ahead never takes a search reader place while one is held (by this scan's current
  // stream or by another search), so a folder search keeps at most one and others are not turned away.
  // Lanes decode the compressed logs themselves.
  if (aheadStream_ || budgetSpent_ || batching_.value_or(false) ||
      ArchiveReaderSlot::inUse(ArchivePool::Search) != 0) {
    return;
  }
  // Bounds the walk when the queue holds few compressed logs: if kProbeAheadDepth were 4, the
  // first eight paths would be looked at and no more.
  std::size_t looked = 0;
  for (const QueuedPath& queued : queue_) {
    if (++looked > 2 * kProbeAheadDepth) return;
    if (queued.reading != QueuedPath::Reading::compressedLog) continue;
    ArchiveReadOptions options;
    options.cancelFlag = cancelFlagOf(context);
    auto opened = ArchiveStreamSource::open(queued.path, std::move(options));
    // Nothing is noted here. The path stays queued and is opened again in its turn, where
    // openStream reports what went wrong.
    if (!opened) return;
    aheadStream_ = std::move(*opened);
    aheadStream_->decodeAhead(kDecodeAheadBytes);
    aheadPath_ = queued.path;
    return;
  }
}

// Leaves no stream ahead whatever the outcome: a matching one goes to the caller, one for another
// path is closed, and null means there is none to use.
std::unique_ptr<ArchiveStreamSource> FolderScan::takeStreamAhead(const std::u16string& path) {
  std::unique_ptr<ArchiveStreamSource> ahead = std::move(aheadStream_);
  if (ahead && aheadPath_ != path) ahead.reset();
  return ahead;
}

// A root has a say only if its bit is in the mask the archive was queued with: with mask 1, a root
// whose bit is 2 is not asked even if it would take the entry.
bool FolderScan::entryWanted(std::u16string_view entryName, std::uint32_t mask) const {
  return std::any_of(roots_.begin(), roots_.end(), [&](const FolderRoot& root) {
    return (mask & root.bit()) != 0 && root.takesEntry(entryName);
  });
}

bool FolderScan::plainCopyPresent(std::u16string_view path) const {
  const std::u16string_view name = fileNameOfPath(path);
  const std::u16string_view bare = stripCompressionSuffix(name);
  // Equal lengths mean no suffix was removed, so the name would be its own plain copy. For
  // app.log.gz the bare name is app.log, looked up in the same folder.
  if (bare.size() == name.size()) return false;
  return wouldSearch(std::u16string(path.substr(0, path.size() - name.size())) + std::u16string(bare));
}

bool FolderScan::otherCopySearched(std::u16string_view path) const {
  if (plainCopyPresent(path)) return true;
  const std::u16string_view name = fileNameOfPath(path);
  const std::u16string stem = std::u16string(path.substr(0, path.size() - name.size())) +
                              std::u16string(stripCompressionSuffix(name));
  const std::uint32_t rank = compressionRank(archiveKindOfName(name));
  for (std::u16string_view suffix : kCopySuffixes) {
    const std::u16string other = stem + std::u16string(suffix);
    // The rank must be strictly lower, so two copies of equal rank do not each give way to the
    // other and both go unread; the copy of lowest rank is left to be searched.
    if (other != path && compressionRank(archiveKindOfName(other)) < rank && wouldSearch(other)) return true;
  }
  return false;
}

// Answers from the known paths first and asks the file system only for a path in neither set. A
// file that exists still counts only if one of the roots accepts it, since a copy the search would
// not read must not displace one it would.
bool FolderScan::wouldSearch(const std::u16string& path) const {
  if (missing_.contains(path)) return false;
  if (listedPaths.contains(path)) return true;
  auto facts = sys::factsOfPath(path, true, "FolderScan::wouldSearch");
  if (!facts || facts->isDirectory()) return false;
  return std::any_of(roots_.begin(), roots_.end(),
                     [&](const FolderRoot& root) { return root.accepts(path); });
}

void FolderScan::chargeArchiveBudget(ScanContext& context, const ArchiveStreamSource& stream,
                                     bool entryFinished) {
  const std::uint64_t decoded = stream.decodedTotal();
  const std::uint64_t compressed = stream.archiveBytesRead();
  const std::uint64_t decodedDelta = decoded - std::min(decoded, decodedMark_);
  const std::uint64_t compressedDelta = compressed - std::min(compressed, compressedMark_);
  // Moving the marks makes repeated calls add up: from a mark of 100, a total of 160 charges 60,
  // and a second call with no further decoding charges 0.
  decodedMark_ = decoded;
  compressedMark_ = compressed;
  chargeDecoded(context, decodedDelta, compressedDelta, stream.kind(), entryFinished);
}

void FolderScan::chargeDecoded(ScanContext& context, std::uint64_t decodedDelta,
                               std::uint64_t compressedDelta, ArchiveKind kind, bool entryFinished) {
  // The counters and totals are raised before the early return, so they go on showing what was
  // really decoded after the budget is spent.
  context.counters[Counter::decodedBytes] += decodedDelta;
  context.counters[Counter::compressedBytesRead] += compressedDelta;
  if (entryFinished && isContainerKind(kind)) ++context.counters[Counter::archiveEntries];
  decodedTotal_ += decodedDelta;
  compressedTotal_ += compressedDelta;
  if (budgetSpent_) return;
  // The floor of 1 avoids a division by zero when no compressed bytes have been counted. The
  // division drops the remainder, so 1000 bytes from 300 give a ratio of 3.
  const std::uint64_t ratio = decodedTotal_ / std::max<std::uint64_t>(compressedTotal_, 1);
  // The ratio counts only once ratioFloorBytes is passed, so a small but very repetitive log does
  // not end the archive search; the absolute limit applies regardless.
  if (decodedTotal_ > budget_.maxDecodedBytes ||
      (decodedTotal_ > budget_.ratioFloorBytes && ratio > budget_.maxExpansionRatio)) {
    budgetSpent_ = true;
    // Lanes poll this flag, while budgetSpent_ is read by the job's thread. The early return above
    // keeps this block, and so the problem text, to one time per scan.
    streamsRefused_ = true;
    context.decompressionStopped = true;
    noteProblem(format(
        u"the archives of this search decompress to more than an operation may ({} decoded from {}) - a "
        u"safety limit; search fewer archives or narrower entry masks",
        formatByteSize(decodedTotal_), formatByteSize(compressedTotal_)));
  }
}

}  // namespace qv::scan
