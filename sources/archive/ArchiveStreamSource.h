#pragma once
// The byte source of one compressed stream or of one entry of a container archive, read where it
// lies: the archive library decodes the entry forward into a bounded window of decoded bytes, and
// positioned reads are served from that window. A read before the window restarts the decoding from
// the archive's start. Nothing is written to disk.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/base/Result.h"
#include "core/files/FileIdentity.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/archive/ArchiveReader.h"
#include "sources/archive/ArchiveReaderSlot.h"
#include "sources/file/ByteSource.h"

namespace qv {

struct ArchiveReadOptions {
  std::u16string entry;  // empty for a compressed stream
  ArchiveLimits limits;
  ArchiveCancelFlag cancelFlag;  // when set, every step stops with Cancelled
  ArchivePool pool = ArchivePool::Search;
};

// Leaves new bytes uninitialised: the window grows by a decoding step that the decoder then fills,
// and zeroing it first would cost one more pass over every decoded byte.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <typename U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }
};

class ArchiveStreamSource : public ByteSource {
 public:
  static constexpr std::size_t kDecodeStep = 65'536;
  // Decoded bytes allowed before the expansion ratio is checked.
  static constexpr std::uint64_t kRatioFreeBytes = 1'048'576;

  // Opened and positioned at the start of its entry (or stream). `failure` receives None on success.
  static Result<std::unique_ptr<ArchiveStreamSource>> open(std::u16string path, ArchiveReadOptions options,
                                                           ArchiveFailure* failure = nullptr);

  ~ArchiveStreamSource() override;
  ArchiveStreamSource(const ArchiveStreamSource&) = delete;
  ArchiveStreamSource& operator=(const ArchiveStreamSource&) = delete;

  // Offsets count decoded bytes of the entry.
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  // Decodes forward until `target` decoded bytes are known or the entry ends; gives the known end.
  Result<std::uint64_t> decodeTo(std::uint64_t target);
  // Counts a restart and reopens the archive at the entry's start.
  Status restart();
  // Moves on to a later entry of the same container in the same pass.
  Status advanceToEntry(std::u16string name);

  std::uint64_t decodedTotal() const;
  std::uint32_t restartCount() const;
  // The window's first offset and the end of the known decoded bytes.
  std::pair<std::uint64_t, std::uint64_t> decodedWindow() const;
  bool atEnd() const;
  ArchiveFailure failure() const;
  std::uint64_t archiveBytesRead() const;
  std::uint64_t bytesCompacted() const;
  std::uint64_t entryIndex() const;

  // Read right after open, before the source is handed to another thread.
  const FileIdentity& identity() const { return identity_; }
  // The size the entry's header claims: a claim, not a fact, until the entry has been decoded.
  std::optional<std::uint64_t> entrySize() const { return entrySize_; }
  ArchiveKind kind() const { return kind_; }
  const std::u16string& path() const { return path_; }

 private:
  ArchiveStreamSource(std::u16string path, ArchiveReadOptions options);

  Status reopen();
  Status seekEntry(std::uint64_t firstIndex);
  Status readNext();
  Status fail(ArchiveFailure failure, const char* context, ErrorKind kind);
  Status failFromLibrary(const char* context);
  Error keptFailure() const;
  void compact();
  void dropFront(std::uint64_t bytes);
  std::uint64_t knownEnd() const { return windowBase_ + window_.size(); }
  bool cancelRequested() const { return options_.cancelFlag && options_.cancelFlag->load(); }

  ArchiveReaderSlot slot_;
  std::u16string path_;
  ArchiveReadOptions options_;
  ArchiveKind kind_ = ArchiveKind::None;
  FileIdentity identity_;
  std::u16string targetEntry_;
  std::uint64_t entryIndex_ = 0;
  std::optional<std::uint64_t> entrySize_;

  mutable std::mutex mutex_;
  std::unique_ptr<ArchiveReader> reader_;
  std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> window_;
  std::uint64_t windowBase_ = 0;
  std::optional<std::uint64_t> lastRead_;
  bool atEnd_ = false;
  ArchiveFailure failure_ = ArchiveFailure::None;
  std::uint64_t decodedTotal_ = 0;
  std::uint64_t entryDecoded_ = 0;
  std::uint64_t deliveredAtEntryStart_ = 0;
  std::uint64_t bytesCompacted_ = 0;
  std::uint32_t restartCount_ = 0;
};

}  // namespace qv
