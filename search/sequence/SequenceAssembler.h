#pragma once
// Chooses the sequences of a sequence search from the candidates of its steps: each step's candidates
// are filtered against the step before when they are stored, pruned against the step after once all
// are in, and then every first-step item, in time order, takes the earliest unused items of the later
// steps that complete a sequence with it. An item belongs to one sequence at most. Comparisons are
// bounded in all and per first-step item. Used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "search/sequence/StepCandidate.h"

namespace qv {

class SequenceAssembler {
 public:
  static constexpr std::size_t kMaxSteps = 8;
  static constexpr std::uint64_t kComparisonBudget = 50'000'000;
  static constexpr std::uint64_t kItemBudget = 1'024;
  static constexpr std::size_t kFirstItemsPerCall = 20'000;

  // The ticks after the previous step's item within which a step's item must lie; step 1's is unused.
  struct StepWindow {
    std::int64_t earliest = 0;
    std::int64_t latest = 0;
  };

  // Steps beyond kMaxSteps are dropped.
  explicit SequenceAssembler(std::vector<StepWindow> windows);

  // Stores the next step's candidates; the number kept.
  std::size_t addStep(std::vector<StepCandidate> candidates);
  // The windows where the next step's candidates may lie, around each candidate of the last stored step.
  std::vector<std::pair<std::int64_t, std::int64_t>> nextWindows() const;
  // Assembles for up to kFirstItemsPerCall first-step items; true when assembling is over.
  bool assembleSome();
  // The sequences found since the last call.
  std::vector<FoundSequence> takeFound();

  std::uint64_t comparisons() const { return comparisons_; }
  std::uint64_t budgetExhausted() const { return budgetExhausted_; }
  std::size_t stepsStored() const { return steps_.size(); }

 private:
  struct IdentityEntry {
    std::uint8_t kind;
    std::uint32_t source;
    std::uint64_t position;
    std::size_t step;
    std::size_t index;
  };

  // [first, last) of step `step`'s candidates with `keyId` and a time in [from, to].
  std::pair<std::size_t, std::size_t> rangeOf(std::size_t step, std::uint32_t keyId, std::int64_t from,
                                              std::int64_t to) const;
  // Whether `step` holds a candidate in the range other than `item` as its only one.
  bool hasPartner(std::size_t step, const StepCandidate& item, std::int64_t from, std::int64_t to) const;
  void prepare();
  void pruneBackward();
  std::size_t nextUnused(std::size_t step, std::size_t index);
  bool extend(std::size_t step, std::uint64_t& budget);
  void markUsed(const StepCandidate& member);

  std::vector<StepWindow> windows_;
  std::vector<std::vector<StepCandidate>> steps_;  // each sorted by key, time, source, position
  std::vector<std::vector<std::size_t>> nextUnused_;
  std::vector<IdentityEntry> identities_;  // sorted by kind, source, position
  std::vector<std::size_t> firstOrder_;
  std::size_t cursor_ = 0;
  bool prepared_ = false;
  std::vector<std::size_t> chosen_;
  std::vector<FoundSequence> found_;
  std::uint64_t comparisons_ = 0;
  std::uint64_t budgetExhausted_ = 0;
};

}  // namespace qv
