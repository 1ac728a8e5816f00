#pragma once
// One laid-out piece of the summary card: what it is, where it sits in content pixels, its text, the
// summary item it shows and, for links, which link it is.

#include <QColor>
#include <QRect>

#include <cstdint>
#include <string>

#include "formats/record/RecordSummary.h"

namespace qv {

enum class SummaryItemKind : std::uint8_t {
  Badge = 0,
  Title = 1,
  Caption = 3,
  MessageSize = 4,
  Link = 5,
  Label = 6,
  Value = 7,
  Meaning = 8,
  RawValue = 9,
  Note = 10,
  Placeholder = 11,
};

enum class SummaryLink : std::uint8_t { None = 0, ShowFull = 1, ShowLess = 2, ShowInSource = 3, Copy = 4 };

struct SummaryLayoutItem {
  SummaryItemKind kind = SummaryItemKind::Title;
  QRect rect;  // content pixels
  std::u16string text;
  const SummaryItem* item = nullptr;  // not owned; lives as long as the summary shown
  QColor colour;                      // invalid: the kind's own colour
  SummaryLink link = SummaryLink::None;
};

}  // namespace qv
