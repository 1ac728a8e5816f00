/*
 * Flattens a layout tree by recursing into first children and looping down second ones, so a chain
 * of second-side splits adds no stack depth; panes are appended to whatever `out` already holds.
 */
#include "workspace/transfer/LayoutSnapshotNode.h"

namespace qv {

void collectSnapshotPanes(const LayoutSnapshotNode& node, std::vector<const LayoutSnapshotNode*>& out) {
  const LayoutSnapshotNode* at = &node;
  while (at->isSplit()) {
    collectSnapshotPanes(*at->first, out);
    at = at->second.get();
  }
  out.push_back(at);
}

}  // namespace qv
