/*
 * Keeps the alert history in memory and passes its changes to a writer thread as text lines. New
 * records, acks and rotations update the lists under mutex_, queue a line and then wake the writer
 * through work_. Entries are compact: names and paths are indices into texts_, and positions_ maps
 * an id to its index in entries_. A full record is answered from pending_ while it is there, and
 * otherwise read back from its offset in the file. Rewriting the file is only requested here, by
 * setting compactionRequested_.
 */
#include "alerts/history/AlertHistory.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "core/system/FileCalls.h"
#include "core/system/NamedThread.h"
#include "core/text/find/CaseText.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

constexpr std::size_t kLoadPieceBytes = 262'144;
// Both the longest line that load accepts and the size of the read-back buffer, so a line that was
// loaded also fits when readLineAt fetches it.
constexpr std::size_t kMaxLineBytes = 65'536;

}  // namespace

AlertHistory::AlertHistory(AlertHistoryOptions options) : options_(std::move(options)) {
  // Started in the body, when all members are initialised, because the thread uses this object at
  // once.
  writer_ = sys::startNamedThread("alert-history", [this] { writerLoop(); });
}

AlertHistory::~AlertHistory() {
  {
    // The flag is set under the mutex so that the writer cannot miss the wake-up between testing
    // it and going to sleep. The join then keeps the members alive until the thread has ended.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  writer_.join();
}

// Reads the file into local lists and moves them in at the end under one lock, so a failed read
// leaves the lists in memory as they were. Call it before the first record is added, since the
// loaded lists replace the present ones.
Status AlertHistory::load() {
  auto opened = sys::openFile(options_.path, O_RDONLY, 0, "history: open for load");
  if (!opened) {
    // No file yet is an empty history, not an error.
    if (opened.error().code == ENOENT || opened.error().code == ENOTDIR) return {};
    setHealthText(u"Alert history cannot be read: " + errorText(opened.error()));
    return opened.error();
  }
  sys::adviseSequential(opened->get());
  std::vector<AlertHistoryEntry> entries;
  std::vector<std::u16string> texts;
  std::map<std::u16string, std::uint32_t> textIndex;
  std::vector<RotationRecord> rotations;
  std::vector<std::uint64_t> acks;
  std::uint64_t badLines = 0;
  // The list's size is offered as the index: with 3 texts stored, a new one gets 3 and lands in
  // slot 3, while a known one returns its old index.
  const auto intern = [&](const std::u16string& text) {
    const auto [at, added] = textIndex.try_emplace(text, static_cast<std::uint32_t>(texts.size()));
    if (added) texts.push_back(text);
    return at->second;
  };
  // `offset` is where the line starts in the file; it is kept in the entry so that readLineAt can
  // find the record again. Blank lines do not count as bad.
  const auto takeLine = [&](std::string_view line, std::uint64_t offset) {
    if (line.empty() || line == "\r") return;
    auto parsed = parseAlertHistoryLine(line);
    if (!parsed) {
      ++badLines;
      return;
    }
    if (auto* record = std::get_if<AlertHistoryRecord>(&*parsed)) {
      entries.push_back({record->id, record->utc, record->rule, intern(record->ruleName),
                         intern(record->path), record->fileIdentity, record->offset, record->length,
                         record->count, static_cast<std::int64_t>(offset), record->acked});
    } else if (auto* ack = std::get_if<AlertAck>(&*parsed)) {
      // Acks are applied after the whole file is read, once each id has its position.
      acks.push_back(ack->id);
    } else if (auto* rotation = std::get_if<RotationRecord>(&*parsed)) {
      rotations.push_back(std::move(*rotation));
    }
  };
  std::string piece(kLoadPieceBytes, '\0');
  std::string carried;
  std::uint64_t carriedOffset = 0;
  std::uint64_t position = 0;
  for (;;) {
    auto read = sys::readSome(opened->get(), piece.data(), piece.size(), "history: read");
    if (!read) {
      setHealthText(u"Alert history cannot be read: " + errorText(read.error()));
      return read.error();
    }
    if (*read == 0) break;
    std::string_view data(piece.data(), *read);
    while (!data.empty()) {
      const auto end = data.find('\n');
      const std::string_view part = data.substr(0, end);
      // A line can span pieces, so its start is noted only when nothing is carried. If a line
      // starts at 262,044, the first piece ends 100 bytes into it; the next piece begins at
      // 262,144, but the offset stays 262,044.
      if (carried.empty()) carriedOffset = position;
      if (carried.size() + part.size() > kMaxLineBytes) {
        carried.assign(1, '\x01');  // too long to be a line of ours: unreadable
      } else if (carried != "\x01") {
        // Once the marker stands, the rest of an overlong line is skipped up to its line end, so
        // the carried text stays bounded.
        carried.append(part);
      }
      if (end == std::string_view::npos) {
        position += part.size();
        break;
      }
      takeLine(carried, carriedOffset);
      carried.clear();
      // The extra byte is the line end, which `part` does not hold.
      position += part.size() + 1;
      data.remove_prefix(end + 1);
    }
  }
  // A last line without its line end: a write that was cut short.
  if (!carried.empty()) takeLine(carried, carriedOffset);
  std::unordered_map<std::uint64_t, std::size_t> positions;
  // If an id occurs twice, the later entry takes the position.
  for (std::size_t i = 0; i < entries.size(); ++i) positions[entries[i].id] = i;
  for (std::uint64_t id : acks) {
    if (const auto found = positions.find(id); found != positions.end()) entries[found->second].acked = true;
  }
  {
    std::lock_guard lock(mutex_);
    entries_ = std::move(entries);
    positions_ = std::move(positions);
    texts_ = std::move(texts);
    textIndex_ = std::move(textIndex);
    rotations_ = std::move(rotations);
    // Counts ack lines, not acked records: two acks for one id count as two.
    ackCount_ = acks.size();
    badLineCount_ = badLines;
    const std::int64_t oldest = preciseNow() - static_cast<std::int64_t>(options_.maxAgeDays) * kTicksPerDay;
    // Only the first entry is tested for age, which relies on the entries being in order of time.
    if (entries_.size() > options_.maxRecords || (!entries_.empty() && entries_.front().utc < oldest) ||
        ackCount_ > kAckCompactionThreshold || badLineCount_ > 0) {
      compactionRequested_ = true;
    }
  }
  work_.notify_all();
  return {};
}

// The same numbering as in load, continued on the members. The caller holds mutex_.
std::uint32_t AlertHistory::internText(const std::u16string& text) {
  const auto [at, added] = textIndex_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
  if (added) texts_.push_back(text);
  return at->second;
}

// Only sets the flag; the caller wakes the writer after it has released the lock.
void AlertHistory::requestCompactionLocked() {
  compactionRequested_ = true;
}

// A full queue refuses the line and returns false. `id` is 0 for lines that are not alert records.
bool AlertHistory::queueLocked(std::string line, std::uint64_t id) {
  if (queue_.size() >= options_.queueLimit) return false;
  queue_.push_back({std::move(line), id});
  return true;
}

std::uint64_t AlertHistory::recordAlert(AlertHistoryRecord record) {
  const std::int64_t now = preciseNow();
  if (record.id == 0) record.id = newAlertRecordId(now);
  // Done before the line is built, so the pending record and the line carry the same preview.
  record.preview = alertPreviewText(record.preview);
  const std::uint64_t id = record.id;
  std::string line = alertRecordLine(record);
  {
    std::lock_guard lock(mutex_);
    // Tested before anything changes, so no entry is listed without a line for it; under the same
    // lock, queueLocked below then has room. The caller gets the id even when nothing was
    // recorded.
    if (queue_.size() >= options_.queueLimit) return id;
    // Taken before the push, when the size is the index that the new entry will get.
    positions_[record.id] = entries_.size();
    // The file offset of -1 means that the record has no known place in the file yet.
    entries_.push_back({record.id, record.utc, record.rule, internText(record.ruleName),
                        internText(record.path), record.fileIdentity, record.offset, record.length,
                        record.count, -1, record.acked});
    queueLocked(std::move(line), record.id);
    // Moves the record away, so it has to follow the steps that read it.
    pending_.emplace(record.id, std::move(record));
    // The extra quarter keeps each new record at the limit from asking for a rewrite: with a
    // maximum of 1000, the request comes at 1251 entries.
    if (entries_.size() > options_.maxRecords + options_.maxRecords / 4) requestCompactionLocked();
  }
  work_.notify_all();
  return id;
}

void AlertHistory::recordRotation(RotationRecord rotation) {
  std::string line = rotationLine(rotation);
  {
    std::lock_guard lock(mutex_);
    // Copied before the move below empties `rotation`. Paths are compared in lower case, and the
    // count includes the rotation just added.
    const std::u16string from = toLowerCopy(rotation.from);
    rotations_.push_back(std::move(rotation));
    const auto samePath = std::count_if(rotations_.begin(), rotations_.end(),
                                        [&](const RotationRecord& r) { return toLowerCopy(r.from) == from; });
    if (static_cast<std::uint64_t>(samePath) > options_.rotationsPerPath) requestCompactionLocked();
    queueLocked(std::move(line), 0);
  }
  work_.notify_all();
}

// An unknown or already read id changes nothing, so repeated calls add no further ack lines. The
// caller holds mutex_.
void AlertHistory::markReadLocked(std::uint64_t id) {
  const auto found = positions_.find(id);
  if (found == positions_.end() || entries_[found->second].acked) return;
  entries_[found->second].acked = true;
  // readRecordAt answers from the pending copy first, so it needs the flag as well.
  if (const auto pending = pending_.find(id); pending != pending_.end()) pending->second.acked = true;
  ++ackCount_;
  queueLocked(alertAckLine(id, preciseNow()), 0);
  if (ackCount_ > kAckCompactionThreshold) requestCompactionLocked();
}

void AlertHistory::markRead(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    markReadLocked(id);
  }
  work_.notify_all();
}

