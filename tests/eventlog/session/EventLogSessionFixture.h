#pragma once
// A session over the synthetic channel, with a notify callback the test waits on. Results are decided
// by conditions over what poll takes, waited for with a generous time-out, never by sleeping.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "eventlog/session/EventLogSession.h"
#include "eventlog/synthetic/SyntheticChannel.h"
#include "eventlog/synthetic/SyntheticClockFixture.h"

namespace qv {

struct SessionRow {
  std::uint64_t recordId = 0;
  std::uint8_t marker = 0;
  std::uint8_t flags = 0;
  std::u16string provider;
  std::u16string message;
};

class SessionHarness {
 public:
  // `settings` follow "Varnek-Synthetic" (busy times off unless given); with `manualClock` the
  // generator runs on `clock`, which only the test moves.
  SessionHarness(std::u16string_view settings, EventLogOptions options, bool manualClock = false)
      : manualClock_(manualClock) {
    EventLogSource source;
    source.channel = u"Varnek-Synthetic/render-us=0/message-us=0" + std::u16string(settings);
    session =
        EventLogSession::create(7, source, std::move(options), factory(), [this](std::uint32_t) { wake(); });
  }
  ~SessionHarness() { session.reset(); }

  EventChannelFactory factory() {
    return [this](const EventLogSource& source) -> Result<std::unique_ptr<IEventChannel>> {
      auto control = std::make_shared<SyntheticEventControl>(*parseSyntheticSpec(source.channel),
                                                             manualClock_ ? clock.clock() : SyntheticClock{});
      return std::unique_ptr<IEventChannel>(std::make_unique<SyntheticChannel>(std::move(control)));
    };
  }

  void wake() {
    std::lock_guard lock(mutex_);
    ++notifications_;
    woken_.notify_all();
  }

  // Polls whenever the reader notifies (and every 20 ms besides) until `done` holds; false after 30 s.
  template <typename Done>
  bool pollUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      session->poll();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::unique_lock lock(mutex_);
      woken_.wait_for(lock, std::chrono::milliseconds(20), [this] { return notifications_ != 0; });
      notifications_ = 0;
    }
  }

  std::vector<SessionRow> rows() const {
    const EventRowsShared& store = *session->rows();
    std::shared_lock lock(store.lock);
    std::vector<SessionRow> result;
    for (std::uint64_t i = 0; i < store.count(); ++i) {
      const EventRow& row = store.row(i);
      result.push_back(SessionRow{row.recordId, row.marker, row.flags,
                                  std::u16string(store.providers.name(row.providerIndex)), row.message});
    }
    return result;
  }
  std::uint64_t rowCount() const { return session->rows()->count(); }

  ManualSyntheticClock clock;
  std::unique_ptr<EventLogSession> session;

 private:
  bool manualClock_;
  std::mutex mutex_;
  std::condition_variable woken_;
  int notifications_ = 0;
};

inline EventLogOptions sessionOptions(EventHistoryKind kind, std::uint32_t count = 1'000,
                                      bool monitoring = false) {
  EventLogOptions options;
  options.history.kind = static_cast<std::uint8_t>(kind);
  options.history.count = count;
  options.monitoring = monitoring;
  return options;
}

}  // namespace qv
