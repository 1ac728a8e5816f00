#pragma once
// Where the Inspector put things on its last layout: per section its lines and rows, and the areas a
// point can hit. All in content pixels (before scrolling).

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv::app {

enum class InspectorHitKind : std::uint8_t {
  Nothing = 0,
  SectionTitle = 1,
  Row = 2,
  ValueLink = 3,
  SectionAction = 4
};

inline constexpr std::size_t kNoInspectorIndex = static_cast<std::size_t>(-1);

struct InspectorHit {
  InspectorHitKind kind = InspectorHitKind::Nothing;
  std::size_t section = kNoInspectorIndex;
  std::size_t row = kNoInspectorIndex;
  std::size_t action = kNoInspectorIndex;

  bool hasRow() const { return section != kNoInspectorIndex && row != kNoInspectorIndex; }
  friend bool operator==(const InspectorHit&, const InspectorHit&) = default;
};

struct InspectorHitArea {
  QRect rect;
  InspectorHit hit;
  bool shortened = false;
};

struct InspectorRowLayout {
  int top = 0;
  int height = 0;
  int valueLeft = 0;
  int valueRight = 0;
  int lines = 1;  // of a wrapped value, at most 12
  // Kept for laying out new values in rows that stay where they are.
  bool labelCut = false;  // the label is wider than its column
  std::size_t area = 0;   // the row's own hit area; its value link, if any, follows it
};

struct InspectorSectionLayout {
  int top = 0;
  int headerHeight = 0;
  int bottom = 0;
  int labelWidth = 0;
  bool open = false;
  std::vector<InspectorRowLayout> rows;
  std::vector<QRect> actions;
};

struct InspectorLayout {
  int iconTop = 0;
  int nameTop = 0;
  int folderTop = 0;
  int badgeTop = 0;
  int buttonTop = 0;
  std::vector<InspectorSectionLayout> sections;
  std::vector<InspectorHitArea> areas;
  int contentHeight = 0;
};

}  // namespace qv::app
