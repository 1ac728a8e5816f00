#pragma once
// The investigations of AI clients while the window runs: each client's calls belong to its open
// investigation, each answered call is recorded, investigations end (idle, by the user or the client,
// at close) and, unless the service runs in memory only, each is written to its journal. Journals of
// earlier runs are read in the background and merged; old and surplus ones are removed.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ai/trace/TraceRecords.h"

namespace qv {

class PersistenceBroker;
class TaskExecutor;

// Gives each event of one investigation until it returns false.
using TraceEventVisitor = std::function<bool(const TraceEvent&)>;

class InvestigationTraceService {
 public:
  struct Config {
    std::int64_t idleTimeout = 18'000'000'000;    // 30 minutes
    std::int64_t retention = 25'920'000'000'000;  // 30 days
    std::uint64_t maxBytes = 67'108'864;
    std::uint64_t maxInvestigations = 500;
    std::uint64_t maxEvents = 20'000;
    std::uint64_t keptEvents = 500;
    std::uint64_t keptEventsTotal = 10'000;
  };
  using Clock = std::function<std::int64_t()>;

  // Shared with the background load of the journals.
  struct LoadState {
    std::mutex mutex;
    std::condition_variable changed;
    bool loaded = false;
    bool cancelled = false;
    std::vector<InvestigationInfo> records;
    std::shared_ptr<PersistenceBroker> broker;
  };

  // When persistent, loads the journals: as a task of `executor`, or at once without one.
  InvestigationTraceService(Config config, std::shared_ptr<PersistenceBroker> broker, TaskExecutor* executor,
                            Clock clock);
  ~InvestigationTraceService();
  InvestigationTraceService(const InvestigationTraceService&) = delete;
  InvestigationTraceService& operator=(const InvestigationTraceService&) = delete;

  void setEnabled(bool enabled);
  bool isEnabled() const;
  bool keepsOnDisk() const;
  // Whether this investigation's journal is on disk (false when its first line could not be written).
  bool keepsOnDisk(std::u16string_view id) const;

  // The investigation a call of `origin` belongs to, started when needed; empty while recording is off.
  std::u16string findOrStartInvestigation(const TraceOrigin& origin, bool startNew,
                                          std::u16string_view title);
  std::u16string currentInvestigationId(const TraceOrigin& origin) const;
  // The event's seq, or 0 when it was not kept.
  std::uint64_t record(TraceEvent event);
  void endInvestigation(std::u16string_view id);
  std::optional<InvestigationInfo> investigation(std::u16string_view id);
  // Newest start first.
  std::vector<InvestigationInfo> investigations();
  // The newest kept events, at most `count`, oldest of them first.
  std::vector<TraceEvent> recentEvents(std::u16string_view id, std::size_t count) const;
  // Every event in seq order; false when there is no such investigation or its journal cannot be read.
  bool forEachEvent(std::u16string_view id, const TraceEventVisitor& visitor);
  // The window closes: every open investigation ends and every journal is closed.
  void endAll();

  // Waits until the background load has finished (for callers that need the merged list at once).
  void waitForLoad();

 private:
  struct Entry {
    InvestigationInfo info;
    std::deque<TraceEvent> kept;
    bool hasJournal = false;
  };

  void maintain(std::int64_t now);
  void mergeLoaded();
  void endInvestigation(Entry& entry, InvestigationEndReason reason, std::int64_t at);
  void endIdle(std::int64_t now);
  void removeAt(std::size_t index);
  void appendLine(Entry& entry, const std::string& line);
  Entry* find(std::u16string_view id);
  const Entry* find(std::u16string_view id) const;
  std::size_t keptLimit() const;

  const Config config_;
  const std::shared_ptr<PersistenceBroker> broker_;
  const Clock clock_;
  const bool persistent_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // oldest start first
  std::map<std::u16string, std::u16string> clients_;
  bool enabled_ = true;
  bool merged_ = false;
  std::shared_ptr<LoadState> load_;
};

// "stdio:pid:{}", "http:session:{}" or "http:stateless": the key of one client's investigation.
std::u16string traceClientKey(const TraceOrigin& origin);
// "inv-" and a time-ordered id.
std::u16string newInvestigationId(std::int64_t now);

}  // namespace qv
