/*
 * Carries out small disk operations: those that take a path to change ask the Forensic Mode gate
 * first, then go to the sys:: calls. The larger ones are built from the smaller: a new text file
 * is opened by createFileChecked, filled and flushed by writeAllAndSync, closed, then put in place
 * by replaceFileRetrying, which waits out busy states through retryTransient and flushes the
 * folder through syncParentFolder. Several decisions rest on the errno kept in an Error, such as
 * ENOENT on delete and EEXIST on create. The counter for temporary names is the one piece of state
 * kept between calls.
 */
#include "core/files/FileHelpers.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/base/Format.h"
#include "core/files/OutputRootFiles.h"
#include "core/forensic/ForensicSession.h"
#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/system/ProcessIds.h"
#include "core/system/RegularFile.h"
#include "core/text/paths/PathText.h"

namespace qv {

namespace {

// The leading dot keeps the test file out of listings that leave hidden entries out.
constexpr char16_t kWriteTestName[] = u".varnek-write-test";

// Atomic because threads may ask for a temporary name at once; fetch_add gives each call its own
// number, from 0.
std::atomic<std::uint64_t> gNewTextFileCounter{0};

Error forensicAccessDenied(const char* context) {
  return errorFromCode(EACCES, context);
}

// Gives "/a" for "/a/b", "/" for "/a" and "." for a bare name, so the result is never empty.
std::u16string_view parentOf(std::u16string_view path) {
  std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) return u".";
  return slash == 0 ? u"/" : path.substr(0, slash);
}

// Puts a Status into the form retryTransient expects from an attempt: 0 for success, else the
// errno.
int errnoOf(const Status& status) {
  return status ? 0 : static_cast<int>(status.error().code);
}

}  // namespace

bool isTransientFileError(int errnoValue) {
  return errnoValue == EBUSY || errnoValue == ETXTBSY || errnoValue == EAGAIN || errnoValue == EINTR;
}

int retryTransient(const std::function<int()>& attempt) {
  int sleepMs = kFirstRetrySleepMs;
  for (int round = 1;; ++round) {
    const int error = attempt();
    // Success, the last round and a lasting error such as EACCES all leave here, before the sleep.
    // An attempt that stays busy therefore sleeps six times, 630 ms in all, and blocks the calling
    // thread meanwhile.
    if (error == 0 || round == kFileAttempts || !isTransientFileError(error)) return error;
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    sleepMs *= 2;
  }
}

void syncParentFolder(std::u16string_view path) {
  // A folder cannot be opened for writing, but a read-only handle is enough for fsync; O_DIRECTORY
  // fails the open if the name is something else.
  auto folder = sys::openFile(parentOf(path), O_RDONLY | O_DIRECTORY, 0, "syncParentFolder");
  if (folder) (void)sys::syncFile(folder->get(), "syncParentFolder");  // best effort: the rename happened
}

Status writeAllAndSync(int fd, std::string_view bytes, const char* context) {
  if (Status written = sys::writeAll(fd, bytes, context); !written) return written;
  return sys::syncFile(fd, context);
}

Result<UniqueHandle> createFileChecked(std::u16string_view path, int openFlags, mode_t mode) {
  // Asked before the open, because O_CREAT or O_TRUNC would already change the disk. A
  // kept-in-memory answer cannot count as success here, since the caller needs a real handle.
  if (!mayWriteFile(path)) {
    return forensicAccessDenied("createFileChecked: Forensic Mode");
  }
  return sys::openFile(path, openFlags, mode, "createFileChecked");
}

Result<std::string> readFileBytes(std::u16string_view path, std::uint64_t maxBytes) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer for ever; only regular files are read.
  auto file = sys::openFile(path, O_RDONLY | O_NONBLOCK, 0, "readFileBytes");
  if (!file) return file.error();
  // The facts come from the open handle, not the path, so type and size belong to the very file
  // that is read even if the name is replaced meanwhile.
  auto facts = sys::factsOfHandle(file->get(), "readFileBytes: too large");
  if (!facts) return makeError(ErrorKind::InvalidData, "readFileBytes: too large");
  // A folder is said to be one; other special files are not regular files.
  if (!facts->isRegular()) return sys::regularFileMode(facts->mode, "readFileBytes: not a file").error();
  // Checked before the buffer is sized, so that maxBytes also bounds the memory taken; a size
  // equal to maxBytes still passes.
  if (facts->size > maxBytes) return makeError(ErrorKind::InvalidData, kReadTooLarge);
  std::string bytes;
  // A failed allocation becomes an ENOMEM error, as callers expect a Result and not an exception.
  try {
    bytes.resize(facts->size);
  } catch (const std::exception&) {
    return errorFromCode(ENOMEM, "readFileBytes: read");
  }
  auto got = sys::readFullyAt(file->get(), bytes.data(), bytes.size(), 0, "readFileBytes: read");
  if (!got) return got.error();
  bytes.resize(*got);  // a file that shrank meanwhile gives the bytes it still had
  return bytes;
}

