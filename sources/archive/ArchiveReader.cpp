#include "sources/archive/ArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveDiagnostics.h"
#include "sources/archive/DecoderAllocationGuard.h"
#include "sources/file/ByteSource.h"
#include "sources/file/FileIdentity.h"

namespace qv {

namespace {

constexpr const char* kCancelledText = "cancelled";
constexpr const char* kReadFailedText = "read failed";
// What follows a tar archive's end is padding to its record, seldom more than a few KiB: that much of
// the gzip stream is still decoded and checked; a longer rest is left unread, as the library's gzip
// filter leaves all of it.
constexpr std::uint64_t kGzipEndCheckBytes = 1u << 20;

bool containsText(std::string_view text, std::string_view piece) {
  return text.find(piece) != std::string_view::npos;
}

bool unrecognised(const char* text) {
  return text == nullptr || containsText(text, "Unrecognized archive format") ||
         containsText(text, "nsupported");
}

// The lower of two enabling results counts.
int enableKind(archive* library, ArchiveKind kind) {
  auto both = [](int a, int b) { return std::min(a, b); };
  switch (kind) {
    case ArchiveKind::Gzip:
      return both(archive_read_support_format_raw(library), archive_read_support_filter_gzip(library));
    case ArchiveKind::Zstd:
      return both(archive_read_support_format_raw(library), archive_read_support_filter_zstd(library));
    case ArchiveKind::Zip:
      return archive_read_support_format_zip_seekable(library);
    case ArchiveKind::TarGz:
      return archive_read_support_format_tar(library);  // the gzip layer is our decoder's
    case ArchiveKind::TarZst:
      return both(archive_read_support_format_tar(library), archive_read_support_filter_zstd(library));
    case ArchiveKind::Tar:
      return archive_read_support_format_tar(library);
    case ArchiveKind::Rar:
      return both(archive_read_support_format_rar5(library), archive_read_support_format_rar(library));
    case ArchiveKind::SevenZip:
      return archive_read_support_format_7zip(library);
    case ArchiveKind::Xz:
      return both(archive_read_support_format_raw(library), archive_read_support_filter_xz(library));
    case ArchiveKind::Bzip2:
      return both(archive_read_support_format_raw(library), archive_read_support_filter_bzip2(library));
    case ArchiveKind::Lz4:
      return both(archive_read_support_format_raw(library), archive_read_support_filter_lz4(library));
    case ArchiveKind::TarXz:
      return both(archive_read_support_format_tar(library), archive_read_support_filter_xz(library));
    case ArchiveKind::TarBz2:
      return both(archive_read_support_format_tar(library), archive_read_support_filter_bzip2(library));
    case ArchiveKind::TarLz4:
      return both(archive_read_support_format_tar(library), archive_read_support_filter_lz4(library));
    default:
      return ARCHIVE_FATAL;
  }
}

// Every call into the library runs under the decoder-memory guard and a UTF-8 character type on this
// thread: the library converts entry names through the thread's locale, and under "C" every
// non-ASCII name would be lost. The process locale is left alone.
class LibraryScope {
 public:
  LibraryScope() {
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 != static_cast<locale_t>(nullptr)) previous_ = ::uselocale(utf8);
  }
  ~LibraryScope() {
    if (previous_ != static_cast<locale_t>(nullptr)) ::uselocale(previous_);
  }
  LibraryScope(const LibraryScope&) = delete;
  LibraryScope& operator=(const LibraryScope&) = delete;

 private:
  DecoderAllocationScope guard_;
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

bool seekable(ArchiveKind kind) {
  return kind == ArchiveKind::Zip || kind == ArchiveKind::SevenZip;
}

// The archive file as the ZIP locator reads it, through the reader's positioned reads.
class ReaderBytes final : public ByteSource {
 public:
  using ReadAt = std::function<std::int64_t(std::uint64_t, std::span<std::uint8_t>)>;
  explicit ReaderBytes(ReadAt readAt) : readAt_(std::move(readAt)) {}
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    const std::int64_t got = readAt_(offset, buffer);
    if (got < 0) return makeError(ErrorKind::IoError, "archive read");
    return static_cast<std::uint64_t>(got);
  }

