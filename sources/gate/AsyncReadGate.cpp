/*
 * Gated reads meet a background worker in a shared State. readAt takes a finished result out of
 * `completed`, or queues the offset and length and answers ShareBusy; the caller gets the bytes by
 * asking again with the same offset and length, as both make the key. schedule posts runOne when
 * no worker is scheduled, and runOne handles one key per call, stores the result and calls
 * `notify`. The mutex is released while either source is read, so a slow read does not hold up a
 * gated one.
 */
#include "sources/gate/AsyncReadGate.h"

#include <algorithm>
#include <cstring>

#include "core/time/TimeValue.h"
#include "sources/archive/BusyRead.h"

namespace qv {

namespace {

// Counted rather than flagged so that scopes can nest: with two open the depth is 2, and closing
// the inner one leaves 1, which still gates. Other threads keep their own count.
thread_local std::uint32_t tNonBlockingDepth = 0;

constexpr const char* kNetworkReadTask = "network read";
constexpr const char* kArchiveReadTask = "archive entry read";

}  // namespace

std::uint32_t nonBlockingReadDepth() {
  return tNonBlockingDepth;
}

NonBlockingReadScope::NonBlockingReadScope() {
  ++tNonBlockingDepth;
}

NonBlockingReadScope::~NonBlockingReadScope() {
  --tNonBlockingDepth;
}

AsyncReadGate::AsyncReadGate(ByteSource* direct, std::unique_ptr<ByteSource> background,
                             TaskExecutor* executor, std::function<void()> notify)
    : direct_(direct), state_(std::make_shared<State>()) {
  state_->background = std::move(background);
  state_->executor = executor;
  state_->notify = std::move(notify);
}

// A posted task shares the state and can outlive the gate, so `closed` tells runOne to stop the
// next time it takes the lock, and the background source lives until the last holder lets go.
AsyncReadGate::~AsyncReadGate() {
  std::function<void()> dropped;
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->closed = true;
  // Released after the lock, with everything it may have captured.
  dropped = std::move(state_->notify);
  state_->notify = nullptr;
  state_->queue.clear();
  state_->completed.clear();
}

Result<std::uint64_t> AsyncReadGate::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  bool gated = false;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    gated = state_->alwaysGate || nonBlockingReadDepth() > 0;
    if (!gated) ++state_->counters.direct;
  }
  if (!gated) return direct_->readAt(offset, buffer);

  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->offline) {
    ++state_->counters.busyAnswers;
    return makeError(ErrorKind::ShareBusy, kGateOffline);
  }
  const Key key{offset, buffer.size()};
  auto found = state_->completed.find(key);
  if (found != state_->completed.end()) {
    CompletedRead read = std::move(found->second);
    state_->completed.erase(found);
    if (read.isError) return read.error;
    // A short read counts only where it meets the end of the file; before it the file has grown or
    // the read was cut short, and the bytes are read again.
    if (read.count == buffer.size() || offset + read.count >= state_->knownSize) {
      // With a known size of 1000, a read of 200 bytes at 900 that gave 100 is served, since it
      // ends at 1000; had the size been set to 1100 meanwhile, the same result would be dropped
      // and the read queued anew.
      std::memcpy(buffer.data(), read.bytes.data(), static_cast<std::size_t>(read.count));
      ++state_->counters.served;
      return read.count;
    }
  }
  schedule(offset, buffer.size());
  ++state_->counters.busyAnswers;
  if (!state_->alwaysGate) return makeError(ErrorKind::ShareBusy, kGateReading);
  return makeError(ErrorKind::ShareBusy, state_->waitingForReader ? kGateWaitingForReader : kGateDecoding);
}

void AsyncReadGate::schedule(std::uint64_t offset, std::uint64_t length) {
  State& s = *state_;
  const Key key{offset, length};
  // The same read already in flight is enough, unless invalidate has raised the generation since
  // it began: its result will then be dropped, so the key must be queued again.
  if (s.inFlightBusy && s.inFlight == key && s.inFlightGeneration == s.generation) return;
  if (!s.inFlightBusy && s.queue.empty()) s.lastActivity = preciseNow();
  // Asking again moves a key to the front rather than listing it twice, so the newest request is
  // read first and the oldest fall off the end.
  s.queue.erase(std::remove(s.queue.begin(), s.queue.end(), key), s.queue.end());
  s.queue.push_front(key);
  while (s.queue.size() > kMaxQueued) s.queue.pop_back();
  if (!s.workerScheduled && s.executor != nullptr && !s.closed) {
    s.workerScheduled = true;
    postWorker(state_, 0, kNetworkReadTask);
  }
}

