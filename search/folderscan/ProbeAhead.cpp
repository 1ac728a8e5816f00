#include "search/folderscan/ProbeAhead.h"

#include <algorithm>

#include "core/system/NamedThread.h"
#include "search/filescan/ScanLane.h"
#include "sources/file/HeldPrefixSource.h"

namespace qv::scan {

ProbeAhead::Probed ProbeAhead::probeFile(const std::u16string& path, const ProbeOptions& options) {
  Probed probed;
  std::optional<FileSource::SizeAndWriteTime> opened;
  probed.source = FileSource::open(path, true, &opened);
  if (!probed.source) return probed;
  // The facts the open checked are the file's as the probe would ask for them a moment later; the
  // slow-I/O simulation delays each ask, so there it asks.
  FileSource& source = **probed.source;
  auto sampled = probeSourceKeepingSample(source, path, options, source.slowIo() ? nullptr : &*opened);
  if (!sampled) {
    probed.probe = sampled.error();
    return probed;
  }
  // Only a file held whole is worth its memory while it waits for its scan.
  if (sampled->sample.prefixLength >= sampled->probe.size) probed.sample = std::move(sampled->sample);
  probed.probe = std::move(sampled->probe);
  return probed;
}

std::unique_ptr<ByteSource> ProbeAhead::scanSource(SourceSample sample, ByteSource& source) {
  if (sample.prefixLength == 0) return std::make_unique<BorrowedSource>(source);
  const std::span<const std::uint8_t> prefix = sample.prefix();
  return std::make_unique<HeldPrefixSource>(std::move(sample.bytes), prefix, source);
}

std::unique_ptr<ByteSource> ProbeAhead::scanSource(SourceSample sample, std::unique_ptr<FileSource> source) {
  if (sample.prefixLength == 0) return source;
  const std::span<const std::uint8_t> prefix = sample.prefix();
  return std::make_unique<HeldPrefixSource>(std::move(sample.bytes), prefix, std::move(source));
}

ProbeAhead::ProbeAhead(ProbeOptions options, std::size_t threads, std::size_t depth)
    : options_(std::move(options)), depth_(std::max<std::size_t>(depth, 1)) {
  threads = std::max<std::size_t>(threads, 1);
  threads_.reserve(threads);
  try {
    for (std::size_t i = 0; i < threads; ++i)
      threads_.push_back(sys::startNamedThread("probe-ahead", [this] { work(); }));
  } catch (...) {
    // Fewer helpers only make the scan probe more files itself.
    if (threads_.empty()) throw;
  }
}

ProbeAhead::~ProbeAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    slots_.clear();
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool ProbeAhead::full() const {
  std::lock_guard lock(mutex_);
  return slots_.size() >= depth_;
}

bool ProbeAhead::request(const std::u16string& path) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || slots_.size() >= depth_) return false;
    auto slot = std::make_shared<Slot>();
    slot->path = path;
    slots_.push_back(std::move(slot));
  }
  wake_.notify_one();
  return true;
}

std::optional<ProbeAhead::Probed> ProbeAhead::take(const std::u16string& path) {
  std::unique_lock lock(mutex_);
  const auto found = std::find_if(slots_.begin(), slots_.end(),
                                  [&](const std::shared_ptr<Slot>& slot) { return slot->path == path; });
  if (found == slots_.end()) return std::nullopt;
  // A probe still running for a dropped request finishes on its own copy of the slot.
  slots_.erase(slots_.begin(), found);
  std::shared_ptr<Slot> slot = slots_.front();
  slots_.pop_front();
  if (!slot->started) {
    // No helper reached it yet: probing it here beats waiting for one.
    slot->started = true;
    lock.unlock();
    return probeFile(path, options_);
  }
  finished_.wait(lock, [&] { return slot->done; });
  if (slot->failure) std::rethrow_exception(slot->failure);
  return std::move(slot->result);
}

void ProbeAhead::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    std::shared_ptr<Slot> slot;
    wake_.wait(lock, [&] {
      if (stopping_) return true;
      for (const std::shared_ptr<Slot>& candidate : slots_) {
        if (!candidate->started) {
          slot = candidate;
          return true;
        }
      }
      return false;
    });
    if (stopping_) return;
    slot->started = true;
    lock.unlock();
    Probed result;
    std::exception_ptr failure;
    try {
      result = probeFile(slot->path, options_);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    slot->result = std::move(result);
    slot->failure = failure;
    slot->done = true;
    finished_.notify_all();
  }
}

}  // namespace qv::scan
