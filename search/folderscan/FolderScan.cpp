/*
 * Works through the roots in order, turning each into queued paths and each path into a file scan,
 * a bounded amount of work per step. step() prefers the work furthest along: the open file scan,
 * then a searched batch file, then the queue, and only when queue and batch are empty the walk or
 * the next root. Walked files enter queue_ through takeListedFile, generations and archives
 * through enqueue; both keep the same path sets and the same cap. admitFile turns the queue's
 * front into current_, which endFile clears again. Problems gather in members along the way, and
 * endOfScan words them as the final message.
 */
#include "search/folderscan/FolderScan.h"

#include <sys/stat.h>

#include "core/base/Format.h"
#include "core/system/FileFacts.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/paths/PathText.h"
#include "core/time/TimeValue.h"
#include "search/ledger/ScopeLedger.h"
#include "series/history/LogHistory.h"

namespace qv::scan {

namespace {

constexpr std::u16string_view kFolderNotFoundReason = u"folder not found";
constexpr std::u16string_view kLogFolderUnlistedReason = u"the log's folder could not be listed";
constexpr std::u16string_view kLogNotThereReason = u"the log is not there";
constexpr std::u16string_view kArchiveNotThereReason = u"the archive is not there";
constexpr std::u16string_view kBinaryReason = u"binary content";
constexpr std::u16string_view kArchivesOffReason = u"archive contents are not in this scope (archives off)";
constexpr std::u16string_view kCompressedOffReason =
    u"compressed logs are not in this scope (compressed off)";

// Only exactly 1 takes the singular: 1 gives "1 folder", while 0 and 2 take the plural.
std::u16string countWithNoun(std::uint64_t count, std::u16string_view singular, std::u16string_view plural) {
  return formatThousands(count) + u" " + std::u16string(count == 1 ? singular : plural);
}

// A ledger entry for a folder, which the path alone would read as a file.
void noteFolder(ScanContext& context, std::u16string_view folder, std::u16string_view reason,
                std::uint32_t mask) {
  if (!context.ledger) return;
  ScopeEntry entry = makeScopeEntry(folder, ScopeOutcome::failed, reason, mask);
  entry.kind = ScopeEntryKind::folder;
  entry.storage.clear();
  context.ledger->add(std::move(entry));
}

// A generation's place in its history as the ledger shows it: its number, or the date its name holds.
std::u16string rotationKeyOf(const LogHistory& history, const LogGeneration& generation) {
  // A numbered history gives every generation its number, the current one too. A dated one leaves
  // the current file's key empty and writes the others zero-padded, as in 2024-03-07; any other
  // kind has no key.
  if (history.kind == LogHistory::Kind::Numbered) return format(u"{}", generation.number);
  if (history.kind != LogHistory::Kind::Dated || generation.isCurrent) return {};
  const CivilDate date = civilFromDays(generation.day);
  return format(u"{:04}-{:02}-{:02}", date.year, date.month, date.day);
}

// Facts that cannot be read count as no folder, so a root that exists but cannot be examined is
// also reported as not found.
bool isExistingFolder(std::u16string_view path) {
  auto facts = sys::factsOfPath(path, true, "FolderScan::takeNextRoot");
  return facts && facts->isDirectory();
}

}  // namespace

// Asks all roots, not just the one being listed, because a path is queued once however many roots
// take it. A file taken by sources 0 and 2 gets 1 | 4 = 5. Bits repeat after 32 sources, so source
// 33 shares the bit of source 1.
std::uint32_t FolderScan::sourcesOf(std::u16string_view path) const {
  std::uint32_t mask = 0;
  for (const FolderRoot& root : roots_) {
    if (root.accepts(path)) mask |= root.bit();
  }
  return mask;
}

// Without a filter every path may be read.
bool FolderScan::mayRead(std::u16string_view path) const {
  return !accessFilter || accessFilter->mayRead(path);
}

// Equal texts share one entry and raise its count, which keeps the final message short. Once eight
// different texts are held, a further new text only raises the count of the last entry, so the
// counts still add up to the number of problems noted.
void FolderScan::noteProblem(std::u16string_view text) {
  for (Problem& problem : problems_) {
    if (problem.text == text) {
      ++problem.count;
      return;
    }
  }
  if (problems_.size() < kMaxProblems) {
    problems_.push_back({std::u16string(text), 1});
  } else {
    ++problems_.back().count;
  }
}

ScanOutcome FolderScan::step(ScanContext& context) {
  // Taken once per step, so the byte limit covers all files the step finishes together and not
  // each one anew.
  const std::uint64_t bytesAtStart = context.counters[Counter::bytesSearched];
  for (int iteration = 0; iteration < kIterationsPerStep; ++iteration) {
    // A stop changes nothing: the queue and the current file stay as they are, so noteUnreached
    // can still account for the queued paths.
    if (context.stopRequested()) return ScanOutcome::more;
    if (current_.scan) {
      if (auto outcome = stepFileScan(context, bytesAtStart)) return *outcome;
      continue;
    }
    // Files in the batch were queued before everything still in queue_, so a searched one is
    // merged before the queue is looked at.
    if (batchFrontSearched()) {
      if (auto outcome = mergeBatchFile(context, bytesAtStart)) return *outcome;
      continue;
    }
    if (!queue_.empty()) {
      // Two cases fall through to the wait at the end of the loop: a lane file when the batch has
      // no room, and a file for this thread while the batch still holds earlier ones. Taking the
      // latter at once would break the queue order.
      if (batching(context) && goesToLanes(queue_.front())) {
        if (batchHasRoom()) {
          admitToBatch(context);
          continue;
        }
      } else if (batch_.empty()) {
        // Anything else is taken in turn by the job's thread, after the files before it.
        if (admitFile(context)) {
          resumeDelayMs = kWaitMs;
          return ScanOutcome::wait;
        }
        continue;
      }
    } else if (batch_.empty()) {
      // The walk and the roots note what they skip in the ledger: after the files queued before.
      if (walk_) {
        // A walk cut short by the queue cap also goes through endWalk, so the folders it failed to
        // list up to then are counted, and walk_ is reset so that the loop can get past it.
        if (!walk_->done() && !tooMany_) {
          listOne(context);
        } else {
          endWalk(context);
        }
        continue;
      }
      // Reached only with no open scan, batch, queue or walk left. After the cap was hit the
      // remaining roots are not taken, but everything queued before it has been worked off.
      if (nextRoot_ >= roots_.size() || tooMany_) return endOfScan();
      takeNextRoot(context);
      continue;
    }
    if (auto outcome = waitForBatchFront(context)) return *outcome;
  }
  return ScanOutcome::more;
}

// Gives an outcome when the step must end, none when the file has ended and step() may go on to
// the next one.
std::optional<ScanOutcome> FolderScan::stepFileScan(ScanContext& context, std::uint64_t bytesAtStart) {
  const std::uint64_t matchesBefore = context.counters[Counter::matches];
  const ScanOutcome outcome = current_.scan->step(context);
  if (context.ledger) {
    // The match counter belongs to the whole search; its growth across this one call is what the
    // current file contributed.
    context.ledger->addMatches(current_.sourceIndex, context.counters[Counter::matches] - matchesBefore);
  }
  switch (outcome) {
    case ScanOutcome::wait:
      resumeDelayMs = current_.scan->resumeDelayMs;
      return outcome;
    // The scan stays in current_, so the next step continues the same file.
    case ScanOutcome::more:
    case ScanOutcome::tooExpensive:
      return outcome;
    case ScanOutcome::done:
    case ScanOutcome::failed:
      break;
  }
  endFile(context, outcome);
  // Small files share a step until together they reach 4 MiB: with files of 1 MiB, the fourth one
  // to end hands the step back.
  if (context.counters[Counter::bytesSearched] - bytesAtStart >= kStepReadBytes) return ScanOutcome::more;
  return std::nullopt;
}

void FolderScan::noteFileEnd(ScanContext& context, std::int32_t sourceIndex, ScanOutcome outcome,
                             std::u16string_view message, std::u16string_view displayName) {
  if (outcome == ScanOutcome::failed) {
    // The file scan names its file first; the ledger and the problem list name it themselves.
    std::u16string_view text = message;
    // "app.log: read error" for app.log becomes "read error", so that the same failure in many
    // files falls into one problem entry. The ": " is required, so a message that merely begins
    // with the same letters is left whole.
    if (text.starts_with(displayName) && text.substr(displayName.size()).starts_with(u": "))
      text.remove_prefix(displayName.size() + 2);
    noteProblem(text);
    if (context.ledger) context.ledger->finishTarget(sourceIndex, false, text);
  } else if (context.ledger) {
    context.ledger->finishTarget(sourceIndex, true, {});
  }
}

// The order matters: the scan's message and the names are read first, then the stream is taken out
// of the scan, and only then does resetting current_ destroy the scan. The stream is charged
// before keepOrClose, which may close it. Failed files count in the files counter too.
void FolderScan::endFile(ScanContext& context, ScanOutcome outcome) {
  noteFileEnd(context, current_.sourceIndex, outcome, current_.scan->message, current_.displayName);
  if (current_.streamed) {
    std::unique_ptr<ArchiveStreamSource> stream = current_.scan->releaseStream();
    chargeArchiveBudget(context, *stream, true);
    keepOrClose(std::move(stream));
  }
  current_ = {};
  ++context.counters[Counter::files];
}

void FolderScan::endWalk(ScanContext& context) {
  const std::uint64_t unlisted = walk_->foldersUnlisted;
  // Summed over all walks for the closing message, while the ledger gets one entry per root with
  // that root's own number.
  unlistedFolders_ += unlisted;
  if (unlisted != 0) {
    const FolderRoot& root = roots_[walkRoot_];
    noteFolder(context, root.folder,
               format(u"{} below it could not be listed (access denied or gone)",
                      countWithNoun(unlisted, u"folder", u"folders")),
               root.bit());
  }
  walk_.reset();
}

void FolderScan::takeNextRoot(ScanContext& context) {
  // Advanced before the root is looked at, so a root that fails is noted once and not tried again.
  const std::size_t index = static_cast<std::size_t>(nextRoot_++);
  FolderRoot& root = roots_[index];
  switch (root.kind) {
    case FolderRootKind::history:
      queueHistory(context, root);
      return;
    case FolderRootKind::archive:
      openArchiveRoot(context, root);
      return;
    case FolderRootKind::folder:
      break;
  }
  if (!isExistingFolder(root.folder)) {
    // A missing folder does not end the scan; the next roots are still taken and endOfScan names
    // it.
    foldersNotFound_.push_back(root.folder);
    noteFolder(context, root.folder, kFolderNotFoundReason, root.bit());
    return;
  }
  walk_ = makeFolderWalk(root.folder, root.recursive);
  // Names and types decide what is queued; the probe reads each file's facts when its turn comes.
  walk_->typesOnly = true;
  // takeListedFile and endWalk find the root's masks and bit through this index while the walk
  // lasts.
  walkRoot_ = index;
}

void FolderScan::listOne(ScanContext& context) {
  ++context.counters[Counter::folders];
  walk_->listNext([&](const std::u16string& path, const FileEntry& entry) {
    return takeListedFile(context, path, entry);
  });
}

// Returns true to go on with the listing, also for files it passes over, and false only when the
// queue cap is reached.
bool FolderScan::takeListedFile(ScanContext& context, const std::u16string& path, const FileEntry& entry) {
  if (skipReparsePoints && S_ISLNK(entry.attributes)) return true;
  if (!mayRead(path)) return true;
  const FolderRoot& root = roots_[walkRoot_];
  if (root.accepts(path)) {
    // Paths the launch or an earlier root already knows drop out here, before the cap is checked,
    // so overlapping roots do not use up places.
    if (!listedPaths.insert(path).second) return true;
    // queuedCount_ is not lowered when files leave the queue: the cap of 10,000 holds for the
    // whole scan, not for what waits at one time.
    if (queuedCount_ >= kMaxQueued) {
      tooMany_ = true;
      return false;
    }
    queuedPaths_.insert(path);
    ++queuedCount_;
    ++context.counters[Counter::filesListed];
    queue_.push_back({path, sourcesOf(path)});
    // The lanes search the first files while the rest of the folder is listed; they are merged after
    // the listing, as a scan of one thread takes them. Only the queue's front may go, so the order holds.
    if (queue_.size() == 1 && batching(context) && goesToLanes(queue_.front()) && batchHasRoom())
      admitToBatch(context);
    return true;
  }
  // Only files refused because archives or compressed logs are off are noted; one refused by its
  // masks leaves no trace. Refused paths are not put in listedPaths, so a later root can still
  // take them.
  const ArchiveKind excluded = root.exclusionKind(path);
  if (isContainerKind(excluded)) {
    ++context.counters[Counter::archivesOff];
    context.noteScope(path, ScopeOutcome::excluded, kArchivesOffReason, root.bit());
  } else if (isCompressedStreamKind(excluded)) {
    ++context.counters[Counter::compressedLogsOff];
    context.noteScope(path, ScopeOutcome::excluded, kCompressedOffReason, root.bit());
  }
  return true;
}

// Unlike takeListedFile this does not stop at paths in listedPaths, so a generation or archive
// named by its own root is queued even if it was listed or known before; only doNotQueue and
// queuedPaths_ hold it back. Adding it to listedPaths keeps a later walk from queueing it again.
void FolderScan::enqueue(ScanContext& context, const std::u16string& path, std::uint32_t mask) {
  if (doNotQueue.contains(path) || queuedPaths_.contains(path)) return;
  if (queuedCount_ >= kMaxQueued) {
    tooMany_ = true;
    return;
  }
  listedPaths.insert(path);
  queuedPaths_.insert(path);
  ++queuedCount_;
  ++context.counters[Counter::filesListed];
  queue_.push_back({path, mask});
}

void FolderScan::openArchiveRoot(ScanContext& context, const FolderRoot& root) {
  std::u16string path = root.targetPath;
  if (!root.entry.empty()) path += std::u16string(kMemberSeparator) + root.entry;
  // The facts are asked of the archive itself, since an entry has no file of its own on disk.
  auto facts = sys::factsOfPath(root.targetPath, true, "FolderScan::openArchiveRoot");
  // A missing archive, a folder in its place and a path the access filter refuses all end with the
  // same reason.
  if (!facts || facts->isDirectory() || !mayRead(root.targetPath)) {
    ++context.counters[Counter::unreadableFiles];
    noteProblem(format(u"the archive is not there ({})", fileNameOfPath(root.targetPath)));
    context.noteScope(path, ScopeOutcome::failed, kArchiveNotThereReason, root.bit());
    return;
  }
  // The root's own bit is set in any case, whatever accepts() says about the path; sourcesOf adds
  // the other roots.
  enqueue(context, path, root.bit() | sourcesOf(path));
}

// Offers the folder's matching names to the series, lets listLogHistory order them into
// generations, records where each one stands and then queues them. Nothing is queued unless every
// mask could be listed.
void FolderScan::queueHistory(ScanContext& context, FolderRoot& root) {
  const std::u16string_view logName = fileNameOfPath(root.targetPath);
  // A series text that is not a pattern counts as none.
  SeriesFolderScan series = scanSeriesFolder(logName, parseNamePattern(root.series));
  ++context.counters[Counter::folders];
  for (const std::u16string& mask : seriesPatternList(series)) {
    auto listed = listMatching(
        root.folder, mask,
        [&](const FileEntry& entry) {
          if (skipReparsePoints && S_ISLNK(entry.attributes)) return true;
          // Folders and special files whose names match are passed over; links get through unless
          // skipReparsePoints is set.
          if (!S_ISREG(entry.attributes) && !S_ISLNK(entry.attributes)) return true;
          // The filter comes before the name is offered, so a file that may not be read takes no
          // place in the numbering.
          if (mayRead(joinPath(root.folder, entry.name))) series.offerName(entry.name);
          return true;
        },
        context.stopFlag);
    if (!listed) {
      foldersNotFound_.push_back(root.folder);
      noteFolder(context, root.folder, kLogFolderUnlistedReason, root.bit());
      return;
    }
  }
  const LogHistory history = listLogHistory(series);
  if (history.generations.empty()) {
    ++context.counters[Counter::unreadableFiles];
    noteProblem(format(u"the log is not there ({})", logName));
    context.noteScope(root.targetPath, ScopeOutcome::failed, kLogNotThereReason, root.bit());
    return;
  }
  // A history without a series text of its own goes by the log's file name.
  const std::u16string seriesName = history.seriesText.empty() ? std::u16string(logName) : history.seriesText;
  const std::size_t count = history.generations.size();
  std::vector<std::u16string> paths;
  paths.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const LogGeneration& generation = history.generations[i];
    std::u16string path = joinPath(root.folder, generation.name);
    Provenance& provenance = provenance_[path];
    provenance.series = seriesName;
    provenance.rotationKey = rotationKeyOf(history, generation);
    // Generations run from oldest to newest, so three of them get 1, 2 and 3, and only the last (i
    // = 2, 3 == count) is marked current.
    provenance.generation = static_cast<std::uint32_t>(i + 1);
    provenance.current = i + 1 == count;
    root.generations.insert(path);
    paths.push_back(std::move(path));
  }
  context.counters[Counter::compressedCopies] += history.skippedCopyCount;
  if (history.trimmed) historyTruncated_ = true;
  // A second pass, so that generations and provenance_ are complete for the whole history before
  // its first path is queued. beginTarget later finds the provenance by this same path.
  for (const std::u16string& path : paths) enqueue(context, path, root.bit() | sourcesOf(path));
}

