#pragma once
// The program's one application log: a bounded window of recent entries in memory for the Output
// view, and a file sink that receives entries at or above its level, at most a burst a second.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/log/LogSink.h"

namespace qv {

inline constexpr std::size_t kLogTextMaxChars = 1024;

// The text as the log keeps it: cut to kLogTextMaxChars followed by "…" when longer (never between the
// two halves of a surrogate pair), and every control character (below U+0020, and U+007F) made a blank.
std::u16string sanitizeLogText(std::u16string_view text);

class AppLog {
 public:
  struct Limits {
    std::size_t maxEntries = 5'000;
    std::size_t maxBytes = 2'097'152;
    std::uint32_t burstPerSecond = 50;  // entries passed to the file in one burst window
  };

  // What one look at the memory window gives the Output view.
  struct Batch {
    std::vector<LogEntry> entries;   // oldest first
    std::uint64_t lastSequence = 0;  // the last sequence number given out so far
  };

  struct Counters {
    std::size_t entries = 0;
    std::size_t bytes = 0;       // 88 per entry plus 2 per character of text and detail
    std::uint64_t dropped = 0;   // removed from the front of the memory window
    std::uint64_t heldBack = 0;  // kept from the file by the burst limit since the start
  };

  // The process-wide log, made on first use.
  static AppLog& instance();

  explicit AppLog(Limits limits);
  AppLog() : AppLog(Limits{}) {}
  AppLog(const AppLog&) = delete;
  AppLog& operator=(const AppLog&) = delete;

  // With the current time.
  void add(LogCategory category, LogLevel level, std::u16string text, std::u16string detail);
  void write(LogCategory category, LogLevel level, std::u16string text, std::u16string detail,
             std::int64_t time);

  // Replaces the sink (none stops file output). A new sink receives at once the entries already in
  // memory at or above `fileLevel`, so that what was logged before the file could be opened reaches it.
  void setFileSink(std::shared_ptr<ILogSink> sink, LogLevel fileLevel);
  void setMemoryLevel(LogLevel level);

  // Called on the writing thread, outside the lock, once per batch of new entries in memory: not again
  // until clearPending, which the reader calls before it reads.
  void setNotify(std::function<void()> notify);
  void clearPending();

  // The newest entries after `afterSequence` (of `category` when given, at or above `minLevel`), at most
  // kMaxEntriesPerBatch of them.
  Batch entriesSince(std::uint64_t afterSequence, std::optional<LogCategory> category,
                     LogLevel minLevel) const;

  Counters counters() const;

  static constexpr std::size_t kMaxEntriesPerBatch = 5'000;

 private:
  // Of the newest kMaxEntriesPerBatch entries in memory, those at or above `minLevel`, oldest first:
  // what a new file sink receives. The caller holds the lock.
  std::vector<LogEntry> recentEntries(LogLevel minLevel) const;
  void passToFile(const LogEntry& entry);
  void keepInMemory(LogEntry entry);

  const Limits limits_;
  mutable std::mutex lock_;
  std::deque<LogEntry> window_;
  std::size_t windowBytes_ = 0;
  std::uint64_t dropped_ = 0;
  std::uint64_t lastSequence_ = 0;
  LogLevel memoryLevel_ = LogLevel::Debug;
  std::shared_ptr<ILogSink> sink_;
  LogLevel fileLevel_ = LogLevel::Info;
  std::int64_t burstStart_ = 0;
  std::uint32_t burstCount_ = 0;
  std::uint64_t burstHeld_ = 0;
  std::uint64_t heldTotal_ = 0;
  std::function<void()> notify_;
  std::atomic<bool> pending_{false};
};

// The writers the program calls, at DEBUG, INFO, WARN and ERROR.
void appLogDebug(LogCategory category, std::u16string text, std::u16string detail = {});
void appLog(LogCategory category, std::u16string text, std::u16string detail = {});
void logToOutput(LogCategory category, std::u16string text, std::u16string detail = {});
void appLogError(LogCategory category, std::u16string text, std::u16string detail = {});

}  // namespace qv
