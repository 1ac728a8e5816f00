#pragma once
// The byte source a document puts in front of a source on a network share or inside an archive, so
// that the window thread never waits for it: a gated read is answered from reads already done in the
// background, or at once with ShareBusy while the read is queued for a worker on a task executor. The
// worker reads through its own duplicate of the source and calls `notify` when a result is ready.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "core/base/Error.h"
#include "core/tasks/TaskExecutor.h"
#include "sources/file/ByteSource.h"

namespace qv {

// The calling thread's non-blocking read depth: while above 0, every read the thread makes through
// a gate is gated. Code that must not block holds a scope for the length of its work.
std::uint32_t nonBlockingReadDepth();

class NonBlockingReadScope {
 public:
  NonBlockingReadScope();
  ~NonBlockingReadScope();
  NonBlockingReadScope(const NonBlockingReadScope&) = delete;
  NonBlockingReadScope& operator=(const NonBlockingReadScope&) = delete;
};

inline constexpr const char* kGateReading = "AsyncReadGate: reading";
inline constexpr const char* kGateOffline = "AsyncReadGate: the share is offline";
// An archive entry's read waits for its turn: every reader of compressed tabs is in use.
inline constexpr const char* kGateWaitingForReader = "AsyncReadGate: waiting for a reader";
// An archive entry's read is being decoded.
inline constexpr const char* kGateDecoding = "AsyncReadGate: decoding";

class AsyncReadGate final : public ByteSource {
 public:
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // offset, length

  static constexpr std::size_t kMaxCompleted = 64;
  static constexpr std::size_t kMaxQueued = 4;
  static constexpr std::int64_t kDecodeRetryMs = 10;

  struct CompletedRead {
    std::vector<std::uint8_t> bytes;
    std::uint64_t count = 0;
    Error error;
    bool isError = false;
    std::uint64_t sequence = 0;
  };

  struct Counters {
    std::uint64_t workerReads = 0;
    std::uint64_t busyAnswers = 0;
    std::uint64_t served = 0;
    std::uint64_t direct = 0;
    std::uint64_t stallsEnded = 0;  // reads that ended after the window had marked them stalled
  };

  // Whether a gated read is queued or being read, and when the gate last saw one move (queued while
  // none waited, taken up by the worker, or ended), in 100-ns ticks since 1601 UTC.
  struct ReadActivity {
    bool waiting = false;
    std::int64_t lastActivity = 0;
    bool stalled = false;
  };

  struct State {
    std::mutex mutex;
    std::unique_ptr<ByteSource> background;
    TaskExecutor* executor = nullptr;
    std::function<void()> notify;
    std::map<Key, CompletedRead> completed;
    std::deque<Key> queue;  // newest first
    Key inFlight{};
    bool inFlightBusy = false;
    std::uint64_t inFlightGeneration = 0;
    bool workerScheduled = false;
    bool closed = false;
    bool offline = false;
    bool alwaysGate = false;
    bool waitingForReader = false;  // the worker's last read was refused a reader's place
    std::uint64_t generation = 0;
    std::uint64_t sequence = 0;
    std::uint64_t knownSize = 0;
    std::int64_t lastActivity = 0;
    std::atomic<bool> resultReady{false};
    // Set by the window when a read has not moved for long; the worker takes it when a read ends.
    std::atomic<bool> stalled{false};
    Counters counters;
  };

  // `direct` is the document's own source (not owned) for reads that may block; `background` its
  // duplicate for the worker.
  AsyncReadGate(ByteSource* direct, std::unique_ptr<ByteSource> background, TaskExecutor* executor,
                std::function<void()> notify);
  ~AsyncReadGate() override;
  AsyncReadGate(const AsyncReadGate&) = delete;
  AsyncReadGate& operator=(const AsyncReadGate&) = delete;

  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override;

  void setOffline(bool offline);
  void setKnownSize(std::uint64_t size);
  void setAlwaysGate(bool on);
  // Drops every stored and queued read; a read in flight is not stored.
  void invalidate();
  // True once per stored result (or batch of results) since the last call.
  bool takeResultReady();
  Counters counters() const;
  ReadActivity readActivity() const;
  // Marks the waiting read as stalled; true when it was not marked yet.
  bool markStalled();

  // One worker step; true when the task wants to run again.
  static bool runOne(const std::shared_ptr<State>& state);

 private:
  // Mutex held.
  void schedule(std::uint64_t offset, std::uint64_t length);
  static void postWorker(const std::shared_ptr<State>& state, std::int64_t delayMs, const char* name);

  ByteSource* direct_;
  std::shared_ptr<State> state_;
};

}  // namespace qv
