#pragma once
// The writing of one streamed package member: its SHA-256, the package-size guard and the ZIP writer
// (CRC-32 and DEFLATE), piece after piece in the order given. With a helper, the pieces are handed over
// in chunks and written on a thread of its own while the capture reads and redacts the next records;
// the member's bytes are those of writing each piece at once, as without one. Without one, the pieces are
// gathered all the same and written a batch at a time: the encoder's window and tables stay in the cache
// for a batch instead of being pushed out by the reading and redaction between two small pieces. Owned
// by one thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/base/Error.h"
#include "core/base/Result.h"
#include "core/ids/Sha256.h"

namespace qv {

class PackageFileSink;
class ZipWriter;

class MemberPipe {
 public:
  // Bytes gathered before a chunk goes to the helper, and chunks that may wait for it; without a
  // helper, bytes gathered before they are written here (within the second-level cache beside the
  // encoder's tables).
  static constexpr std::size_t kChunkBytes = 262'144;
  static constexpr std::size_t kMaxWaitingChunks = 4;
  static constexpr std::size_t kGatheredHereBytes = 65'536;

  // `writer` has the member open; `limit` is the package's largest size (0: none). Without `helper`
  // the pieces are written on this thread, a batch at a time.
  MemberPipe(ZipWriter& writer, const PackageFileSink& sink, std::uint64_t limit, bool helper);
  // Stops the helper; pieces not yet written are dropped with the member.
  ~MemberPipe();
  MemberPipe(const MemberPipe&) = delete;
  MemberPipe& operator=(const MemberPipe&) = delete;

  // Adds one piece; false once a piece could not be written (failure() says why). A piece is written
  // later than it is added, so the failure of one shows at a later add or at drain().
  bool add(std::string_view piece);
  // Writes everything added; false when a piece could not be written.
  bool drain();
  // The SHA-256 of every piece, once drained.
  Result<Sha256Digest> digest();

  // The piece that failed went beyond the limit (no error), or the writer's error.
  struct Failure {
    bool limitExceeded = false;
    Error error;
  };
  std::optional<Failure> failure() const;
  // The package's size as last written, readable from any thread.
  std::uint64_t packageBytes() const { return packageBytes_.load(std::memory_order_relaxed); }

 private:
  struct Chunk {
    std::string bytes;
    std::vector<std::size_t> ends;  // where each piece ends in `bytes`
  };
  // Writes the pieces of `chunk` until one fails.
  void writeChunk(const Chunk& chunk);
  bool writePiece(std::string_view piece);
  void writeGatheredHere();
  void handOver();
  void serve();
  void setFailure(Failure failure);
  void stop();

  ZipWriter& writer_;
  const PackageFileSink& sink_;
  const std::uint64_t limit_;
  bool helper_;  // cleared when no thread could be started
  Sha256 hash_;  // on the writing thread
  Chunk gathering_;
  std::atomic<bool> failed_{false};
  std::atomic<std::uint64_t> packageBytes_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Chunk> waiting_;       // under mutex_
  std::vector<Chunk> spare_;        // under mutex_: written chunks whose memory is used again
  bool writing_ = false;            // under mutex_: the helper holds a chunk
  bool stopping_ = false;           // under mutex_
  std::optional<Failure> failure_;  // under mutex_
  std::thread thread_;
};

}  // namespace qv