void AlertHistory::markAllRead() {
  {
    std::lock_guard lock(mutex_);
    std::vector<std::uint64_t> unread;
    for (const auto& entry : entries_) {
      if (!entry.acked) unread.push_back(entry.id);
    }
    if (unread.size() <= kMarkAllLineLimit) {
      for (std::uint64_t id : unread) markReadLocked(id);
    } else {
      // One rewrite in place of many ack lines: compaction writes every record with its acked flag.
      for (auto& entry : entries_) entry.acked = true;
      for (auto& [id, record] : pending_) record.acked = true;
      requestCompactionLocked();
    }
  }
  work_.notify_all();
}

std::size_t AlertHistory::unreadCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const AlertHistoryEntry& e) { return !e.acked; }));
}

// Walks from the last added entry backwards and stops at the limit. `from` and `to` are inclusive,
// and 0 leaves that end open. The text is searched for in the entry's path only, ignoring case.
std::vector<AlertHistoryEntry> AlertHistory::query(const AlertHistoryFilter& filter) const {
  const std::u16string text = toLowerCopy(filter.text);
  std::lock_guard lock(mutex_);
  std::vector<AlertHistoryEntry> out;
  for (auto it = entries_.rbegin(); it != entries_.rend() && out.size() < filter.limit; ++it) {
    const AlertHistoryEntry& entry = *it;
    if (filter.byRule && entry.rule != filter.rule) continue;
    if (filter.byFile && entry.fileIdentity != filter.fileIdentity) continue;
    if (filter.unreadOnly && entry.acked) continue;
    if (filter.from != 0 && entry.utc < filter.from) continue;
    if (filter.to != 0 && entry.utc > filter.to) continue;
    if (!text.empty() && !lowerContains(texts_[entry.path], text)) continue;
    out.push_back(entry);
  }
  return out;
}

