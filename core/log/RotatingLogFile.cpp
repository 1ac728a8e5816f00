#include "core/log/RotatingLogFile.h"

#include <fcntl.h>

#include <algorithm>

#include "core/files/FileHelpers.h"
#include "core/files/OutputRootFiles.h"
#include "core/log/AppLog.h"
#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

constexpr char kHiddenPath[] = "<path>";
constexpr mode_t kLogFileMode = 0666;  // narrowed by the user's umask, like every other file

// File names above the largest maxFiles are never made, so the count of names pruned is fixed.
constexpr std::uint32_t kPrunedNames = kLogMaxFilesLimit + 1;

LogFileOptions bounded(LogFileOptions options) {
  options.maxFiles = std::clamp<std::uint32_t>(options.maxFiles, 1, kLogMaxFilesLimit);
  options.maxFileBytes = std::max(options.maxFileBytes, kLogMinFileBytes);
  options.maxDays = std::max<std::uint32_t>(options.maxDays, 1);
  return options;
}

Error withLogContext(const Error& error, const char* context) {
  return Error{error.kind, error.code, context};
}

}  // namespace

std::string formatLogLine(const LogEntry& entry, bool includePaths) {
  std::string line = formatIsoUtc(entry.time);
  line += ' ';
  line += logLevelName(entry.level);
  line += " [";
  line += logCategoryName(entry.category);
  line += "] ";
  appendUtf8(line, sanitizeLogText(entry.text));
  if (!entry.detail.empty()) {
    line += " | ";
    if (includePaths) {
      appendUtf8(line, sanitizeLogText(entry.detail));
    } else {
      line += kHiddenPath;
    }
  }
  line += '\n';
  return line;
}

Result<std::shared_ptr<RotatingLogFile>> RotatingLogFile::create(LogFileOptions options, std::int64_t now) {
  options = bounded(std::move(options));
  if (options.folder.empty()) return makeError(ErrorKind::InvalidArgument, "log folder");
  if (Status made = ensureDirectory(options.folder); !made) {
    return withLogContext(made.error(), "CreateDirectory(log folder)");
  }
  std::shared_ptr<RotatingLogFile> sink(new RotatingLogFile(std::move(options)));
  sink->prune(now);
  if (Status opened = sink->openFile(false); !opened) return opened.error();
  return sink;
}

std::u16string RotatingLogFile::pathOf(std::uint32_t number) const {
  std::u16string name = options_.baseName;
  if (number != 0) {
    name += u'.';
    appendUtf16(name, std::to_string(number));
  }
  name += u".log";
  return joinPath(options_.folder, name);
}

Status RotatingLogFile::openFile(bool startOver) {
  file_.reset();
  const int flags = O_WRONLY | O_CREAT | O_APPEND | (startOver ? O_TRUNC : 0);
  auto opened = createFileChecked(pathOf(0), flags, kLogFileMode);
  if (!opened) return withLogContext(opened.error(), "CreateFile(log)");
  file_ = std::move(*opened);
  auto facts = sys::factsOfHandle(file_.get(), "CreateFile(log)");
  size_ = facts ? facts->size : 0;
  return ok();
}

void RotatingLogFile::prune(std::int64_t now) {
  const std::int64_t maxAge = static_cast<std::int64_t>(options_.maxDays) * kTicksPerDay;
  for (std::uint32_t number = 0; number < kPrunedNames; ++number) {
    const std::u16string path = pathOf(number);
    auto facts = sys::factsOfPath(path, false, "RotatingLogFile::prune");
    if (!facts) continue;
    if (number >= options_.maxFiles || now - facts->lastWriteTicks() > maxAge) {
      (void)deleteFileChecked(path);  // what cannot be deleted now is tried again at the next start
    }
  }
}

void RotatingLogFile::rotate() {
  file_.reset();
  Status reopened;
  if (options_.maxFiles == 1) {
    reopened = openFile(true);
  } else {
    (void)deleteFileChecked(pathOf(options_.maxFiles - 1));
    // Older files that are missing simply leave a gap; only the current file's move decides below.
    for (std::uint32_t number = options_.maxFiles - 1; number >= 2; --number) {
      (void)moveFileReplacing(pathOf(number - 1), pathOf(number));
    }
    const Status moved = moveFileReplacing(pathOf(0), pathOf(1));
    // A current file that could not be moved away is emptied, so that the size limit still holds.
    reopened = openFile(!moved);
  }
  if (!reopened) ++failedWrites_;
}

void RotatingLogFile::write(const LogEntry& entry) {
  const std::string line = formatLogLine(entry, options_.includePaths);
  // A line longer than the limit still goes whole into an empty file.
  if (file_ && size_ != 0 && size_ + line.size() > options_.maxFileBytes) rotate();
  if (!file_) {
    ++failedWrites_;
    return;
  }
  if (sys::writeAll(file_.get(), line, "RotatingLogFile::write")) {
    size_ += line.size();
    return;
  }
  ++failedWrites_;
  // Part of the line may have gone in: the file says how much.
  if (auto facts = sys::factsOfHandle(file_.get(), "RotatingLogFile::write")) size_ = facts->size;
}

}  // namespace qv
