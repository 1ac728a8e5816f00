#pragma once
// One pass of the archive library over an archive file, driven through read, seek and skip callbacks
// of ours that read the file with positioned reads. Only the formats and filters of the kind its name
// says are enabled, so a file is read only as what its name says. The gzip layer is decoded by our own
// gzip decoder, several times faster than the library's filter, behind the same calls: a plain gzip
// file alone (one entry), a .tar.gz under the library's tar format, which reads what the decoder gives.
// Either way filter code 1 when the file starts with a gzip member, the filter's texts for failures.
// Likewise a ZIP member stored with deflate, unencrypted, is inflated by ISA-L where our locator finds
// it and its headers agree; the library lists the archive and reads every other member.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "core/files/FileIdentity.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/inflate/GzipStreamDecoder.h"
#include "sources/inflate/ZipMemberInflater.h"
#include "sources/zip/ZipLocator.h"

struct archive;
struct archive_entry;

namespace qv {

using ArchiveCancelFlag = std::shared_ptr<const std::atomic<bool>>;

class ArchiveReader {
 public:
  static constexpr std::size_t kBufferBytes = 262'144;  // 256 KiB per read of the archive file

  ~ArchiveReader();
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  // The library calls, each under the decoder-memory guard. The header is the library's, valid until
  // the next call.
  int nextHeader(archive_entry** entry);
  // Decoded bytes, 0 at the end of the entry, negative on failure.
  std::int64_t readData(void* buffer, std::size_t length);
  // The code of the library's first filter (0 none, 1 gzip, 2 bzip2, 6 xz, 13 lz4, 14 zstd).
  int filterCode();
  // The library's error text, converted from UTF-8; empty when it has none.
  std::u16string errorText();
  bool hasErrorText();

  // Whether a readData call that fails part way has given the bytes decoded before the failure first:
  // the library's calls drop them, the gzip decoder's and the ZIP member inflater's do not. For a ZIP
  // this is known once the entry's header has been read.
  bool givesBytesBeforeFailure() { return gzip_ != nullptr || takesZipMember(); }
  // A ZIP member inflated here pulls exactly its own compressed bytes: what is delivered after its
  // header is what its decoding consumed, with none of the data before it.
  bool countsMemberBytesExactly() { return takesZipMember(); }
  // Where the last header began in the data the container format reads (for a tar under a filter,
  // the decompressed stream); 0 when the library does not say.
  std::uint64_t headerStreamOffset();
  std::uint64_t fileSize() const { return fileSize_; }
  std::uint64_t bytesDelivered() const { return bytesDelivered_; }
  bool cancelled() const { return cancelled_; }
  std::uint32_t readError() const { return readError_; }
  bool cancelRequested() const;
  // Receives bytesDelivered after every read; for progress counters of long walks.
  void setProgress(std::atomic<std::uint64_t>* progress) { progress_ = progress; }

 private:
  friend Result<std::unique_ptr<ArchiveReader>> openArchiveReader(std::u16string_view, ArchiveKind,
                                                                  ArchiveCancelFlag, FileIdentity*,
                                                                  ArchiveFailure*);
  ArchiveReader() = default;

  // The file's next bytes at the read position, or -1 (with `failureText_`) when cancelled or failed.
  std::int64_t readFile(std::span<std::uint8_t> into);
  // The same at `offset`, the read position left alone. Uncounted reads (the ZIP locator's) stay out
  // of bytesDelivered, which the expansion-ratio limit divides by.
  std::int64_t readFileAt(std::uint64_t offset, std::span<std::uint8_t> into, bool counted = true);
  // Reads the first gzip member's header; gives the failure's text.
  std::optional<std::string> startGzip();
  // Also the first decoded bytes of a plain gzip file, where the library would have failed to open a
  // damaged file.
  std::optional<std::string> openGzip();
  std::int64_t readGzip(void* buffer, std::size_t length);
  // The decoder's failure text, or that of the file read under it.
  const char* gzipFailureText() const;
  // Sets that text as the library's error, with the errno its own filter or read callback would give.
  void passGzipFailure(archive* library) const;
  // After the tar format's last header: the rest of the gzip stream up to a bound, so that a stream
  // cut or damaged after the archive's end is not taken as whole. ARCHIVE_EOF or ARCHIVE_FATAL.
  int finishGzipUnderTar();

  // Whether the current ZIP entry's data is read by the member inflater; decided at its first read.
  bool takesZipMember();
  void startZipMember();
  std::int64_t readZipMember(void* buffer, std::size_t length);

  static std::int64_t onRead(archive* library, void* data, const void** buffer);
  // The tar format's input under a .tar.gz: the gzip decoder's output.
  static std::int64_t onReadDecoded(archive* library, void* data, const void** buffer);
  static std::int64_t onSkip(archive* library, void* data, std::int64_t request);
  static std::int64_t onSeek(archive* library, void* data, std::int64_t offset, int whence);

  archive* archive_ = nullptr;
  int file_ = -1;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t position_ = 0;
  std::uint64_t fileSize_ = 0;
  std::uint64_t bytesDelivered_ = 0;
  std::atomic<std::uint64_t>* progress_ = nullptr;
  ArchiveCancelFlag cancelFlag_;
  bool cancelled_ = false;
  std::uint32_t readError_ = 0;
  const char* failureText_ = nullptr;

  // The gzip decoder's side, in place of the library's gzip filter; `gzipAlone_` for a plain gzip file,
  // in place of the library altogether.
  std::unique_ptr<GzipStreamDecoder> gzip_;
  bool gzipAlone_ = false;
  archive_entry* gzipEntry_ = nullptr;
  bool gzipMember_ = false;
  bool gzipEntryGiven_ = false;
  std::vector<std::uint8_t> gzipFirst_;  // decoded at open, handed out first
  std::size_t gzipFirstAt_ = 0;

  // The ZIP side: the locator, made at the first member read, and the current entry as the library
  // gave it, with the file offset it had reached (the end of the entry's local header).
  bool zip_ = false;
  bool zipLocatorTried_ = false;
  std::optional<ZipLocator> zipLocator_;
  archive_entry* zipEntry_ = nullptr;
  std::uint64_t zipEntryDataOffset_ = 0;
  bool zipEntryDecided_ = true;
  std::unique_ptr<ZipMemberInflater> zipMember_;
  std::uint64_t zipReadAt_ = 0;
  std::uint64_t zipReadEnd_ = 0;
};

// A reader positioned before the first header. `identity` (when given) receives the file's identity
// when it can be read; `failure` receives the failure kind.
Result<std::unique_ptr<ArchiveReader>> openArchiveReader(std::u16string_view path, ArchiveKind kind,
                                                         ArchiveCancelFlag cancelFlag, FileIdentity* identity,
                                                         ArchiveFailure* failure);

// The entry's name as UTF-16; none when the header has no wide name or the name is longer than
// `maxLength` units.
std::optional<std::u16string> archiveEntryName(archive_entry* entry, std::uint32_t maxLength);

// The failure kind of a failed library call on `reader`; reads and clears the thread's guard flags.
ArchiveFailure archiveDecoderError(ArchiveReader& reader);

}  // namespace qv
