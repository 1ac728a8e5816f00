/*
 * Checks the layout tree, whose leaves are panes with tabs and whose inner nodes are splits,
 * mostly by comparing its text description after each edit. The smaller tests pin down exact
 * results for splitting, removing and moving. Another group of helpers copies a tree into a
 * snapshot, rebuilds it and compares the two without pane ids. The last test applies random
 * operations and, after each one, walks the whole tree to check its invariants, with a snapshot
 * rebuild at intervals.
 */
#include "workspace/layout/LayoutTree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "core/text/utf/Utf.h"
#include "workspace/transfer/LayoutSnapshotNode.h"

namespace qv {
namespace {

// In "H(0.50)[G1{1,3},G2{}]" a split with ratio 0.50 holds pane 1 with tabs 1 and 3, then the
// empty pane 2. V marks the other orientation. Active tabs and split ids do not appear, so tests
// check those separately.
std::string describe(const LayoutTree& tree) {
  return utf16ToUtf8(tree.describe());
}

// The tree with tabs `views` appended to pane 1.
LayoutTree treeWithTabs(std::initializer_list<std::uint32_t> views) {
  LayoutTree tree;
  for (std::uint32_t view : views) tree.appendTab(1, view);
  return tree;
}

// The last field tells a missing index from index 0. For a tab already in pane 1, into(1) asks for
// nothing, while into(1, 0) asks for the front.
WorkspaceTarget into(std::uint32_t paneId, std::optional<std::uint64_t> index = std::nullopt) {
  return {paneId, TabPlacement::Into, index.value_or(0), index.has_value()};
}

TEST(LayoutTreeTest, NewTreeHasOneEmptyPane) {
  LayoutTree tree;
  EXPECT_EQ(tree.paneIds(), std::vector<std::uint32_t>{1});
  EXPECT_EQ(tree.firstPaneId(), 1u);
  EXPECT_EQ(describe(tree), "G1{}");
}

TEST(LayoutTreeTest, SplitMakesNewPaneAndClampsRatio) {
  LayoutTree tree = treeWithTabs({1, 3});
  // The arguments are the pane, the orientation (0 gives H, 1 gives V), whether the new pane comes
  // first, and the ratio. The result is the new pane's id.
  EXPECT_EQ(tree.splitPane(1, 0, false, 0.5), 2u);
  EXPECT_EQ(describe(tree), "H(0.50)[G1{1,3},G2{}]");
  ASSERT_NE(tree.split(1), nullptr);
  // The new pane 3 comes before pane 2, and the ratio 0.99 is cut to 0.95.
  EXPECT_EQ(tree.splitPane(2, 1, true, 0.99), 3u);
  EXPECT_EQ(describe(tree), "H(0.50)[G1{1,3},V(0.95)[G3{},G2{}]]");
  EXPECT_EQ(tree.splitPane(3, 0, false, 0.01), 4u);
  // Splits are numbered apart from panes: this is the third split, although it made pane 4.
  EXPECT_DOUBLE_EQ(tree.split(3)->split().ratio, 0.05);
  // Pane order is depth first with the first child before the second, not the order of creation.
  EXPECT_EQ(tree.paneIds(), (std::vector<std::uint32_t>{1, 3, 4, 2}));
  // An unknown pane is not split, and 0 is returned in place of a new id.
  EXPECT_EQ(tree.splitPane(99, 0, false, 0.5), 0u);
  EXPECT_EQ(tree.split(99), nullptr);
}

TEST(LayoutTreeTest, RemoveTabKeepsSelectionAndCollapses) {
  LayoutTree tree = treeWithTabs({1, 2, 3});
  tree.selectDocument(3);
  tree.removeTab(3, true);  // the active tab at the end: the new last tab
  EXPECT_EQ(tree.findPane(1)->pane().active, 1u);
  tree.appendTab(1, 4);     // [1,2,4], 4 active
  tree.removeTab(1, true);  // before the active one: 4 stays selected
  // `active` is an index, so it had to drop from 2 to 1 when the tab before it went.
  EXPECT_EQ(tree.findPane(1)->pane().tabs[tree.findPane(1)->pane().active], 4u);

  const std::uint32_t right = tree.splitPane(1, 0, false, 0.5);
  tree.appendTab(right, 7);
  // The result still names the pane the tab was in, although that pane is gone by then.
  EXPECT_EQ(tree.removeTab(7, true).paneId, right);
  EXPECT_EQ(tree.findPane(right), nullptr) << "the emptied pane collapses";
  EXPECT_EQ(describe(tree), "G1{2,4}");
  tree.removeTab(2, true);
  tree.removeTab(4, true);
  EXPECT_EQ(describe(tree), "G1{}") << "the root pane stays";
  EXPECT_FALSE(tree.removeTab(4, true).found);
}

TEST(LayoutTreeTest, RemovingPaneLiftsItsSibling) {
  LayoutTree tree;
  const std::uint32_t two = tree.splitPane(1, 0, false, 0.5);
  const std::uint32_t three = tree.splitPane(two, 1, false, 0.3);
  tree.appendTab(three, 5);
  // The tree was H(0.50)[G1{},V(0.30)[G2{},G3{5}]]. The V split takes the place of its parent and
  // keeps its own ratio.
  EXPECT_TRUE(tree.removePane(1));
  EXPECT_EQ(describe(tree), "V(0.30)[G2{},G3{5}]");
  EXPECT_FALSE(tree.removePane(42));
  tree.removeEmptyPanes();
  EXPECT_EQ(describe(tree), "G3{5}");
  EXPECT_FALSE(tree.removePane(3)) << "the root pane is never removed";
}

TEST(LayoutTreeTest, MoveChecksGiveTheirReasons) {
  LayoutTree tree = treeWithTabs({1, 2, 3});
  const std::uint32_t other = tree.splitPane(1, 0, false, 0.5);
  tree.appendTab(other, 9);
  struct Case {
    std::uint32_t view;
    WorkspaceTarget target;
    TabMoveResult expected;
  };
  // Indexes are gaps counted before the tab is taken out. Tab 2 sits at index 1, so gaps 1 and 2
  // both leave it where it is, while gap 0 moves it. An index past the end, such as 99, is
  // accepted.
  const Case cases[] = {
      {42, into(1), TabMoveResult::Refused},
      {1, into(77), TabMoveResult::Refused},
      {1, into(other), TabMoveResult::Moved},
      {9, {other, TabPlacement::LeftOf, 0, false}, TabMoveResult::NothingToDo},  // only tab beside itself
      {9, {other, TabPlacement::Below, 0, false}, TabMoveResult::NothingToDo},
      {1, {1, TabPlacement::RightOf, 0, false}, TabMoveResult::Moved},
      {1, into(1), TabMoveResult::NothingToDo},     // no index in its own pane
      {2, into(1, 1), TabMoveResult::NothingToDo},  // its own position
      {2, into(1, 2), TabMoveResult::NothingToDo},  // right after it
      {2, into(1, 0), TabMoveResult::Moved},
      {1, into(1, 99), TabMoveResult::Moved},
  };
  const std::string before = describe(tree);
  for (const Case& c : cases) {
    EXPECT_EQ(tree.canMoveTab(c.view, c.target), c.expected) << c.view << " to " << c.target.paneId;
    // Allowed moves are only asked about, not made, so each case sees the same tree and `before`
    // holds for all of them.
    if (c.expected != TabMoveResult::Moved) {
      EXPECT_EQ(tree.moveTab(c.view, c.target), c.expected);
      EXPECT_EQ(describe(tree), before) << "a refused move changes nothing";
    }
  }
}

TEST(LayoutTreeTest, MovesCarryTabsAndDropEmptiedPanes) {
  LayoutTree tree = treeWithTabs({1, 2, 3});
  // Gap 3 is the one after the last tab, counted while tab 1 is still at the front.
  EXPECT_EQ(tree.moveTab(1, into(1, 3)), TabMoveResult::Moved);
  EXPECT_EQ(describe(tree), "G1{2,3,1}");
  // The moved tab becomes the active one, here tab 1 at index 2.
  EXPECT_EQ(tree.findPane(1)->pane().active, 2u);

  EXPECT_EQ(tree.moveTab(3, {1, TabPlacement::Below, 0, false}), TabMoveResult::Moved);
  EXPECT_EQ(describe(tree), "V(0.50)[G1{2,1},G2{3}]");
  // Pane 2 is replaced by a split that holds the new pane 3 first, because the tab goes to its
  // left.
  EXPECT_EQ(tree.moveTab(2, {2, TabPlacement::LeftOf, 0, false}), TabMoveResult::Moved);
  EXPECT_EQ(describe(tree), "V(0.50)[G1{1},H(0.50)[G3{2},G2{3}]]");
  EXPECT_EQ(tree.moveTab(1, into(2, 0)), TabMoveResult::Moved);
  EXPECT_EQ(describe(tree), "H(0.50)[G3{2},G2{1,3}]") << "pane 1 emptied and collapsed";
  EXPECT_EQ(tree.findPane(2)->pane().active, 0u);
  // Without an index the tab goes to the end. Pane 3 is emptied by this, so pane 2 is left as the
  // root.
  EXPECT_EQ(tree.moveTab(2, into(2)), TabMoveResult::Moved);
  EXPECT_EQ(describe(tree), "G2{1,3,2}");
}

TEST(LayoutTreeTest, MoveWithinKeepsTheActiveView) {
  LayoutTree tree = treeWithTabs({1, 2, 3, 4});
  tree.selectDocument(3);
  // Index 9 is past the end and means the last position.
  EXPECT_TRUE(tree.moveTabWithin(1, 9));
  EXPECT_EQ(describe(tree), "G1{2,3,4,1}");
  // View 3 stays active and its index falls from 2 to 1. moveTab, in contrast, activates the tab
  // it moves.
  EXPECT_EQ(tree.findPane(1)->pane().active, 1u);
  EXPECT_FALSE(tree.moveTabWithin(8, 0));
}

// A snapshot whose tabs carry view ids in sourceView, so that a rebuilt tree can be compared.
void snapshotOf(const LayoutNode& node, LayoutSnapshotNode& out) {
  // A pane fills in its tabs and active index and leaves both children unset.
  if (node.isPane()) {
    for (std::uint32_t view : node.pane().tabs) {
      ViewTransferDescriptor tab;
      tab.sourceView = view;
      out.tabs.push_back(tab);
    }
    out.active = node.pane().active;
    return;
  }
  out.orientation = node.split().orientation;
  out.ratio = node.split().ratio;
  // Both children must exist before the recursion, which fills them by reference.
  out.first = std::make_unique<LayoutSnapshotNode>();
  out.second = std::make_unique<LayoutSnapshotNode>();
  snapshotOf(*node.split().first, *out.first);
  snapshotOf(*node.split().second, *out.second);
}

// The description without pane ids: a rebuilt tree has fresh ones.
std::string shapeOf(const LayoutTree& tree) {
  std::string shape;
  // True from a 'G' through the digits right after it, and only those digits are dropped.
  // "H(0.50)[G12{3},G4{}]" becomes "H(0.50)[G{3},G{}]", with the ratio and the tab numbers kept.
  bool inPaneId = false;
  for (char c : describe(tree)) {
    const bool digit = c >= '0' && c <= '9';
    if (!(inPaneId && digit)) shape += c;
    inPaneId = c == 'G' || (inPaneId && digit);
  }
  return shape;
}

// Rebuilds the tree from its snapshot into a fresh one and checks the shape and tabs survive.
void expectRebuildsTheSame(const LayoutTree& tree) {
  LayoutSnapshotNode snapshot;
  snapshotOf(tree.root(), snapshot);
  LayoutTree rebuilt;
  std::vector<std::uint32_t> panes;
  rebuilt.buildFromSnapshot(snapshot, rebuilt.firstPaneId(), panes);
  std::vector<const LayoutSnapshotNode*> saved;
  collectSnapshotPanes(snapshot, saved);
  // The loop below pairs the two lists by position, so a difference in length must end the check
  // before saved[i] is read.
  ASSERT_EQ(panes.size(), saved.size());
  EXPECT_EQ(panes, rebuilt.paneIds()) << "panes are created in pane order";
  for (std::size_t i = 0; i < panes.size(); ++i)
    for (const ViewTransferDescriptor& tab : saved[i]->tabs) rebuilt.appendTab(panes[i], tab.sourceView);
  // Compares ratios as the description prints them, to two decimals. Active tabs are not compared.
  EXPECT_EQ(shapeOf(rebuilt), shapeOf(tree));
}

TEST(LayoutTreeTest, SnapshotRebuildsTheSameShape) {
  LayoutTree tree = treeWithTabs({1, 2});
  const std::uint32_t two = tree.splitPane(1, 0, false, 0.25);
  tree.appendTab(two, 3);
  const std::uint32_t three = tree.splitPane(1, 1, true, 0.7);
  tree.appendTab(three, 4);
  // The tree is now H(0.25)[V(0.70)[G3{4},G1{1,2}],V(0.50)[G2{3},G4{}]]: it has both orientations,
  // an empty pane, and a pane order of 3, 1, 2, 4 that differs from the order of creation.
  tree.splitPane(two, 1, false, 0.5);
  expectRebuildsTheSame(tree);
}

// Checks every invariant of the tree and that exactly `views` are held, each once.
void expectValid(const LayoutTree& tree, const std::set<std::uint32_t>& views, int step) {
  std::set<std::uint32_t> panes, splits, seen;
  // Walks the nodes with an explicit stack. The order of the visit does not matter, since ids and
  // views are gathered in sets.
  std::vector<const LayoutNode*> stack{&tree.root()};
  while (!stack.empty()) {
    const LayoutNode* node = stack.back();
    stack.pop_back();
    if (node->isPane()) {
      ASSERT_TRUE(panes.insert(node->id).second) << "pane id twice at step " << step;
      // An id at or above the next one to be given out would later be given out twice.
      ASSERT_LT(node->id, tree.nextPaneId());
      const LayoutPane& pane = node->pane();
      // An empty pane must have index 0. Otherwise the index must point at an existing tab.
      if (pane.tabs.empty())
        ASSERT_EQ(pane.active, 0u) << step;
      else
        ASSERT_LT(pane.active, pane.tabs.size()) << step;
      // `seen` spans all panes, so a view held by two different panes is caught as well.
      for (std::uint32_t view : pane.tabs) ASSERT_TRUE(seen.insert(view).second) << "view twice at " << step;
      continue;
    }
    ASSERT_TRUE(splits.insert(node->id).second) << "split id twice at step " << step;
    ASSERT_LT(node->id, tree.nextSplitId());
    const SplitNode& split = node->split();
    ASSERT_TRUE(split.first && split.second) << step;
    ASSERT_GE(split.ratio, kMinSplitRatio);
    ASSERT_LE(split.ratio, kMaxSplitRatio);
    stack.push_back(split.first.get());
    stack.push_back(split.second.get());
  }
  ASSERT_FALSE(panes.empty());
  // Equality catches both lost views and views that should be gone.
  ASSERT_EQ(seen, views) << "step " << step;
  ASSERT_EQ(tree.paneIds().size(), panes.size());
}

TEST(LayoutTreeTest, RandomOperationsKeepTheTreeValid) {
  // Fixed seeds give the generator the same numbers on every run.
  for (std::uint32_t seed : {1u, 7u, 2026u}) {
    std::mt19937 random(seed);
    LayoutTree tree;
    std::set<std::uint32_t> views;
    std::uint32_t nextView = 1;
    std::uint32_t highestPane = 1, highestSplit = 0;
    // `values` must not be empty, or size() - 1 would wrap around. A tree has at least one pane,
    // and the calls with `views` check it first.
    auto pick = [&](auto& values) {
      auto it = values.begin();
      std::advance(it, std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(random));
      return *it;
    };
    for (int step = 0; step < 4000; ++step) {
      const std::vector<std::uint32_t> panes = tree.paneIds();
      const std::uint32_t pane = pick(panes) + (random() % 16 == 0 ? 1000 : 0);  // sometimes unknown
      switch (random() % 8) {
        case 0:
        case 1:
          // Appending to an unknown pane fails, and the view is then not expected in the tree. Its
          // number is used up either way.
          if (tree.appendTab(pane, nextView)) views.insert(nextView);
          ++nextView;
          break;
        case 2:
          // Limits direct splits only: a move beside a pane can still add one beyond 40.
          if (panes.size() < 40) {
            // More than half of these ratios lie outside the allowed range, so clamping is tested
            // often.
            const double ratio = std::uniform_real_distribution<double>(-0.5, 1.5)(random);
            tree.splitPane(pane, random() % 2, random() % 2, ratio);
          }
          break;
        case 3:
          if (!views.empty()) {
            const std::uint32_t view = pick(views);
            if (tree.removeTab(view, random() % 2).found) views.erase(view);
          }
          break;
        case 4:
        case 5:
          if (!views.empty()) {
            const std::uint32_t view = pick(views);
            const WorkspaceTarget target{pane, static_cast<TabPlacement>(random() % 5), random() % 6,
                                         random() % 2 == 0};
            // The answer given beforehand must match what moveTab then does: a move that is not
            // made leaves the description unchanged, and one that is made keeps the view in the
            // tree.
            const TabMoveResult expected = tree.canMoveTab(view, target);
            const std::string before = describe(tree);
            ASSERT_EQ(tree.moveTab(view, target), expected) << "step " << step;
            if (expected != TabMoveResult::Moved)
              ASSERT_EQ(describe(tree), before);
            else
              ASSERT_EQ(tree.findLeafOf(view).found, true);
          }
          break;
        case 6:
          // The index may be past the last tab, and the view stays in its pane.
          if (!views.empty()) tree.moveTabWithin(pick(views), random() % 6);
          break;
        default:
          if (random() % 4 == 0)
            tree.removeEmptyPanes();
          else
            tree.removePane(pane);
          break;
      }
      // removePane may drop tabs with their pane: only what the tree still holds counts.
      std::set<std::uint32_t> held;
      for (std::uint32_t view : views)
        if (tree.findLeafOf(view).found) held.insert(view);
      // findLeafOf decides what is expected here, and expectValid then compares that with its own
      // walk, so the lookup and the real tree must agree.
      views = held;
      expectValid(tree, views, step);
      ASSERT_GE(tree.nextPaneId(), highestPane) << "pane ids are never reused";
      ASSERT_GE(tree.nextSplitId(), highestSplit);
      highestPane = tree.nextPaneId();
      highestSplit = tree.nextSplitId();
      // Rebuilds at steps 0, 97, 194 and so on, which samples many shapes without the cost of
      // doing it each time.
      if (step % 97 == 0) expectRebuildsTheSame(tree);
      // A failed ASSERT in a helper leaves only that helper, so the test has to stop here itself
      // before it works on with a broken tree.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace qv
