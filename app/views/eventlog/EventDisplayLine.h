#pragma once
// One row of an event-log tab as the line renderer paints it: the time, level, provider, event ID and
// message columns with the level word coloured, or a marker row dimmed.

#include <cstdint>
#include <string_view>

#include "documents/rows/VisibleRow.h"
#include "eventlog/channel/EventRow.h"
#include "eventlog/texts/EventRowTexts.h"

namespace qv::app {

// Token colours of the view palette the event view paints with.
inline constexpr TextStyle kEventDimStyle = static_cast<TextStyle>(5);
inline constexpr TextStyle kEventErrorStyle = static_cast<TextStyle>(6);
inline constexpr TextStyle kEventWarningStyle = static_cast<TextStyle>(7);

inline constexpr std::size_t kEventTimeColumn = 23;
inline constexpr std::size_t kEventLevelColumn = 11;
inline constexpr std::size_t kEventIdColumn = 8;

// Fills `line` (its storage is reused) with the row's display text and styles.
void formatEventDisplayLine(const EventRow& row, std::u16string_view provider, const EventLineWidths& widths,
                            VisibleRow& line);

}  // namespace qv::app
