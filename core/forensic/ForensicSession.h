#pragma once
// The process-wide Forensic Mode session: whether this process may change the disk, and where.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"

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

// The gate's answer to one change; also the disposition of a recorded write: 1 or 2, or 0 for an item of
// the runtime folder the session made and removes at exit (listed, not counted).
enum class OutputPlace : std::uint8_t { Allowed = 0, KeptInMemory = 1, Refused = 2 };

struct ForensicWriteEntry {
  OutputKind kind = OutputKind::File;
  OutputPlace disposition = OutputPlace::Refused;
  std::u16string what;   // the place: "Varnek data folder", "TEMP", "elsewhere", ...
  std::u16string where;  // the target, relative to that place where it has one
  std::uint64_t count = 1;
  std::int64_t firstSeen = 0;  // 100-ns ticks since 1601-01-01 UTC
  std::int64_t lastSeen = 0;
};

struct ForensicWriteLog {
  std::uint64_t total = 0;
  std::uint64_t keptInMemory = 0;
  std::uint64_t refused = 0;
  std::vector<ForensicWriteEntry> entries;  // distinct targets in order of first occurrence
  bool overflow = false;                    // a distinct target arrived while entries was full
};

inline constexpr std::size_t kMaxForensicWriteEntries = 256;

// The output root as given (made absolute: what people see) and as the file system resolves it
// (through symbolic links and mounts: what containment is tested against).
struct OutputRootPair {
  std::u16string fullPath;
  std::u16string resolvedPath;
};

// Fields other than the write log are set by startForensicSession before any other thread exists and
// never change afterwards, so readers take no lock.
struct ForensicSession {
  bool active = false;
  PersistenceMode mode = PersistenceMode::Normal;
  std::u16string outputRoot;
  std::u16string outputRootResolved;
  bool hasOutputRoot = false;
  std::vector<std::u16string> dataFolders;
  std::u16string tempFolder;
  std::u16string varnekTempFolder;  // varnekTemporaryFolder() at the start
  std::mutex lock;                  // guards writeLog
  ForensicWriteLog writeLog;
};

ForensicSession& forensicSession();

// "normal", "memoryOnly", "restrictedOutput".
std::u16string_view outputModeName(PersistenceMode mode);

// Fills the record at program start (a normal start passes Normal). The root is kept only in
// RestrictedOutput. Starting again replaces the record and empties the write log; that is only sound
// while no other thread runs, as at start-up or between tests.
void startForensicSession(PersistenceMode mode, const std::optional<OutputRootPair>& root,
                          std::u16string_view dataFolder, std::u16string_view defaultDataFolder);

// The gate every change of the disk passes. Allowed: go ahead. KeptInMemory (inside a data folder):
// touch nothing and report success. Refused: fail.
OutputPlace classifyOutputPlace(OutputKind kind, std::u16string_view path);

// The check of a path the user chose for an export, report or save; a refusal says why, for people.
Checked<void> checkForensicOutput(std::u16string_view path);

void recordForensicWrite(OutputKind kind, OutputPlace disposition, std::u16string_view what,
                         std::u16string_view where);

ForensicWriteLog forensicWriteSnapshot();

// Whether `path` is one of Varnek's data folders or lies in one, by its text (no look-up on disk).
bool isInDataFolder(std::u16string_view path);
// Where Varnek keeps the texts it extracts for the user (opened evidence, opened incidents):
// $XDG_RUNTIME_DIR/Varnek, else $TMPDIR/Varnek-<uid>, else /tmp/Varnek-<uid>.
std::u16string varnekTemporaryFolder();
// isInDataFolder, or in the temporary Varnek folder of the session: what is made there is its user's
// alone.
bool isInPrivateFolder(std::u16string_view path);
// The same by where the path and the data folders really lead (through links): for a file about to be
// read.
bool leadsIntoDataFolder(std::u16string_view resolvedPath);

}  // namespace qv
