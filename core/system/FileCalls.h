#pragma once
// Thin wrappers of the file system calls that core and sources make. Each takes our UTF-16 paths
// (refused when they hold a NUL), retries EINTR, and fails with the errno mapped to its kind and the
// caller's context.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"

namespace qv::sys {

// open(2) with O_CLOEXEC added.
Result<UniqueHandle> openFile(std::u16string_view path, int flags, mode_t mode, const char* context);

// One read(2) of at most `size` bytes; 0 at the end of the data.
Result<std::size_t> readSome(int fd, void* buffer, std::size_t size, const char* context);
// One pread(2) of at most `size` bytes at `offset`; 0 at or past the end of the file.
Result<std::size_t> readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset, const char* context);
// Reads at `offset` until `size` bytes are in or the file ends; the count read.
Result<std::uint64_t> readFullyAt(int fd, void* buffer, std::uint64_t size, std::uint64_t offset,
                                  const char* context);
// Writes every byte: a short write goes on where it stopped.
Status writeAll(int fd, std::string_view bytes, const char* context);
// fsync(2): the file's data is on the disk when this returns.
Status syncFile(int fd, const char* context);

// Another descriptor on the same open file.
Result<UniqueHandle> duplicateHandle(int fd, const char* context);
// Clears O_NONBLOCK, for files opened without blocking (a FIFO would wait for a writer) that are
// then read normally.
Status setBlocking(int fd, const char* context);
// The same for a descriptor whose open flags are known (`openFlags`, as given to open): no call to read
// them back, which a search that opens thousands of files would make for each.
Status setBlocking(int fd, int openFlags, const char* context);
// Tells the system the file will be read once from start to end; advice only, so nothing fails.
void adviseSequential(int fd);

Status renameFile(std::u16string_view from, std::u16string_view to, const char* context);
// Fails with EEXIST when `to` exists, atomically.
Status renameNoReplace(std::u16string_view from, std::u16string_view to, const char* context);
// unlink(2); a missing file fails with ENOENT, which callers may take as done.
Status removeFile(std::u16string_view path, const char* context);
// mkdir(2) of one level; an existing entry fails with EEXIST.
Status makeFolder(std::u16string_view path, mode_t mode, const char* context);

// The path the open descriptor has now, from /proc/self/fd. A name longer than the kernel answers
// fails with `tooLongContext`.
Result<std::u16string> pathOfHandle(int fd, const char* context, const char* tooLongContext);

}  // namespace qv::sys