 private:
  ReadAt readAt_;
};

// ZIP flags the member inflater reads past: deflate's option bits, the data descriptor, UTF-8 names.
// Any other (encryption, patched data, strong encryption) leaves the member to the library.
constexpr std::uint16_t kInflaterZipFlags = 0x0002 | 0x0004 | 0x0008 | 0x0800;
constexpr std::uint16_t kDeflateMethod = 8;

// The seekable ZIP reader knows an archive by its central directory at the end: one that begins with a
// ZIP entry header but lost its end (cut short, a copy broken off) is damaged, not of an unknown kind.
bool beginsAsZip(int file) {
  constexpr std::array<std::uint8_t, 4> kLocalHeader = {'P', 'K', 3, 4};
  std::array<std::uint8_t, 4> head{};
  const auto got = sys::readFullyAt(file, head.data(), head.size(), 0, "archive signature");
  return got && *got == head.size() && head == kLocalHeader;
}

// The failure of an open that the decoder refused, with its diagnostic written. `ownSignature`: the
// file begins as its kind does, so a decoder that does not recognise it found it damaged.
Error openFailed(ArchiveReader& reader, std::u16string_view path, const char* text, ArchiveFailure* failure,
                 bool ownSignature = false) {
  ArchiveFailure kept;
  if (reader.cancelRequested()) {
    kept = ArchiveFailure::Cancelled;
  } else if (reader.readError() != 0) {
    kept = ArchiveFailure::Unreadable;
  } else if (takeAllocationRefused()) {
    kept = ArchiveFailure::SafetyLimit;
  } else if (unrecognised(text) && !ownSignature) {
    kept = ArchiveFailure::Unsupported;
  } else {
    kept = ArchiveFailure::Damaged;
  }
  std::u16string line = u"archive: cannot open " + std::u16string(path) + u": ";
  if (text != nullptr) line += utf8ToUtf16(text);
  writeArchiveDiagnostic(line);
  Error error = archiveFailureError(failure, kept, "archive_read_open");
  error.code = reader.readError();
  return error;
}

}  // namespace

ArchiveReader::~ArchiveReader() {
  if (gzipEntry_ != nullptr) archive_entry_free(gzipEntry_);
  if (archive_ != nullptr) {
    LibraryScope scope;
    archive_read_free(archive_);
  }
  if (file_ >= 0) ::close(file_);
}

bool ArchiveReader::cancelRequested() const {
  return cancelled_ || (cancelFlag_ && cancelFlag_->load());
}

int ArchiveReader::nextHeader(archive_entry** entry) {
  if (gzipAlone_) {
    if (gzipEntryGiven_) return ARCHIVE_EOF;
    gzipEntryGiven_ = true;
    *entry = gzipEntry_;
    return ARCHIVE_OK;
  }
  LibraryScope scope;
  const int result = archive_read_next_header(archive_, entry);
  if (result == ARCHIVE_EOF && gzip_) return finishGzipUnderTar();
  if (zip_) {
    zipMember_.reset();
    // A header with a warning (fields that disagree) stays the library's to read.
    zipEntry_ = result == ARCHIVE_OK ? *entry : nullptr;
    zipEntryDataOffset_ = static_cast<std::uint64_t>(archive_filter_bytes(archive_, 0));
    zipEntryDecided_ = false;
  }
  return result;
}

std::int64_t ArchiveReader::readData(void* buffer, std::size_t length) {
  if (gzipAlone_) return readGzip(buffer, length);
  if (takesZipMember()) return readZipMember(buffer, length);
  LibraryScope scope;
  return archive_read_data(archive_, buffer, length);
}

bool ArchiveReader::takesZipMember() {
  if (!zipEntryDecided_) startZipMember();
  return zipMember_ != nullptr;
}