// The front is popped first. expandArchive works on its own copy and answers only for compressed
// logs and archives; when it gives none, the path is still intact here and is read as a plain
// file.
bool FolderScan::admitFile(ScanContext& context) {
  QueuedPath queued = std::move(queue_.front());
  queue_.pop_front();
  if (auto waits = expandArchive(context, queued)) {
    if (!*waits) openStreamAhead(context);
    return *waits;
  }
  ProbeAhead::Probed probed = openAndProbe(queued.path);
  // Placed before the scan of this file starts, so the next compressed log can decode while this
  // one is searched.
  openStreamAhead(context);
  if (std::optional<TakenFile> taken = takeProbedFile(context, queued, probed))
    startPlainScan(probed, std::move(queued.path), std::move(*taken));
  // Comes last, because startPlainScan still reads the probe; files that were turned down give
  // their samples back as well.
  if (probed.probe) recycleProbeSamples(*probed.probe);
  return false;
}

// Needs a source and a probe that both succeeded, which takeProbedFile has checked when it returns
// a taken file. The display name goes to the file scan before it is moved into current_.
void FolderScan::startPlainScan(ProbeAhead::Probed& probed, std::u16string path, TakenFile taken) {
  const SourceProbe& probe = *probed.probe;
  current_.scan = std::make_unique<FileScan>(
      ProbeAhead::scanSource(std::move(probed.sample), std::move(*probed.source)), probe.encoding, probe.size,
      openOptions.lineLimit, probe.context, nullptr, 0, taken.index, taken.displayName);
  current_.scan->setSourceBits(taken.mask);
  current_.path = std::move(path);
  current_.displayName = std::move(taken.displayName);
  current_.sourceIndex = taken.index;
  current_.streamed = false;
}

