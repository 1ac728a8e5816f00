/*
 * Picks sequences from per-step lists sorted by key, then time, an order that lets the items of
 * one key within a time range be found by binary search. Steps are added in order, and nextWindows
 * tells between them where the next one's items can lie. All steps must be stored before the first
 * assembleSome, which prunes and indexes the lists once and then works through the first step's
 * items in slices. From then on the lists must not change, because the links, the identity entries
 * and the current choice all refer to items by index.
 */
#include "search/sequence/SequenceAssembler.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace qv {

namespace {

// Source and position settle equal times by where the items lie.
bool stepMatchLess(const StepCandidate& a, const StepCandidate& b) {
  return std::make_tuple(a.keyId, a.time, a.source, a.position()) <
         std::make_tuple(b.keyId, b.time, b.source, b.position());
}

}  // namespace

SequenceAssembler::SequenceAssembler(std::vector<StepWindow> windows) : windows_(std::move(windows)) {
  if (windows_.size() > kMaxSteps) windows_.resize(kMaxSteps);
}

std::pair<std::size_t, std::size_t> SequenceAssembler::rangeOf(std::size_t step, std::uint32_t keyId,
                                                               std::int64_t from, std::int64_t to) const {
  const std::vector<StepCandidate>& list = steps_[step];
  if (to < from) return {0, 0};
  // Example: for key 2 and times 10 to 15, the (key, time) list (1,5), (2,10), (2,20), (3,12)
  // gives first = 1 and last = 2, so only (2,10) is in range.
  const auto first = std::partition_point(list.begin(), list.end(), [&](const StepCandidate& c) {
    return c.keyId < keyId || (c.keyId == keyId && c.time < from);
  });
  const auto last = std::partition_point(
      first, list.end(), [&](const StepCandidate& c) { return c.keyId == keyId && c.time <= to; });
  return {static_cast<std::size_t>(first - list.begin()), static_cast<std::size_t>(last - list.begin())};
}

bool SequenceAssembler::hasPartner(std::size_t step, const StepCandidate& item, std::int64_t from,
                                   std::int64_t to) const {
  const auto [first, last] = rangeOf(step, item.keyId, from, to);
  if (first == last) return false;
  // The item itself, found by both steps, cannot be its own neighbour.
  return last - first > 1 || !steps_[step][first].sameItem(item);
}

std::size_t SequenceAssembler::addStep(std::vector<StepCandidate> candidates) {
  const std::size_t k = steps_.size();
  std::sort(candidates.begin(), candidates.end(), stepMatchLess);
  if (k > 0 && k < windows_.size()) {
    const StepWindow window = windows_[k];
    std::erase_if(candidates, [&](const StepCandidate& p) {
      ++comparisons_;
      // The window is turned round to look back from the later item: with 5 to 30 ticks allowed,
      // an item at 100 needs a partner between 70 and 95. Erasing keeps the order, so the list
      // stays sorted.
      return !hasPartner(k - 1, p, p.time - window.latest, p.time - window.earliest);
    });
  }
  steps_.push_back(std::move(candidates));
  return steps_.back().size();
}

std::vector<std::pair<std::int64_t, std::int64_t>> SequenceAssembler::nextWindows() const {
  std::vector<std::pair<std::int64_t, std::int64_t>> windows;
  const std::size_t next = steps_.size();
  // There is nothing to look ahead to before the first step is stored or after the last.
  if (next == 0 || next >= windows_.size()) return windows;
  const StepWindow window = windows_[next];
  if (window.latest < window.earliest) return windows;
  for (const StepCandidate& c : steps_.back())
    windows.emplace_back(c.time + window.earliest, c.time + window.latest);
  return windows;
}

void SequenceAssembler::pruneBackward() {
  // Goes from the last step but one down to the first, so each step is checked against a successor
  // that is already pruned. In the other direction an item could survive on a partner that is
  // dropped later. steps_ must not be empty here, since size() - 1 would wrap; prepare sees to
  // that.
  for (std::size_t k = steps_.size() - 1; k-- > 0;) {
    const StepWindow window = windows_[k + 1];
    std::erase_if(steps_[k], [&](const StepCandidate& p) {
      ++comparisons_;
      return !hasPartner(k + 1, p, p.time + window.earliest, p.time + window.latest);
    });
  }
}

