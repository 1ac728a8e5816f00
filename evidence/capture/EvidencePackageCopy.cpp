/*
 * Streams an archive into a newly created file in another folder and returns the new path. The
 * source is opened before the target is created, so an unreadable source leaves no empty target
 * behind. From then on a failed read, write or sync removes the target again, and the checksum
 * line is written only after the whole copy has been synced.
 */
#include "evidence/capture/EvidencePackageCopy.h"

#include <fcntl.h>

#include <array>

#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/system/FileCalls.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

constexpr std::size_t kCopyChunk = 1'048'576;

Status copyBytes(int from, int to) {
  std::string chunk(kCopyChunk, '\0');
  for (;;) {
    auto got = sys::readSome(from, chunk.data(), chunk.size(), "copyPackageToFolder");
    if (!got) return got.error();
    // An empty read is the end of the file; the copy counts as done only if the sync succeeds too.
    if (*got == 0) return sys::syncFile(to, "copyPackageToFolder");
    if (Status written = sys::writeAll(to, std::string_view(chunk.data(), *got), "copyPackageToFolder");
        !written)
      return written;
  }
}

}  // namespace

Result<std::u16string> copyPackageToFolder(std::u16string_view packagePath, std::u16string_view folder,
                                           std::u16string_view packageId, std::u16string_view archiveSha256) {
  // "/out//" and the id "a" give "/out/a.zip".
  std::u16string target(folder);
  while (target.size() > 1 && target.back() == u'/') target.pop_back();
  target += u'/';
  target += packageId;
  target += u".zip";
  auto from = sys::openFile(packagePath, O_RDONLY, 0, "copyPackageToFolder");
  if (!from) return from.error();
  // O_EXCL: an existing file is never replaced, and a link there is not followed.
  auto to = createFileChecked(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (!to) return to.error();
  if (Status copied = copyBytes(from->get(), to->get()); !copied) {
    to->reset();
    (void)sys::removeFile(target, "copyPackageToFolder");
    // The removal's own result is dropped, so the caller gets the error that stopped the copy.
    return copied.error();
  }
  // The copy stands without it; its check file is a convenience beside it.
  (void)writeFileAtomic(target + u".sha256",
                        utf16ToUtf8(archiveSha256) + " *" + utf16ToUtf8(packageId) + ".zip\n");
  return target;
}

}  // namespace qv
