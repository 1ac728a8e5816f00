#include "core/log/AppLog.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/find/CharClass.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

constexpr std::size_t kEntryOverheadBytes = 88;
constexpr std::int64_t kBurstWindowTicks = kTicksPerSecond;

std::size_t costOf(const LogEntry& entry) {
  return kEntryOverheadBytes + 2 * (entry.text.size() + entry.detail.size());
}

// A time before the window's start also begins a new window (the clock was set back).
bool startsNewBurstWindow(std::int64_t start, std::int64_t time) {
  if (time < start) return true;
  // Unsigned, so that far-apart times cannot overflow the difference.
  return static_cast<std::uint64_t>(time) - static_cast<std::uint64_t>(start) >=
         static_cast<std::uint64_t>(kBurstWindowTicks);
}

}  // namespace

std::u16string sanitizeLogText(std::u16string_view text) {
  std::u16string clean;
  if (text.size() > kLogTextMaxChars) {
    const std::u16string_view kept = cutToLength(text, kLogTextMaxChars);
    clean.reserve(kept.size() + 1);
    clean.assign(kept);
    clean += kEllipsis;
  } else {
    clean.assign(text);
  }
  std::replace_if(clean.begin(), clean.end(), isControl, u' ');
  return clean;
}

AppLog& AppLog::instance() {
  static AppLog log;
  return log;
}

AppLog::AppLog(Limits limits) : limits_(limits) {}

void AppLog::add(LogCategory category, LogLevel level, std::u16string text, std::u16string detail) {
  write(category, level, std::move(text), std::move(detail), preciseNow());
}

void AppLog::write(LogCategory category, LogLevel level, std::u16string text, std::u16string detail,
                   std::int64_t time) {
  std::function<void()> notify;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const bool toFile = sink_ != nullptr && level >= fileLevel_;
    const bool toMemory = level >= memoryLevel_;
    if (!toFile && !toMemory) return;

    LogEntry entry{++lastSequence_, time, level, category, sanitizeLogText(text), sanitizeLogText(detail)};
    if (toFile) passToFile(entry);
    if (toMemory) {
      keepInMemory(std::move(entry));
      if (notify_ && !pending_.exchange(true)) notify = notify_;
    }
  }
  if (notify) notify();
}

void AppLog::passToFile(const LogEntry& entry) {
  if (startsNewBurstWindow(burstStart_, entry.time)) {
    if (burstHeld_ > 0) {
      LogEntry summary{entry.sequence,
                       entry.time,
                       LogLevel::Warn,
                       LogCategory::Application,
                       format(u"{} log entries were not written to the file (burst limit)", burstHeld_),
                       {}};
      sink_->write(summary);
      burstHeld_ = 0;
    }
    burstStart_ = entry.time;
    burstCount_ = 0;
  }
  if (burstCount_ < std::numeric_limits<std::uint32_t>::max()) ++burstCount_;
  if (burstCount_ > limits_.burstPerSecond) {
    ++burstHeld_;
    ++heldTotal_;
    return;
  }
  sink_->write(entry);
}

void AppLog::keepInMemory(LogEntry entry) {
  windowBytes_ += costOf(entry);
  window_.push_back(std::move(entry));
  // A single entry larger than the byte limit stays until the next one arrives.
  while (window_.size() > limits_.maxEntries || (windowBytes_ > limits_.maxBytes && window_.size() > 1)) {
    windowBytes_ -= costOf(window_.front());
    window_.pop_front();
    ++dropped_;
  }
}

void AppLog::setFileSink(std::shared_ptr<ILogSink> sink, LogLevel fileLevel) {
  std::lock_guard<std::mutex> guard(lock_);
  sink_ = std::move(sink);
  fileLevel_ = fileLevel;
  if (!sink_) return;
  for (const LogEntry& entry : recentEntries(fileLevel_)) sink_->write(entry);
}

std::vector<LogEntry> AppLog::recentEntries(LogLevel minLevel) const {
  std::vector<LogEntry> entries;
  const std::size_t skip = window_.size() > kMaxEntriesPerBatch ? window_.size() - kMaxEntriesPerBatch : 0;
  for (auto it = window_.begin() + static_cast<std::ptrdiff_t>(skip); it != window_.end(); ++it) {
    if (it->level >= minLevel) entries.push_back(*it);
  }
  return entries;
}

void AppLog::setMemoryLevel(LogLevel level) {
  std::lock_guard<std::mutex> guard(lock_);
  memoryLevel_ = level;
}

void AppLog::setNotify(std::function<void()> notify) {
  std::lock_guard<std::mutex> guard(lock_);
  notify_ = std::move(notify);
}

void AppLog::clearPending() {
  pending_.exchange(false);
}

AppLog::Batch AppLog::entriesSince(std::uint64_t afterSequence, std::optional<LogCategory> category,
                                   LogLevel minLevel) const {
  std::lock_guard<std::mutex> guard(lock_);
  Batch batch;
  batch.lastSequence = lastSequence_;
  // Sequence numbers grow along the window, so the walk from the back stops at the first one shown.
  for (auto it = window_.rbegin(); it != window_.rend() && it->sequence > afterSequence; ++it) {
    if (batch.entries.size() == kMaxEntriesPerBatch) break;
    if (category && it->category != *category) continue;
    if (it->level < minLevel) continue;
    batch.entries.push_back(*it);
  }
  std::reverse(batch.entries.begin(), batch.entries.end());
  return batch;
}

AppLog::Counters AppLog::counters() const {
  std::lock_guard<std::mutex> guard(lock_);
  return Counters{window_.size(), windowBytes_, dropped_, heldTotal_};
}

void appLogDebug(LogCategory category, std::u16string text, std::u16string detail) {
  AppLog::instance().add(category, LogLevel::Debug, std::move(text), std::move(detail));
}

void appLog(LogCategory category, std::u16string text, std::u16string detail) {
  AppLog::instance().add(category, LogLevel::Info, std::move(text), std::move(detail));
}

void logToOutput(LogCategory category, std::u16string text, std::u16string detail) {
  AppLog::instance().add(category, LogLevel::Warn, std::move(text), std::move(detail));
}

void appLogError(LogCategory category, std::u16string text, std::u16string detail) {
  AppLog::instance().add(category, LogLevel::Error, std::move(text), std::move(detail));
}

}  // namespace qv
