// The writer thread of the alert history: the only code that appends to, flushes and rewrites the file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>

#include "alerts/history/AlertHistory.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/system/FileCalls.h"
#include "core/text/find/CaseText.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

constexpr std::size_t kLinesPerBatch = 512;
constexpr std::size_t kCompactionBufferBytes = 1'048'576;
constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

// The part before the last slash, without it. Both a bare file name and a file directly under the
// root give an empty result, and then no folder is created.
std::u16string_view folderOf(std::u16string_view path) {
  const auto slash = path.find_last_of(u'/');
  return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
}

}  // namespace

// Each pass takes either a batch of lines or a compaction under the lock, then does the file work
// without it, so callers can go on queueing during a slow write. The wait also ends after
// flushSeconds with nothing to do, which lets flushIfDue sync lines written earlier.
void AlertHistory::writerLoop() {
  for (;;) {
    std::vector<QueuedLine> lines;
    bool compactNow = false;
    bool exitNow = false;
    {
      std::unique_lock lock(mutex_);
      work_.wait_for(lock, std::chrono::seconds(options_.flushSeconds),
                     [this] { return stopping_ || !queue_.empty() || compactionRequested_; });
      while (!queue_.empty() && lines.size() < kLinesPerBatch) {
        lines.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
      // A compaction waits for a pass that finds the queue empty, so that lines queued earlier are
      // in the file and their entries have offsets before it is rewritten.
      compactNow = compactionRequested_ && lines.empty();
      // Cleared as it is taken, so that a request made while it runs is not lost.
      if (compactNow) compactionRequested_ = false;
      // A pass that took lines never exits, even if it emptied the queue; the next one does. A
      // compaction taken in the last pass still runs before the thread ends.
      exitNow = stopping_ && queue_.empty() && lines.empty();
      // Lines already moved out of the queue are still unwritten, so an empty queue alone does not
      // mean that the writer is idle.
      writerBusy_ = !lines.empty() || compactNow;
    }
    if (!lines.empty()) {
      append(std::move(lines));
      if (options_.onChange) options_.onChange();
    }
    if (compactNow) compact();
    flushIfDue(exitNow);
    {
      std::lock_guard lock(mutex_);
      writerBusy_ = false;
    }
    idle_.notify_all();
    if (exitNow) break;
  }
  file_.reset();
}

// Syncs at most once per flushSeconds, however many batches arrive, unless forced at exit.
void AlertHistory::flushIfDue(bool force) {
  if (!needsFlush_ || !file_) return;
  const std::int64_t now = steadyNowNs();
  if (!force &&
      now - lastFlushNs_ < static_cast<std::int64_t>(options_.flushSeconds) * kNanosecondsPerSecond) {
    return;
  }
  (void)sys::syncFile(file_.get(), "history flush");
  lastFlushNs_ = now;
  needsFlush_ = false;
}

bool AlertHistory::openForAppend() {
  if (file_) return true;
  if (const auto folder = folderOf(options_.path); !folder.empty()) (void)ensureDirectory(folder);
  // Read access is needed for the look at the last byte below, and O_APPEND sends each write to
  // the end of the file.
  auto opened = createFileChecked(options_.path, O_RDWR | O_APPEND | O_CREAT, 0600);
  if (!opened) {
    std::lock_guard lock(mutex_);
    setHealthLocked(u"Alert history cannot be written: " + errorText(opened.error()));
    return false;
  }
  struct stat info {};
  if (::fstat(opened->get(), &info) != 0) {
    std::lock_guard lock(mutex_);
    setHealthLocked(u"Alert history cannot be written: " + errorText(lastError("history open")));
    return false;
  }
  fileSize_ = static_cast<std::uint64_t>(info.st_size);
  if (fileSize_ > 0) {
    // A line torn by a crash must not swallow the next one.
    char last = '\n';
    // For a file of 120 bytes this reads the byte at 119. If it is not a line end, one is added
    // and the size becomes 121, where the next record starts.
    auto read = sys::readAt(opened->get(), &last, 1, fileSize_ - 1, "history open");
    if (read && *read == 1 && last != '\n') {
      if (auto wrote = sys::writeAll(opened->get(), "\n", "history open"); !wrote) {
        std::lock_guard lock(mutex_);
        setHealthLocked(u"Alert history cannot be written: " + errorText(wrote.error()));
        return false;
      }
      ++fileSize_;
    }
  }
  // Set only after every step has succeeded; after a failure it stays empty and the next batch
  // tries again.
  file_ = std::move(*opened);
  return true;
}

void AlertHistory::append(std::vector<QueuedLine> lines) {
  if (!openForAppend()) return;
  std::string buffer;
  std::vector<std::pair<std::uint64_t, std::int64_t>> offsets;
  for (const QueuedLine& line : lines) {
    // The offset is where the line will start once the whole buffer is written. With 1'000 bytes
    // in the file and a first text of 200 bytes, the first two lines start at 1'000 and 1'201, the
    // line end included.
    if (line.id != 0) offsets.emplace_back(line.id, static_cast<std::int64_t>(fileSize_ + buffer.size()));
    buffer += line.text;
    buffer += '\n';
  }
  const Status written = sys::writeAll(file_.get(), buffer, "history write");
  // A full disk takes part of the batch: what it took is cut off again, so that the file ends with its
  // last whole line and no fragment stays for good.
  const bool cut = written || ::ftruncate(file_.get(), static_cast<off_t>(fileSize_)) == 0;
  const Error cutError = cut ? Error{} : lastError("history write");
  std::lock_guard lock(mutex_);
  if (!written) {
    // The lines of this batch are lost; their records stay pending so they can still be read back.
    std::u16string health = u"Alert history cannot be written: " + errorText(written.error());
    if (!cut) health += u"; its last line is left cut short: " + errorText(cutError);
    setHealthLocked(std::move(health));
    // Closing makes the next batch go through openForAppend, which measures the size again and
    // ends a fragment that could not be cut off.
    file_.reset();
    return;
  }
  fileSize_ += buffer.size();
  needsFlush_ = true;
  for (const auto& [id, offset] : offsets) {
    // The entry may be gone from the index by now, so its absence is no error. The pending copy is
    // dropped because the record can now be read from the file.
    if (const auto found = positions_.find(id); found != positions_.end())
      entries_[found->second].fileOffset = offset;
    pending_.erase(id);
  }
  health_.clear();
}

// Works in three phases: choose what to keep under the lock, write the new file without it, then
// bring the index into line under the lock again. Until the rename succeeds, the old file and the
// offsets in the index stay as they were, so a failure costs nothing but the health text.
void AlertHistory::compact() {
  std::vector<AlertHistoryEntry> kept;
  std::vector<RotationRecord> keptRotations;
  std::size_t rotationsSeen = 0;
  {
    std::lock_guard lock(mutex_);
    rotationsSeen = rotations_.size();
    const std::int64_t oldest = preciseNow() - static_cast<std::int64_t>(options_.maxAgeDays) * kTicksPerDay;
    // With 10'250 entries and a limit of 10'000, the first 250 are skipped. The age limit then
    // applies to the rest, as does the need for a written line to copy from.
    const std::size_t first = entries_.size() > options_.maxRecords
                                  ? entries_.size() - static_cast<std::size_t>(options_.maxRecords)
                                  : 0;
    for (std::size_t i = first; i < entries_.size(); ++i) {
      if (entries_[i].utc >= oldest && entries_[i].fileOffset >= 0) kept.push_back(entries_[i]);
    }
    std::map<std::u16string, std::uint32_t> perPath;
    // Walks from the newest back so that the limit drops the oldest of each path, then restores
    // the order. Of seven rotations from one path, with a limit of five, the third to seventh
    // remain.
    for (auto it = rotations_.rbegin(); it != rotations_.rend(); ++it) {
      if (++perPath[toLowerCopy(it->from)] <= options_.rotationsPerPath) keptRotations.push_back(*it);
    }
    std::reverse(keptRotations.begin(), keptRotations.end());
  }
  if (file_) (void)sys::syncFile(file_.get(), "history flush");
  // After the rename an open descriptor would still refer to the replaced file, and later appends
  // would vanish with it. The next append opens the new one.
  file_.reset();
  needsFlush_ = false;

  const auto failed = [this](const Error& error) {
    std::lock_guard lock(mutex_);
    setHealthLocked(u"Alert history compaction failed: " + errorText(error));
  };
  auto temp = createAtomicTemp(options_.path, 0600);
  if (!temp) return failed(temp.error());
  std::string buffer;
  std::uint64_t size = 0;
  std::map<std::uint64_t, std::int64_t> newOffsets;
  Status written;
  // After a first failed write the later ones are skipped. The size still advances, but the
  // offsets made from it are discarded on failure.
  const auto flushBuffer = [&] {
    if (written) written = sys::writeAll(temp->file.get(), buffer, "history rename");
    size += buffer.size();
    buffer.clear();
  };
  for (const AlertHistoryEntry& entry : kept) {
    auto record = readLineAt(entry.fileOffset, entry.id);
    // A record that cannot be read back gets no new offset, and so leaves the index below as well.
    if (!record) continue;
    record->acked = entry.acked;
    newOffsets[entry.id] = static_cast<std::int64_t>(size + buffer.size());
    buffer += alertRecordLine(*record);
    buffer += '\n';
    if (buffer.size() > kCompactionBufferBytes) flushBuffer();
  }
  for (const RotationRecord& rotation : keptRotations) {
    buffer += rotationLine(rotation);
    buffer += '\n';
  }
  flushBuffer();
  // Synced before the rename, so that the history's name does not come to stand for content that
  // has not reached the disk.
  if (written) written = sys::syncFile(temp->file.get(), "history rename");
  temp->file.reset();
  if (written) written = commitFileAtomic(temp->path, options_.path);
  if (!written) {
    (void)deleteFileChecked(temp->path);
    return failed(written.error());
  }
  std::lock_guard lock(mutex_);
  std::vector<AlertHistoryEntry> entries;
  for (AlertHistoryEntry& entry : entries_) {
    // Walks the live entries, not the earlier copy, so alerts added and marks made during the
    // rewrite are kept. An unwritten entry keeps its -1 until its line is appended to the new
    // file.
    if (entry.fileOffset < 0) {
      entries.push_back(entry);
    } else if (const auto found = newOffsets.find(entry.id); found != newOffsets.end()) {
      entry.fileOffset = found->second;
      entries.push_back(entry);
    }
  }
  entries_ = std::move(entries);
  // Removing entries shifts the indexes that positions_ holds, so the map must be rebuilt before
  // the lock is released.
  rebuildIdMapLocked();
  // Rotations seen while the file was rewritten follow; their lines are still queued.
  keptRotations.insert(keptRotations.end(), rotations_.begin() + static_cast<std::ptrdiff_t>(rotationsSeen),
                       rotations_.end());
  rotations_ = std::move(keptRotations);
  ackCount_ = 0;
  badLineCount_ = 0;
}

}  // namespace qv
