#pragma once
// The shape of a workspace's layout with its tabs described, as workspace.json and transfers between
// windows carry it. A node with children is a split; a node without is a pane. It holds no ids.

#include <cstdint>
#include <memory>
#include <vector>

#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

struct LayoutSnapshotNode {
  std::vector<ViewTransferDescriptor> tabs;
  std::uint64_t active = 0;
  std::uint8_t orientation = 0;  // 0 side by side ("h"), 1 stacked ("v")
  double ratio = 0.5;
  std::unique_ptr<LayoutSnapshotNode> first;
  std::unique_ptr<LayoutSnapshotNode> second;
  std::uint64_t activePane = 0;  // root only: the active pane's position in pane order

  bool isSplit() const { return first && second; }
};

// The panes below `node` in pane order (first subtree before second).
void collectSnapshotPanes(const LayoutSnapshotNode& node, std::vector<const LayoutSnapshotNode*>& out);

}  // namespace qv