// Checks in turn for an open error, a probe error, binary content and an unwanted format. Each of
// these notes its outcome and gives none; the source table is touched only after all have passed,
// so a refused file leaves no source behind.
std::optional<FolderScan::TakenFile> FolderScan::takeProbedFile(ScanContext& context,
                                                                const QueuedPath& queued,
                                                                ProbeAhead::Probed& probed,
                                                                const FileIdentity* closedIdentity) {
  auto& source = probed.source;
  if (!source) {
    // The set of missing paths is bounded, but the failure itself is noted in any case.
    if (source.error().kind == ErrorKind::NotFound && missing_.size() < kMaxMissing)
      missing_.insert(queued.path);
    failPath(context, queued, errorText(source.error()));
    return std::nullopt;
  }
  auto& probe = probed.probe;
  if (!probe) {
    failPath(context, queued, errorText(probe.error()));
    return std::nullopt;
  }
  // A probe that found no context is treated like binary content.
  if (probe->isBinary || !probe->context) {
    ++context.counters[Counter::binaryFiles];
    context.noteScope(queued.path, ScopeOutcome::skipped, kBinaryReason, queued.mask);
    return std::nullopt;
  }
  const std::u16string formatId = formatIdTextOf(*probe->context);
  const std::uint32_t mask = maskOfFormat(queued.mask, formatId);
  if (mask == 0) {
    ++context.counters[Counter::filesOtherFormat];
    // Noted under the mask the file was queued with, since the narrowed one is 0 and would name no
    // source.
    context.noteScope(queued.path, ScopeOutcome::skipped,
                      format(u"its format ({}) is not one the scope asks for", formatId), queued.mask);
    return std::nullopt;
  }
  SourceRecord record;
  record.displayName = std::u16string(fileNameOfPath(queued.path));
  record.path = queued.path;
  if (closedIdentity != nullptr) {
    record.identity = *closedIdentity;
  } else if (auto identity = (*source)->identity()) {
    record.identity = *identity;
  }
  record.formatId = formatId;
  record.sourcesMask = mask;
  record.size = probe->size;
  return registerTaken(context, std::move(record), queued.path);
}

