#pragma once
// The alert history, alerts.jsonl: every alert event, every acknowledgement and every rotation of a
// watched file, one line each. Lines are only ever appended (by a writer thread of its own), so a
// process killed during a write leaves at most a torn last line, which the next load counts as
// unreadable and the next compaction drops. Compaction rewrites the file through a temporary and one
// rename. A compact index of the events stays in memory; full records are read back by offset.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "alerts/history/AlertHistoryLine.h"
#include "alerts/history/AlertHistoryRecord.h"
#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"

namespace qv {

class AlertHistory {
 public:
  static constexpr std::uint64_t kAckCompactionThreshold = 2'000;
  static constexpr std::size_t kMarkAllLineLimit = 100;

  explicit AlertHistory(AlertHistoryOptions options);
  // Writes every queued line before it returns.
  ~AlertHistory();
  AlertHistory(const AlertHistory&) = delete;
  AlertHistory& operator=(const AlertHistory&) = delete;

  // Once, at start. A missing file or folder is an empty history.
  Status load();

  // The record's id (a new one when it had none). Not kept when the queue is full.
  std::uint64_t recordAlert(AlertHistoryRecord record);
  void recordRotation(RotationRecord rotation);
  void markRead(std::uint64_t id);
  void markAllRead();

  std::size_t unreadCount() const;
  // Newest first.
  std::vector<AlertHistoryEntry> query(const AlertHistoryFilter& filter) const;
  // By offset in the file.
  std::vector<AlertHistoryEntry> entriesForFile(const FileIdentity& identity) const;
  std::optional<AlertHistoryRecord> readRecordAt(std::uint64_t id) const;
  std::optional<RotationRecord> lastRotationOf(const FileIdentity& identity) const;
  // Whose from is `path` ignoring case, newest first.
  std::vector<RotationRecord> rotationsFrom(std::u16string_view path) const;
  // A rule name or path of an index entry.
  std::u16string textAt(std::uint32_t index) const;

  std::u16string healthText() const;
  void setHealthText(std::u16string text);

  // Until every queued line is written and no compaction waits.
  void waitIdle();
  std::uint64_t badLineCount() const;

  static Result<AlertHistoryLine> parseLine(std::string_view utf8) { return parseAlertHistoryLine(utf8); }

 private:
  struct QueuedLine {
    std::string text;
    std::uint64_t id = 0;  // 0 for lines that are not alert records
  };

  void writerLoop();
  void append(std::vector<QueuedLine> lines);
  bool openForAppend();
  void compact();
  void flushIfDue(bool force);

  // Callers hold the lock.
  std::uint32_t internText(const std::u16string& text);
  void requestCompactionLocked();
  bool queueLocked(std::string line, std::uint64_t id);
  void markReadLocked(std::uint64_t id);
  void rebuildIdMapLocked();
  void setHealthLocked(std::u16string text);
  std::optional<AlertHistoryRecord> readLineAt(std::int64_t fileOffset, std::uint64_t id) const;

  AlertHistoryOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::vector<AlertHistoryEntry> entries_;
  std::unordered_map<std::uint64_t, std::size_t> positions_;
  std::vector<std::u16string> texts_;
  std::map<std::u16string, std::uint32_t> textIndex_;
  std::vector<RotationRecord> rotations_;
  std::unordered_map<std::uint64_t, AlertHistoryRecord> pending_;
  std::deque<QueuedLine> queue_;
  bool stopping_ = false;
  bool compactionRequested_ = false;
  bool writerBusy_ = false;
  std::uint64_t ackCount_ = 0;
  std::uint64_t badLineCount_ = 0;
  std::u16string health_;
  // Writer thread only.
  UniqueHandle file_;
  std::uint64_t fileSize_ = 0;
  bool needsFlush_ = false;
  std::int64_t lastFlushNs_ = 0;
  std::thread writer_;
};

}  // namespace qv
