#include "search/sequence/SequenceAssembler.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

StepCandidate lineAt(std::uint64_t recordStart, std::int64_t time, std::uint32_t keyId = 0) {
  StepCandidate c;
  c.recordStart = recordStart;
  c.time = time;
  c.keyId = keyId;
  return c;
}

// The record starts of each found sequence's members.
std::vector<std::vector<std::uint64_t>> assembleAll(SequenceAssembler& assembler) {
  std::vector<std::vector<std::uint64_t>> out;
  bool over = false;
  for (int calls = 0; !over && calls < 1000; ++calls) {
    over = assembler.assembleSome();
    for (const FoundSequence& sequence : assembler.takeFound()) {
      std::vector<std::uint64_t> starts;
      for (const StepCandidate& member : sequence.members) starts.push_back(member.recordStart);
      out.push_back(starts);
      EXPECT_EQ(sequence.start, sequence.members.front().time);
      EXPECT_EQ(sequence.end, sequence.members.back().time);
    }
  }
  EXPECT_TRUE(over);
  return out;
}

using Found = std::vector<std::vector<std::uint64_t>>;

TEST(SequenceAssemblerTest, StartsAndEndsPairInTimeOrderWithoutCorrelation) {
  SequenceAssembler assembler({{0, 0}, {1, 100}});
  EXPECT_EQ(assembler.addStep({lineAt(10, 1000), lineAt(20, 1010)}), 2u);
  EXPECT_EQ(assembler.nextWindows(),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{1001, 1100}, {1011, 1110}}));
  // 30 fits both starts, 40 fits both, 50 comes too late for either.
  EXPECT_EQ(assembler.addStep({lineAt(40, 1050), lineAt(30, 1020), lineAt(50, 1200)}), 2u);
  EXPECT_EQ(assembleAll(assembler), (Found{{10, 30}, {20, 40}}));
}

TEST(SequenceAssemblerTest, AnItemIsNeverTwoMembersOrInTwoSequences) {
  // Record 10 satisfies both steps; as its own only predecessor it is dropped from step 2.
  SequenceAssembler assembler({{0, 0}, {0, 100}});
  assembler.addStep({lineAt(10, 1000)});
  EXPECT_EQ(assembler.addStep({lineAt(10, 1000)}), 0u);
  EXPECT_TRUE(assembleAll(assembler).empty());

  // 20 is a candidate of both steps: once it ends the first sequence it cannot start another.
  SequenceAssembler shared({{0, 0}, {0, 100}});
  shared.addStep({lineAt(10, 1000), lineAt(20, 1010)});
  shared.addStep({lineAt(20, 1010), lineAt(30, 1020)});
  EXPECT_EQ(assembleAll(shared), (Found{{10, 20}}));
}

TEST(SequenceAssemblerTest, WindowsAreInclusiveAndKeysMustAgree) {
  struct Case {
    const char* name;
    SequenceAssembler::StepWindow window;
    std::vector<StepCandidate> first;
    std::vector<StepCandidate> second;
    Found found;
  };
  const Case kCases[] = {
      {"same time only",
       {0, 0},
       {lineAt(1, 500)},
       {lineAt(2, 499), lineAt(3, 500), lineAt(4, 501)},
       {{1, 3}}},
      {"both ends inclusive", {10, 20}, {lineAt(1, 0)}, {lineAt(2, 20)}, {{1, 2}}},
      {"latest below earliest", {20, 10}, {lineAt(1, 0)}, {lineAt(2, 15)}, {}},
      {"keys join",
       {0, 100},
       {lineAt(1, 0, 1), lineAt(2, 1, 2)},
       {lineAt(3, 5, 2), lineAt(4, 6, 1)},
       {{1, 4}, {2, 3}}},
      {"no key in common", {0, 100}, {lineAt(1, 0, 1)}, {lineAt(2, 5, 2)}, {}},
  };
  for (const Case& c : kCases) {
    SequenceAssembler assembler({{0, 0}, c.window});
    assembler.addStep(c.first);
    assembler.addStep(c.second);
    EXPECT_EQ(assembleAll(assembler), c.found) << c.name;
  }
}

TEST(SequenceAssemblerTest, LaterStepsPruneEarlierOnesAndThreeStepsChain) {
  SequenceAssembler assembler({{0, 0}, {0, 10}, {0, 10}});
  assembler.addStep({lineAt(1, 0), lineAt(2, 100)});
  assembler.addStep({lineAt(3, 5), lineAt(4, 105)});
  // Only 3 has a successor: the chain from 2 through 4 cannot be completed.
  assembler.addStep({lineAt(5, 12)});
  EXPECT_EQ(assembleAll(assembler), (Found{{1, 3, 5}}));
}

TEST(SequenceAssemblerTest, AFirstItemStopsWhenItsBudgetRunsOut) {
  // Item 1 starts and ends every candidate chain, but it cannot be two members of one sequence: each
  // step-2 candidate is a dead end, found only by trying it.
  SequenceAssembler assembler({{0, 0}, {0, 0}, {0, 0}});
  assembler.addStep({lineAt(1, 6)});
  std::vector<StepCandidate> second;
  for (std::uint64_t i = 0; i < 2 * SequenceAssembler::kItemBudget; ++i) second.push_back(lineAt(100 + i, 6));
  assembler.addStep(second);
  assembler.addStep({lineAt(1, 6)});
  EXPECT_TRUE(assembleAll(assembler).empty());
  EXPECT_EQ(assembler.budgetExhausted(), 1u);
  EXPECT_GE(assembler.comparisons(), SequenceAssembler::kItemBudget);
}

}  // namespace
}  // namespace qv
