#pragma once
// The byte source of one compressed stream or of one entry of a container archive, read where it
// lies: the archive library decodes the entry forward into a bounded window of decoded bytes, and
// positioned reads are served from that window. A read before the window restarts the decoding from
// the archive's start. Nothing is written to disk. On request a helper thread decodes ahead of the
// readers; they still take the decoded steps in order, so what they see is the same either way.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/base/Result.h"
#include "core/files/FileIdentity.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/archive/ArchiveReader.h"
#include "sources/archive/ArchiveReaderSlot.h"
#include "sources/archive/DecodedBlockWindow.h"
#include "sources/file/ByteSource.h"

namespace qv {

struct ArchiveReadOptions {
  std::u16string entry;  // empty for a compressed stream
  ArchiveLimits limits;
  ArchiveCancelFlag cancelFlag;  // when set, every step stops with Cancelled
  ArchivePool pool = ArchivePool::Search;
};

class ArchiveStreamSource : public ByteSource {
 public:
  // The gzip decoder fills the rest of a window block at once (each call into ISA-L copies up to 64 KiB
  // through a history buffer of its own, every byte again at 64 KiB a call); what a call gives is
  // handed out in steps that end at multiples of kDecodeStep, the same whichever thread decoded them.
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
  // From now on a helper thread decodes while the readers read, up to `aheadBytes` beyond the furthest
  // byte they asked for. Each step is still taken in by a reader in order, with the counts and the
  // failure it had, so bytes, totals and failures come out as they would without the helper.
  void decodeAhead(std::uint64_t aheadBytes);

  std::uint64_t decodedTotal() const;
  std::uint32_t restartCount() const;
  // The window's first offset and the end of the known decoded bytes.
  std::pair<std::uint64_t, std::uint64_t> decodedWindow() const;
  bool atEnd() const;
  ArchiveFailure failure() const;
  // The decoded bytes that came before the failing step: a new pass over the same archive serves them
  // again before it fails at the same place.
  std::uint64_t failedAt() const;
  std::uint64_t archiveBytesRead() const;
  std::uint64_t entryIndex() const;

  // Read right after open, before the source is handed to another thread.
  const FileIdentity& identity() const { return identity_; }
  // The size the entry's header claims: a claim, not a fact, until the entry has been decoded.
  std::optional<std::uint64_t> entrySize() const { return entrySize_; }
  ArchiveKind kind() const { return kind_; }
  const std::u16string& path() const { return path_; }

 private:
  // One decoding step as the decoder left it; the readers take the steps in, in order.
  struct DecodedStep {
    std::uint64_t bytes = 0;      // with no failure, 0 is the entry's end
    std::uint64_t delivered = 0;  // archive bytes read after the step
    ArchiveFailure failure = ArchiveFailure::None;
    Error error;
    std::exception_ptr thrown;  // the decoding threw on the helper; rethrown where it is taken in
  };

  ArchiveStreamSource(std::u16string path, ArchiveReadOptions options);

  // Under the lock, with the helper paused.
  Status reopen();
  Status seekEntry(std::uint64_t firstIndex);
  Status fail(ArchiveFailure failure, const char* context, ErrorKind kind);
  Status failFromLibrary(const char* context);
  Error keptFailure() const;
  void resetEntry();
  // Takes in the next decoded step, decoding it here when no helper does or the helper has not run yet;
  // its failure ends the read.
  Status takeStep(std::unique_lock<std::mutex>& lock);
  void compact();
  void askFor(std::uint64_t end);
  Status rewind(std::unique_lock<std::mutex>& lock);

  // The decoder's side: the helper's while it runs, else the lock holder's. Fills `place` as far as one
  // call goes and cuts what it gave into steps.
  void decodeSteps(std::span<std::uint8_t> place, std::vector<DecodedStep>& steps);
  // The failure of the library call that just failed, with its diagnostic written.
  ArchiveFailure libraryFailure();
  // Decodes the next steps into the window, outside the lock when the helper does it.
  void produce(std::unique_lock<std::mutex>& lock, bool byHelper);
  void helperLoop();
  std::uint64_t decodeLimit() const;
  bool helperHasWork() const;
  void wakeHelper(bool always);
  void pauseHelper(std::unique_lock<std::mutex>& lock);
  void resumeHelper();

  bool cancelRequested() const { return options_.cancelFlag && options_.cancelFlag->load(); }

  ArchiveReaderSlot slot_;
  std::u16string path_;
  ArchiveReadOptions options_;
  ArchiveKind kind_ = ArchiveKind::None;
  FileIdentity identity_;

  // Decoder state: the reader and what it decoded of the entry.
  std::unique_ptr<ArchiveReader> reader_;
  std::uint64_t entryDecoded_ = 0;
  std::uint64_t deliveredAtEntryStart_ = 0;
  std::uint64_t entryStreamStart_ = 0;  // of a tar under a filter: the entry's header in the decoded stream

  mutable std::mutex mutex_;
  std::condition_variable helperWake_;  // more is wanted, or the helper must pause or end
  std::condition_variable stepReady_;   // a step was decoded, or the helper paused
  std::thread helper_;
  std::uint64_t aheadBytes_ = 0;
  bool helperMayRun_ = false;
  bool helperBusy_ = false;
  bool helperWaiting_ = false;
  bool helperEnding_ = false;
  bool helperStarted_ = false;  // the helper has taken the lock once: until then it decodes nothing
  bool decoderDone_ = false;    // the decoder reached the end or failed
  std::uint64_t wantedEnd_ = 0;
  DecodedBlockWindow window_;  // holds the steps decoded, taken in or not
  std::deque<DecodedStep> steps_;

  // What the readers took in.
  std::u16string targetEntry_;
  std::uint64_t entryIndex_ = 0;
  std::optional<std::uint64_t> entrySize_;
  std::uint64_t knownEnd_ = 0;
  std::optional<std::uint64_t> lastRead_;
  bool atEnd_ = false;
  ArchiveFailure failure_ = ArchiveFailure::None;
  std::uint64_t failedAt_ = 0;
  std::uint64_t decodedTotal_ = 0;
  std::uint64_t archiveBytesRead_ = 0;
  std::uint32_t restartCount_ = 0;
};

}  // namespace qv