void SequenceAssembler::prepare() {
  prepared_ = true;
  // Steps that were never stored leave nothing to assemble.
  if (steps_.empty() || steps_.size() < windows_.size()) {
    steps_.clear();
    return;
  }
  pruneBackward();
  nextUnused_.clear();
  identities_.clear();
  for (std::size_t step = 0; step < steps_.size(); ++step) {
    // A link to itself marks a free item, and a used one points further on. The extra last entry
    // stays its own root and is the answer when no free item is left.
    std::vector<std::size_t> links(steps_[step].size() + 1);
    std::iota(links.begin(), links.end(), std::size_t{0});
    nextUnused_.push_back(std::move(links));
    for (std::size_t i = 0; i < steps_[step].size(); ++i) {
      const StepCandidate& c = steps_[step][i];
      identities_.push_back({c.kind, c.source, c.position(), step, i});
    }
  }
  // An item found by several steps has an entry for each; sorting by identity puts them side by
  // side for markUsed.
  std::sort(identities_.begin(), identities_.end(), [](const IdentityEntry& a, const IdentityEntry& b) {
    return std::tie(a.kind, a.source, a.position) < std::tie(b.kind, b.source, b.position);
  });
  const std::vector<StepCandidate>& first = steps_.front();
  // The first step's list is sorted by key first, so a separate order walks it by time across all
  // keys without moving the items.
  firstOrder_.resize(first.size());
  std::iota(firstOrder_.begin(), firstOrder_.end(), std::size_t{0});
  std::stable_sort(firstOrder_.begin(), firstOrder_.end(), [&](std::size_t a, std::size_t b) {
    return std::make_tuple(first[a].time, first[a].source, first[a].position()) <
           std::make_tuple(first[b].time, first[b].source, first[b].position());
  });
  chosen_.assign(steps_.size(), 0);
}

// Finds the first free item at or after index. With 2 and 3 used, the links run 2 to 3 to 4; a
// lookup from 2 returns 4 and leaves 2 pointing straight at it.
std::size_t SequenceAssembler::nextUnused(std::size_t step, std::size_t index) {
  std::vector<std::size_t>& links = nextUnused_[step];
  std::size_t root = index;
  while (links[root] != root) root = links[root];
  // Path compression: later lookups from anywhere on the way jump straight to the answer.
  while (links[index] != root) index = std::exchange(links[index], root);
  return root;
}

// Searches depth first: takes the earliest free item in the window after the previous choice,
// tries to complete the later steps, and moves to the next item if that fails. On true, chosen_
// holds an index for every step.
bool SequenceAssembler::extend(std::size_t step, std::uint64_t& budget) {
  if (step == steps_.size()) return true;
  const StepCandidate& previous = steps_[step - 1][chosen_[step - 1]];
  const StepWindow window = windows_[step];
  const auto [first, last] =
      rangeOf(step, previous.keyId, previous.time + window.earliest, previous.time + window.latest);
  for (std::size_t j = nextUnused(step, first); j < last; j = nextUnused(step, j + 1)) {
    ++comparisons_;
    // The budget is shared by all levels below one first-step item, so once it is spent every
    // level gives up, and false need not mean that no sequence exists.
    if (budget == 0) return false;
    --budget;
    const StepCandidate& candidate = steps_[step][j];
    bool taken = false;
    // Items are marked used only when a sequence is complete, so those chosen on the way here have
    // to be compared directly.
    for (std::size_t s = 0; s < step && !taken; ++s) taken = steps_[s][chosen_[s]].sameItem(candidate);
    if (taken) continue;
    chosen_[step] = j;
    if (extend(step + 1, budget)) return true;
    if (budget == 0) return false;
  }
  return false;
}

void SequenceAssembler::markUsed(const StepCandidate& member) {
  const auto key = std::make_tuple(member.kind, member.source, member.position());
  const auto first = std::partition_point(
      identities_.begin(), identities_.end(),
      [&](const IdentityEntry& e) { return std::make_tuple(e.kind, e.source, e.position) < key; });
  // Retires the item in every step that found it, which keeps it to one sequence. The link to
  // index + 1 is valid even for the last item, thanks to the extra entry.
  for (auto it = first; it != identities_.end() && std::make_tuple(it->kind, it->source, it->position) == key;
       ++it) {
    nextUnused_[it->step][it->index] = it->index + 1;
  }
}

bool SequenceAssembler::assembleSome() {
  if (!prepared_) prepare();
  if (steps_.empty()) return true;
  for (std::size_t done = 0; done < kFirstItemsPerCall; ++done) {
    // The cursor carries over, so the next call goes on where this one stopped. The overall budget
    // is checked only between first-step items, so a search once begun is bounded by its own
    // budget.
    if (comparisons_ > kComparisonBudget || cursor_ == firstOrder_.size()) return true;
    const std::size_t i = firstOrder_[cursor_++];
    // An earlier sequence may have taken this item for one of its later steps.
    if (nextUnused_[0][i] != i) continue;
    std::uint64_t budget = kItemBudget;
    chosen_[0] = i;
    if (extend(1, budget)) {
      FoundSequence sequence;
      for (std::size_t s = 0; s < steps_.size(); ++s) sequence.members.push_back(steps_[s][chosen_[s]]);
      sequence.start = sequence.members.front().time;
      sequence.end = sequence.members.back().time;
      sequence.keyId = sequence.members.front().keyId;
      for (const StepCandidate& member : sequence.members) markUsed(member);
      found_.push_back(std::move(sequence));
    } else if (budget == 0) {
      ++budgetExhausted_;
    }
  }
  return comparisons_ > kComparisonBudget || cursor_ == firstOrder_.size();
}

std::vector<FoundSequence> SequenceAssembler::takeFound() {
  // Leaves found_ empty, so each sequence is handed out once.
  return std::exchange(found_, {});
}

}  // namespace qv
