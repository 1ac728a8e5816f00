/*
 * Opens a path for reading only when it leads to a regular file. The type is judged twice by the
 * same rule, regularFileMode: on the path before the open and on the descriptor after it. The
 * first step that fails ends the call with its own error. The descriptor is owned from the moment
 * it is open, so a refusal after that closes it.
 */
#include "core/system/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"

namespace qv::sys {

Status regularFileMode(unsigned mode, const char* context) {
  if (S_ISREG(mode)) return ok();
  if (S_ISDIR(mode)) return makeError(ErrorKind::IsFolder, context);
  return makeError(ErrorKind::NotRegularFile, context);
}

Status checkRegularFile(std::u16string_view path, const char* context) {
  auto facts = factsOfPath(path, true, context);
  if (!facts) return facts.error();
  return regularFileMode(facts->mode, context);
}

Result<UniqueHandle> openRegularFile(std::u16string_view path, int extraFlags, const char* context,
                                     FileFacts* opened) {
  if (Status checked = checkRegularFile(path, context); !checked) return checked.error();
  // O_NONBLOCK: should the path become a FIFO after the check, the open does not wait for a writer.
  const int flags = O_RDONLY | O_NONBLOCK | extraFlags;
  auto fd = openFile(path, flags, 0, context);
  if (!fd) return fd.error();
  auto facts = factsOfHandle(fd->get(), context);
  if (!facts) return facts.error();
  if (Status checked = regularFileMode(facts->mode, context); !checked) return checked.error();
  if (Status cleared = setBlocking(fd->get(), flags, context); !cleared) return cleared.error();
  // Written last, so the caller's facts stay untouched when a step above failed.
  if (opened) *opened = *facts;
  return std::move(*fd);
}

}  // namespace qv::sys