std::vector<AlertHistoryEntry> AlertHistory::entriesForFile(const FileIdentity& identity) const {
  std::vector<AlertHistoryEntry> out;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
      if (entry.fileIdentity == identity) out.push_back(entry);
    }
  }
  // Sorted after the lock is released, since `out` is a copy. Stable, so entries with equal
  // offsets keep the order in which they were recorded.
  std::stable_sort(out.begin(), out.end(), [](const AlertHistoryEntry& a, const AlertHistoryEntry& b) {
    return a.offset < b.offset;
  });
  return out;
}

// Looks in pending_ first, then reads the file without holding the lock, so slow file access does
// not block the other methods.
std::optional<AlertHistoryRecord> AlertHistory::readRecordAt(std::uint64_t id) const {
  std::int64_t fileOffset = -1;
  {
    std::lock_guard lock(mutex_);
    if (const auto pending = pending_.find(id); pending != pending_.end()) return pending->second;
    const auto found = positions_.find(id);
    if (found == positions_.end()) return std::nullopt;
    fileOffset = entries_[found->second].fileOffset;
  }
  if (fileOffset < 0) return std::nullopt;
  auto record = readLineAt(fileOffset, id);
  if (!record) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto found = positions_.find(id);
  // The line may have been written before the record was read by the user, so the flag in memory
  // takes precedence.
  if (found != positions_.end()) record->acked = entries_[found->second].acked;
  return record;
}

