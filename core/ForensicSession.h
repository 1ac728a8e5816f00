#pragma once
// The process-wide Forensic Mode session: whether this process may change the disk, and where.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

enum class PersistenceMode : std::uint8_t { Normal = 0, MemoryOnly = 1, RestrictedOutput = 2 };

// What a change of the disk (or of the desktop integration) does.
enum class OutputKind : std::uint8_t {
  File = 0,
  Folder = 1,
  Remove = 2,
  Rename = 3,
  Registry = 4,
  Shell = 5
};

// The gate's answer to one change.
enum class OutputPlace : std::uint8_t { Allowed = 0, KeptInMemory = 1, Refused = 2 };

struct ForensicWriteEntry {
  OutputKind kind = OutputKind::File;
  std::uint8_t disposition = 0;  // 1 kept in memory, 2 refused
  std::u16string what;
  std::u16string where;
  std::uint64_t count = 1;
  std::int64_t firstSeen = 0;
  std::int64_t lastSeen = 0;
};

struct ForensicWriteLog {
  std::uint64_t total = 0;
  std::uint64_t keptInMemory = 0;
  std::uint64_t refused = 0;
  std::vector<ForensicWriteEntry> entries;
  bool overflow = false;
};

// Fields other than the write log are set once at start, before any other thread, and never change.
struct ForensicSession {
  bool active = false;
  PersistenceMode mode = PersistenceMode::Normal;
  std::u16string outputRoot;
  std::u16string outputRootResolved;
  bool hasOutputRoot = false;
  std::vector<std::u16string> dataFolders;
  std::u16string tempFolder;
  std::mutex lock;
  ForensicWriteLog writeLog;
};

ForensicSession& forensicSession();

// "normal", "memoryOnly", "restrictedOutput".
std::u16string_view persistenceModeName(PersistenceMode mode);

}  // namespace qv
