#pragma once
// Small file helpers shared by the program. Every helper that changes the disk first asks Forensic
// Mode (classifyOutputPlace) whether the path may be written.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"

namespace qv {

// Opens `path` with open(2) flags (O_CLOEXEC is always added) after the output rule allowed creating
// a file there; a data-folder answer counts as a refusal here (AccessDenied, EACCES).
Result<UniqueHandle> createFileChecked(std::u16string_view path, int openFlags, mode_t mode = 0666);

// The whole content of a regular file. A size above `maxBytes` fails with kReadTooLarge (isReadTooLarge
// tells it apart, so that the caller can name its limit); a file that shrinks while read gives the bytes
// it still had.
inline constexpr char kReadTooLarge[] = "readFileBytes: too large";
Result<std::string> readFileBytes(std::u16string_view path, std::uint64_t maxBytes);
bool isReadTooLarge(const Error& error);

// Deletes a file; a missing file counts as deleted, and so does a data-folder answer in Forensic Mode.
Status deleteFileChecked(std::u16string_view path);

// Makes `path` a directory with every missing parent. An existing file there fails with EEXIST.
Status ensureDirectory(std::u16string_view path);

// ensureDirectory for text of this user's alone: the levels it makes are 0700, and the folder must be a
// folder (not a link) this user owns, whose group and others' rights are then taken; access denied when
// someone else made it.
Status ensurePrivateDirectory(std::u16string_view path);

// Takes the group's and others' rights from an existing folder of this user (a data folder made
// readable by an earlier version or by the umask); a folder of another owner is left as it is.
Status keepFolderPrivate(std::u16string_view folder);

// Creates the folder when needed and a test file in it, removed at once.
bool isFolderWritable(std::u16string_view folder);

inline constexpr unsigned kMoveReplaceExisting = 1;  // without it an existing target is never replaced
inline constexpr unsigned kMoveWriteThrough = 2;     // the rename is on the disk before the call returns

// Moves `source` to `target`, retrying briefly while the target is busy. A data-folder answer in
// Forensic Mode succeeds without moving anything.
Status replaceFileRetrying(std::u16string_view source, std::u16string_view target, unsigned flags);

// Creates `target` with the ASCII `text` and CR LF unless it exists; `alreadyExists` tells that case
// apart from other failures.
Status writeNewTextFile(std::u16string_view target, std::u16string_view text, bool& alreadyExists);

// Whether errno after a failed create or rename names a passing state worth waiting out.
bool isTransientFileError(int errnoValue);

// Sleeps of the retrying helpers: 10, 20, 40, 80, 160 and 320 ms between at most 7 attempts.
inline constexpr int kFileAttempts = 7;
inline constexpr int kFirstRetrySleepMs = 10;

// Runs `attempt` (0 on success, else an errno) up to kFileAttempts times while it fails transiently;
// the errno of the last attempt, or 0.
int retryTransient(const std::function<int()>& attempt);

// Writes every byte (a short write goes on where it stopped) and flushes the file to the disk.
Status writeAllAndSync(int fd, std::string_view bytes, const char* context);

// Flushes the folder holding `path`, so that a rename or a new name in it survives a crash.
void syncParentFolder(std::u16string_view path);

}  // namespace qv