std::optional<AlertHistoryRecord> AlertHistory::readLineAt(std::int64_t fileOffset, std::uint64_t id) const {
  auto file = sys::openFile(options_.path, O_RDONLY, 0, "history: read back");
  if (!file) return std::nullopt;
  std::string buffer(kMaxLineBytes, '\0');
  auto read = sys::readFullyAt(file->get(), buffer.data(), buffer.size(),
                               static_cast<std::uint64_t>(fileOffset), "history: read back");
  if (!read) return std::nullopt;
  // Near the end of the file fewer bytes arrive than asked for; the buffer is cut to those, then
  // to the first line end.
  buffer.resize(static_cast<std::size_t>(*read));
  if (const auto end = buffer.find('\n'); end != std::string::npos) buffer.resize(end);
  auto parsed = parseAlertHistoryLine(buffer);
  if (!parsed) return std::nullopt;
  auto* record = std::get_if<AlertHistoryRecord>(&*parsed);
  // The id check rejects an offset that no longer points at this record, as after a rewrite that
  // moved the lines.
  if (record == nullptr || record->id != id) return std::nullopt;
  return std::move(*record);
}

std::optional<RotationRecord> AlertHistory::lastRotationOf(const FileIdentity& identity) const {
  std::lock_guard lock(mutex_);
  // Searched from the back, so the rotation added last is found first.
  for (auto it = rotations_.rbegin(); it != rotations_.rend(); ++it) {
    if (it->fileIdentity == identity) return *it;
  }
  return std::nullopt;
}

// Matches ignore case, and the rotation added last comes first.
std::vector<RotationRecord> AlertHistory::rotationsFrom(std::u16string_view path) const {
  const std::u16string lowered = toLowerCopy(path);
  std::lock_guard lock(mutex_);
  std::vector<RotationRecord> out;
  for (auto it = rotations_.rbegin(); it != rotations_.rend(); ++it) {
    if (toLowerCopy(it->from) == lowered) out.push_back(*it);
  }
  return out;
}

// Returns a copy, because texts_ can grow or be replaced once the lock is released. An index out
// of range gives an empty text.
std::u16string AlertHistory::textAt(std::uint32_t index) const {
  std::lock_guard lock(mutex_);
  return index < texts_.size() ? texts_[index] : std::u16string();
}

std::u16string AlertHistory::healthText() const {
  std::lock_guard lock(mutex_);
  return health_;
}

void AlertHistory::setHealthLocked(std::u16string text) {
  health_ = std::move(text);
}

void AlertHistory::setHealthText(std::u16string text) {
  {
    std::lock_guard lock(mutex_);
    setHealthLocked(std::move(text));
  }
  // Called after the lock is released, so the callback can call healthText without blocking on
  // mutex_.
  if (options_.onChange) options_.onChange();
}

std::uint64_t AlertHistory::badLineCount() const {
  std::lock_guard lock(mutex_);
  return badLineCount_;
}

void AlertHistory::waitIdle() {
  std::unique_lock lock(mutex_);
  work_.notify_all();
  // An empty queue is not enough: a requested rewrite must be done too, and the writer must not be
  // busy.
  idle_.wait(lock, [this] { return queue_.empty() && !compactionRequested_ && !writerBusy_; });
}

// Needed whenever entries move inside entries_: if the first two are dropped, index 5 becomes 3
// and the old map would point at the wrong entry. The caller holds mutex_.
void AlertHistory::rebuildIdMapLocked() {
  positions_.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) positions_[entries_[i].id] = i;
}

}  // namespace qv