// Called with the mutex held, which runOne also takes, so the executor must not run the task
// inside post or postAfter.
void AsyncReadGate::postWorker(const std::shared_ptr<State>& state, std::int64_t delayMs, const char* name) {
  auto task = [state] { return runOne(state); };
  if (delayMs > 0) {
    state->executor->postAfter(task, delayMs, name);
  } else {
    state->executor->post(task, name);
  }
}

bool AsyncReadGate::runOne(const std::shared_ptr<State>& state) {
  Key key;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (state->closed || state->offline || state->queue.empty()) {
      state->workerScheduled = false;
      return false;
    }
    key = state->queue.front();
    state->queue.pop_front();
    state->inFlight = key;
    state->inFlightBusy = true;
    state->inFlightGeneration = state->generation;
    state->lastActivity = preciseNow();
  }

  // The mutex is free here; the background source needs none, as workerScheduled keeps a second
  // worker from being posted.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(key.second));
  Result<std::uint64_t> read = state->background->readAt(key.first, bytes);

  std::function<void()> notify;
  bool again = false;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->inFlightBusy = false;
    ++state->counters.workerReads;
    state->lastActivity = preciseNow();
    if (state->stalled.exchange(false)) ++state->counters.stallsEnded;
    if (state->closed) {
      state->workerScheduled = false;
      return false;
    }
    const bool current = state->generation == state->inFlightGeneration;
    state->waitingForReader = !read && busyReadOf(read.error()).waitingForReader;
    if (!read && read.error().kind == ErrorKind::ShareBusy) {
      // An archive entry still decoding toward the position: ask again shortly.
      if (current) {
        if (std::find(state->queue.begin(), state->queue.end(), key) == state->queue.end()) {
          state->queue.push_back(key);
        }
        // workerScheduled stays true although this returns false: the delayed post carries the
        // worker on, and schedule must not post a second one.
        postWorker(state, kDecodeRetryMs, kArchiveReadTask);
        return false;
      }
      state->workerScheduled = !state->queue.empty();
      return state->workerScheduled;
    }
    if (current) {
      CompletedRead result;
      if (read) {
        result.count = *read;
        bytes.resize(static_cast<std::size_t>(*read));
        result.bytes = std::move(bytes);
      } else {
        result.isError = true;
        result.error = read.error();
      }
      result.sequence = ++state->sequence;
      state->completed[key] = std::move(result);
      while (state->completed.size() > kMaxCompleted) {
        auto oldest = std::min_element(
            state->completed.begin(), state->completed.end(),
            [](const auto& a, const auto& b) { return a.second.sequence < b.second.sequence; });
        state->completed.erase(oldest);
      }
      state->resultReady.store(true);
      notify = state->notify;
    }
    again = !state->queue.empty() && !state->offline;
    if (!again) state->workerScheduled = false;
  }
  // Called without the mutex, so that it may call back into the gate, which would otherwise
  // deadlock.
  if (notify) notify();
  return again;
}

void AsyncReadGate::setOffline(bool offline) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->offline = offline;
  // Stored results stay but are not served while offline, as readAt tests `offline` first. A read
  // in flight is not cancelled, and its result can still be stored.
  if (offline) state_->queue.clear();
}

void AsyncReadGate::setKnownSize(std::uint64_t size) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->knownSize = size;
}

void AsyncReadGate::setAlwaysGate(bool on) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->alwaysGate = on;
}

void AsyncReadGate::invalidate() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  ++state_->generation;
  state_->completed.clear();
  state_->queue.clear();
}

bool AsyncReadGate::takeResultReady() {
  return state_->resultReady.exchange(false);
}

AsyncReadGate::Counters AsyncReadGate::counters() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->counters;
}

AsyncReadGate::ReadActivity AsyncReadGate::readActivity() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return {state_->inFlightBusy || !state_->queue.empty(), state_->lastActivity, state_->stalled.load()};
}

bool AsyncReadGate::markStalled() {
  return !state_->stalled.exchange(true);
}

}  // namespace qv
