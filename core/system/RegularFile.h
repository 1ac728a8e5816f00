#pragma once
// A log, a sample or a hashed file is a regular file or a link to one. Opening a FIFO for reading waits
// for a writer and a device may never end, so anything else is refused before it is opened: a FIFO,
// socket or device with ErrorKind::NotRegularFile ("not a regular file"), a folder with
// ErrorKind::IsFolder. Every road that takes a file the user names goes through here.

#include <string_view>

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"

namespace qv::sys {

struct FileFacts;

// The refusal for a file of type `mode` (st_mode), or ok for a regular file.
Status regularFileMode(unsigned mode, const char* context);
// Follows links: a link to a regular file passes, a dangling link is not found.
Status checkRegularFile(std::u16string_view path, const char* context);
// Checks the path, opens it without waiting (read only, O_CLOEXEC, plus `extraFlags`), checks the open
// file again (the path may have been replaced in between) and returns it in blocking mode. `opened`,
// when given, gets the facts of the open file read for that check.
Result<UniqueHandle> openRegularFile(std::u16string_view path, int extraFlags, const char* context,
                                     FileFacts* opened = nullptr);

}  // namespace qv::sys
