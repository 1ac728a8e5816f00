#pragma once
// The panes and splits that place the workspace's tabs: a binary tree whose leaves are panes holding
// view ids and whose inner nodes are splits. It knows nothing of documents or windows. No operation
// fails loudly: unknown ids give null, 0, false or a refusal and change nothing, and every operation
// leaves the tree valid (at least one pane, two children per split, ids unique and never reused).
// Window thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workspace/layout/LayoutNode.h"
#include "workspace/layout/WorkspaceTarget.h"

namespace qv {

struct LayoutSnapshotNode;

struct LeafLookup {
  std::uint32_t paneId = 0;
  bool found = false;
};

class LayoutTree {
 public:
  // One empty pane, id 1.
  LayoutTree();

  const LayoutNode& root() const { return *root_; }
  std::uint32_t nextPaneId() const { return nextPaneId_; }
  std::uint32_t nextSplitId() const { return nextSplitId_; }

  // Depth first, first child before second; `parent`, when given, receives the innermost split that
  // holds the pane (null for the root pane).
  LayoutNode* findPane(std::uint32_t paneId, LayoutNode** parent = nullptr);
  const LayoutNode* findPane(std::uint32_t paneId) const;
  LeafLookup findLeafOf(std::uint32_t viewId) const;
  // In pane order: left to right, top to bottom.
  std::vector<std::uint32_t> paneIds() const;
  // The splits above the pane (0 for the root pane); nullopt for an unknown pane.
  std::optional<std::size_t> splitDepthOf(std::uint32_t paneId) const;
  std::uint32_t firstPaneId() const;
  const LayoutNode* split(std::uint32_t splitId) const;
  // One line for logs: H(0.50)[G1{1,3},V(0.30)[G2{2},G3{}]].
  std::u16string describe() const;

  void selectDocument(std::uint32_t viewId);
  // Appends the view to the pane's tabs and selects it; false when there is no such pane.
  bool appendTab(std::uint32_t paneId, std::uint32_t viewId);
  // The new pane's id, or 0 when there is no such pane.
  std::uint32_t splitPane(std::uint32_t paneId, std::uint8_t orientation, bool newFirst, double ratio);
  LeafLookup removeTab(std::uint32_t viewId, bool collapse);
  // The root pane is never removed. The pane's tabs go with it: callers remove only empty panes.
  bool removePane(std::uint32_t paneId);
  void removeEmptyPanes();
  TabMoveResult canMoveTab(std::uint32_t viewId, const WorkspaceTarget& target) const;
  TabMoveResult moveTab(std::uint32_t viewId, const WorkspaceTarget& target);
  // False when no pane holds the view.
  bool moveTabWithin(std::uint32_t viewId, std::uint64_t index);
  // The split's first share, kept within kMinSplitRatio..kMaxSplitRatio; false for an unknown split.
  bool setSplitRatio(std::uint32_t splitId, double ratio);

  // Recreates the saved shape below pane `paneId` with fresh ids and appends the created panes to
  // `out` in the order collectSnapshotPanes lists the snapshot's panes.
  void buildFromSnapshot(const LayoutSnapshotNode& node, std::uint32_t paneId,
                         std::vector<std::uint32_t>& out);

 private:
  std::unique_ptr<LayoutNode> root_;
  std::uint32_t nextPaneId_ = 2;
  std::uint32_t nextSplitId_ = 1;
};

}  // namespace qv
