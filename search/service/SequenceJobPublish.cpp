// The assembling phase of a sequence search: the sequences the assembler finds are kept up to the
// session's limit and published in batches of about 512 members, each member with a preview read again
// from its source (in source and position order, with at most 8 readers of other sources open).

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "search/describe/DescriptionTexts.h"
#include "search/eventscan/EventTexts.h"
#include "search/reread/RecordReopener.h"
#include "search/service/SequenceJob.h"

namespace qv {

namespace {

// The group and the text ids stay unset here: previewText fills the texts and handOverBatch sets
// the group once the sequence's place in the session is known.
scan::Stored memberRowOf(const StepCandidate& member, std::uint8_t step) {
  scan::Stored row;
  row.source = static_cast<std::int32_t>(member.source);
  row.begin = member.begin;
  row.end = member.end;
  row.lineStart = member.lineStart;
  row.recordStart = member.recordStart;
  row.eventId = member.eventRecordNumber;
  row.eventSeq = member.eventPosition;
  row.eventMatchBegin = member.eventMatchBegin;
  row.eventMatchEnd = member.eventMatchEnd;
  row.eventField = member.eventField;
  row.exact = member.exact != 0;
  row.time = member.recordTime;
  row.step = step;
  return row;
}

// Where a member lies in its source, for reading the previews of a batch in order.
std::uint64_t previewPosition(const StepCandidate& member) {
  return member.kind == 0 ? member.lineStart : member.eventPosition;
}

}  // namespace

// Every step keeps its progress in members, so a slice can stop while a reader is not ready and
// the next one goes on with the same batch. True asks for another slice at once; false means that
// a delayed slice was posted or that the search was finished.
bool SearchService::SequenceJob::assembleSlice() {
  // Once assembling is over the assembler is not called again, so the notes below are added a
  // single time.
  if (!assemblyOver_ && takeFound()) {
    assemblyOver_ = true;
    if (assembler_.comparisons() > SequenceAssembler::kComparisonBudget) {
      notes_.push_back(u"the search compared more candidates than it may (" +
                       formatThousands(SequenceAssembler::kComparisonBudget) +
                       u") - narrow the windows, the steps' conditions, or correlate the steps");
    }
    if (assembler_.budgetExhausted() > 0) {
      notes_.push_back(
          format(u"{} could not be followed to the end (their search budget ran out)",
                 countText(assembler_.budgetExhausted(), u"first-step item", u"first-step items")));
    }
  }
  // A new batch starts only after the last one was handed over. After a wait for a reader the rows
  // are still here, and adding more would mix new members into a half-read batch.
  if (pending_.empty() && batchRows_.empty()) {
    // The size is checked before each sequence and a sequence is added whole, so a batch can pass
    // the limit: at 510 members a sequence of 3 still goes in and makes 513.
    while (published_ + batchRows_.size() < kept_.size() && batchMembers_.size() < kBatchMembers &&
           !session_->stop->load()) {
      addToBatch(kept_[published_ + batchRows_.size()]);
    }
  }
  if (!batchSorted_) {
    // Only the list of reads is sorted. batchMembers_ keeps the order of the sequences, and each
    // entry finds its member through `row`. Grouping by source lets one open reader serve all its
    // members before another source needs its place.
    std::stable_sort(pending_.begin(), pending_.end(), [](const PendingPreview& a, const PendingPreview& b) {
      if (a.member.source != b.member.source) return a.member.source < b.member.source;
      return previewPosition(a.member) < previewPosition(b.member);
    });
    batchSorted_ = true;
  }
  for (; pendingDone_ < pending_.size(); ++pendingDone_) {
    PendingPreview& pending = pending_[pendingDone_];
    if (pending.done) continue;
    // False means only that a reader is not ready yet; a member that cannot be read counts as
    // done. pendingDone_ stays on this member, so the delayed slice tries it again, and returning
    // false keeps the executor from spinning meanwhile.
    if (!previewText(pending, batchMembers_[pending.row])) {
      notifyProgress(false);
      postAgain(kReaderRetryMs);
      return false;
    }
    pending.done = true;
  }
  if (!batchRows_.empty()) handOverBatch();
  // Assembling can be over while kept sequences still wait for their batch, so the search ends
  // only when both are through.
  if (assemblyOver_ && published_ >= kept_.size()) {
    finish();
    return false;
  }
  notifyProgress(false);
  return true;
}

// One call of the assembler; true when assembling is over.
bool SearchService::SequenceJob::takeFound() {
  // The sequences are taken after assembleSome returns, so those found by the last call are
  // collected before the end is reported. found_ counts the ones beyond the limit too: with
  // maxStored 1,000 and 1,200 found, kept_ holds 1,000, the matches counter shows 1,200 and the
  // session is marked truncated.
  const bool over = assembler_.assembleSome();
  for (FoundSequence& sequence : assembler_.takeFound()) {
    ++found_;
    if (kept_.size() < session_->maxStored) {
      kept_.push_back(std::move(sequence));
    } else {
      leftOut_ = true;
    }
  }
  std::lock_guard lock(session_->mutex);
  session_->totals.counters[scan::Counter::matches] = found_;
  session_->totals.sequence.comparisons = assembler_.comparisons();
  if (leftOut_) session_->truncated = true;
  session_->changed = true;
  return over;
}

// firstMember counts from the start of the batch here, since the place among the session's hits is
// not known until handOverBatch adds its offset.
void SearchService::SequenceJob::addToBatch(const FoundSequence& sequence) {
  SequenceRow row;
  row.firstMember = static_cast<std::uint32_t>(batchMembers_.size());
  row.memberCount = static_cast<std::uint8_t>(sequence.members.size());
  row.start = sequence.start;
  row.end = sequence.end;
  // A keyId of 0 leaves the row without key text. Otherwise each part becomes "name=value", as in
  // "user=bob", up to the shorter of the two lists.
  if (sequence.keyId != 0 && correlation && correlation->hasParts()) {
    const std::vector<std::u16string>& names = correlation->partNames();
    const std::vector<std::u16string> values = correlation->partValues(sequence.keyId);
    std::vector<std::u16string> keys;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
      keys.push_back(names[i] + u"=" + values[i]);
    row.keyText = session_->storage->addKeys(std::move(keys));
  }
  for (std::size_t step = 0; step < sequence.members.size(); ++step) {
    const StepCandidate& member = sequence.members[step];
    // The index is taken before the member is pushed, so it is the place the next line fills.
    // Swapping the two lines would make every preview land one row too far.
    pending_.push_back({batchMembers_.size(), member, false});
    batchMembers_.push_back(memberRowOf(member, static_cast<std::uint8_t>(step)));
  }
  batchRows_.push_back(row);
  batchSorted_ = false;
}

void SearchService::SequenceJob::handOverBatch() {
  {
    // Hits and sequences grow under one lock, so a reader holding the mutex never sees a sequence
    // whose members are missing.
    std::lock_guard lock(session_->mutex);
    const auto firstHit = static_cast<std::uint32_t>(session_->hits.size());
    const std::size_t firstSequence = session_->sequences.size();
    for (std::size_t i = 0; i < batchRows_.size(); ++i) {
      SequenceRow row = batchRows_[i];
      const std::size_t begin = row.firstMember;
      // The batch's places become places in the session. With 40 hits and 7 sequences stored, the
      // batch's second row with firstMember 3 becomes sequence 8 starting at hit 43, and its
      // members get group 8.
      for (std::size_t m = begin; m < begin + row.memberCount && m < batchMembers_.size(); ++m)
        batchMembers_[m].group = static_cast<std::int32_t>(firstSequence + i);
      row.firstMember += firstHit;
      session_->sequences.push_back(row);
    }
    session_->hits.insert(session_->hits.end(), batchMembers_.begin(), batchMembers_.end());
    session_->changed = true;
  }
  // published_ moves on before the rows are cleared, because the next batch starts at
  // kept_[published_].
  published_ += batchRows_.size();
  batchRows_.clear();
  batchMembers_.clear();
  pending_.clear();
  pendingDone_ = 0;
  batchSorted_ = false;
}

// Separates a source that is not ready, which returns false and leaves the member untouched, from
// one that cannot be read, which gets the fixed text and counts as handled.
bool SearchService::SequenceJob::previewText(const PendingPreview& pending, scan::Stored& member) {
  const bool read =
      pending.member.kind == 1 ? eventPreview(pending.member, member) : linePreview(pending.member, member);
  if (read) return true;
  // lineScannerFor sets this flag when reopening has to wait. It is cleared here, or the next
  // unreadable member would be taken for a waiting one.
  if (readerPending_) {
    readerPending_ = false;
    return false;
  }
  ++previewUnreadable_;
  member.textId = session_->storage->addText(std::u16string(kNoPreviewText));
  return true;
}

bool SearchService::SequenceJob::eventPreview(const StepCandidate& member, scan::Stored& row) {
  const auto source = std::find_if(events.begin(), events.end(), [&](const EventSource& e) {
    return e.ledgerIndex == static_cast<std::int32_t>(member.source);
  });
  if (source == events.end()) return false;
  const EventRowsShared& state = *source->state;
  // Held until the return, because `event` points into the tab's rows while the texts are built.
  std::shared_lock lock(state.lock);
  if (state.closing.load() || state.generation.load() != source->generation) return false;
  const EventRowsShared& window = state;
  const EventRow* event = nullptr;
  // The remembered position is tried first, but counts only if that row still is an event with the
  // same record number. Otherwise all rows are searched for the number, which costs a pass over
  // the whole tab.
  if (const auto slot = window.slotOf(member.eventPosition);
      slot && window.row(*slot).recordId == member.eventRecordNumber && window.row(*slot).isEvent()) {
    event = &window.row(*slot);
  } else {
    for (std::uint64_t slotIndex = 0; slotIndex < window.count(); ++slotIndex) {
      const EventRow& candidate = window.row(slotIndex);
      if (candidate.isEvent() && candidate.recordId == member.eventRecordNumber) {
        event = &candidate;
        break;
      }
    }
  }
  if (event == nullptr) return false;
  const std::u16string_view provider = state.providers.name(event->providerIndex);
  Storage& storage = *session_->storage;
  row.textId = storage.addText(
      eventSummaryLine(*event, provider, member.eventField, member.eventMatchBegin, member.eventMatchEnd));
  if (member.eventMatchBegin < member.eventMatchEnd) {
    const std::u16string text = eventSearchText(*event, provider, member.eventField);
    // The match range is cut to the text as it is now: 10 to 30 in a text of 20 units gives 10 to
    // 20, and a start past the end gives an empty text instead of an exception from substr.
    const std::size_t from = std::min<std::size_t>(member.eventMatchBegin, text.size());
    const std::size_t to = std::clamp<std::size_t>(member.eventMatchEnd, from, text.size());
    row.extraTextId = storage.addExtraText(text.substr(from, to - from));
  }
  return true;
}

bool SearchService::SequenceJob::linePreview(const StepCandidate& member, scan::Stored& row) {
  LineScanner* scanner = lineScannerFor(static_cast<std::int32_t>(member.source));
  if (scanner == nullptr) return false;
  auto line = scanner->lineAt(member.lineStart);
  // A line that starts elsewhere means the remembered offset is no longer a line start, so its
  // text would not be the member's.
  if (!line || line->start != member.lineStart) return false;
  std::vector<std::uint8_t> bytes;
  if (!scanner->readBytes(line->start, std::min(line->contentEnd, scanner->dataEnd()), bytes)) return false;
  std::u16string text;
  std::vector<std::uint32_t> offsets;
  decodeLineBytes(scanner->encoding(), bytes, text, &offsets);
  std::u16string preview;
  if (member.exact != 0 && member.begin < member.end && member.begin >= line->start) {
    const std::uint64_t byte = member.begin - line->start;
    // Turns the match's byte offset into a text index, as the excerpt needs. With offsets 0, 1, 3,
    // 4 and a match 3 bytes into the line, the result is index 2.
    const auto unit = std::lower_bound(offsets.begin(), offsets.end(), byte,
                                       [](std::uint32_t offset, std::uint64_t b) { return offset < b; });
    preview = lineExcerpt(text, static_cast<std::size_t>(unit - offsets.begin()), false);
  } else {
    oneLineClip(text, kPreviewClip, preview);
  }
  row.textId = session_->storage->addText(std::move(preview));
  return true;
}

// Null has two meanings: with readerPending_ set the caller should come back later, without it the
// source cannot be read.
LineScanner* SearchService::SequenceJob::lineScannerFor(std::int32_t source) {
  if (source < 0) return nullptr;
  const auto index = static_cast<std::size_t>(source);
  if (readers_.size() <= index) readers_.resize(index + 1);
  if (readers_[index].scanner) return readers_[index].scanner.get();
  // An attempt that failed is not repeated, so further members of the same source fail at once.
  if (readers_[index].tried) return nullptr;
  readers_[index].tried = true;

  // Readers of open documents work on a duplicate of the source and do not enter readerOrder_, so
  // they neither count toward kMaxReaders nor get closed to make room.
  const auto file =
      std::find_if(files.begin(), files.end(), [&](const FileSource& f) { return f.ledgerIndex == source; });
  if (file != files.end()) {
    auto stream = file->source->duplicate();
    if (!stream) return nullptr;
    PreviewReader& slot = readers_[index];
    slot.source = std::move(*stream);
    slot.cache = std::make_unique<BlockCache>(slot.source.get(), kPreviewBlockBytes, kPreviewBlocks);
    slot.scanner = std::make_unique<LineScanner>(*slot.cache, file->lineLimit);
    slot.scanner->reset(file->encoding, file->dataEnd);
    return slot.scanner.get();
  }

  // A file of a folder, history or archive scope: read again through the session's record of it.
  if (!reopener_)
    reopener_ = std::make_shared<RecordReopener>(session_->storage->sources(), session_->openOptions.probe,
                                                 session_->stop, session_->request.accessFilter);
  const std::optional<SourceRecord> record = session_->storage->source(source);
  const bool archiveEntry = record && record->isArchiveMember();
  // At most one archive entry stays open, and room is made before the new reader is opened. Beyond
  // that the reader opened first is closed first.
  if (archiveEntry && archiveReader_ >= 0) closeReader(archiveReader_);
  if (readerOrder_.size() >= kMaxReaders) closeReader(readerOrder_.front());
  bool wait = false;
  auto reader = reopener_->reopen(index, context_.stopFlag, wait);
  // Waiting is no failure: `tried` is taken back so that the retry gets past the check above.
  if (wait) {
    readers_[index].tried = false;
    readerPending_ = true;
    return nullptr;
  }
  if (!reader) return nullptr;
  PreviewReader& slot = readers_[index];
  slot.source = std::move(reader->source);
  slot.cache = std::make_unique<BlockCache>(slot.source.get(), kPreviewBlockBytes, kPreviewBlocks);
  slot.scanner = std::make_unique<LineScanner>(*slot.cache, reader->lineLimit);
  slot.scanner->reset(reader->encoding, reader->dataEnd);
  slot.archiveEntry = archiveEntry;
  if (archiveEntry) archiveReader_ = source;
  readerOrder_.push_back(source);
  return slot.scanner.get();
}

// The scanner reads through the cache and the cache through the source, so they are released in
// that order.
void SearchService::SequenceJob::closeReader(std::int32_t source) {
  if (source < 0 || static_cast<std::size_t>(source) >= readers_.size()) return;
  PreviewReader& slot = readers_[static_cast<std::size_t>(source)];
  slot.scanner.reset();
  slot.cache.reset();
  slot.source.reset();
  // Closed to make room, not because it failed: a later member may open it again.
  slot.tried = false;
  slot.archiveEntry = false;
  readerOrder_.erase(std::remove(readerOrder_.begin(), readerOrder_.end(), source), readerOrder_.end());
  if (archiveReader_ == source) archiveReader_ = -1;
}

}  // namespace qv