FolderScan::TakenFile FolderScan::registerTaken(ScanContext& context, SourceRecord record,
                                                const std::u16string& path) {
  TakenFile taken;
  // Copied out before the record is moved into registerSource on the way to its index.
  taken.mask = record.sourcesMask;
  taken.displayName = record.displayName;
  taken.index = registerSource(context, std::move(record), path);
  beginTarget(context, taken.index, path);
  return taken;
}

ProbeAhead::Probed FolderScan::openAndProbe(const std::u16string& path) {
  std::optional<ProbeAhead::Probed> ahead;
  // A path is in probedAhead_ only if probeAhead_ exists and accepted the request, so the pointer
  // needs no check. If take() has nothing to give, the file is probed here.
  if (probedAhead_.erase(path) != 0) ahead = probeAhead_->take(path);
  // The helpers start on the next files before this one is probed here or waited for.
  probeAheadOfQueue();
  return ahead ? std::move(*ahead) : ProbeAhead::probeFile(path, openOptions.probe);
}

void FolderScan::probeAheadOfQueue() {
  if (queue_.empty()) return;
  // On one core a helper's probe saves no wait: the scan would only wait for the switch to it and back.
  if (!probesAhead_) probesAhead_ = FileScanSlices::availableThreads() > 1;
  if (!*probesAhead_) return;
  if (!probeAhead_)
    probeAhead_ = std::make_unique<ProbeAhead>(openOptions.probe, kProbeAheadThreads, kProbeAheadDepth);
  // Archives and compressed logs are read through their streams, in order, by the scan itself.
  std::size_t looked = 0;
  for (const QueuedPath& queued : queue_) {
    // Runs for each file opened here, so it looks at no more than 48 queued paths (2 * 24) instead
    // of a queue that may hold thousands.
    if (probeAhead_->full() || ++looked > 2 * kProbeAheadDepth) break;
    if (queued.reading != QueuedPath::Reading::plainFile || probedAhead_.contains(queued.path)) continue;
    // A refused request is not recorded, so openAndProbe will not ask the helpers for that path.
    if (probeAhead_->request(queued.path)) probedAhead_.insert(queued.path);
  }
}

