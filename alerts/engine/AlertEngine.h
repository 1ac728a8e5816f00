#pragma once
// Turns the matches that documents find in new lines into alert events, by each alert's trigger kind:
// every match, the first match only, at most once per interval, or the first match and then one summary
// per interval. Keeps the newest events of the run and runs each event's actions. Window thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "alerts/engine/AlertEvent.h"
#include "search/livealerts/LiveAlertMatch.h"

namespace qv {

struct TriggerState {
  std::uint64_t matches = 0;
  bool firedOnce = false;
  std::int64_t lastFired = 0;
  bool hasFired = false;
  std::uint64_t suppressed = 0;
  bool summaryOpen = false;
  std::int64_t summaryDue = 0;
  std::uint32_t summaryIntervalMs = 0;
  std::uint64_t pending = 0;
  std::optional<AlertLocation> pendingLocation;
};

class AlertEngine {
 public:
  AlertEngine(const std::vector<std::unique_ptr<IAlertAction>>& actions, std::size_t capacity);

  // The state of an alert whose version or enabled flag changed, or that is gone, is forgotten.
  void setDefinitions(std::vector<AlertDefinition> definitions);

  // `now` in UTC ticks; `foreground`: the window is in front, so the events count as read. The matches are
  // consumed.
  std::vector<AlertEvent> onMatches(std::u16string_view fileName, std::vector<AlertMatch>& matches,
                                    std::int64_t now, bool foreground);
  // The same for the matches of the live alert scanner.
  std::vector<AlertEvent> onLiveMatches(std::u16string_view fileName, std::vector<LiveAlertMatch> matches,
                                        std::int64_t now, bool foreground);
  // A metric alert's condition turned true: one match at `now` with the hit's condition text, decided by
  // the alert's trigger kind like a match in a log.
  std::vector<AlertEvent> onMetricHit(std::uint32_t number, std::shared_ptr<const AlertMetricHit> hit,
                                      std::int64_t now, bool foreground);
  std::vector<AlertEvent> dueSummaries(std::int64_t now, bool foreground);
  // The earliest due time of an open summary.
  std::optional<std::int64_t> nextSummaryDue() const;

  const AlertRule* findRule(std::uint32_t number) const;
  const AlertDefinition* findDefinition(std::uint32_t number) const;
  std::size_t liveRuleCount() const;
  std::vector<AlertRule> rulesForPath(std::u16string_view path) const;
  // Copies of the definitions whose condition names the file `path` as a source, in the engine's order.
  std::vector<AlertDefinition> alertsWatchingPath(std::u16string_view path) const;
  const std::vector<AlertDefinition>& definitions() const { return definitions_; }
  const std::deque<AlertEvent>& recentEvents() const { return recent_; }
  // Every recent event loses its unread mark.
  void markAllRead() {
    for (AlertEvent& event : recent_) event.unread = false;
  }

 private:
  struct Firing {
    std::uint64_t count = 0;
    bool aggregated = false;
    AlertLocation location;
  };
  std::optional<Firing> trigger(const AlertRule& rule, const AlertMatch& match, std::int64_t now);
  AlertEvent makeEvent(const AlertRule& rule, const Firing& firing, bool foreground);
  // Offers the event to each action the rule asks for.
  void dispatchToActions(const AlertEvent& event, const AlertRule& rule);

  const std::vector<std::unique_ptr<IAlertAction>>& actions_;
  std::size_t capacity_;
  std::vector<AlertDefinition> definitions_;
  std::vector<AlertRule> rules_;
  std::map<std::uint32_t, TriggerState> states_;
  std::deque<AlertEvent> recent_;
  std::uint64_t nextSequence_ = 1;
  std::map<std::uint32_t, std::u16string> fileNames_;
};

// A millisecond span in ticks.
inline constexpr std::int64_t alertMsToTicks(std::uint64_t ms) {
  return static_cast<std::int64_t>(ms) * 10'000;
}

}  // namespace qv
