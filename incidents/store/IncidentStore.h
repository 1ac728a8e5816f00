#pragma once
// The incidents of this run on disk: one folder per incident (named by its id) with its occurrence
// record "manifest.json" and its item files, and beside them the journal "index.jsonl" of one-line
// summaries from which the list is rebuilt at start. Every question is answered from memory. The
// journal is held open and locked: a second program run on the same data folder cannot open the store.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"
#include "incidents/model/AlertOccurrence.h"
#include "incidents/model/OccurrenceJson.h"

namespace qv {

struct IncidentQuery {
  std::uint32_t alertNumber = 0;  // 0: any
  std::int64_t from = 0;          // 0: no bound
  std::int64_t to = 0;
  std::vector<IncidentState> states;      // empty: any
  std::vector<AlertSeverity> severities;  // empty: any
  bool newOnly = false;
  std::u16string text;  // found in the alert name or the trigger text, ignoring case
  std::uint64_t offset = 0;
  std::uint64_t limit = UINT64_MAX;
};

struct IncidentPage {
  std::vector<OccurrenceSummary> summaries;  // newest first
  std::uint64_t total = 0;
};

struct PayloadRecords {
  std::vector<PayloadLine> lines;
  std::uint64_t nonEmptyLines = 0;
  std::uint64_t unreadable = 0;
};

class IncidentStore {
 public:
  static constexpr std::uint64_t kMaxJournalBytes = 134'217'728;
  static constexpr std::uint64_t kMaxManifestBytes = 8'388'608;
  static constexpr std::uint64_t kMaxPayloadBytes = 4'259'840;

  IncidentStore(std::u16string folder, std::uint64_t maxCount, std::int64_t maxAgeDays,
                std::uint64_t maxBytes, std::function<void()> changed);
  ~IncidentStore();
  IncidentStore(const IncidentStore&) = delete;
  IncidentStore& operator=(const IncidentStore&) = delete;

  Status open();
  bool isOpen() const;
  const std::u16string& folder() const { return folder_; }

  Status writeManifest(const AlertOccurrence& occurrence);
  // The journal's acknowledgement and pin replace the record's. Refused with the sentence for people
  // (none for an id that is not an occurrence id) and the error: not found when the record is gone.
  Checked<AlertOccurrence> readOccurrenceManifest(std::u16string_view id) const;

  std::optional<OccurrenceSummary> find(std::u16string_view id) const;
  IncidentPage summaries(const IncidentQuery& query) const;
  std::uint64_t count() const;
  // Unacknowledged incidents by severity: info, warning, error, critical; their sum is the Incidents
  // view's badge.
  std::array<std::uint64_t, 4> countUnacknowledged() const;
  // Not Complete, Partial or Failed; oldest first.
  std::vector<OccurrenceSummary> unfinished() const;

  Status acknowledge(std::u16string_view id, std::int64_t time);
  std::uint64_t acknowledgeAll(std::int64_t time);
  Status setPinned(std::u16string_view id, bool pinned);
  // An unfinished incident whose record cannot be read any more is listed as Failed, so that it no
  // longer counts as capturing and can be deleted.
  Status markFailed(std::u16string_view id, std::int64_t time);
  Status remove(std::u16string_view id);
  std::uint64_t clearFinished(bool keepPinned);
  // Retention; the ids removed.
  std::vector<std::u16string> prune(std::int64_t now);

  std::u16string occurrenceFolder(std::u16string_view id) const;
  Status writePayload(std::u16string_view id, std::u16string_view name,
                      const std::vector<std::string>& lines);
  Result<std::string> readPayload(std::u16string_view id, std::u16string_view name) const;
  void deletePayload(std::u16string_view id, std::u16string_view name);
  Result<PayloadRecords> readPayloadRecords(std::u16string_view id, std::u16string_view name,
                                            std::uint64_t offset, std::uint64_t limit,
                                            std::uint64_t byteBudget) const;

  // Journal lines on disk; for tests of the rewrite rules.
  std::uint64_t journalLines() const;

 private:
  struct State {
    mutable std::mutex mutex;
    UniqueHandle journal;
    std::map<std::u16string, OccurrenceSummary> summaries;
    std::uint64_t linesOnDisk = 0;
    bool open = false;
  };

  std::u16string journalPath() const;
  Result<UniqueHandle> openJournal() const;
  // The three below run with the mutex held.
  Status appendIndex(const std::string& line);
  void writeIndex();
  Status removeOccurrence(const std::u16string& id);
  void notifyChanged() const;

  std::u16string folder_;
  std::uint64_t maxCount_;
  std::int64_t maxAgeDays_;
  std::uint64_t maxBytes_;
  std::function<void()> changed_;
  std::shared_ptr<State> state_;
};

}  // namespace qv