// Compares the text and not the pointer; the null test comes first because strcmp must not be
// given a null pointer.
bool isReadTooLarge(const Error& error) {
  return error.context != nullptr && std::strcmp(error.context, kReadTooLarge) == 0;
}

Status deleteFileChecked(std::u16string_view path) {
  switch (classifyOutputPlace(OutputKind::Remove, path)) {
    case OutputPlace::KeptInMemory:
      return ok();
    case OutputPlace::Refused:
      return forensicAccessDenied("deleteFileChecked: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  Status removed = sys::removeFile(path, "deleteFileChecked");
  if (!removed && removed.error().code == ENOENT) return ok();
  return removed;
}

namespace {

// ensureDirectory with the mode of the levels it makes (the umask still narrows it).
Status makeDirectories(std::u16string_view path, mode_t mode) {
  if (path.empty()) return makeError(ErrorKind::InvalidArgument, "ensureDirectory");
  switch (classifyOutputPlace(OutputKind::Folder, path)) {
    case OutputPlace::KeptInMemory:
      return ok();
    case OutputPlace::Refused:
      return forensicAccessDenied("ensureDirectory: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  // A native path ends at its first NUL, so a longer text would name another folder than the one
  // given.
  if (path.find(u'\0') != std::u16string_view::npos) {
    return makeError(ErrorKind::InvalidArgument, "ensureDirectory", EINVAL);
  }
  const std::u16string full = absolutePath(path);
  if (full.empty()) return lastError("ensureDirectory");
  // Follows links, so a link to a folder counts as the folder. An existing folder returns here and
  // its mode is left alone.
  if (auto facts = sys::factsOfPath(full, true, "ensureDirectory")) {
    return facts->isDirectory() ? ok() : errorFromCode(EEXIST, "ensureDirectory");
  }
  // Parents first; each level may appear meanwhile from another thread or process.
  for (std::size_t slash = full.find(u'/', 1);; slash = full.find(u'/', slash + 1)) {
    Status made = sys::makeFolder(full.substr(0, slash), mode, "ensureDirectory");
    // EEXIST also comes back for a plain file in the way, so it proves nothing about the type; the
    // facts read after the loop decide.
    if (!made && made.error().code != EEXIST) return made;
    if (slash == std::u16string::npos) break;
  }
  auto facts = sys::factsOfPath(full, true, "ensureDirectory");
  if (!facts) return facts.error();
  return facts->isDirectory() ? ok() : errorFromCode(EEXIST, "ensureDirectory");
}

}  // namespace

Status ensureDirectory(std::u16string_view path) {
  return makeDirectories(path, 0777);
}

Status ensurePrivateDirectory(std::u16string_view path) {
  if (Status made = makeDirectories(path, 0700); !made) return made;
  // A refusal has already returned through makeDirectories, so any other answer than Allowed means
  // that nothing was made on disk and there is no folder to examine.
  if (classifyOutputPlace(OutputKind::Folder, path) != OutputPlace::Allowed) return ok();
  const std::string native = nativePath(absolutePath(path));
  struct stat facts {};
  // A link at the name, or a folder someone else made there, may be read or swapped by its maker.
  if (::lstat(native.c_str(), &facts) != 0) return lastError("ensurePrivateDirectory");
  if (!S_ISDIR(facts.st_mode) || facts.st_uid != ::geteuid())
    return makeError(ErrorKind::AccessDenied, "ensurePrivateDirectory: not a folder of this user", EACCES);
  // Only a folder with group or other bits is changed: 0755 & 077 is 055, so it becomes 0700,
  // while 0700 is left as it is. The mask only removes rights and never adds one for the owner.
  if ((facts.st_mode & 077) != 0 && ::chmod(native.c_str(), facts.st_mode & 0700) != 0)
    return lastError("ensurePrivateDirectory");
  return ok();
}

Status keepFolderPrivate(std::u16string_view folder) {
  if (classifyOutputPlace(OutputKind::Folder, folder) != OutputPlace::Allowed)
    return forensicAccessDenied("keepFolderPrivate: Forensic Mode");
  const std::string native = nativePath(folder);
  struct stat facts {};
  // O_NOFOLLOW-like: a link at the name is not changed through.
  if (::lstat(native.c_str(), &facts) != 0) return lastError("keepFolderPrivate");
  // Unlike ensurePrivateDirectory, a link, a plain file or another user's folder is no error here;
  // it is just left unchanged.
  if (!S_ISDIR(facts.st_mode) || facts.st_uid != ::geteuid()) return ok();
  if ((facts.st_mode & 077) == 0) return ok();
  if (::chmod(native.c_str(), facts.st_mode & 0700) != 0) return lastError("keepFolderPrivate");
  return ok();
}

bool isFolderWritable(std::u16string_view folder) {
  if (classifyOutputPlace(OutputKind::Folder, folder) != OutputPlace::Allowed) return false;
  (void)sys::makeFolder(folder, 0777,
                        "isFolderWritable");  // its answer does not matter: the test file decides
  // Opened without O_EXCL, so a test file left behind by an interrupted run is reused and does not
  // make the folder look unwritable.
  const std::u16string testFile = joinPath(folder, kWriteTestName);
  // O_NOFOLLOW: a link planted at the test name must not let the test truncate another file.
  auto file = createFileChecked(testFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (!file) return false;
  (void)sys::removeFile(testFile, "isFolderWritable");
  return true;
}

Status replaceFileRetrying(std::u16string_view source, std::u16string_view target, unsigned flags) {
  switch (classifyOutputPlace(OutputKind::Rename, target)) {
    case OutputPlace::KeptInMemory:
      return ok();
    case OutputPlace::Refused:
      return forensicAccessDenied("replaceFileRetrying: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  const bool replace = (flags & kMoveReplaceExisting) != 0;
  // Lives outside the lambda because retryTransient hands back only an errno; this keeps the full
  // error of the last attempt for the caller.
  Status moved;
  const int error = retryTransient([&] {
    moved = replace ? sys::renameFile(source, target, "replaceFileRetrying")
                    : sys::renameNoReplace(source, target, "replaceFileRetrying");
    return errnoOf(moved);
  });
  if (error != 0) return moved;
  // Only after the rename succeeded, as the flush is there to make the new name last.
  if ((flags & kMoveWriteThrough) != 0) syncParentFolder(target);
  return ok();
}

Status writeNewTextFile(std::u16string_view target, std::u16string_view text, bool& alreadyExists) {
  alreadyExists = false;
  // The process id separates processes and the counter separates calls within one. The name lies
  // beside the target because a rename cannot cross file systems.
  const std::u16string temporary =
      format(u"{}.{}-{}.tmp", target, sys::currentProcessId(), gNewTextFileCounter.fetch_add(1));
  auto file = createFileChecked(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (!file) return file.error();
  std::string content;
  content.reserve(text.size() + 2);
  for (char16_t unit : text) content += static_cast<char>(unit);
  content += "\r\n";
  // The content is flushed before the rename; otherwise a crash could leave the target name on a
  // file with missing content.
  if (Status written = writeAllAndSync(file->get(), content, "writeNewTextFile: write"); !written) {
    file->reset();
    (void)sys::removeFile(temporary, "writeNewTextFile");
    return written.error();
  }
  file->reset();
  // Passed without kMoveReplaceExisting, so an existing target makes the move fail with EEXIST,
  // which is not transient and ends the retries at once.
  Status moved = replaceFileRetrying(temporary, target, kMoveWriteThrough);
  if (!moved) {
    (void)sys::removeFile(temporary, "writeNewTextFile");
    // Only the move sets this. EEXIST from creating the temporary returns earlier with the flag
    // still false, as it says nothing about the target.
    alreadyExists = moved.error().code == EEXIST;
  }
  return moved;
}

}  // namespace qv
