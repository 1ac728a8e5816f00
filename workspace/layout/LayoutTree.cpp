/*
 * Keeps the window's panes as a binary tree whose leaves hold tabs and whose inner nodes are
 * splits. Lookups walk the tree by pane, split or view id, and edits reshape it through splitPane
 * and removePane, on which tab moves and snapshot building rest. Both of those move content
 * between nodes, so a node pointer or pane reference taken before a reshape must not be used after
 * it; look the pane up again by its id. Each pane also keeps the index of its selected tab, which
 * edits to the tab list have to adjust.
 */
#include "workspace/layout/LayoutTree.h"

#include <algorithm>

#include "core/base/Format.h"
#include "workspace/transfer/LayoutSnapshotNode.h"

namespace qv {
namespace {

// Every walk goes node, whole first subtree, whole second subtree.
template <typename Node, typename Visit>
bool walkPanes(Node& node, Node* parent, Visit&& visit) {
  // A visitor that returns true ends the whole walk, since the || below skips the remaining
  // subtrees.
  if (node.isPane()) return visit(node, parent);
  // Node is spelled out because a const node's unique_ptr still yields a mutable child, which
  // would deduce a different type from the parent pointer.
  return walkPanes<Node>(*node.split().first, &node, visit) ||
         walkPanes<Node>(*node.split().second, &node, visit);
}

template <typename Node>
Node* paneHolding(Node& root, std::uint32_t viewId) {
  Node* holder = nullptr;
  walkPanes<Node>(root, nullptr, [&](Node& node, Node*) {
    const auto& tabs = node.pane().tabs;
    if (std::find(tabs.begin(), tabs.end(), viewId) == tabs.end()) return false;
    holder = &node;
    return true;
  });
  return holder;
}

// The kind is tested before the id, because a pane may carry the same number as the wanted split.
const LayoutNode* findSplit(const LayoutNode& node, std::uint32_t splitId) {
  if (node.isPane()) return nullptr;
  if (node.id == splitId) return &node;
  if (const LayoutNode* inFirst = findSplit(*node.split().first, splitId)) return inFirst;
  return findSplit(*node.split().second, splitId);
}

// Two panes side by side, the first with tabs 3 and 4 and the second empty, come out as
// H(0.50)[G1{3,4},G2{}].
void describeNode(const LayoutNode& node, std::u16string& out) {
  if (node.isPane()) {
    out += format(u"G{}{{", node.id);
    const auto& tabs = node.pane().tabs;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      if (i > 0) out += u',';
      out += format(u"{}", tabs[i]);
    }
    out += u'}';
    return;
  }
  const SplitNode& split = node.split();
  out += format(u"{}({:.2f})[", std::u16string_view(split.orientation == 0 ? u"H" : u"V"), split.ratio);
  describeNode(*split.first, out);
  out += u',';
  describeNode(*split.second, out);
  out += u']';
}

// Returns tabs.size() for a view the pane does not hold, so callers that erase at this position
// must have found the pane by that view first.
std::size_t positionOf(const LayoutPane& pane, std::uint32_t viewId) {
  return static_cast<std::size_t>(std::find(pane.tabs.begin(), pane.tabs.end(), viewId) - pane.tabs.begin());
}

}  // namespace

// Keeps both children visible: 0 becomes 0.05 and 1.2 becomes 0.95.
double clampSplitRatio(double ratio) {
  return std::clamp(ratio, kMinSplitRatio, kMaxSplitRatio);
}

LayoutTree::LayoutTree() : root_(std::make_unique<LayoutNode>()) {
  root_->id = 1;
}

// Writes *parent only on a match, and then null if the pane is the root; removePane relies on that
// null.
LayoutNode* LayoutTree::findPane(std::uint32_t paneId, LayoutNode** parent) {
  LayoutNode* found = nullptr;
  walkPanes<LayoutNode>(*root_, nullptr, [&](LayoutNode& node, LayoutNode* holder) {
    if (node.id != paneId) return false;
    found = &node;
    if (parent) *parent = holder;
    return true;
  });
  return found;
}

const LayoutNode* LayoutTree::findPane(std::uint32_t paneId) const {
  return const_cast<LayoutTree*>(this)->findPane(paneId);
}

LeafLookup LayoutTree::findLeafOf(std::uint32_t viewId) const {
  const LayoutNode* pane = paneHolding<const LayoutNode>(*root_, viewId);
  return pane ? LeafLookup{pane->id, true} : LeafLookup{};
}

std::vector<std::uint32_t> LayoutTree::paneIds() const {
  std::vector<std::uint32_t> ids;
  walkPanes<const LayoutNode>(*root_, nullptr, [&](const LayoutNode& node, const LayoutNode*) {
    ids.push_back(node.id);
    return false;
  });
  return ids;
}

