/*
 * Gathers small pieces into chunks, then hashes and writes them on the calling thread or on a
 * helper that starts when the first chunk is full. add() fills gathering_, handOver() queues it,
 * serve() writes it, and the emptied buffer comes back through spare_. drain() must come before
 * digest(), because the hash belongs to the helper while chunks are in flight. The first failure
 * sticks and later pieces are dropped.
 */
#include "evidence/capture/MemberPipe.h"

#include <span>
#include <system_error>
#include <utility>

#include "core/system/NamedThread.h"
#include "evidence/zip/PackageFileSink.h"
#include "evidence/zip/ZipWriter.h"

namespace qv {

MemberPipe::MemberPipe(ZipWriter& writer, const PackageFileSink& sink, std::uint64_t limit, bool helper)
    : writer_(writer), sink_(sink), limit_(limit), helper_(helper), packageBytes_(sink.size()) {}

MemberPipe::~MemberPipe() {
  stop();
}

void MemberPipe::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void MemberPipe::setFailure(Failure failure) {
  std::lock_guard lock(mutex_);
  if (!failure_) failure_ = failure;
  failed_.store(true);
  // Wakes a capture that is blocked in handOver() on a full queue.
  changed_.notify_all();
}

std::optional<MemberPipe::Failure> MemberPipe::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

bool MemberPipe::writePiece(std::string_view piece) {
  // Tested first, so a piece beyond the limit reaches neither the hash nor the writer.
  if (limit_ != 0 && sink_.size() + piece.size() > limit_) {
    setFailure({true, {}});
    return false;
  }
  hash_.update(piece);
  const Status written =
      writer_.write(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
  if (!written) {
    setFailure({false, written.error()});
    return false;
  }
  return true;
}

void MemberPipe::writeChunk(const Chunk& chunk) {
  std::size_t begin = 0;
  // Restores the pieces as they were added: ends 3 and 8 give bytes 0-2 and 3-7.
  for (const std::size_t end : chunk.ends) {
    if (failed_.load(std::memory_order_relaxed) ||
        !writePiece(std::string_view(chunk.bytes).substr(begin, end - begin)))
      return;
    begin = end;
  }
}

bool MemberPipe::add(std::string_view piece) {
  if (failed_.load()) return false;
  if (!helper_) {
    gathering_.bytes.append(piece);
    gathering_.ends.push_back(gathering_.bytes.size());
    if (gathering_.bytes.size() >= kGatheredHereBytes) writeGatheredHere();
    return !failed_.load();
  }
  gathering_.bytes.append(piece);
  gathering_.ends.push_back(gathering_.bytes.size());
  if (gathering_.bytes.size() >= kChunkBytes) handOver();
  return !failed_.load();
}

void MemberPipe::writeGatheredHere() {
  writeChunk(gathering_);
  packageBytes_.store(sink_.size(), std::memory_order_relaxed);
  gathering_.bytes.clear();
  gathering_.ends.clear();
}

void MemberPipe::handOver() {
  if (!thread_.joinable()) {
    try {
      // Made by the capture's thread, the helper runs at its priority.
      thread_ = sys::startNamedThread("member-pipe", [this] { serve(); });
    } catch (const std::system_error&) {
      helper_ = false;  // the pieces are written here, as without a helper
    }
  }
  if (!thread_.joinable()) return writeGatheredHere();
  {
    std::unique_lock lock(mutex_);
    // A full queue holds the capture back, which bounds the memory used.
    changed_.wait(lock, [this] { return waiting_.size() < kMaxWaitingChunks || failure_; });
    if (failure_) {
      gathering_.bytes.clear();
      gathering_.ends.clear();
      return;
    }
    waiting_.push_back(std::move(gathering_));
    gathering_ = Chunk{};
    if (!spare_.empty()) {
      gathering_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  changed_.notify_all();
}

void MemberPipe::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    // Checked before the queue, so stopping does not write the waiting chunks.
    if (stopping_) return;
    Chunk chunk = std::move(waiting_.front());
    waiting_.pop_front();
    // Set under the same lock as the pop; otherwise drain() could see an empty queue while this
    // chunk is still being written.
    writing_ = true;
    // Released for the write, so that the capture can queue more and setFailure() can take the
    // mutex.
    lock.unlock();
    writeChunk(chunk);
    packageBytes_.store(sink_.size(), std::memory_order_relaxed);
    chunk.bytes.clear();
    chunk.ends.clear();
    lock.lock();
    spare_.push_back(std::move(chunk));
    writing_ = false;
    changed_.notify_all();
  }
}

bool MemberPipe::drain() {
  if (!gathering_.ends.empty()) {
    if (thread_.joinable()) {
      handOver();
    } else {
      // A member smaller than a chunk is written here: a thread would cost more than it saves.
      writeGatheredHere();
    }
  }
  if (thread_.joinable()) {
    std::unique_lock lock(mutex_);
    // Taking the mutex after the helper's last chunk also makes its hash state visible to this
    // thread.
    changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
  }
  return !failed_.load();
}

Result<Sha256Digest> MemberPipe::digest() {
  return hash_.finish();
}

}  // namespace qv
