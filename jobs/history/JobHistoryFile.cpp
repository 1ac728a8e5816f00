#include "jobs/history/JobHistoryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "core/system/UniqueHandle.h"
#include "core/text/utf/Utf.h"
#include "jobs/history/JobRecordJson.h"

namespace qv {

namespace {

constexpr const char* kReadContext = "read the job history";

Result<std::string> readTail(int fd, std::uint64_t size, std::uint64_t readLimit, bool& truncated) {
  std::uint64_t start = 0;
  if (size > readLimit) {
    start = size - readLimit;
    truncated = true;
  }
  std::string text;
  text.reserve(size - start);
  // No larger than the tail (and room to see the end of the file): a short history is not read
  // through a buffer of megabytes zeroed first.
  const std::uint64_t wanted = std::min<std::uint64_t>(size - start + 1, JobHistoryStore::kReadPieceBytes);
  std::string piece(static_cast<std::size_t>(std::max<std::uint64_t>(wanted, 4096)), '\0');
  auto offset = static_cast<off_t>(start);
  while (true) {
    const ssize_t got = ::pread(fd, piece.data(), piece.size(), offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      return lastError(kReadContext);
    }
    if (got == 0) break;
    text.append(piece.data(), static_cast<std::size_t>(got));
    offset += got;
  }
  return text;
}

}  // namespace

void readJobHistoryLines(std::string_view text, JobHistoryLoad& load) {
  std::map<std::u16string, std::size_t> positions;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    ++load.linesRead;
    std::optional<Job> job = readJobRecordJson(line);
    if (!job) {
      ++load.damagedLines;
      continue;
    }
    const auto [found, added] = positions.try_emplace(jobUid(*job), load.jobs.size());
    if (added) {
      load.jobs.push_back(std::move(*job));
    } else {
      load.jobs[found->second] = std::move(*job);
      ++load.replacedLines;
    }
  }
  for (const Job& job : load.jobs)
    if (job.active()) ++load.stillActive;
}

Result<JobHistoryRead> readJobHistoryFile(std::u16string_view path, std::uint64_t readLimit) {
  UniqueHandle file(::open(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return lastError(kReadContext);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return lastError(kReadContext);
  JobHistoryRead read;
  read.load.fileSize = static_cast<std::uint64_t>(info.st_size);
  auto text = readTail(file.get(), read.load.fileSize, readLimit, read.load.truncated);
  if (!text) return text.error();
  std::string_view body = *text;
  // A read that starts inside the file starts inside a line: that partial line is not a record.
  if (read.load.truncated) {
    const std::size_t firstEnd = body.find('\n');
    body = firstEnd == std::string_view::npos ? std::string_view() : body.substr(firstEnd + 1);
  }
  read.endsWithoutLineEnd = !text->empty() && text->back() != '\n';
  readJobHistoryLines(body, read.load);
  return read;
}

}  // namespace qv
