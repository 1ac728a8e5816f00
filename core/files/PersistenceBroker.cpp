#include "core/files/PersistenceBroker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/files/FileHelpers.h"
#include "core/files/FolderListing.h"
#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/text/paths/PathText.h"

namespace qv {

namespace {

constexpr std::size_t kReadBlockBytes = 65536;

Error notAFileName() {
  return makeError(ErrorKind::InvalidArgument, "persistence: not a file name");
}

Error withContext(const Error& error, const char* context) {
  return Error{error.kind, error.code, context};
}

Result<UniqueHandle> openForReading(const std::u16string& path) {
  return sys::openFile(path, O_RDONLY, 0, "persistence: open for reading");
}

// Splits blocks at line feeds; lines past the length bound are dropped whole and counted.
class LineSplitter {
 public:
  LineSplitter(const std::function<bool(std::string_view)>& visitor, std::uint64_t* skipped)
      : visitor_(visitor), skipped_(skipped) {}

  // false once the visitor asked to stop.
  bool feed(std::string_view block) {
    while (!block.empty()) {
      const std::size_t lineFeed = block.find('\n');
      take(block.substr(0, lineFeed));
      if (lineFeed == std::string_view::npos) return true;
      block.remove_prefix(lineFeed + 1);
      if (!endLine()) return false;
    }
    return true;
  }

  void finish() {
    if (!dropping_ && !line_.empty()) visitor_(line_);  // a last line without a line feed keeps its CR
  }

 private:
  void take(std::string_view part) {
    if (dropping_) return;
    if (line_.size() + part.size() > kMaxJournalLineBytes) {
      dropping_ = true;
      line_.clear();
      return;
    }
    line_.append(part);
  }

  bool endLine() {
    if (dropping_) {
      dropping_ = false;
      if (skipped_ != nullptr) ++*skipped_;
      return true;
    }
    std::string_view line(line_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const bool goOn = line.empty() || visitor_(line);
    line_.clear();
    return goOn;
  }

  const std::function<bool(std::string_view)>& visitor_;
  std::uint64_t* skipped_;
  std::string line_;
  bool dropping_ = false;
};

}  // namespace

bool isPlainFileName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxPlainFileNameUnits || name == u"." || name == u"..") return false;
  return std::none_of(name.begin(), name.end(), [](char16_t unit) {
    return unit < 0x20 || unit == u'\\' || unit == u'/' || unit == u':';
  });
}

std::u16string jsonlFileName(std::u16string_view base) {
  return std::u16string(base) + u".jsonl";
}

PersistenceBroker::PersistenceBroker(std::u16string folder, bool diskEnabled)
    : forensicMode_(forensicSession().mode), folder_(std::move(folder)), diskEnabled_(diskEnabled) {}

std::u16string PersistenceBroker::pathOf(std::u16string_view name) const {
  return folder_ + u'/' + std::u16string(name);
}

Status PersistenceBroker::append(std::u16string_view name, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  if (!writable()) {
    ++counters_.dropped;
    return makeError(ErrorKind::Unsupported, "persistence: memory only");
  }
  if (!isPlainFileName(name)) return notAFileName();
  const std::u16string key(name);
  auto open = openJournals_.find(key);
  if (open == openJournals_.end()) {
    (void)ensureDirectory(folder_);  // when it fails, the open below says why
    auto file = createFileChecked(pathOf(name), O_WRONLY | O_APPEND | O_CREAT);
    if (!file) {
      ++counters_.failures;
      return withContext(file.error(), "persistence: open for append");
    }
    if (openJournals_.size() >= kMaxOpenJournals) {
      openJournals_.erase(recentOrder_.front());
      recentOrder_.erase(recentOrder_.begin());
    }
    open = openJournals_.emplace(key, std::move(*file)).first;
  } else {
    recentOrder_.erase(std::find(recentOrder_.begin(), recentOrder_.end(), key));
  }
  recentOrder_.push_back(key);

  // One writer at a time under the mutex: lines of several threads never interleave.
  struct stat before {};
  const bool sized = ::fstat(open->second.get(), &before) == 0;
  if (Status written = sys::writeAll(open->second.get(), bytes, "persistence: append"); !written) {
    ++counters_.failures;
    // A write a full disk stopped short leaves no torn line for the next one to run on from.
    if (sized) (void)::ftruncate(open->second.get(), before.st_size);
    return written;
  }
  ++counters_.appends;
  counters_.bytesAppended += bytes.size();
  return ok();
}

