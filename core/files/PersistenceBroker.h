#pragma once
// The gate through which a service keeps append-only journals and small files in one folder of the
// data folder. It checks every name, keeps the journals it appends to open between calls, counts what
// it writes, and writes nothing in Forensic Mode or when its owner switched disk writing off.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "core/export/ReportSink.h"
#include "core/forensic/ForensicSession.h"
#include "core/system/UniqueHandle.h"

namespace qv {

// 1 to 128 units, not "." or "..", and no control character, slash, backslash or colon: a name that
// cannot leave its folder.
bool isPlainFileName(std::u16string_view name);

// `base` + ".jsonl".
std::u16string jsonlFileName(std::u16string_view base);

inline constexpr std::size_t kMaxPlainFileNameUnits = 128;
inline constexpr std::size_t kMaxOpenJournals = 8;
inline constexpr std::size_t kTailBytes = 32768;
inline constexpr std::size_t kMaxJournalLineBytes = 16384;

class PersistenceBroker {
 public:
  struct FileInfo {
    std::u16string name;
    std::uint64_t size = 0;
    std::int64_t lastWriteTime = 0;  // 100-ns ticks since 1601-01-01 UTC
  };
  struct Counters {
    std::uint64_t appends = 0;
    std::uint64_t bytesAppended = 0;
    std::uint64_t dropped = 0;  // refused because the broker keeps everything in memory
    std::uint64_t removals = 0;
    std::uint64_t failures = 0;  // appends that could not open or write
  };

  // A report's file: written beside its target and put in its place only by `commit`; dropped
  // uncommitted, it leaves the target as it was.
  class ExportFile : public ReportSink {
   public:
    virtual Status commit() = 0;
  };

  // Takes the Forensic Mode of the session as it is now.
  PersistenceBroker(std::u16string folder, bool diskEnabled);

  // A file the user chose for a report: an absolute path, refused in a memory-only session and, in a
  // session with an output root, outside that root.
  Result<std::unique_ptr<ExportFile>> createExportFile(std::u16string_view path) const;

  // Disk enabled and not a Forensic Mode session.
  bool writable() const { return diskEnabled_ && forensicMode_ == PersistenceMode::Normal; }
  PersistenceMode forensicMode() const { return forensicMode_; }
  std::u16string_view forensicModeName() const { return outputModeName(forensicMode_); }
  const std::u16string& folder() const { return folder_; }

  std::u16string pathOf(std::u16string_view name) const;

  Status append(std::u16string_view name, std::string_view bytes);
  // Calls `visitor` with each non-empty line (without its line feed and carriage return) until it
  // returns false. Lines longer than kMaxJournalLineBytes are skipped and counted.
  Status forEachLine(std::u16string_view name, const std::function<bool(std::string_view)>& visitor,
                     std::uint64_t* skippedLines = nullptr) const;
  // The last kTailBytes of the file at most, starting with a whole line.
  Result<std::string> readTail(std::u16string_view name) const;
  Status remove(std::u16string_view name);
  // Closes the journal kept open for appending (written data is already with the system); a name not
  // open is nothing to do.
  void closeFile(std::u16string_view name);
  void closeAll();
  // Regular files whose names end with `suffix`, sorted by name; empty when not writable.
  std::vector<FileInfo> listFiles(std::u16string_view suffix) const;

  Counters counters() const;

 private:
  const PersistenceMode forensicMode_;
  const std::u16string folder_;
  const bool diskEnabled_;
  mutable std::mutex mutex_;
  std::map<std::u16string, UniqueHandle> openJournals_;
  std::vector<std::u16string> recentOrder_;  // least recently appended first
  Counters counters_;
};

}  // namespace qv
