#pragma once
// The nodes of the layout tree: a pane with its tabs (view ids), or a split of two children.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace qv {

struct LayoutNode;

struct LayoutPane {
  std::vector<std::uint32_t> tabs;  // view ids in tab order
  std::uint64_t active = 0;         // index of the selected tab; 0 for an empty pane
};

inline constexpr double kMinSplitRatio = 0.05;
inline constexpr double kMaxSplitRatio = 0.95;

struct SplitNode {
  std::uint8_t orientation = 0;  // 0 "h": side by side, first on the left; 1 "v": stacked, first on top
  double ratio = 0.5;            // the first child's share, within kMinSplitRatio..kMaxSplitRatio
  std::unique_ptr<LayoutNode> first;
  std::unique_ptr<LayoutNode> second;
};

// Pane ids and split ids come from separate counters and may be equal numbers.
struct LayoutNode {
  std::uint32_t id = 0;
  std::variant<LayoutPane, SplitNode> content;

  bool isPane() const { return content.index() == 0; }
  LayoutPane& pane() { return std::get<LayoutPane>(content); }
  const LayoutPane& pane() const { return std::get<LayoutPane>(content); }
  SplitNode& split() { return std::get<SplitNode>(content); }
  const SplitNode& split() const { return std::get<SplitNode>(content); }
};

double clampSplitRatio(double ratio);

}  // namespace qv