// Clears the bits of roots that do not want the format. With mask 5, if source 0 asks for other
// formats and source 2 takes this one, 4 remains; 0 means no root wants the file.
std::uint32_t FolderScan::maskOfFormat(std::uint32_t mask, std::u16string_view formatId) const {
  for (const FolderRoot& root : roots_) {
    if ((mask & root.bit()) != 0 && !root.wantsFormat(formatId)) mask &= ~root.bit();
  }
  return mask;
}

// For files that never became a source: the ledger entry goes by path, whereas noteFileEnd
// finishes a started target by its index.
void FolderScan::failPath(ScanContext& context, const QueuedPath& queued, std::u16string_view text) {
  ++context.counters[Counter::unreadableFiles];
  noteProblem(text);
  context.noteScope(queued.path, ScopeOutcome::failed, text, queued.mask);
}

std::int32_t FolderScan::registerSource(ScanContext& context, SourceRecord record,
                                        const std::u16string& key) {
  // A path already in the table keeps its index and only has its record renewed, so one path never
  // gets two sources here.
  if (auto known = context.sourceIndexByPath.find(key); known != context.sourceIndexByPath.end()) {
    context.sourceTable->updateSource(known->second, record);
    return known->second;
  }
  const std::int32_t index = context.sourceTable->addSource(std::move(record));
  context.sourceIndexByPath.emplace(key, index);
  return index;
}