void ArchiveReader::startZipMember() {
  zipEntryDecided_ = true;
  if (zipEntry_ == nullptr || archive_entry_filetype(zipEntry_) != AE_IFREG ||
      archive_entry_is_encrypted(zipEntry_) != 0 || archive_entry_size_is_set(zipEntry_) == 0) {
    return;
  }
  ReaderBytes file(
      [this](std::uint64_t offset, std::span<std::uint8_t> into) { return readFileAt(offset, into, false); });
  if (!zipLocatorTried_) {
    zipLocatorTried_ = true;
    zipLocator_ = ZipLocator::open(file, fileSize_);
  }
  if (!zipLocator_) return;
  const auto place = zipLocator_->memberAt(file, zipEntryDataOffset_);
  if (!place) return;
  const ZipDirectoryEntry& member = place->entry;
  if (member.method != kDeflateMethod || (member.flags & ~kInflaterZipFlags) != 0 ||
      member.compressedSize == 0) {
    return;
  }
  // The library's entry must be this member: the same name and size, besides the data's offset.
  {
    LibraryScope scope;
    const char* name = archive_entry_pathname_utf8(zipEntry_);
    if (name == nullptr || member.name != name) return;
  }
  if (static_cast<std::uint64_t>(archive_entry_size(zipEntry_)) != member.uncompressedSize) return;
  zipReadAt_ = place->dataOffset;
  zipReadEnd_ = place->dataOffset + member.compressedSize;
  ZipMemberDeclared declared{member.compressedSize, member.uncompressedSize, member.crc32, member.zip64Size};
  zipMember_ = std::make_unique<ZipMemberInflater>(
      [this](std::span<std::uint8_t> into) -> std::int64_t {
        const auto room =
            static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), zipReadEnd_ - zipReadAt_));
        const std::int64_t got = readFileAt(zipReadAt_, into.first(room));
        if (got > 0) zipReadAt_ += static_cast<std::uint64_t>(got);
        return got;
      },
      declared);
}

std::int64_t ArchiveReader::readZipMember(void* buffer, std::size_t length) {
  const std::int64_t got =
      zipMember_->read(std::span<std::uint8_t>(static_cast<std::uint8_t*>(buffer), length));
  if (got >= 0) return got;
  // As the library answers: a stream that inflated whole but fails its checks warns, any other fails.
  return zipMember_->failedCheck() ? ARCHIVE_WARN : ARCHIVE_FATAL;
}

std::uint64_t ArchiveReader::headerStreamOffset() {
  if (gzipAlone_) return 0;
  LibraryScope scope;
  const la_int64_t position = archive_read_header_position(archive_);
  return position > 0 ? static_cast<std::uint64_t>(position) : 0;
}

int ArchiveReader::filterCode() {
  if (gzip_) return gzipMember_ ? ARCHIVE_FILTER_GZIP : ARCHIVE_FILTER_NONE;
  return archive_filter_code(archive_, 0);
}

bool ArchiveReader::hasErrorText() {
  if (gzipAlone_) return failureText_ != nullptr || !gzip_->errorText().empty();
  if (zipMember_) return failureText_ != nullptr || !zipMember_->errorText().empty();
  return archive_error_string(archive_) != nullptr;
}

std::u16string ArchiveReader::errorText() {
  if (gzipAlone_) return utf8ToUtf16(gzipFailureText());
  if (zipMember_)
    return utf8ToUtf16(failureText_ != nullptr ? failureText_ : zipMember_->errorText().c_str());
  const char* text = archive_error_string(archive_);
  return text == nullptr ? std::u16string() : utf8ToUtf16(text);
}

std::int64_t ArchiveReader::readFile(std::span<std::uint8_t> into) {
  const std::int64_t got = readFileAt(position_, into);
  if (got > 0) position_ += static_cast<std::uint64_t>(got);
  return got;
}

