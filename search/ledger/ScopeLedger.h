#pragma once
// What one search session covered, source by source, written while its job runs and read by the
// summaries, the AI tools and evidence capture: one target per source of the session (indexed like the
// session's sources and a hit's `source`), and capped entries for what never became a source. Every
// operation holds the ledger's mutex for its own duration only; readers get copies.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/ledger/ScopeEntry.h"

namespace qv {

enum class ScopeKind : std::uint8_t { plain = 0, withinResults = 1, sequenceOrFileName = 2 };

struct ScopeTarget {
  std::uint64_t matches = 0;
  ScopeOutcome outcome = ScopeOutcome::searched;  // meaningful once `finished`
  bool inScope = false;
  bool started = false;
  bool finished = false;
  std::u16string reason;
  std::u16string series;
  std::u16string rotationKey;
  std::uint32_t generation = 0;  // 1 = oldest
  bool current = false;
};

class ScopeLedger {
 public:
  static constexpr std::size_t kMaxEntries = 20'000;

  void setScopeKind(ScopeKind kind);
  ScopeKind scopeKind() const;

  // The launch registers a source of the scope.
  void markInScope(std::int32_t source);
  void markStarted(std::int32_t source);
  void addMatches(std::int32_t source, std::uint64_t count);
  // Searched gives the outcome searched, otherwise incomplete; `reason` says why.
  void finishTarget(std::int32_t source, bool searched, std::u16string_view reason);
  void setFileHistoryInfo(std::int32_t source, std::u16string_view series, std::uint32_t generation,
                          std::u16string_view rotationKey, bool current);
  // A search that ends early: every target in scope not yet finished becomes incomplete with
  // `startedReason` (when started) or notRead with `unreadReason`.
  void finishUnfinished(std::u16string_view startedReason, std::u16string_view unreadReason);

  void add(ScopeEntry entry);

  std::vector<ScopeTarget> targets() const;
  std::vector<ScopeEntry> entries() const;
  // One record at a time, for readers that page through a large ledger.
  std::optional<ScopeTarget> target(std::int32_t source) const;
  std::optional<ScopeEntry> entry(std::size_t index) const;
  std::size_t entryCount() const;
  std::uint64_t dropped() const;

 private:
  // Extends the list with empty targets up to `source`; nothing for a negative index.
  ScopeTarget* touch(std::int32_t source);

  mutable std::mutex mutex_;
  ScopeKind scopeKind_ = ScopeKind::plain;
  std::vector<ScopeTarget> targets_;
  std::vector<ScopeEntry> entries_;
  std::uint64_t dropped_ = 0;
};

}  // namespace qv
