/*
 * Replaces a file as a whole: the bytes go to a temporary beside the target, are synced, and one
 * rename puts them in place, so a reader finds the old content or the new. writeFileAtomic runs
 * all the steps. A caller that writes piece by piece uses createAtomicTemp and commitFileAtomic
 * instead, and syncs the file itself in between; it must also ask for permission first, since
 * createAtomicTemp does not.
 */
#include "core/files/AtomicFile.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>

#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/files/StaleTemporaries.h"
#include "core/forensic/ForensicSession.h"
#include "core/system/FileCalls.h"
#include "core/system/ProcessIds.h"

namespace qv {

namespace {

// Shared by all threads, so two writers of one target get different temporary names.
std::atomic<std::uint64_t> gAtomicWriteCounter{1};

// A temporary name already taken (left by a killed writer whose process id came back, or planted)
// is passed over for the next counter value rather than written through.
constexpr int kMaxTakenTempNames = 16;

void removeTemporary(std::u16string_view temporary) {
  (void)sys::removeFile(temporary, "removeTemporary");
}

}  // namespace

// Target "a.json", process 4242 and counter 7 give "a.json.4242-7.tmp", in the target's own
// folder, because a rename cannot cross file systems.
std::u16string atomicTempName(std::u16string_view target, std::uint64_t counter) {
  return format(u"{}.{}-{}.tmp", target, sys::currentProcessId(), counter);
}

Result<UniqueHandle> createTempFileRetrying(std::u16string_view path, mode_t mode) {
  Result<UniqueHandle> file = Error{};
  (void)retryTransient([&] {
    // O_EXCL makes a name already in use fail with EEXIST, which createAtomicTemp relies on to
    // move on.
    file = sys::openFile(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode, "createTempFileRetrying");
    return file ? 0 : static_cast<int>(file.error().code);
  });
  return file;
}

Status writeFileAtomic(std::u16string_view target, std::string_view bytes, mode_t mode) {
  switch (classifyOutputPlace(OutputKind::File, target)) {
    case OutputPlace::KeptInMemory:
      // Success here means that nothing was written to disk.
      return ok();
    case OutputPlace::Refused:
      return makeError(ErrorKind::ForensicRefused, "writeFileAtomic: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  sweepStaleTemporaries(target);
  Result<AtomicTemp> temp = createAtomicTemp(target, mode);
  if (!temp) return Error{temp.error().kind, temp.error().code, "writeFileAtomic: create"};
  // Synced before the rename; otherwise a crash could leave the target's name on incomplete data.
  if (Status written = writeAllAndSync(temp->file.get(), bytes, "writeFileAtomic: write"); !written) {
    temp->file.reset();
    removeTemporary(temp->path);
    return written.error();
  }
  temp->file.reset();
  return commitFileAtomic(temp->path, target);
}

Result<AtomicTemp> createAtomicTemp(std::u16string_view target, mode_t mode) {
  AtomicTemp temp;
  Result<UniqueHandle> file = Error{};
  for (int attempt = 0; attempt < kMaxTakenTempNames; ++attempt) {
    temp.path = atomicTempName(target, gAtomicWriteCounter.fetch_add(1));
    file = createTempFileRetrying(temp.path, mode);
    // Only a taken name is worth another counter value; any other error ends the loop. After 16
    // taken names the last EEXIST is returned.
    if (file || file.error().code != EEXIST) break;
  }
  if (!file) return file.error();
  temp.file = std::move(*file);
  return temp;
}

Status commitFileAtomic(std::u16string_view temporary, std::u16string_view target) {
  // The rename is asked about separately. Each path that does not rename tries to remove the
  // temporary, so the caller has no cleanup of its own.
  switch (classifyOutputPlace(OutputKind::Rename, target)) {
    case OutputPlace::KeptInMemory:
      removeTemporary(temporary);
      return ok();
    case OutputPlace::Refused:
      removeTemporary(temporary);
      return makeError(ErrorKind::ForensicRefused, "commitFileAtomic: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  Status moved;
  (void)retryTransient([&] {
    moved = sys::renameFile(temporary, target, "commitFileAtomic: replace");
    return moved ? 0 : static_cast<int>(moved.error().code);
  });
  if (!moved) {
    removeTemporary(temporary);
    return moved;
  }
  // Comes after the rename because the new folder entry is what has to reach the disk.
  syncParentFolder(target);
  return ok();
}

}  // namespace qv