std::int64_t ArchiveReader::readFileAt(std::uint64_t offset, std::span<std::uint8_t> into, bool counted) {
  if (cancelFlag_ && cancelFlag_->load()) {
    cancelled_ = true;
    failureText_ = kCancelledText;
    return -1;
  }
  ssize_t got;
  do {
    got = ::pread(file_, into.data(), into.size(), static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    readError_ = static_cast<std::uint32_t>(errno);
    failureText_ = kReadFailedText;
    return -1;
  }
  auto count = static_cast<std::uint64_t>(got);
  if (!counted) return static_cast<std::int64_t>(count);
  bytesDelivered_ += count;
  if (progress_ != nullptr) progress_->store(bytesDelivered_);
  return static_cast<std::int64_t>(count);
}

std::int64_t ArchiveReader::onRead(archive* library, void* data, const void** buffer) {
  auto& reader = *static_cast<ArchiveReader*>(data);
  const std::int64_t got = reader.readFile(reader.buffer_);
  if (got < 0) {
    archive_set_error(library, reader.cancelled_ ? ECANCELED : EIO, "%s", reader.failureText_);
    return -1;
  }
  *buffer = reader.buffer_.data();
  return got;
}

const char* ArchiveReader::gzipFailureText() const {
  return failureText_ != nullptr ? failureText_ : gzip_->errorText().c_str();
}

void ArchiveReader::passGzipFailure(archive* library) const {
  constexpr int kMiscellaneous = -1;  // the library's own number for its decoders' failures
  const int number = cancelled_ ? ECANCELED : readError_ != 0 ? EIO : kMiscellaneous;
  archive_set_error(library, number, "%s", gzipFailureText());
}

std::optional<std::string> ArchiveReader::startGzip() {
  gzip_ =
      std::make_unique<GzipStreamDecoder>([this](std::span<std::uint8_t> into) { return readFile(into); });
  const GzipStreamDecoder::Opening opening = gzip_->open();
  if (opening == GzipStreamDecoder::Opening::Failed) return std::string(gzipFailureText());
  // A file that does not start with a member is handed on as it is, as the library passes a file no
  // filter claims.
  gzipMember_ = opening == GzipStreamDecoder::Opening::Gzip;
  return std::nullopt;
}

std::optional<std::string> ArchiveReader::openGzip() {
  gzipAlone_ = true;
  gzipEntry_ = archive_entry_new();
  if (gzipEntry_ == nullptr) return std::string("out of memory");
  // What the library's raw format gives a compressed stream's one entry.
  archive_entry_copy_pathname(gzipEntry_, "data");
  archive_entry_set_filetype(gzipEntry_, AE_IFREG);
  if (auto failed = startGzip()) return failed;
  if (!gzipMember_) {
    // The library's raw format takes any bytes but none.
    if (gzip_->bytesPulled() == 0) return std::string("Unrecognized archive format");
    return std::nullopt;
  }
  // The library decodes a first block while it opens, so damage there fails the open.
  constexpr std::size_t kFirstBlock = 65'536;
  gzipFirst_.resize(kFirstBlock);
  const std::int64_t got = gzip_->read(gzipFirst_);
  if (got < 0) return std::string(gzipFailureText());
  gzipFirst_.resize(static_cast<std::size_t>(got));
  return std::nullopt;
}

std::int64_t ArchiveReader::onReadDecoded(archive* library, void* data, const void** buffer) {
  auto& reader = *static_cast<ArchiveReader*>(data);
  const std::int64_t got = reader.gzip_->read(reader.buffer_);
  if (got < 0) {
    reader.passGzipFailure(library);
    return -1;
  }
  *buffer = reader.buffer_.data();
  return got;
}

int ArchiveReader::finishGzipUnderTar() {
  if (!gzipMember_) return ARCHIVE_EOF;
  // Not the library's buffer: the tar format may still hold bytes of it.
  std::vector<std::uint8_t> rest(65'536);
  for (std::uint64_t decoded = 0; decoded < kGzipEndCheckBytes;) {
    const std::int64_t got = gzip_->read(rest);
    if (got == 0) return ARCHIVE_EOF;
    if (got < 0) {
      passGzipFailure(archive_);
      return ARCHIVE_FATAL;
    }
    decoded += static_cast<std::uint64_t>(got);
  }
  return ARCHIVE_EOF;
}

std::int64_t ArchiveReader::readGzip(void* buffer, std::size_t length) {
  if (gzipFirstAt_ < gzipFirst_.size()) {
    const std::size_t count = std::min(length, gzipFirst_.size() - gzipFirstAt_);
    std::memcpy(buffer, gzipFirst_.data() + gzipFirstAt_, count);
    gzipFirstAt_ += count;
    return static_cast<std::int64_t>(count);
  }
  const std::int64_t got = gzip_->read(std::span<std::uint8_t>(static_cast<std::uint8_t*>(buffer), length));
  return got < 0 ? ARCHIVE_FATAL : got;
}

std::int64_t ArchiveReader::onSkip(archive* /*library*/, void* data, std::int64_t request) {
  auto& reader = *static_cast<ArchiveReader*>(data);
  if (request <= 0) return 0;
  std::uint64_t room = reader.position_ < reader.fileSize_ ? reader.fileSize_ - reader.position_ : 0;
  std::uint64_t skipped = std::min<std::uint64_t>(static_cast<std::uint64_t>(request), room);
  reader.position_ += skipped;
  return static_cast<std::int64_t>(skipped);
}

std::int64_t ArchiveReader::onSeek(archive* /*library*/, void* data, std::int64_t offset, int whence) {
  auto& reader = *static_cast<ArchiveReader*>(data);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<std::int64_t>(reader.position_);
  if (whence == SEEK_END) base = static_cast<std::int64_t>(reader.fileSize_);
  std::int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return ARCHIVE_FATAL;
  reader.position_ = std::min(static_cast<std::uint64_t>(target), reader.fileSize_);
  return static_cast<std::int64_t>(reader.position_);
}

Result<std::unique_ptr<ArchiveReader>> openArchiveReader(std::u16string_view path, ArchiveKind kind,
                                                         ArchiveCancelFlag cancelFlag, FileIdentity* identity,
                                                         ArchiveFailure* failure) {
  installDecoderAllocationGuard();
  std::unique_ptr<ArchiveReader> reader(new ArchiveReader());
  reader->cancelFlag_ = std::move(cancelFlag);
  // Without O_NONBLOCK a FIFO named like an archive would hold this thread until a writer came.
  auto openedFile = sys::openFile(path, O_RDONLY | O_NONBLOCK, 0, "archive open");
  if (!openedFile) {
    Error error = openedFile.error();
    error.kind = error.kind == ErrorKind::NotFound ? ErrorKind::NotFound : ErrorKind::IoError;
    if (failure != nullptr) {
      *failure = error.kind == ErrorKind::NotFound ? ArchiveFailure::NotThere : ArchiveFailure::Unreadable;
    }
    return error;
  }
  reader->file_ = openedFile->release();
  sys::adviseSequential(reader->file_);
  const auto facts = sys::factsOfHandle(reader->file_, "archive size");
  if (!facts) {
    Error error = facts.error();
    error.kind = ErrorKind::IoError;
    if (failure != nullptr) *failure = ArchiveFailure::Unreadable;
    return error;
  }
  if (!facts->isRegular()) {
    // A pipe, socket or device has no size to seek in and may never answer a read: refused at once.
    writeArchiveDiagnostic(u"archive: cannot open " + std::u16string(path) + u": not a regular file");
    return archiveFailureError(failure, ArchiveFailure::Unreadable, "archive open: not a regular file");
  }
  if (Status cleared = sys::setBlocking(reader->file_, "archive open"); !cleared) {
    Error error = cleared.error();
    error.kind = ErrorKind::IoError;
    if (failure != nullptr) *failure = ArchiveFailure::Unreadable;
    return error;
  }
  reader->fileSize_ = facts->size;
  if (identity != nullptr) {
    if (auto seen = identityOfHandle(reader->file_)) *identity = *seen;
  }
  if (kind == ArchiveKind::Gzip) {
    takeAllocationRefused();
    if (auto failed = reader->openGzip()) return openFailed(*reader, path, failed->c_str(), failure);
    return reader;
  }
  reader->buffer_.resize(ArchiveReader::kBufferBytes);
  if (kind == ArchiveKind::TarGz) {
    takeAllocationRefused();
    if (auto failed = reader->startGzip()) return openFailed(*reader, path, failed->c_str(), failure);
  }

  {
    LibraryScope scope;
    reader->archive_ = archive_read_new();
  }
  if (reader->archive_ == nullptr) {
    if (failure != nullptr) *failure = ArchiveFailure::Unreadable;
    return makeError(ErrorKind::Internal, "archive_read_new");
  }
  if (kind == ArchiveKind::None) {
    return archiveFailureError(failure, ArchiveFailure::Unsupported, "not a supported archive name");
  }
  if (enableKind(reader->archive_, kind) < ARCHIVE_WARN) {
    return archiveFailureError(failure, ArchiveFailure::Unsupported, "archive support");
  }
  archive* library = reader->archive_;
  reader->zip_ = kind == ArchiveKind::Zip;
  if (reader->gzip_) {
    // Decoded bytes cannot be skipped over in the file: the library reads past what it skips.
    archive_read_set_read_callback(library, &ArchiveReader::onReadDecoded);
  } else {
    archive_read_set_read_callback(library, &ArchiveReader::onRead);
    archive_read_set_skip_callback(library, &ArchiveReader::onSkip);
  }
  if (seekable(kind)) archive_read_set_seek_callback(library, &ArchiveReader::onSeek);
  archive_read_set_callback_data(library, reader.get());

  takeAllocationRefused();  // a flag left by an earlier archive on this thread is not this one's
  int openResult;
  {
    LibraryScope scope;
    openResult = archive_read_open1(library);
  }
  if (openResult == ARCHIVE_OK || openResult == ARCHIVE_WARN) return reader;
  return openFailed(*reader, path, archive_error_string(library), failure,
                    kind == ArchiveKind::Zip && beginsAsZip(reader->file_));
}

std::optional<std::u16string> archiveEntryName(archive_entry* entry, std::uint32_t maxLength) {
  LibraryScope scope;
  std::u16string converted;
  // The UTF-8 form does not depend on the process locale, in which the wide form fails for any
  // non-ASCII name under "C".
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) {
    converted = utf8ToUtf16(utf8);
  } else if (const wchar_t* wide = archive_entry_pathname_w(entry)) {
    for (const wchar_t* p = wide; *p != 0 && converted.size() <= maxLength; ++p) {
      std::string one;
      auto codePoint = static_cast<char32_t>(*p);
      appendCodePointUtf8(one, codePoint <= 0x10FFFF ? codePoint : U'\uFFFD');
      appendUtf16(converted, one);
    }
  } else {
    return std::nullopt;
  }
  if (converted.size() > maxLength) return std::nullopt;
  return converted;
}

ArchiveFailure archiveDecoderError(ArchiveReader& reader) {
  if (reader.cancelRequested()) return ArchiveFailure::Cancelled;
  if (reader.readError() != 0) return ArchiveFailure::Unreadable;
  if (takeAllocationRefused()) {
    writeArchiveDiagnostic(
        u"archive: a decoder asked for more than 256 MiB at once - refused (a safety limit)");
    return ArchiveFailure::SafetyLimit;
  }
  if (takeBzip2InternalError() != 0) return ArchiveFailure::Damaged;
  if (!reader.hasErrorText()) return ArchiveFailure::Damaged;
  std::string text = utf16ToUtf8(reader.errorText());
  if (containsText(text, "ncrypt") || containsText(text, "assphrase")) return ArchiveFailure::Encrypted;
  if (containsText(text, "requires too much memory") || containsText(text, "Frame requires")) {
    return ArchiveFailure::SafetyLimit;
  }
  if (unrecognised(text.c_str())) return ArchiveFailure::Unsupported;
  return ArchiveFailure::Damaged;
}

}  // namespace qv