namespace {

// Counts the splits above the pane: a lone root pane has depth 0, and either child of a single
// split has depth 1.
std::optional<std::size_t> depthBelow(const LayoutNode& node, std::uint32_t paneId, std::size_t depth) {
  if (node.isPane()) return node.id == paneId ? std::optional<std::size_t>(depth) : std::nullopt;
  if (auto found = depthBelow(*node.split().first, paneId, depth + 1)) return found;
  return depthBelow(*node.split().second, paneId, depth + 1);
}

}  // namespace

std::optional<std::size_t> LayoutTree::splitDepthOf(std::uint32_t paneId) const {
  return depthBelow(*root_, paneId, 0);
}

std::uint32_t LayoutTree::firstPaneId() const {
  const LayoutNode* node = root_.get();
  while (!node->isPane()) node = node->split().first.get();
  return node->id;
}

const LayoutNode* LayoutTree::split(std::uint32_t splitId) const {
  return findSplit(*root_, splitId);
}

bool LayoutTree::setSplitRatio(std::uint32_t splitId, double ratio) {
  // The tree owns its nodes mutably; the finder is shared with the const lookup.
  auto* node = const_cast<LayoutNode*>(findSplit(*root_, splitId));
  if (!node) return false;
  node->split().ratio = clampSplitRatio(ratio);
  return true;
}

std::u16string LayoutTree::describe() const {
  std::u16string out;
  describeNode(*root_, out);
  return out;
}

void LayoutTree::selectDocument(std::uint32_t viewId) {
  if (LayoutNode* node = paneHolding(*root_, viewId)) node->pane().active = positionOf(node->pane(), viewId);
}

bool LayoutTree::appendTab(std::uint32_t paneId, std::uint32_t viewId) {
  LayoutNode* node = findPane(paneId);
  if (!node) return false;
  node->pane().tabs.push_back(viewId);
  node->pane().active = node->pane().tabs.size() - 1;
  return true;
}

// The existing node turns into the split, so its own parent link needs no change, while the old
// tabs move to a new child that keeps the pane id. Returns the id of the new, empty pane, or 0
// when paneId is unknown.
std::uint32_t LayoutTree::splitPane(std::uint32_t paneId, std::uint8_t orientation, bool newFirst,
                                    double ratio) {
  LayoutNode* node = findPane(paneId);
  if (!node) return 0;
  auto old = std::make_unique<LayoutNode>();
  old->id = node->id;
  old->content = std::move(node->content);
  auto fresh = std::make_unique<LayoutNode>();
  fresh->id = nextPaneId_++;
  // Read now, because fresh is moved into the split before the return.
  const std::uint32_t freshId = fresh->id;
  SplitNode split;
  split.orientation = orientation;
  split.ratio = clampSplitRatio(ratio);
  split.first = newFirst ? std::move(fresh) : std::move(old);
  split.second = newFirst ? std::move(old) : std::move(fresh);
  node->id = nextSplitId_++;
  node->content = std::move(split);
  return freshId;
}

// The returned pane id is the one that held the tab; with collapse set, that pane may no longer
// exist.
LeafLookup LayoutTree::removeTab(std::uint32_t viewId, bool collapse) {
  LayoutNode* node = paneHolding(*root_, viewId);
  if (!node) return {};
  // Copied before removePane can destroy the node.
  const std::uint32_t paneId = node->id;
  LayoutPane& pane = node->pane();
  const std::size_t at = positionOf(pane, viewId);
  pane.tabs.erase(pane.tabs.begin() + static_cast<std::ptrdiff_t>(at));
  if (pane.tabs.empty()) {
    pane.active = 0;
    if (collapse) removePane(paneId);
  } else if (at < pane.active) {
    // Keeps the same tab selected: with tabs 5, 6, 7 and index 2, removing 5 leaves index 1, still
    // tab 7. Removing 7 instead takes the branch below and selects 6.
    --pane.active;
  } else if (pane.active >= pane.tabs.size()) {
    pane.active = pane.tabs.size() - 1;
  }
  return {paneId, true};
}

// The sibling takes the parent's place, id included, so a sibling pane or split is still found
// under its old id. The root pane has no parent and is refused.
bool LayoutTree::removePane(std::uint32_t paneId) {
  LayoutNode* parent = nullptr;
  LayoutNode* node = findPane(paneId, &parent);
  if (!node || !parent) return false;
  SplitNode& split = parent->split();
  // Take the sibling out before the parent's content (which owns it) is replaced.
  std::unique_ptr<LayoutNode> sibling =
      split.first.get() == node ? std::move(split.second) : std::move(split.first);
  parent->id = sibling->id;
  // This assignment destroys the old split and with it the removed pane, so neither split nor node
  // may be used afterwards.
  parent->content = std::move(sibling->content);
  return true;
}

// Ends because every further round needs a removal, which takes one pane away. If no pane has
// tabs, a single empty root pane remains.
void LayoutTree::removeEmptyPanes() {
  for (bool removed = true; removed;) {
    removed = false;
    for (std::uint32_t paneId : paneIds()) {
      const LayoutNode* node = findPane(paneId);
      if (node->pane().tabs.empty() && removePane(paneId)) {
        removed = true;
        break;
      }
    }
  }
}

