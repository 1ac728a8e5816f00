#pragma once
// One row of the search builder: what it stands for in the draft and its controls by slot.

#include <array>
#include <cstdint>

#include "search/drafts/SearchDraft.h"

class QWidget;

namespace qv::app {

enum class RowKind : std::uint8_t {
  SourcesHeader = 0,
  Source = 1,
  Masks = 2,
  FolderOptions = 3,
  WhereHeader = 4,
  Group = 5,
  Condition = 6,
  Empty = 7,
  FindHeader = 8,
  Step = 9,
  Delay = 10,
  AddStep = 11,
  EveryStep = 12,
  CorrelateHeader = 13,
  KeyPart = 14,
  KeyStep = 15,
};

// The eleven control places of a row.
enum Slot : int {
  kLabelSlot = 0,
  kFirstComboSlot = 1,
  kSecondComboSlot = 2,
  kFirstEditSlot = 3,
  kSecondEditSlot = 4,
  kThirdEditSlot = 5,
  kSecondLabelSlot = 6,
  kToggleSlot = 7,
  kFirstButtonSlot = 8,
  kSecondButtonSlot = 9,
  kRemoveSlot = 10,
  kSlotCount = 11,
};

struct Row {
  RowKind kind = RowKind::Empty;
  int index = -1;           // the source or key part shown; -1 when none
  DraftPath path;           // the condition's path, or one step or extractor index
  int depth = 0;            // nesting of a group or condition below its root group
  QWidget* line = nullptr;  // the row's own widget, holding its controls
  std::array<QWidget*, kSlotCount> slots{};
};

// Names a row after a rebuild, and the control to focus in it.
struct FocusRequest {
  RowKind kind = RowKind::Empty;
  int index = -1;
  DraftPath path;
  int slot = kFirstEditSlot;
};

}  // namespace qv::app
