#pragma once
// The file sink of the application log: one UTF-8 line per entry in <folder>/<baseName>.log, rotated by
// size into numbered older files (<baseName>.1.log is the newest of them), pruned by count and age.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "core/base/Result.h"
#include "core/log/LogSink.h"
#include "core/system/UniqueHandle.h"

namespace qv {

inline constexpr char16_t kLogFolderName[] = u"logs";  // inside the data folder
inline constexpr char16_t kLogBaseName[] = u"varnek";

// Filled from the settings log.maxFileKB (times 1,024), log.maxFiles, log.maxDays and log.includePaths.
struct LogFileOptions {
  std::u16string folder;
  std::u16string baseName{kLogBaseName};
  std::uint64_t maxFileBytes = 1'048'576;
  std::uint32_t maxFiles = 5;  // the current file included
  std::uint32_t maxDays = 14;
  bool includePaths = false;  // otherwise a detail is written as "<path>"
};

inline constexpr std::uint32_t kLogMaxFilesLimit = 64;
inline constexpr std::uint64_t kLogMinFileBytes = 4'096;

// The line of an entry: ISO UTC time, the level five wide, "[category]", the text and, when there is a
// detail, " | " and the detail or "<path>"; control characters blanked; ends in a line feed.
std::string formatLogLine(const LogEntry& entry, bool includePaths);

class RotatingLogFile final : public ILogSink {
 public:
  // Bounds the options, creates the folder, deletes files too many or too old at `now` (UTC ticks) and
  // opens the current file for appending.
  static Result<std::shared_ptr<RotatingLogFile>> create(LogFileOptions options, std::int64_t now);

  // Write failures are only counted: the log in memory does not depend on the file.
  void write(const LogEntry& entry) override;

  // File 0 is the current file, 1 the newest older one, up to maxFiles - 1.
  std::u16string pathOf(std::uint32_t number) const;
  Status openFile(bool startOver);
  void prune(std::int64_t now);
  void rotate();

  const LogFileOptions& options() const { return options_; }
  std::uint64_t currentSize() const { return size_; }
  std::uint64_t failedWrites() const { return failedWrites_; }

 private:
  explicit RotatingLogFile(LogFileOptions options) : options_(std::move(options)) {}

  LogFileOptions options_;
  UniqueHandle file_;
  std::uint64_t size_ = 0;
  std::uint64_t failedWrites_ = 0;
};

}  // namespace qv