TabMoveResult LayoutTree::canMoveTab(std::uint32_t viewId, const WorkspaceTarget& target) const {
  const LayoutNode* from = paneHolding<const LayoutNode>(*root_, viewId);
  const LayoutNode* to = findPane(target.paneId);
  if (!from || !to) return TabMoveResult::Refused;
  if (from != to) return TabMoveResult::Moved;
  const LayoutPane& pane = from->pane();
  // Splitting a pane off its own only tab would leave an empty pane to collapse, and so the same
  // layout again.
  if (target.placement != TabPlacement::Into)
    return pane.tabs.size() < 2 ? TabMoveResult::NothingToDo : TabMoveResult::Moved;
  if (!target.indexGiven) return TabMoveResult::NothingToDo;
  const std::uint64_t index = std::min<std::uint64_t>(target.index, pane.tabs.size());
  const std::uint64_t current = positionOf(pane, viewId);
  // The index counts gaps before the tab is taken out, so a tab at position 1 already sits at both
  // gap 1 and gap 2.
  return current == index || current + 1 == index ? TabMoveResult::NothingToDo : TabMoveResult::Moved;
}

TabMoveResult LayoutTree::moveTab(std::uint32_t viewId, const WorkspaceTarget& target) {
  const TabMoveResult check = canMoveTab(viewId, target);
  if (check != TabMoveResult::Moved) return check;
  std::uint32_t destinationId = target.paneId;
  std::uint64_t destinationIndex = 0;
  if (target.placement != TabPlacement::Into) {
    const bool sideBySide =
        target.placement == TabPlacement::LeftOf || target.placement == TabPlacement::RightOf;
    const bool newFirst = target.placement == TabPlacement::LeftOf || target.placement == TabPlacement::Above;
    destinationId = splitPane(target.paneId, sideBySide ? 0 : 1, newFirst, 0.5);
  } else {
    LayoutPane& destination = findPane(target.paneId)->pane();
    if (findLeafOf(viewId).paneId == target.paneId) {
      const std::uint64_t index = std::min<std::uint64_t>(target.index, destination.tabs.size());
      const std::uint64_t current = positionOf(destination, viewId);
      // Taking the tab out shifts later gaps down by one: moving A in A B C D to index 3 inserts
      // at 2 and gives B C A D.
      moveTabWithin(viewId, current < index ? index - 1 : index);
      selectDocument(viewId);
      return TabMoveResult::Moved;
    }
    destinationIndex = target.indexGiven ? std::min<std::uint64_t>(destination.tabs.size(), target.index)
                                         : destination.tabs.size();
  }
  // The source pane may stay empty for now; removeEmptyPanes collapses it once the tab has landed.
  removeTab(viewId, false);
  LayoutPane& destination = findPane(destinationId)->pane();
  destination.tabs.insert(destination.tabs.begin() + static_cast<std::ptrdiff_t>(destinationIndex), viewId);
  destination.active = destinationIndex;
  removeEmptyPanes();
  return TabMoveResult::Moved;
}

bool LayoutTree::moveTabWithin(std::uint32_t viewId, std::uint64_t index) {
  LayoutNode* node = paneHolding(*root_, viewId);
  if (!node) return false;
  LayoutPane& pane = node->pane();
  // The selection is remembered by view id, as the erase and insert can shift its index.
  const std::optional<std::uint32_t> activeView =
      pane.active < pane.tabs.size() ? std::optional(pane.tabs[pane.active]) : std::nullopt;
  pane.tabs.erase(pane.tabs.begin() + static_cast<std::ptrdiff_t>(positionOf(pane, viewId)));
  const std::uint64_t at = std::min<std::uint64_t>(index, pane.tabs.size());
  pane.tabs.insert(pane.tabs.begin() + static_cast<std::ptrdiff_t>(at), viewId);
  pane.active = activeView ? positionOf(pane, *activeView) : pane.tabs.size();
  return true;
}

// Appends the pane ids in the snapshot's leaf order, first child before second. For a split of A
// and a split of B and C, built on pane 1 with 2 and 3 as the next ids, out receives 1, 2, 3.
void LayoutTree::buildFromSnapshot(const LayoutSnapshotNode& node, std::uint32_t paneId,
                                   std::vector<std::uint32_t>& out) {
  const LayoutSnapshotNode* at = &node;
  while (at->isSplit()) {
    const std::uint32_t fresh = splitPane(paneId, at->orientation, false, clampSplitRatio(at->ratio));
    if (fresh == 0) return;
    // The first child reuses paneId, because splitPane was told to put the new pane second; the
    // loop then goes on in that new pane.
    buildFromSnapshot(*at->first, paneId, out);
    at = at->second.get();
    paneId = fresh;
  }
  out.push_back(paneId);
}

}  // namespace qv
