#include "sources/archive/ArchiveStreamSource.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstring>

#include "core/base/SaturatingAdd.h"
#include "sources/archive/ArchiveDiagnostics.h"

namespace qv {

namespace {

constexpr int kStreamRegularFile = 0100000;

// The read buffer may still hold a container entry's first bytes when its header is reached.
constexpr std::uint64_t kEntryStartAllowance = ArchiveReader::kBufferBytes;

}  // namespace

ArchiveStreamSource::ArchiveStreamSource(std::u16string path, ArchiveReadOptions options)
    : slot_(options.pool), path_(std::move(path)), options_(std::move(options)) {}

ArchiveStreamSource::~ArchiveStreamSource() = default;

Result<std::unique_ptr<ArchiveStreamSource>> ArchiveStreamSource::open(std::u16string path,
                                                                       ArchiveReadOptions options,
                                                                       ArchiveFailure* failure) {
  ArchiveKind kind = archiveKindOfName(fileNamePart(path));
  if (kind == ArchiveKind::None) {
    return archiveFailureError(failure, ArchiveFailure::Unsupported, "not a supported archive name");
  }
  if (isContainerKind(kind) && options.entry.empty()) {
    Error error = archiveFailureError(failure, ArchiveFailure::NotThere, "a container needs an entry");
    error.kind = ErrorKind::InvalidArgument;
    return error;
  }
  if (isCompressedStreamKind(kind) && !options.entry.empty()) {
    Error error = archiveFailureError(failure, ArchiveFailure::NotThere, "a stream has no entries");
    error.kind = ErrorKind::InvalidArgument;
    return error;
  }
  std::unique_ptr<ArchiveStreamSource> source(new ArchiveStreamSource(std::move(path), std::move(options)));
  if (!source->slot_.taken()) {
    return archiveFailureError(failure, ArchiveFailure::ReadersBusy, "every archive reader is in use");
  }
  source->kind_ = kind;
  source->targetEntry_ = source->options_.entry;
  std::lock_guard lock(source->mutex_);
  if (auto opened = source->reopen(); !opened) {
    if (failure != nullptr) *failure = source->failure_;
    return opened.error();
  }
  if (failure != nullptr) *failure = ArchiveFailure::None;
  return source;
}

Status ArchiveStreamSource::fail(ArchiveFailure failure, const char* context, ErrorKind kind) {
  failure_ = failure;
  return makeError(kind, context);
}

Status ArchiveStreamSource::failFromLibrary(const char* context) {
  failure_ = archiveDecoderError(*reader_);
  writeArchiveDiagnostic(u"archive: " + path_ + u": " + reader_->errorText());
  return makeError(archiveFailureErrorKind(failure_), context);
}

Error ArchiveStreamSource::keptFailure() const {
  return makeError(archiveFailureErrorKind(failure_), "archive source");
}

Status ArchiveStreamSource::reopen() {
  reader_.reset();
  window_.clear();
  // What a forward read keeps, at once: a window grown step by step would copy its bytes one by one
  // (the allocator constructs them) at every doubling, and fault in fresh pages each time.
  window_.reserve(4 * options_.limits.windowKeep + kDecodeStep);
  windowBase_ = 0;
  lastRead_.reset();
  atEnd_ = false;
  entryDecoded_ = 0;

  FileIdentity seen;
  auto reader = openArchiveReader(path_, kind_, options_.cancelFlag, &seen, &failure_);
  if (!reader) return reader.error();
  reader_ = std::move(*reader);
  if (restartCount_ == 0) {
    identity_ = seen;
  } else if (seen != identity_) {
    // The file under the path is another archive now: none of its bytes may be served as this one's.
    return fail(ArchiveFailure::NotThere, "archive replaced", ErrorKind::FileChanged);
  }
  return seekEntry(0);
}

Status ArchiveStreamSource::seekEntry(std::uint64_t firstIndex) {
  std::uint64_t index = firstIndex;
  archive_entry* entry = nullptr;
  for (;;) {
    if (cancelRequested()) return fail(ArchiveFailure::Cancelled, "archive open", ErrorKind::Cancelled);
    int result = reader_->nextHeader(&entry);
    if (result == ARCHIVE_EOF) return fail(ArchiveFailure::NotThere, "archive entry", ErrorKind::NotFound);
    if (result < ARCHIVE_WARN) return failFromLibrary("archive header");
    if (isCompressedStreamKind(kind_)) {
      if (reader_->filterCode() != expectedFilterCode(kind_)) {
        return fail(ArchiveFailure::Unsupported, "not the compression its name says", ErrorKind::Unsupported);
      }
      break;
    }
    if (index + 1 > options_.limits.maxHeaders) {
      return fail(ArchiveFailure::SafetyLimit, "archive entries", ErrorKind::LimitExceeded);
    }
    auto name = archiveEntryName(entry, options_.limits.maxNameLength);
    if (name && *name == targetEntry_) {
      entryIndex_ = index;
      break;
    }
    ++index;
  }
  if (archive_entry_is_encrypted(entry)) {
    return fail(ArchiveFailure::Encrypted, "archive entry encrypted", ErrorKind::Unsupported);
  }
  if (isContainerKind(kind_)) {
    if (archive_entry_filetype(entry) != kStreamRegularFile) {
      return fail(ArchiveFailure::NotThere, "archive entry is not a file", ErrorKind::NotFound);
    }
    if (archive_entry_size_is_set(entry)) entrySize_ = static_cast<std::uint64_t>(archive_entry_size(entry));
  }
  deliveredAtEntryStart_ = reader_->bytesDelivered();
  failure_ = ArchiveFailure::None;
  return ok();
}

Status ArchiveStreamSource::readNext() {
  if (cancelRequested()) return fail(ArchiveFailure::Cancelled, "archive read", ErrorKind::Cancelled);
  std::size_t before = window_.size();
  window_.resize(before + kDecodeStep);
  std::int64_t got = reader_->readData(window_.data() + before, kDecodeStep);
  if (got < 0) {
    window_.resize(before);
    return failFromLibrary("archive_read_data");
  }
  window_.resize(before + static_cast<std::size_t>(got));
  if (got == 0) {
    atEnd_ = true;
    return ok();
  }
  auto count = static_cast<std::uint64_t>(got);
  decodedTotal_ += count;
  entryDecoded_ += count;
  if (entryDecoded_ > options_.limits.maxEntrySize) {
    return fail(ArchiveFailure::SafetyLimit, "archive uncompressed size", ErrorKind::LimitExceeded);
  }
  std::uint64_t consumed = reader_->bytesDelivered();
  if (isContainerKind(kind_)) consumed = consumed - deliveredAtEntryStart_ + kEntryStartAllowance;
  consumed = std::max<std::uint64_t>(consumed, 1);
  if (entryDecoded_ > kRatioFreeBytes && entryDecoded_ / consumed > options_.limits.maxExpansionRatio) {
    return fail(ArchiveFailure::SafetyLimit, "archive expansion ratio", ErrorKind::LimitExceeded);
  }
  return ok();
}

void ArchiveStreamSource::dropFront(std::uint64_t bytes) {
  bytes = std::min<std::uint64_t>(bytes, window_.size());
  window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(bytes));
  windowBase_ += bytes;
  bytesCompacted_ += window_.size();
}