void FolderScan::beginTarget(ScanContext& context, std::int32_t index, const std::u16string& path) {
  if (!context.ledger) return;
  context.ledger->markStarted(index);
  // Only paths queued by queueHistory have a provenance; other files start without history
  // details.
  if (auto found = provenance_.find(path); found != provenance_.end()) {
    const Provenance& p = found->second;
    context.ledger->setFileHistoryInfo(index, p.series, p.generation, p.rotationKey, p.current);
  }
}

// Failed here means incomplete: files may well have been searched and matches found. The parts are
// joined as in "folder not found: /var/old; 2 files not searched (read error)".
ScanOutcome FolderScan::endOfScan() {
  if (problems_.empty() && foldersNotFound_.empty() && !tooMany_ && !historyTruncated_ &&
      unlistedFolders_ == 0) {
    return ScanOutcome::done;
  }
  std::u16string text;
  // Evaluated anew for each part, so the first one gets no separator whichever kind of problem it
  // is.
  const auto separator = [&text] { return std::u16string_view(text.empty() ? u"" : u"; "); };
  for (const auto& folder : foldersNotFound_) text += format(u"{}folder not found: {}", separator(), folder);
  for (const Problem& problem : problems_) {
    text += format(u"{}{} not searched ({})", separator(), countWithNoun(problem.count, u"file", u"files"),
                   problem.text);
  }
  if (tooMany_) {
    text += format(u"{}more than {} files - narrow the folders or the file masks", separator(),
                   formatThousands(kMaxQueued));
  }
  if (unlistedFolders_ != 0) {
    text += format(u"{}{} could not be listed (access denied or gone)", separator(),
                   countWithNoun(unlistedFolders_, u"folder", u"folders"));
  }
  if (historyTruncated_) {
    text += format(u"{}a log's history has more than {} generations - the newest were searched", separator(),
                   formatThousands(kMaxHistoryGenerations));
  }
  message = std::move(text);
  return ScanOutcome::failed;
}

void FolderScan::noteUnreached(ScopeLedger& ledger, std::u16string_view reason) {
  const std::u16string text = format(u"the search ended before it reached this file ({})", reason);
  // Files the lanes hold were not taken yet: they come before the queue, as its front.
  noteBatchUnreached(ledger, text);
  for (const QueuedPath& queued : queue_)
    ledger.add(makeScopeEntry(queued.path, ScopeOutcome::notRead, text, queued.mask));
  // Emptied so that a second call does not add the same files to the ledger again.
  queue_.clear();
}

}  // namespace qv::scan
