#pragma once
// What the clean-up of temporary items asks before it removes what another process of the program
// left behind: whether that process still runs, and which process a leftover's name points to.

#include <cstdint>
#include <string_view>

namespace qv {

// True while a process of this id runs, also when it is another user's.
bool isProcessRunning(std::uint32_t processId);

// The first 8 characters of `name` read as hex (as far as they are hex digits) name the process
// that made it (folders of decoded archive entries). False for this process's own id.
bool isProcessOfNameRunning(std::u16string_view name);

// The process id of a temporary "{target}.{pid}-{counter}.tmp" of an atomic write of the target named
// `targetName`, 0 when `fileName` is not one or the id does not fit in 32 bits. File names compare
// exactly, as Linux file names are case-sensitive.
std::uint32_t processIdOfTemporaryName(std::u16string_view fileName, std::u16string_view targetName);

// Whether the folder part of `path` (everything before its last "/") is `folder`.
bool isChildOfFolder(std::u16string_view folder, std::u16string_view path);

// Removes the file at `path`; a symbolic link there is removed itself, never what it points to, and
// a folder is left alone. True when the file was removed.
bool deleteFileByHandle(std::u16string_view path);

}  // namespace qv
