#pragma once
// The file source of a tab over an archive entry or a compressed log. It reads the entry where it
// lies through a stream source opened on first use; its duplicates share one block that records what
// is known of the entry. The entry's end is found by decoding forward (`advance`); a decode limit
// keeps a read far ahead of the decoded part from blocking its caller (it answers ShareBusy).
//
// The entry header's size is only a claim: the size is final, and `isComplete` true, only once the
// entry has been decoded to its end. A header that claims 40 GB for a few bytes never yields reads
// past the real end nor a 40 GB size.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "core/base/Result.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "sources/file/FileSource.h"

namespace qv {

class ArchiveEntrySource : public FileSource {
 public:
  struct Shared {
    CompressedMemberRef member;
    ArchiveLimits limits;
    std::atomic<bool> closed{false};  // also the cancel flag of every stream of this block

    std::mutex stateMutex;  // guards the fields below up to `failure`
    bool headerSizeKnown = false;
    std::uint64_t headerSize = 0;
    bool complete = false;
    std::uint64_t completeSize = 0;
    ArchiveFailure failure = ArchiveFailure::None;
    // A damaged entry or one a safety limit stopped: its end is where decoding stopped, and what came
    // before stays readable (a new pass fails at the same place). Any other lasting failure also ends
    // the entry, but no new pass is made.
    bool stopped = false;

    std::atomic<std::uint64_t> decodedHigh{0};
    std::atomic<std::uint64_t> decodedTotal{0};
    std::atomic<std::uint32_t> restarts{0};
    std::atomic<std::uint32_t> streamOpens{0};

    std::mutex identityMutex;
    FileIdentity identity;

    std::int64_t creationTime = 0;
    std::int64_t lastWriteTime = 0;
  };

  // Bytes one background slice of the document's indexing job decodes.
  static constexpr std::uint64_t kAdvanceSliceBytes = 8'388'608;
  // Decoded on a helper thread ahead of what the tab asked for, where the process has two cores or more,
  // so that inflating the entry and finding its lines run at once.
  static constexpr std::uint64_t kDecodeAheadBytes = 4'194'304;

  explicit ArchiveEntrySource(std::shared_ptr<Shared> shared);
  ~ArchiveEntrySource() override;

  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;
  Result<std::unique_ptr<FileSource>> duplicate() override;
  Result<std::uint64_t> size() override;
  Result<FileIdentity> identity() override;
  Result<std::u16string> currentPath() override;
  Result<std::int64_t> creationTime() override;
  Result<std::int64_t> lastWriteTime() override;
  bool isArchiveEntry() const override { return true; }
  bool isComplete() const override;
  Result<std::uint64_t> advance(std::uint64_t maxBytes) override;
  void releaseStream() override;
  void setDecodeLimit(std::uint64_t bytes) override;
  void cancel() override;
  ArchiveFailure readStopped() const override;

  // Opens the stream and decodes the first byte, so that an unreadable entry never becomes a tab.
  // `failure` receives None, ReadersBusy for ShareBusy, Cancelled, or the block's failure.
  Status prepare(ArchiveFailure* failure = nullptr);

  // The size the header claims, when it states one (a claim, not the size).
  std::optional<std::uint64_t> headerSize() const;
  const std::shared_ptr<Shared>& shared() const { return shared_; }

  // For the tab readers' places (IdleArchiveStreams): whether a decoder is held, when it was last
  // used (steady clock, ns), and giving it up when it was not used after `idleBefore` and no read is
  // in progress.
  bool holdsStream() const { return holdsStream_.load(); }
  std::int64_t lastUse() const { return lastUse_.load(); }
  bool releaseIfIdleSince(std::int64_t idleBefore);

 private:
  Status ensureStream();
  // Under `mutex_`.
  Result<std::uint64_t> readOnce(std::uint64_t offset, std::span<std::uint8_t> buffer);
  // Folds what the stream did since the last look into the block.
  void bookkeep(bool countRestarts = true);
  Status decodeForward(std::uint64_t target);
  // Under the block's `stateMutex`: records the first lasting failure and ends the entry at `end`.
  void endAt(ArchiveFailure failure, std::uint64_t end);
  // Where decoding stopped for good, when it did.
  std::optional<std::uint64_t> stoppedEnd() const;
  // Under `mutex_`: drops the decoder and its place.
  void dropStream();

  std::shared_ptr<Shared> shared_;
  std::mutex mutex_;
  std::unique_ptr<ArchiveStreamSource> stream_;
  std::uint64_t decodeLimit_ = 0;
  std::uint64_t seenDecoded_ = 0;
  std::uint32_t seenRestarts_ = 0;
  std::atomic<bool> holdsStream_{false};
  std::atomic<std::int64_t> lastUse_{0};
};

// Makes the shared block (identity from the reference) and takes the archive file's times; nothing
// is decoded.
std::unique_ptr<ArchiveEntrySource> makeArchiveEntrySource(const CompressedMemberRef& member,
                                                           const ArchiveLimits& limits = {});

}  // namespace qv