void ArchiveStreamSource::compact() {
  const std::uint64_t keep = options_.limits.windowKeep;
  if (window_.size() <= 2 * keep) return;
  const std::uint64_t end = knownEnd();
  std::uint64_t cut;
  if (lastRead_) {
    cut = *lastRead_ > keep ? *lastRead_ - keep : 0;
  } else {
    cut = end - keep;
  }
  if (end > 4 * keep) cut = std::max(cut, end - 4 * keep);
  cut = std::min(cut, end - keep);
  if (cut >= windowBase_ && cut - windowBase_ >= keep) dropFront(cut - windowBase_);
}

Result<std::uint64_t> ArchiveStreamSource::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  std::lock_guard lock(mutex_);
  if (failure_ != ArchiveFailure::None) return keptFailure();
  if (offset < windowBase_) {
    ++restartCount_;
    if (auto reopened = reopen(); !reopened) return reopened.error();
  }
  const std::uint64_t keep = options_.limits.windowKeep;
  const std::uint64_t wanted = saturatingAdd<std::uint64_t>(offset, buffer.size());
  while (!atEnd_ && knownEnd() < wanted) {
    if (auto step = readNext(); !step) return step.error();
    if (window_.size() > 2 * keep && windowBase_ + keep < offset) {
      dropFront(std::min<std::uint64_t>(window_.size(), offset - keep - windowBase_));
    }
  }
  if (offset >= knownEnd()) return std::uint64_t{0};
  std::uint64_t count = std::min<std::uint64_t>(knownEnd() - offset, buffer.size());
  if (count > 0) std::memcpy(buffer.data(), window_.data() + (offset - windowBase_), count);
  lastRead_ = offset;
  compact();
  return count;
}

Result<std::uint64_t> ArchiveStreamSource::decodeTo(std::uint64_t target) {
  std::lock_guard lock(mutex_);
  if (failure_ != ArchiveFailure::None) return keptFailure();
  while (!atEnd_ && knownEnd() < target) {
    if (auto step = readNext(); !step) return step.error();
    compact();
  }
  return knownEnd();
}

Status ArchiveStreamSource::restart() {
  std::lock_guard lock(mutex_);
  if (failure_ != ArchiveFailure::None) return keptFailure();
  ++restartCount_;
  return reopen();
}

Status ArchiveStreamSource::advanceToEntry(std::u16string name) {
  std::lock_guard lock(mutex_);
  if (!isContainerKind(kind_) || !reader_ || failure_ != ArchiveFailure::None || name.empty()) {
    return makeError(ErrorKind::InvalidArgument, "archive advance");
  }
  window_.clear();
  windowBase_ = 0;
  lastRead_.reset();
  atEnd_ = false;
  entryDecoded_ = 0;
  targetEntry_ = std::move(name);
  entrySize_.reset();
  return seekEntry(entryIndex_ + 1);
}

std::uint64_t ArchiveStreamSource::decodedTotal() const {
  std::lock_guard lock(mutex_);
  return decodedTotal_;
}

std::uint32_t ArchiveStreamSource::restartCount() const {
  std::lock_guard lock(mutex_);
  return restartCount_;
}

std::pair<std::uint64_t, std::uint64_t> ArchiveStreamSource::decodedWindow() const {
  std::lock_guard lock(mutex_);
  return {windowBase_, knownEnd()};
}

bool ArchiveStreamSource::atEnd() const {
  std::lock_guard lock(mutex_);
  return atEnd_;
}

ArchiveFailure ArchiveStreamSource::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::uint64_t ArchiveStreamSource::archiveBytesRead() const {
  std::lock_guard lock(mutex_);
  return reader_ ? reader_->bytesDelivered() : 0;
}

std::uint64_t ArchiveStreamSource::bytesCompacted() const {
  std::lock_guard lock(mutex_);
  return bytesCompacted_;
}

std::uint64_t ArchiveStreamSource::entryIndex() const {
  std::lock_guard lock(mutex_);
  return entryIndex_;
}

}  // namespace qv
