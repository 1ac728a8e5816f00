/*
 * Computes the SHA-256 of one file over repeated step() calls and decides whether the file stayed
 * the same meanwhile. The first call opens it and notes identity, size and last write; later calls
 * read and hash up to the noted size, then probe for more. At the end the noted values are
 * compared with fresh ones and the path is opened again. Every outcome goes through end(), which
 * sets the status, frees the resources and returns true so that step() can pass it on.
 */
#include "evidence/filehash/FileHasher.h"

#include <algorithm>

#include "core/base/Error.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "sources/file/FileSource.h"

namespace qv {

namespace {

std::string categoryOf(const Error& error) {
  switch (error.kind) {
    case ErrorKind::NotFound:
      return "not_found";
    case ErrorKind::AccessDenied:
    // A file locked by another program is reported like one without permission.
    case ErrorKind::SharingViolation:
      return "access_denied";
    case ErrorKind::NotRegularFile:
    case ErrorKind::IsFolder:
      return "not_a_file";
    default:
      return "read_failed";
  }
}

}  // namespace

FileHasher::FileHasher(FileHashResult result, std::shared_ptr<std::atomic<bool>> cancel)
    : result_(std::move(result)), cancel_(std::move(cancel)) {}

FileHasher::~FileHasher() = default;

bool FileHasher::failWith(const Error& error, std::u16string_view sentence) {
  result_.errorMessage = std::u16string(sentence) + u" (" + errorText(error) + u")";
  result_.errorCategory = categoryOf(error);
  return end(FileHashStatus::failed);
}

bool FileHasher::end(FileHashStatus status) {
  result_.status = status;
  result_.finishedAt = preciseNow();
  // result_ stays readable after this, while the file handle, hash state and buffer are given up
  // without waiting for the destructor.
  file_.reset();
  hash_.reset();
  buffer_ = PageMatchedBuffer{};
  return true;
}

// Returns true only when the result is already decided by a failure; false means the file is open
// and reading can begin.
bool FileHasher::openFileForHash() {
  result_.status = FileHashStatus::hashing;
  result_.startedAt = preciseNow();
  auto file = FileSource::open(result_.path, true);
  if (!file && file.error().kind == ErrorKind::IsFolder) {
    result_.errorMessage = u"A folder, not a file";
    result_.errorCategory = "not_a_file";
    return end(FileHashStatus::failed);
  }
  if (!file)
    return failWith(file.error(), file.error().kind == ErrorKind::NotFound ? u"The file does not exist"
                                                                           : u"The file cannot be opened");
  // Taken before the first read, so that a change at any point during reading shows up in the
  // comparison at the end.
  auto identity = (*file)->identity();
  auto size = (*file)->size();
  auto lastWrite = (*file)->lastWriteTime();
  if (!identity || !size || !lastWrite) {
    const Error error = !identity ? identity.error() : !size ? size.error() : lastWrite.error();
    return failWith(error, u"The file's identity and size cannot be read");
  }
  result_.identityBefore = *identity;
  result_.sizeBefore = *size;
  result_.lastWriteBefore = *lastWrite;
  file_ = std::move(*file);
  hash_ = std::make_unique<Sha256>();
  buffer_.reserve(kBufferBytes);
  return false;
}

bool FileHasher::step(std::uint64_t budget) {
  // Relies on the enum order: every status above hashing is final. It must come before the file_
  // test, because end() clears file_ and another call would otherwise open the file again.
  if (result_.status > FileHashStatus::hashing) return true;
  if (!file_) return openFileForHash();
  std::uint64_t readThisStep = 0;
  bool reading = true;
  while (reading && readThisStep < budget) {
    if (cancel_ && cancel_->load()) return end(FileHashStatus::cancelled);
    const std::uint64_t left = result_.sizeBefore - std::min(result_.sizeBefore, result_.bytesHashed);
    // One byte past the size noted before tells a file that grew.
    const std::uint64_t want = left == 0 ? 1 : std::min<std::uint64_t>(buffer_.capacity(), left);
    std::uint8_t* const place = buffer_.placeFor(result_.bytesHashed);
    auto read = file_->readAt(result_.bytesHashed, std::span(place, want));
    if (!read) return failWith(read.error(), u"Reading the file failed");
    if (left == 0) {
      // The probed byte is neither hashed nor counted, so the digest covers at most the size noted
      // at the start.
      grew_ = *read > 0;
      reading = false;
    } else if (*read == 0) {
      endedEarly_ = true;
      reading = false;
    } else {
      hash_->update(std::span<const std::uint8_t>(place, *read));
      result_.bytesHashed += *read;
      readThisStep += *read;
    }
  }
  // The budget ran out first. This also happens when it ends exactly at the file's last byte; the
  // next step then does the probe.
  if (reading) return false;
  auto identity = file_->identity();
  auto size = file_->size();
  auto lastWrite = file_->lastWriteTime();
  // A value that cannot be read again falls back to the earlier one and so does not by itself mark
  // the file as changed.
  result_.identityAfter = identity ? *identity : result_.identityBefore;
  result_.sizeAfter = size ? *size : result_.sizeBefore;
  result_.lastWriteAfter = lastWrite ? *lastWrite : result_.lastWriteBefore;
  // The open handle stays with the original file after a rename, so only opening the path again
  // shows whether it still names that file. If that fails, it counts as replaced.
  auto again = FileSource::open(result_.path);
  auto againIdentity =
      again ? (*again)->identity() : Result<FileIdentity>(makeError(ErrorKind::NotFound, "hash"));
  result_.replacedAtPath = !againIdentity || *againIdentity != result_.identityBefore;
  auto digest = hash_->finish();
  if (!digest) {
    result_.errorMessage = u"SHA-256 could not be completed (OpenSSL)";
    result_.errorCategory = "internal";
    return end(FileHashStatus::failed);
  }
  std::copy(digest->begin(), digest->end(), result_.digest.begin());
  const bool same =
      !grew_ && !endedEarly_ && !result_.replacedAtPath && result_.identityAfter == result_.identityBefore &&
      result_.sizeAfter == result_.sizeBefore && result_.lastWriteAfter == result_.lastWriteBefore;
  return end(same ? FileHashStatus::completed : FileHashStatus::changed);
}

}  // namespace qv
