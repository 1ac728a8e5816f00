#pragma once
// Counts, on a worker, the code points from the start of a very long line to one of its pieces, when
// the caret lies further into the line than the window thread walks back. It owns its own duplicate of
// the source, block cache and line scanner, walks back 4 MiB per slice, and reports through the
// document's change callback; the window takes its answer into the column cache. A busy source (an
// archive entry whose readers are all in use, or still decoding toward the position) fails nothing: the
// slice ends where it was and the job reads again, after a pause unless the decoding moved on.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/tasks/TaskExecutor.h"
#include "documents/caret/ColumnCache.h"
#include "sources/file/ByteSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct ColumnJobSetup {
  std::uint32_t documentId = 0;
  std::uint64_t generation = 0;
  std::uint64_t target = 0;  // the piece start whose column base is wanted
  std::function<void(std::uint32_t)> notify;
  std::unique_ptr<ByteSource> source;  // a duplicate the job owns
  TextEncoding encoding;
  std::uint64_t dataEnd = 0;
  std::uint64_t maxLineLength = 0;  // the session scanner's, so that the pieces are the same
};

class ColumnJob {
 public:
  static constexpr std::uint64_t kBlockBytes = 65'536;
  static constexpr std::uint64_t kBlocks = 16;
  static constexpr std::uint64_t kSliceBytes = 4'194'304;

  struct Outcome {
    bool done = false;
    bool found = false;  // it reached the start of the line
    std::uint64_t lineStart = 0;
    std::uint64_t codePoints = 0;  // between the line start and the target
  };

  explicit ColumnJob(ColumnJobSetup setup);
  ColumnJob(const ColumnJob&) = delete;
  ColumnJob& operator=(const ColumnJob&) = delete;

  // Queues the job's one task.
  static void post(const std::shared_ptr<ColumnJob>& job, TaskExecutor& executor);

  // One slice; true to run again, best after retryAfterMs() (not 0 while a busy read waits).
  bool run();
  std::int64_t retryAfterMs() const { return retryAfterMs_; }
  void requestStop() { stop_.store(true, std::memory_order_release); }

  Outcome outcome() const;
  // Puts a found answer of the document's current generation into its column cache; true when the
  // cache changed.
  bool applyTo(ColumnCache& cache, std::uint64_t generation) const;

  std::uint64_t generation() const { return generation_; }
  std::uint64_t target() const { return target_; }

 private:
  bool end(bool found);
  // A failed read: the slice ends to be made again when the source was busy, else the job ends.
  bool readFailed(const Error& error);

  std::uint32_t documentId_;
  std::uint64_t generation_;
  std::uint64_t target_;
  std::function<void(std::uint32_t)> notify_;
  std::atomic<bool> stop_{false};
  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<BlockCache> blocks_;
  std::unique_ptr<LineScanner> scanner_;
  std::uint64_t position_;
  std::uint64_t codePoints_ = 0;
  std::int64_t retryAfterMs_ = 0;
  std::vector<std::uint8_t> bytes_;
  std::u16string text_;

  mutable std::mutex mutex_;
  Outcome outcome_;
};

}  // namespace qv