Status PersistenceBroker::forEachLine(std::u16string_view name,
                                      const std::function<bool(std::string_view)>& visitor,
                                      std::uint64_t* skippedLines) const {
  if (!isPlainFileName(name)) return notAFileName();
  auto file = openForReading(pathOf(name));
  if (!file) return file.error();
  LineSplitter splitter(visitor, skippedLines);
  std::string block(kReadBlockBytes, '\0');
  for (;;) {
    auto got = sys::readSome(file->get(), block.data(), block.size(), "persistence: read");
    if (!got) return got.error();
    if (*got == 0) break;
    if (!splitter.feed(std::string_view(block.data(), *got))) return ok();
  }
  splitter.finish();
  return ok();
}

Result<std::string> PersistenceBroker::readTail(std::u16string_view name) const {
  if (!isPlainFileName(name)) return notAFileName();
  auto file = openForReading(pathOf(name));
  if (!file) return file.error();
  auto facts = sys::factsOfHandle(file->get(), "persistence: size");
  if (!facts) return facts.error();
  const std::uint64_t size = facts->size;
  const bool cut = size > kTailBytes;
  std::string tail(kTailBytes, '\0');
  auto got = sys::readFullyAt(file->get(), tail.data(), tail.size(), cut ? size - kTailBytes : 0,
                              "persistence: read");
  if (!got) return got.error();
  tail.resize(*got);
  if (cut) {
    const std::size_t feed = tail.find('\n');
    tail.erase(0, feed == std::string::npos ? tail.size() : feed + 1);
  }
  return tail;
}

Status PersistenceBroker::remove(std::u16string_view name) {
  std::lock_guard lock(mutex_);
  if (!writable()) return ok();
  if (!isPlainFileName(name)) return notAFileName();
  const std::u16string key(name);
  if (openJournals_.erase(key) != 0)
    recentOrder_.erase(std::find(recentOrder_.begin(), recentOrder_.end(), key));
  if (Status deleted = deleteFileChecked(pathOf(name)); !deleted) {
    return withContext(deleted.error(), "persistence: remove");
  }
  ++counters_.removals;
  return ok();
}

std::vector<PersistenceBroker::FileInfo> PersistenceBroker::listFiles(std::u16string_view suffix) const {
  std::vector<FileInfo> files;
  if (!writable()) return files;
  auto entries = listDirectory(folder_, true);
  if (!entries) return files;
  for (const FileEntry& entry : *entries) {
    if (!S_ISREG(entry.attributes) || !entry.name.ends_with(suffix)) continue;
    files.push_back({entry.name, entry.size, entry.lastWriteTime});
  }
  std::sort(files.begin(), files.end(), [](const FileInfo& a, const FileInfo& b) { return a.name < b.name; });
  return files;
}

void PersistenceBroker::closeFile(std::u16string_view name) {
  std::lock_guard lock(mutex_);
  const std::u16string key(name);
  if (openJournals_.erase(key) != 0)
    recentOrder_.erase(std::find(recentOrder_.begin(), recentOrder_.end(), key));
}

void PersistenceBroker::closeAll() {
  std::lock_guard lock(mutex_);
  openJournals_.clear();
  recentOrder_.clear();
}

PersistenceBroker::Counters PersistenceBroker::counters() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

}  // namespace qv
