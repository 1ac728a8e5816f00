// The activation service's files: activations.json read at start and rewritten while leases change, and
// activation-history.jsonl appended in batches and kept to its last lines.

#include <fcntl.h>
#include <unistd.h>

#include "alerts/activation/ActivationsFile.h"
#include "alerts/activationservice/ActivationService.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/text/utf/Utf.h"

namespace qv {

namespace {

// The activations are limited to 4 MiB and the history to 64 MiB; readFileBytes gets the limit
// together with the path.
constexpr std::uint64_t kMaxActivationsFileBytes = 4'194'304;
constexpr std::uint64_t kMaxHistoryFileBytes = 67'108'864;

// The last `keep` non-empty lines of `bytes`; a last line without its end counts.
std::string lastLines(std::string_view bytes, std::size_t keep, std::size_t& kept) {
  // The views point into `bytes`, which must outlive them. For "a\nb\nc" and a keep of 2 they are
  // a, b and c, `first` is 1, and the result is "b\nc\n" with `kept` 2.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    // After a last line without '\n' this is one past the size, which ends the loop.
    start = end + 1;
  }
  const std::size_t first = lines.size() > keep ? lines.size() - keep : 0;
  std::string out;
  kept = 0;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    out.append(lines[i]);
    out += '\n';
    ++kept;
  }
  return out;
}

}  // namespace

// Call this before leases are added, because it begins by emptying leases_. A missing file is an
// ordinary empty start, not a refusal.
Checked<void> ActivationService::load(std::int64_t now) {
  leases_.clear();
  if (!writesFiles() || folder_.empty()) return {};
  const std::u16string path = folder_ + u"/activations.json";
  Result<std::string> bytes = readFileBytes(path, kMaxActivationsFileBytes);
  if (!bytes) {
    if (bytes.error().kind == ErrorKind::NotFound) return {};
    return Refusal{u"the activations cannot be read: " + errorText(bytes.error())};
  }
  Checked<std::vector<ActivationLease>> read = readActivationsFile(utf8ToUtf16(*bytes));
  if (!read) {
    {
      // This switch is what leaves the unreadable file untouched: persistLeases and recordEvent
      // queue nothing while it is false, and flush writes nothing. The lock is needed because
      // flush reads the same fields on a worker.
      std::lock_guard lock(stateLock_);
      writesFiles_ = false;
      pendingLines_.clear();
      textPending_ = false;
    }
    return Refusal{u"the activations are not readable (" + read.problem() +
                   u") - kept unchanged; activations of this run are not saved"};
  }
  bool expired = false;
  for (ActivationLease& lease : *read) {
    // Entries that are not active are not taken over into leases_.
    if (lease.state != LeaseState::active) continue;
    // An expiry of 0 means no end. The end itself is exclusive, as in isActiveAt: a lease with
    // expires 1000 has expired at now 1000. `ended` takes the planned end, while the event carries
    // the time of this start.
    if (lease.expires != 0 && now >= lease.expires) {
      lease.state = LeaseState::expired;
      lease.ended = lease.expires;
      recordEvent(
          leaseEvent(lease, u"leaseExpired", now, lease.expires, u"ended while Varnek was not running"));
      expired = true;
    } else {
      recordEvent(leaseEvent(lease, u"leaseResumed", now, lease.expires, u"resumed after Varnek started"));
    }
    leases_.push_back(std::move(lease));
  }
  // The file still lists the expired leases as active. Without a rewrite the next start would
  // expire and record them again.
  if (expired) persistLeases();
  return {};
}

bool ActivationService::hasPendingWrites() const {
  std::lock_guard lock(stateLock_);
  return textPending_ || !pendingLines_.empty();
}

Status ActivationService::flush() {
  // Held for the whole flush, so two flushes cannot interleave their writes and
  // linesSinceCompaction_ stays guarded. stateLock_ is taken only to move the pending data out, so
  // the window thread does not wait for the disk while it records an event.
  std::lock_guard writeLock(writeLock_);
  std::optional<std::u16string> text;
  std::vector<std::string> lines;
  bool writes = false;
  {
    std::lock_guard lock(stateLock_);
    if (textPending_) text = std::move(pendingText_);
    textPending_ = false;
    pendingText_.clear();
    lines.swap(pendingLines_);
    writes = writesFiles_;
  }
  if (!writes || folder_.empty()) return ok();
  // A folder that cannot be made shows in the writes that follow.
  (void)ensureDirectory(folder_);
  if (text) {
    const Status written = writeFileAtomic(folder_ + u"/activations.json", toUtf8(*text));
    if (!written) {
      std::lock_guard lock(stateLock_);
      // The unwritten text goes back for the next flush, unless persistLeases queued a newer one
      // during the write. Each text holds the full set of leases, so the newer one replaces this
      // one and must not be overwritten.
      if (!textPending_) {
        pendingText_ = std::move(*text);
        textPending_ = true;
      }
      return written;
    }
  }
  if (!lines.empty()) return appendHistory(lines);
  return ok();
}

Status ActivationService::appendHistory(const std::vector<std::string>& lines) {
  const Error failed = makeError(ErrorKind::IoError, "activation history");
  const std::u16string path = folder_ + u"/activation-history.jsonl";
  std::string batch;
  for (const std::string& line : lines) {
    batch += line;
    batch += '\n';
  }
  {
    // The inner block ends the handle's life before compaction reads and replaces the same file.
    Result<UniqueHandle> file = createFileChecked(path, O_WRONLY | O_APPEND | O_CREAT);
    if (!file) return failed;
    std::size_t done = 0;
    while (done < batch.size()) {
      // write may take only part of the batch, so the loop continues from `done`; with O_APPEND
      // each part lands at the end of the file.
      const ssize_t n = ::write(file->get(), batch.data() + done, batch.size() - done);
      if (n <= 0) return failed;
      done += static_cast<std::size_t>(n);
    }
  }
  linesSinceCompaction_ += lines.size();
  if (linesSinceCompaction_ > kHistoryCompactAfterLines) {
    // A failed read or rewrite leaves the count as it is, so the next flush tries again.
    Result<std::string> whole = readFileBytes(path, kMaxHistoryFileBytes);
    if (whole) {
      std::size_t kept = 0;
      const std::string rest = lastLines(*whole, kHistoryKeptLines, kept);
      // The count restarts at the lines kept. With 5,000 kept, another 5,001 appended lines bring
      // it to 10,001 and start the next compaction. A failure here does not fail the flush, since
      // the new lines are already written.
      if (writeFileAtomic(path, rest)) linesSinceCompaction_ = kept;
    }
  }
  return ok();
}

}  // namespace qv
