/*
 * Declares a generator behind the event channel interface. The control says which records exist
 * and when; this class holds the reading positions and the timer, and turns record ids into rows,
 * texts and details. Its own members have no lock, so calls on one channel must not overlap.
 */
#pragma once
// A channel of generated test events that behaves like a Windows channel: queries, a subscription with
// a bookmark, overwritten events, failures and costly rendering, at a chosen rate.

#include <cstdint>
#include <memory>
#include <optional>

#include "eventlog/channel/IEventChannel.h"
#include "eventlog/synthetic/SyntheticEventControl.h"
#include "os/wait/WaitableTimer.h"

namespace qv {

class SyntheticChannel final : public IEventChannel {
 public:
  explicit SyntheticChannel(std::shared_ptr<SyntheticEventControl> control);
  ~SyntheticChannel() override;

  bool isLiveChannel() const override { return true; }
  void setFormatMessages(bool on) override { formatMessages_ = on; }
  Status query(std::u16string_view xpath, bool reverse) override;
  Result<std::size_t> nextFromQuery(std::vector<ChannelEvent>& events, std::size_t max) override;
  void closeQuery() override { queryOpen_ = false; }
  Status subscribe(std::u16string_view xpath, bool afterBookmark) override;
  EventWaitHandle subscriptionEvent() const override;
  Result<std::size_t> nextFromSubscription(std::vector<ChannelEvent>& events, std::size_t max) override;
  void closeSubscription() override;
  Status formatMessages(std::span<const std::uint64_t> recordIds,
                        std::vector<EventMessage>& messages) override;
  Result<EventDetails> renderEvent(std::uint64_t recordId) override;
  Result<std::optional<EventRow>> oldestEvent() override;
  Result<std::optional<EventRow>> newestEvent() override;
  ChannelStatistics statistics() const override { return statistics_; }

 private:
  ChannelEvent decode(std::uint64_t n, const SyntheticEventControl::Extent& extent);
  EventMessage message(std::uint64_t n, const SyntheticEventControl::Extent& extent);
  std::u16string normalMessage(std::uint64_t n) const;
  std::optional<EventRow> edgeEvent(std::uint64_t n) const;
  void armTimer();

  std::shared_ptr<SyntheticEventControl> control_;
  // Copied from the control once, at construction.
  SyntheticOptions options_;
  // While off, rows come out marked as pending and their text is left to formatMessages.
  bool formatMessages_ = false;
  std::uint64_t queryCursor_ = 0;
  // The newest record when the query began; forward reads stop after it.
  std::uint64_t queryEnd_ = 0;
  bool queryReverse_ = false;
  bool queryOpen_ = false;
  // The next record to deliver. Falling below the oldest one left means events were lost.
  std::uint64_t subscriptionCursor_ = 0;
  std::uint64_t lastDelivered_ = 0;  // the bookmark; 0 before the subscription delivered anything
  bool subscribed_ = false;
  // Exists from subscribe until closeSubscription; its handle is what the reader waits on.
  std::optional<os::WaitableTimer> timer_;
  ChannelStatistics statistics_;
};

}  // namespace qv
